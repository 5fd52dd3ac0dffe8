/*
 * Turns the stored text bytes of both Jet generations into QString. Jet 4 text is unpacked by
 * hand, while Jet 3 text goes through an iconv converter that a CodePage opens and holds until it
 * is destroyed. chooseCodePage tries one CodePage per candidate on the raw names and keeps the
 * best match.
 */
#include "legacy/JetText.h"

#include <cerrno>
#include <iconv.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::legacy {

QString jet4Text(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype n = bytes.size();
    QString out;
    if (n >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        p += 2;
        n -= 2;
        out.reserve(n);
        bool compressed = true;
        while (n > 0) {
            if (*p == 0) {
                // The 00 byte is a switch and yields no character itself: FF FE 41 00 2D 4E 00 42
                // reads as A中B.
                compressed = !compressed;
                ++p;
                --n;
            } else if (compressed) {
                out.append(QChar(char16_t(*p)));
                ++p;
                --n;
            } else if (n >= 2) {
                out.append(QChar(char16_t(p[0] | (p[1] << 8))));
                p += 2;
                n -= 2;
            } else {
                break;
            }
        }
        return out;
    }
    out.resize(n / 2);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n / 2; ++i)
        d[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    return out;
}

namespace {

struct Choice {
    QString name;
    const char *iconvName;
};

const QList<Choice> &choices()
{
    // CP950 rather than plain BIG5: the code page Traditional Chinese Windows really uses.
    static const QList<Choice> all = {{u"GBK"_s, "GBK"}, {u"BIG5"_s, "CP950"}, {u"CP1252"_s, "CP1252"}};
    return all;
}

} // namespace

QStringList codePageChoices()
{
    QStringList names;
    for (const Choice &c : choices())
        names << c.name;
    return names;
}

QString codePageChoice(const QString &typed)
{
    for (const Choice &c : choices())
        if (c.name.compare(typed.trimmed(), Qt::CaseInsensitive) == 0)
            return c.name;
    return {};
}

CodePage::CodePage(const QString &choice) : m_choice(choice)
{
    for (const Choice &c : choices())
        if (c.name == choice)
            m_iconv = iconv_open("UTF-16LE", c.iconvName);
    // iconv_open reports failure as -1, not as null. Mapping it to null gives decode and the
    // destructor one simple test.
    if (m_iconv == reinterpret_cast<void *>(iconv_t(-1)))
        m_iconv = nullptr;
}

CodePage::~CodePage()
{
    if (m_iconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
}

QString CodePage::decode(QByteArrayView bytes, int *invalid)
{
    if (invalid)
        *invalid = 0;
    if (bytes.isEmpty())
        return {};
    if (!m_iconv) {
        // Without the converter only the ASCII part can be read.
        QString out;
        for (const char c : bytes) {
            const bool ascii = (static_cast<unsigned char>(c) & 0x80) == 0;
            out.append(ascii ? QChar(char16_t(c)) : QChar(QChar::ReplacementCharacter));
            if (!ascii && invalid)
                ++*invalid;
        }
        return out;
    }
    auto cd = static_cast<iconv_t>(m_iconv);
    // Puts the converter back in its initial state, so nothing left over from an earlier text
    // reaches this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // A byte never gives more than one UTF-16 unit in these code pages; room for the
    // replacement characters too.
    QString out(bytes.size(), Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char *dst = reinterpret_cast<char *>(out.data());
    size_t outLeft = size_t(out.size()) * 2;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        // E2BIG means the output is full. Stopping here also keeps the replacement character below
        // from being written past the end.
        if (errno == E2BIG || outLeft < 2)
            break;
        // An invalid or cut-off sequence: one byte is skipped and marked.
        ++in;
        // One byte is consumed for one unit written, so the room left still suffices for the
        // remaining bytes.
        --inLeft;
        *reinterpret_cast<char16_t *>(dst) = QChar::ReplacementCharacter;
        dst += 2;
        outLeft -= 2;
        if (invalid)
            ++*invalid;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // dst stands just after the last unit written: two GBK bytes that make one character leave a
    // text of length 1, not 2.
    out.truncate((dst - reinterpret_cast<char *>(out.data())) / 2);
    return out;
}

QString chooseCodePage(const QList<QByteArray> &raw, const QSet<QString> &known,
                       const QStringList &candidates)
{
    QString best;
    // Below any real count, so the first candidate is taken even when it matches no name.
    int bestMatched = -1;
    int bestInvalid = 0;
    for (const QString &candidate : candidates) {
        CodePage page(candidate);
        int matched = 0;
        int invalid = 0;
        for (const QByteArray &name : raw) {
            int bad = 0;
            if (known.contains(page.decode(name, &bad)))
                ++matched;
            invalid += bad;
        }
        // The strict comparisons keep the earlier candidate on a full tie: 5 matches with 0 bad
        // bytes replace 5 with 2, but not another 5 with 0.
        if (matched > bestMatched || (matched == bestMatched && invalid < bestInvalid)) {
            best = candidate;
            bestMatched = matched;
            bestInvalid = invalid;
        }
    }
    return best;
}

} // namespace velmora::legacy
