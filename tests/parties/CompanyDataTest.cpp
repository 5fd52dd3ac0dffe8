// The company row: load and save on both engines (texts, booleans, the logo), the
// column widths, the layout names, and turning picked files into a bounded PNG logo.
#include "parties/CompanyData.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "support/TestDatabase.h"
#include "ui/ImageFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::data::SqlText;
using velmora::parties::CompanyData;
using velmora::parties::CompanyRecord;

namespace {

QImage testPicture(int width, int height)
{
    // RGB32 has no transparency, so the same picture can be saved as JPG, BMP or PNG.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, Qt::red);
    return image;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array is complete as soon as save() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives the fields values that differ from the seeded row, so one left out of load or save shows
// up in the comparison. The key stays unset, and the caller takes it from the stored row.
CompanyRecord filledRecord()
{
    CompanyRecord r;
    r.chineseName = u"星河影像制作有限公司"_s;
    r.englishName = u"O'Brien \"Star\" Imaging 100%"_s;
    r.shortName = u"星河影像"_s;
    // The quote would end an SQL string literal and the rest would run as a statement if the text
    // were pasted into the SQL. Bound as a value, it comes back unchanged and the table shd still
    // exists.
    r.address = u"广州市天河区体育西路1号'; drop table shd; --"_s;
    r.telephone = u"020-12345678"_s;
    r.fax = u"020-87654321"_s;
    r.website = u"www.example.cn"_s;
    r.email = u"info@example.cn"_s;
    r.mobile = u"13800000000"_s;
    r.businessScope = u"写真、喷绘、设计"_s;
    r.logoPng = pngOf(testPicture(40, 20));
    r.numberPeriod = CompanyData::Custom;
    r.customFormat = u"XH-"_s;
    r.defaultLayout = u"A4送货单"_s;
    r.clearListAfterPrint = true;
    r.productsByCustomer = false;
    r.autoAddProducts = true;
    r.unitName = u"广州星河影像制作有限公司"_s;
    r.taxpayerId = u"91440101MA5XXXXXX1"_s;
    r.addressPhone = u"广州市天河区体育西路1号 020-12345678"_s;
    r.bankAccount = u"工商银行天河支行 3602000000000000000"_s;
    return r;
}

class CompanyDataTest : public velmora::test::DbEngineTest {};

TEST_P(CompanyDataTest, LoadsTheSeededRow)
{
    CompanyData data(db());
    const CompanyRecord r = data.load();
    // A QVariant can be valid and still hold a null, so both are checked.
    EXPECT_TRUE(r.key.isValid() && !r.key.isNull());
    EXPECT_EQ(r.numberPeriod, CompanyData::PerMonth);
    EXPECT_EQ(r.defaultLayout, u"三联送货单"_s);
    EXPECT_FALSE(r.clearListAfterPrint);
    EXPECT_FALSE(r.productsByCustomer);
    EXPECT_FALSE(r.autoAddProducts);
    EXPECT_TRUE(r.logoPng.isEmpty());
    // No stored bytes means no logo, which is reported as a null image and not as an error.
    EXPECT_TRUE(CompanyData::logoImage(r).isNull());
}

TEST_P(CompanyDataTest, SaveWritesEveryFieldAndLoadReadsItBack)
{
    CompanyData data(db());
    CompanyRecord r = filledRecord();
    // With the seeded row's key the save is an update: it returns the same key, and the count
    // below stays at 1.
    const QVariant key = data.load().key;
    r.key = key;
    EXPECT_EQ(data.save(r), key);

    const CompanyRecord back = data.load();
    // Compares the whole record at once. A field added to CompanyRecord needs a value in
    // filledRecord() too, or a forgotten column would compare equal by default.
    EXPECT_EQ(back, r);
    EXPECT_EQ(CompanyData::logoImage(back).size(), QSize(40, 20));
    // The shop's other tables are untouched by the quotes in the address.
    EXPECT_TRUE(db().tableExists(u"shd"_s));
    EXPECT_EQ(db().scalar(SqlText(u"select count(*) from \"销货单位\""_s)).toInt(), 1);

    // Switching back and removing the logo is stored as well.
    r.numberPeriod = CompanyData::PerDay;
    // An empty logo has to overwrite the stored one; skipping empty values on save would bring the
    // old picture back.
    r.logoPng.clear();
    r.autoAddProducts = false;
    data.save(r);
    EXPECT_EQ(data.load(), r);
}

TEST_P(CompanyDataTest, TextsAreStoredUpToTheirColumnWidthAndRefusedBeyond)
{
    CompanyData data(db());
    CompanyRecord r = data.load();
    // The width is asked for, not written as a number, so the boundary text and the expected
    // message follow the column.
    const int width = CompanyData::maxLength(u"中文名称"_s);
    // A width of 0 would make the text below empty and the test meaningless.
    ASSERT_GE(width, 50);

    // Quotes and percent signs at the full width are stored exactly.
    QString full;
    // Five characters are added per pass, so the text can overshoot and is cut afterwards. A width
    // of 52, for example, takes 11 passes to 55 characters and loses 3.
    while (full.size() < width)
        full += u"'\"%_公"_s;
    full.truncate(width);
    r.chineseName = full;
    data.save(r);
    EXPECT_EQ(data.load().chineseName, full);

    // One character more is refused with the field and the width named, and nothing changes.
    CompanyRecord tooLong = r;
    tooLong.chineseName = QString(300, u'名');
    // This value is acceptable by itself. It is changed too so that the final comparison shows the
    // record is refused as a whole, not field by field.
    tooLong.defaultLayout = u"A5送货单"_s;
    // Written out instead of EXPECT_THROW because the message and caption of the exception are
    // examined.
    try {
        data.save(tooLong);
        FAIL() << "a 300 character name was accepted";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().contains(u"中文名称"_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::number(width))) << e.message().toStdString();
        EXPECT_EQ(e.caption(), u"信息"_s);
    }
    EXPECT_EQ(data.load(), r);
}

TEST_P(CompanyDataTest, TheCustomPrefixLeavesRoomForTheSequence)
{
    CompanyData data(db());
    CompanyRecord r = data.load();
    const int room = CompanyData::customFormatWidth();
    // Four characters of the note number are kept for the sequence, so the prefix may fill the
    // rest: with a number of 20 characters it could have 16.
    EXPECT_EQ(room + 4, CompanyData::noteNumberWidth());
    r.customFormat = QString(room, u'号');
    data.save(r);
    EXPECT_EQ(data.load().customFormat.size(), room);
    r.customFormat = QString(room + 1, u'号');
    try {
        data.save(r);
        FAIL() << "a prefix that leaves no room for the sequence was accepted";
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().startsWith(u"自定格式最多只能输入%1个字符"_s.arg(room)))
            << e.message().toStdString();
    }
}

TEST_P(CompanyDataTest, LayoutNamesAreDistinctAndSorted)
{
    // This name is already among the seeded layouts, so the table now holds it twice and the
    // result must list it once. The A3 name below is new and tests the sorting.
    db().exec(SqlText(u"insert into bbmc (\"报表名称\") values (:n)"_s).bind(u"n"_s, u"A4送货单"_s));
    db().exec(SqlText(u"insert into bbmc (\"报表名称\") values (:n)"_s).bind(u"n"_s, u"A3送货单"_s));
    CompanyData data(db());
    // The names' order (core::compareNames) puts Chinese before Latin letters.
    EXPECT_EQ(data.layoutNames(),
              QStringList({u"三联送货单"_s, u"A3送货单"_s, u"A4送货单"_s, u"A5送货单"_s}));
}

TEST_P(CompanyDataTest, AMissingRowIsCreatedOnSave)
{
    CompanyData data(db());
    // Loaded before the delete, so this record carries the key of a row that no longer exists.
    CompanyRecord shown = data.load();
    db().exec(SqlText(u"delete from \"销货单位\""_s));
    // An empty table gives a record without a key; load() must not throw.
    EXPECT_TRUE(data.load().key.isNull() || !data.load().key.isValid());

    // Saved from a window that still shows the deleted row, and from an empty record.
    shown.chineseName = u"新店"_s;
    for (const CompanyRecord &r : {shown, CompanyRecord{}}) {
        CompanyRecord saved = r;
        // The new row's key may differ from the one in r, so the returned key is put into the
        // expected record before comparing.
        saved.key = data.save(r);
        EXPECT_EQ(data.load(), saved);
        EXPECT_EQ(db().scalar(SqlText(u"select count(*) from \"销货单位\""_s)).toInt(), 1);
        // Empties the table again so that the second record also meets a missing row.
        db().exec(SqlText(u"delete from \"销货单位\""_s));
    }
}

VELMORA_INSTANTIATE_ENGINES(CompanyDataTest);

// The phone lines are built from the record alone, so no database or engine parameter is needed.
// The first form leaves the fax out, the second shows both numbers.
TEST(CompanyDataRules, PhoneLines)
{
    CompanyRecord r;
    r.telephone = u"020-12345678"_s;
    r.fax = u"020-87654321"_s;
    EXPECT_EQ(CompanyData::phoneLine(r), u"电话: 020-12345678"_s);
    EXPECT_EQ(CompanyData::designerPhoneLine(r), u"TEL: 020-12345678 FAX: 020-87654321"_s);
}

TEST(CompanyDataRules, PickedFilesBecomeBoundedPngLogos)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        QSize size;
        const char *format;
        QSize expected;
    };
    // The longer side is limited to 1024 and the other follows in proportion: 3000 x 750 becomes
    // 1024 x 256, since 750 * 1024 / 3000 = 256, and 500 x 2048 is halved. Smaller pictures are
    // not enlarged.
    const Case cases[] = {
        {"small.jpg", {120, 60}, "JPG", {120, 60}},
        {"wide.png", {3000, 750}, "PNG", {1024, 256}},
        {"tall.bmp", {500, 2048}, "BMP", {250, 1024}},
        // The content decides, not the name.
        {"photo.txt", {64, 64}, "PNG", {64, 64}},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(testPicture(c.size.width(), c.size.height()).save(path, c.format)) << c.name;
        const QByteArray png = velmora::ui::pngFromImageFile(path, CompanyData::MaxLogoSide);
        // The result is PNG whatever the source format. The escape ends after 89 because P is not
        // a hexadecimal digit.
        EXPECT_TRUE(png.startsWith("\x89PNG")) << c.name;
        QImage back;
        ASSERT_TRUE(back.loadFromData(png, "PNG")) << c.name;
        EXPECT_EQ(back.size(), c.expected) << c.name;
    }

    QFile text(dir.filePath(u"notes.png"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a picture\n");
    // Closing flushes the text, so the reader meets a file with content under a picture's name and
    // not an empty one.
    text.close();
    // Content that cannot be decoded, a missing file and a folder must all end in a UserError that
    // has a message.
    for (const QString &path : {text.fileName(), dir.filePath(u"missing.png"_s), dir.path()}) {
        try {
            velmora::ui::pngFromImageFile(path, CompanyData::MaxLogoSide);
            // ADD_FAILURE records the problem and goes on, so the remaining paths are still tried.
            ADD_FAILURE() << "accepted " << path.toStdString();
        } catch (const UserError &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

} // namespace
