// Filling the delivery-note layouts: the shipped formats in both modes, the designer's
// telephone line, missing, damaged and unsafe format names, the default format.
#include "delivery/NotePrinter.h"
#include "delivery/PrintNoteCommand.h"

#include "NoteFixture.h"
#include "core/UserError.h"
#include "delivery/DeliveryNotes.h"
#include "print/Report.h"

#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::delivery::DeliveryNotes;
using velmora::delivery::NotePrintData;
using velmora::delivery::NotePrinter;
using velmora::print::PreparedPage;
using velmora::print::Report;

namespace {

// Each test gets its own store and its own folder of layouts, so one may damage a format or change
// the default without touching the next.
class NotePrintTest : public velmora::test::NoteFixture {
  protected:
    // The base class comes first for the note number, and the folder is checked before layouts are
    // copied into it. The customer and rows added here are the ones the expected texts below are
    // worked out from.
    void SetUpStore() override
    {
        NoteFixture::SetUpStore();
        ASSERT_TRUE(m_dir.isValid());
        copyShippedTemplates(m_dir.path());
        setCompanyIdentity();
        addCustomer(customer);
        // An amount is the quantity times the sum of the three fees: 3 × (15 + 20 + 0) = 105 and 1
        // × (55 + 60 + 80) = 195. The note therefore comes to 300, which the capitals 叁佰圆整 and the
        // figure ￥300.00 must both state. Changing a fee here means changing those texts too.
        addRow(customer, u"灯箱片"_s, u"60×90cm"_s, 3, 15, 20, 0);      // 105
        addRow(customer, u"写真喷绘"_s, u"120×240cm"_s, 0, 45, 30, 50); // not delivered
        addRow(customer, u"易拉宝"_s, u"85×200cm"_s, 1, 55, 60, 80);    // 195
    }

    // The note as taken from the page, with nothing saved. The capitals are written by hand and no
    // total is passed, so they have to match the rows of SetUpStore.
    NotePrintData pageNote()
    {
        return DeliveryNotes::pageNote(header(u"2024050012"_s), DeliveryNotes(db()).deliverableRows(customer),
                                       u"人民币叁佰圆整"_s);
    }

    static QString textOf(const PreparedPage &page, const QString &name)
    {
        const auto objects = page.named(name);
        // A missing object gives a text that matches no expectation, so the test reports it
        // instead of calling first() on an empty list.
        return objects.isEmpty() ? u"<missing>"_s : objects.first()->text();
    }

    QTemporaryDir m_dir;
};

TEST_F(NotePrintTest, ShippedLayoutsPrintCompanyNoteAndLinesInBothModes)
{
    // Saved up front because savedNote below reads the note back from the database.
    DeliveryNotes(db()).save(header(u"2024050012"_s), customer, true, session(), now);
    struct Mode {
        NotePrintData data;
        QString capitals;
    };
    // The same note by two routes, from the page and from the store. Both must print the same, so
    // the checks in the loop do not ask which one they have.
    const Mode modes[] = {
        {pageNote(), u"人民币叁佰圆整"_s},
        {DeliveryNotes(db()).savedNote(u"2024050012"_s), u"人民币叁佰圆整"_s},
    };
    for (const QString &format : {u"三联送货单"_s, u"A5送货单"_s, u"A4送货单"_s}) {
        for (const Mode &m : modes) {
            SCOPED_TRACE(QString(format + u" mode "_s + m.data.mode).toStdString());
            Report report;
            NotePrinter(db(), m_dir.path()).fill(report, format, m.data);
            ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
            // Fatal, because the next line takes the first page.
            ASSERT_EQ(report.pages().size(), 1);
            const PreparedPage &page = report.pages().first();
            EXPECT_EQ(textOf(page, u"gsmc"_s), u"星光影像制作有限公司"_s);
            EXPECT_EQ(textOf(page, u"gsdz"_s), u"深圳市南山区科技路 8 号"_s);
            // Printing shows the telephone alone; the designer's text for the same object also has
            // the fax number.
            EXPECT_EQ(textOf(page, u"dhcz"_s), u"电话: 0755-26881234"_s);
            EXPECT_EQ(textOf(page, u"shdno"_s), u"2024050012"_s);
            EXPECT_EQ(textOf(page, u"shrq"_s), deliveryDate);
            EXPECT_EQ(textOf(page, u"dxje"_s), m.capitals);
            const auto logo = page.named(u"gsbz"_s);
            ASSERT_EQ(logo.size(), 1);
            // The logo is one flat red and PNG keeps colours exactly, so a single pixel can be
            // compared without tolerance.
            EXPECT_EQ(logo.first()->image().pixelColor(1, 1), QColor(Qt::red));

            const QString all = page.textLines().join(u'\n');
            EXPECT_TRUE(all.contains(u"客户名称：华彩广告"_s)) << all.toStdString();
            EXPECT_TRUE(all.contains(u"送货车牌：粤B12345"_s));
            // The design fee of 0 leaves its cell blank, hence the two bars with nothing between
            // them.
            EXPECT_TRUE(all.contains(u"1 | 灯箱片 | 60×90cm | 3 | 15.00 | 20.00 |  | 105.00"_s))
                << all.toStdString();
            // Numbered 2 although it is the third row added: the row of quantity 0 is left out
            // before the lines are counted.
            EXPECT_TRUE(all.contains(u"2 | 易拉宝 | 85×200cm | 1 | 55.00 | 60.00 | 80.00 | 195.00"_s));
            EXPECT_FALSE(all.contains(u"写真喷绘"_s)) << "a row of quantity 0 is not printed";
            // For the page note no total was given, so this figure has to come from the lines, 105
            // + 195.
            EXPECT_TRUE(all.contains(u"￥300.00"_s));
            EXPECT_TRUE(all.contains(u"开单：小王"_s));
        }
    }
}

TEST_F(NotePrintTest, FiguresStateTheAmountOfTheCapitalsAndThePageAddsUp)
{
    // A returned print (negative quantity) lowers the note's amount but is no printed line.
    addRow(customer, u"退货"_s, u"60×90cm"_s, -1, 10, 20, 0); // -30
    // 105 + 195 - 30: the return counts in the amount although it gets no line of its own.
    const double total = 270;
    DeliveryNotes(db()).save(header(u"2024050012"_s), customer, true, session(), now);
    // The page note is given the total explicitly, while the saved one must have kept it by
    // itself.
    const NotePrintData modes[] = {
        DeliveryNotes::pageNote(header(u"2024050013"_s), DeliveryNotes(db()).deliverableRows(customer),
                                u"人民币贰佰柒拾圆整"_s, total),
        DeliveryNotes(db()).savedNote(u"2024050012"_s),
    };
    ASSERT_DOUBLE_EQ(*modes[1].total, total) << "the saved note holds the same amount";
    for (const QString &format : {u"三联送货单"_s, u"A5送货单"_s, u"A4送货单"_s}) {
        for (const NotePrintData &data : modes) {
            SCOPED_TRACE(QString(format + u" mode "_s + data.mode).toStdString());
            Report report;
            NotePrinter(db(), m_dir.path()).fill(report, format, data);
            ASSERT_TRUE(report.prepare()) << report.errorString().toStdString();
            const QString all = report.pages().first().textLines().join(u'\n');
            EXPECT_TRUE(all.contains(u"￥270.00"_s)) << all.toStdString();
            EXPECT_FALSE(all.contains(u"￥300.00"_s));
            // The printed lines add up to 300 but the note states 270, so one more line carries
            // the difference of -30.00. Without it a reader adding up the column would get another
            // amount than the one in capitals.
            EXPECT_TRUE(all.contains(u"其他扣减"_s));
            EXPECT_TRUE(all.contains(u"-30.00"_s));
            EXPECT_FALSE(all.contains(u"退货"_s));
        }
    }
    // Lines that add up need no such line.
    NotePrintData plain = modes[0];
    // 300 is exactly what the two printed lines give, so linesAddingUp has no difference to state
    // and returns as many lines as it got.
    plain.total = 300;
    EXPECT_EQ(NotePrinter::linesAddingUp(plain).size(), plain.lines.size());
}

TEST_F(NotePrintTest, DesignerShowsTelephoneAndFax)
{
    Report report;
    NotePrinter(db(), m_dir.path()).fill(report, u"A4送货单"_s, pageNote(), NotePrinter::Purpose::Design);
    ASSERT_NE(report.findObject(u"dhcz"_s), nullptr);
    // Read from the filled layout itself; for the designer the report is not prepared into pages.
    EXPECT_EQ(report.findObject(u"dhcz"_s)->text, u"TEL: 0755-26881234 FAX: 0755-26885678"_s);
}

TEST_F(NotePrintTest, MissingDamagedAndUnsafeFormatsAreRefused)
{
    NotePrinter printer(db(), m_dir.path());
    Report report;
    try {
        printer.fill(report, u"不存在"_s, pageNote());
        // Reached only if fill does not throw; without it a format accepted by mistake would pass
        // unnoticed.
        FAIL();
    } catch (const UserError &e) {
        EXPECT_TRUE(e.message().startsWith(u"找不到送货单格式“不存在”的格式文件: "_s))
            << e.message().toStdString();
        // The message shows the path in the platform's own notation, so the expected path is
        // converted as well.
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(m_dir.filePath(u"不存在.fr3"_s))));
    }
    // The designer may open a format whose file is still to be made.
    EXPECT_NO_THROW(printer.fill(report, u"不存在"_s, pageNote(), NotePrinter::Purpose::Design, true));
    // The last argument of the call above permits the missing file, and nothing is loaded in its
    // place.
    EXPECT_TRUE(report.isEmpty());

    QFile damaged(m_dir.filePath(u"坏格式.fr3"_s));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The XML stops with its elements still open, so the file exists but cannot be read as a
    // layout.
    damaged.write("<report version=\"1\"><page>");
    damaged.close();
    try {
        printer.fill(report, u"坏格式"_s, pageNote());
        FAIL();
    } catch (const UserError &e) {
        EXPECT_EQ(e.icon(), UserError::Icon::Error);
    }

    // A format name becomes a file name in the layouts folder. Names with a path separator, a
    // drive colon or only blanks are refused, as they could lead out of that folder or name no
    // file.
    for (const QString &name : {u"../A4送货单"_s, u"sub/x"_s, u"C:x"_s, u"a\\b"_s, u""_s, u"  "_s})
        EXPECT_THROW(printer.templatePath(name), UserError) << name.toStdString();
    // With the quotes removed the name is 50% 特价. The percent sign and the inner blank are kept,
    // and the path is built although no such file exists.
    EXPECT_EQ(printer.templatePath(u"50% \"特价\""_s.remove(u'"')), m_dir.filePath(u"50% 特价.fr3"_s));
}

TEST_F(NotePrintTest, DefaultFormatIsUsedExactlyAsStored)
{
    NotePrinter printer(db(), m_dir.path());
    Report report;
    EXPECT_NO_THROW(printer.fillDefault(report, pageNote())) << "the seeded default 三联送货单";
    // The size of the loaded page shows which layout was taken, since fillDefault is not told a
    // name.
    EXPECT_EQ(report.templ().pages.first().customSize, QSizeF(241, 93));

    // The leading blank is not trimmed. The file asked for is then not the A4送货单.fr3 lying in the
    // folder, and the fill is refused.
    setCompany(u"默认格式"_s, u" A4送货单"_s);
    EXPECT_THROW(printer.fillDefault(report, pageNote()), UserError);

    setCompany(u"默认格式"_s, u""_s);
    try {
        printer.fillDefault(report, pageNote());
        FAIL();
    } catch (const UserError &e) {
        // A default that was not set has its own message, which sends the user to 公司资料 instead of
        // naming a file that was not found.
        EXPECT_EQ(e.message(), u"没有设置默认送货单格式，请在“公司资料”中选择默认送货单打印格式。"_s);
    }
}

TEST_F(NotePrintTest, PrintNoteCommandWritesASavedNoteToPdf)
{
    if (store().engine() != velmora::test::Engine::Sqlite)
        GTEST_SKIP() << "the command opens the application folder's trfp.db";
    DeliveryNotes(db()).save(header(u"2024050012"_s), customer, false, session(), now);
    // The store's folder serves as the application folder: the database is there already, and the
    // layouts are put into a templates folder beside it.
    const QString home = store().folder();
    ASSERT_TRUE(QDir(home).mkpath(u"templates"_s));
    copyShippedTemplates(QDir(home).filePath(u"templates"_s));
    // Runs the command in this process with its output caught. The callback receives the value of
    // --home and answers with the test's folder, so /elsewhere need not exist.
    auto run = [&](const QStringList &args, QString *output) {
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        const int code = velmora::delivery::runPrintNoteCommand(args, out, err, [&](const QString &option) {
            EXPECT_EQ(option, u"/elsewhere"_s);
            return home;
        });
        *output = outText + errText;
        return code;
    };
    const QString pdf = QDir(home).filePath(u"note.pdf"_s);
    QString output;
    // --home stands before the command word here and after the other options in the next call;
    // both orders must be understood.
    EXPECT_EQ(run({u"--home"_s, u"/elsewhere"_s, u"print-note"_s, u"2024050012"_s, u"--format"_s,
                   u"A5送货单"_s, u"--pdf"_s, pdf},
                  &output),
              0)
        << output.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_EQ(value(u"SELECT \"状态\" FROM shd"_s).toString(), u"未打印"_s) << "archiving changes no state";

    EXPECT_EQ(run({u"print-note"_s, u"2099010001"_s, u"--pdf"_s, pdf, u"--home"_s, u"/elsewhere"_s}, &output),
              1);
    EXPECT_TRUE(output.startsWith(u"找不到送货单: 2099010001"_s)) << output.toStdString();
    // With the note's number alone the command ends with 2, so a caller can tell an incomplete
    // call from a note that was not found, which gives 1.
    EXPECT_EQ(run({u"print-note"_s, u"2024050012"_s}, &output), 2);
}

} // namespace
