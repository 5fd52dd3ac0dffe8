#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace velmora::legacy {

// A text of a Jet 4 file (Access 2000 and later): UCS-2 little-endian, or the compressed form
// that starts with FF FE and switches at each 00 byte between one byte per character (the high
// byte zero) and two. An odd trailing byte is dropped.
QString jet4Text(QByteArrayView bytes);

// Jet 3 files (Access 97) store text in the Windows code page of the machine that wrote them.
// The choices of the import, as the shop writes them: GBK (Simplified Chinese Windows), BIG5
// (Traditional Chinese Windows) and CP1252 (Western European Windows).
QStringList codePageChoices();
// A choice as the option spells it ("gbk", "Big5"), or an empty text when it is none of them.
QString codePageChoice(const QString &typed);

// Decodes the bytes of one code page. Not copyable; use from one thread.
class CodePage {
  public:
    // `choice` is one of codePageChoices().
    explicit CodePage(const QString &choice);
    ~CodePage();
    CodePage(const CodePage &) = delete;
    CodePage &operator=(const CodePage &) = delete;

    const QString &choice() const { return m_choice; }
    // The text; a byte sequence the code page does not have becomes U+FFFD and is counted in
    // *invalid when given.
    QString decode(QByteArrayView bytes, int *invalid = nullptr);

  private:
    QString m_choice;
    void *m_iconv = nullptr;
};

// The code page under which the most of `raw` (table and field names as the file stores them)
// read as names this program knows; among equals the one with fewer undecodable bytes, then the
// earlier of `candidates`. The header of a Jet 3 file cannot be trusted to say which.
QString chooseCodePage(const QList<QByteArray> &raw, const QSet<QString> &known,
                       const QStringList &candidates);

} // namespace velmora::legacy
