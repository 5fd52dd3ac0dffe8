// The decoding of the old file's values: Jet texts and code pages, Date/Time numbers, exact sums,
// pictures wrapped by Access.
#include "Manifest.h"
#include "legacy/ExactSum.h"
#include "legacy/JetDate.h"
#include "legacy/JetText.h"
#include "legacy/OlePicture.h"

#include <QDate>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::legacy;

namespace {

TEST(JetText, UnicodePlainAndCompressed)
{
    // "客户" as UCS-2 little-endian.
    EXPECT_EQ(jet4Text(QByteArrayView("\xa2\x5b\x37\x62", 4)), u"客户"_s);
    // Compressed: "AB", switch, "中" in two bytes, switch back, "C".
    EXPECT_EQ(jet4Text(QByteArrayView("\xff\xfe"
                                      "AB\x00\x2d\x4e\x00"
                                      "C",
                                      9)),
              u"AB中C"_s);
    // A cut-off last character is dropped, not read past.
    EXPECT_EQ(jet4Text(QByteArrayView("\xa2\x5b\x37", 3)), u"客"_s);
    EXPECT_EQ(jet4Text(QByteArrayView("\xff\xfe\x00\x2d", 4)), QString());
}

TEST(JetText, CodePages)
{
    EXPECT_EQ(codePageChoice(u" gbk "_s), u"GBK"_s);
    EXPECT_EQ(codePageChoice(u"Big5"_s), u"BIG5"_s);
    EXPECT_EQ(codePageChoice(u"cp1252"_s), u"CP1252"_s);
    EXPECT_TRUE(codePageChoice(u"utf-8"_s).isEmpty());

    CodePage gbk(u"GBK"_s);
    EXPECT_EQ(gbk.decode(QByteArray::fromHex("bfcdbba7c3fbb3c6")), u"客户名称"_s);
    int invalid = 0;
    // A byte GBK does not have, and a lead byte cut off at the end.
    EXPECT_EQ(gbk.decode(QByteArray::fromHex("41ff42bf"), &invalid), u"A\uFFFDB\uFFFD"_s);
    EXPECT_EQ(invalid, 2);
    CodePage western(u"CP1252"_s);
    EXPECT_EQ(western.decode(QByteArray::fromHex("436166e9")), u"Café"_s);
}

// Jet 3 files do not say their code page: the one is taken under which the field names read as
// this program's.
TEST(JetText, ChoosesTheCodePageTheNamesReadIn)
{
    const QSet<QString> known = {u"cust"_s, u"shd"_s,  u"客户名称"_s, u"送货单号"_s, u"金额"_s,
                                 u"折扣"_s, u"日期"_s, u"用途"_s,     u"收款人"_s};
    const QList<QByteArray> simplified = {"cust", "shd", QByteArray::fromHex("bfcdbba7c3fbb3c6"),
                                          QByteArray::fromHex("cbcdbbf5b5a5bac5"),
                                          QByteArray::fromHex("bdf0b6ee")};
    EXPECT_EQ(chooseCodePage(simplified, known, codePageChoices()), u"GBK"_s);
    // Written on Traditional Chinese Windows (names that exist in both scripts): the same
    // bytes read as other characters in GBK.
    const QList<QByteArray> traditional = {"cust", QByteArray::fromHex("a7e9a6a9"),
                                           QByteArray::fromHex("a4e9b4c1"), QByteArray::fromHex("a5ceb37e"),
                                           QByteArray::fromHex("a6acb4daa448")};
    EXPECT_EQ(chooseCodePage(traditional, known, codePageChoices()), u"BIG5"_s);
    // Nothing but ASCII names: every code page reads them, the first is kept.
    EXPECT_EQ(chooseCodePage({"cust", "shd"}, known, codePageChoices()), u"GBK"_s);
}

TEST(JetDate, FromTheStoredNumber)
{
    struct Case {
        double days;
        QDate date;
        QTime time;
    };
    const double birth = double(QDate(1899, 12, 30).daysTo(QDate(2006, 5, 24)));
    const std::vector<Case> cases = {
        {0.0, QDate(1899, 12, 30), QTime(0, 0)},
        {0.5, QDate(1899, 12, 30), QTime(12, 0)},
        {birth + (15 * 3600 + 49 * 60 + 18) / 86400.0, QDate(2006, 5, 24), QTime(15, 49, 18)},
        // Before 1899-12-30 the days count back, the time of day still forward.
        {-1.25, QDate(1899, 12, 29), QTime(6, 0)},
        {double(QDate(1899, 12, 30).daysTo(QDate(1006, 11, 18))), QDate(1006, 11, 18), QTime(0, 0)},
        // Half a second before midnight belongs to the next day, as Access shows it.
        {birth + 86399.6 / 86400.0, QDate(2006, 5, 25), QTime(0, 0)},
        {birth + 86399.4 / 86400.0, QDate(2006, 5, 24), QTime(23, 59, 59)},
        {-1.9999999, QDate(1899, 12, 30), QTime(0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        const std::optional<JetDateTime> dt = jetDateTime(c.days);
        ASSERT_TRUE(dt);
        EXPECT_EQ(dt->date, c.date);
        EXPECT_EQ(dt->time, c.time);
    }
    EXPECT_FALSE(jetDateTime(std::nan("")));
    EXPECT_FALSE(jetDateTime(1e7));
    EXPECT_FALSE(jetDateTime(-1e7));
}

TEST(ExactSum, ExactAndInAnyOrder)
{
    ExactSum a;
    a.add(0.1);
    a.add(0.2);
    EXPECT_EQ(a.exact(), u"0.3000000000000000166533453693773481063544750213623046875"_s);
    EXPECT_EQ(a.shown(), u"0.3"_s);
    // Floating point gives 0 one way and 1 the other; the exact sum is the same both ways.
    ExactSum forth;
    ExactSum back;
    for (double v : {1e16, 1.0, -1e16})
        forth.add(v);
    for (double v : {1e16, -1e16, 1.0})
        back.add(v);
    EXPECT_EQ(forth, back);
    EXPECT_EQ(forth.exact(), u"1"_s);
    ExactSum negative;
    negative.add(-2104.62);
    negative.add(100.0);
    EXPECT_EQ(negative.shown(), u"-2004.62"_s);
    EXPECT_TRUE(negative.exact().startsWith(u"-2004.6199999999998908606357872486114501953125"_s));
    EXPECT_EQ(ExactSum().exact(), u"0"_s);
    ExactSum tiny;
    tiny.add(std::ldexp(1.0, -1074));
    EXPECT_EQ(tiny.exact().size(), 2 + 1074);

    ExactSum money(ExactSum::Kind::Currency);
    EXPECT_EQ(money.exact(), u"0.0000"_s);
    money.addTenThousandths(-1);
    EXPECT_EQ(money.exact(), u"-0.0001"_s);
    money.addTenThousandths(std::numeric_limits<qint64>::max());
    money.addTenThousandths(std::numeric_limits<qint64>::max());
    EXPECT_EQ(money.exact(), u"1844674407370955.1613"_s);
    EXPECT_NE(money, ExactSum(ExactSum::Kind::Currency));
}

QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff);
}

QByteArray le32(quint32 v)
{
    return le16(int(v & 0xffff)) + le16(int(v >> 16));
}

// An Access OLE object: header, OLE 1 stream with the native data, a trailer.
QByteArray oleObject(const QByteArray &objectName, const QByteArray &className, const QByteArray &native)
{
    const QByteArray name = objectName + '\0';
    const QByteArray cls = className + '\0';
    const int size = 20 + int(name.size() + cls.size());
    QByteArray b = le16(0x1c15) + le16(size) + le32(2) + le16(int(name.size())) + le16(int(cls.size())) +
                   le16(20) + le16(20 + int(name.size())) + le32(0xffffffff) + name + cls;
    b += le32(0x0501) + le32(2) + le32(quint32(cls.size())) + cls + le32(0) + le32(0) +
         le32(quint32(native.size())) + native;
    return b + le32(0x0501) + le32(0) + QByteArray(12, '\0');
}

TEST(OlePicture, Unwrapped)
{
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "rest of a png";
    const QByteArray bmp = QByteArray("BM") + le32(30) + QByteArray(24, 'x');
    const QByteArray packaged = le16(2) + "photo.jpg" + '\0' + "C:\\photo.jpg" + '\0' + le16(0) + le16(3) +
                                le32(13) + "C:\\tmp\\p.jpg" + '\0' + le32(8) + "\xff\xd8\xff\xe0jpeg";
    struct Case {
        QByteArray stored;
        QByteArray image;
        OlePicture::Wrapping wrapping;
    };
    const std::vector<Case> cases = {
        {png, png, OlePicture::Wrapping::Raw},
        {oleObject("Bitmap Image", "Paint.Picture", bmp), bmp, OlePicture::Wrapping::Ole},
        // The bitmap file ends where its header says, whatever the server put after it.
        {oleObject("Bitmap Image", "PBrush", bmp + "padding"), bmp, OlePicture::Wrapping::Ole},
        {oleObject("Package", "Package", packaged), "\xff\xd8\xff\xe0jpeg", OlePicture::Wrapping::Package},
        {"not a picture", "not a picture", OlePicture::Wrapping::Unknown},
        // A header that claims more than there is.
        {oleObject("Bitmap Image", "PBrush", bmp).left(60), oleObject("Bitmap Image", "PBrush", bmp).left(60),
         OlePicture::Wrapping::Unknown},
    };
    for (const Case &c : cases) {
        const OlePicture p = unwrapOlePicture(c.stored);
        EXPECT_EQ(p.image, c.image);
        EXPECT_EQ(int(p.wrapping), int(c.wrapping));
    }
    EXPECT_EQ(unwrapOlePicture(oleObject("Bitmap Image", "PBrush", bmp)).objectName, u"Bitmap Image"_s);
}

} // namespace
