// The cheque register and the texts the cheque templates get: amounts and their currency
// prefixes, the stub filled only for kinds with stub, templates missing, short of objects or
// damaged, and the command that prints a stored cheque to PDF.
#include "invoice/Cheques.h"
#include "core/UserError.h"
#include "invoice/PrintChequeCommand.h"
#include "print/Report.h"
#include "support/PdfPages.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::invoice;

namespace {

// Checks the cheque code from three sides: the pure text functions, the templates those texts go
// into, and the stored register with its print command. One sample record built by cheque() feeds
// nearly all of it: Cheques::objectTexts turns the record and a kind into name and text pairs, and
// Cheques::report puts them into the template's objects of the same names. Tests that need the
// forms read the shipped templates from the source tree, while the fixture writes small layouts of
// its own. The register tests are parameterized and save, list and remove real rows.
const QString Shipped = QStringLiteral(VELMORA_SOURCE_DIR "/templates");

// Builds a complete record without 编号, so that saving it adds a row. The amount is a QVariant
// because an invalid one stands for a cheque with no amount yet. The amount in capitals is fixed
// text and does not follow the amount passed in, so no test may compare the two.
QVariantMap cheque(const QString &payee, QVariant amount, const QString &currency = u"人民币"_s)
{
    // Month and day are strings with their leading zero; the register and stub tests expect "03"
    // and "05" back unchanged.
    return {{u"银行名称"_s, u"中国工商银行"_s},
            {u"收款人"_s, payee},
            {u"金额小写"_s, amount},
            {u"金额大写"_s, u"壹仟贰佰叁拾肆圆伍角整"_s},
            {u"币别"_s, currency},
            {u"用途"_s, u"货款"_s},
            {u"存根银行"_s, u"工行"_s},
            {u"日期年小"_s, u"2010"_s},
            {u"日期月小"_s, u"03"_s},
            {u"日期日小"_s, u"05"_s},
            {u"单位主管"_s, u"王"_s},
            {u"会计"_s, u"李"_s}};
}

// Returns the text of the first pair with this name. A missing name and an empty text both come
// back as an empty string, so a caller that must tell them apart passes found.
QString textOf(const QVector<ObjectText> &texts, const QString &name, bool *found = nullptr)
{
    for (const ObjectText &t : texts)
        if (t.first == name) {
            if (found)
                *found = true;
            return t.second;
        }
    if (found)
        *found = false;
    return {};
}

// Both texts come from the same amount: jexx is the prefix and the digits down to 分 without a
// point, cje the prefix and the amount with two decimals.
TEST(ChequeTexts, AmountDigitsAndStubAmountByCurrency)
{
    struct Case {
        QString currency;
        std::optional<double> amount;
        QString jexx;
        QString cje;
    };
    // 0.05 gives "005", not "5": the yuan digit and both decimals are written even when they are
    // zero. The largest amount, 999999999.99, gives eleven digits, as many as the form has boxes.
    // No amount gives no text at all, not even the prefix.
    const QVector<Case> cases = {
        {u"人民币"_s, 1234.5, u"￥123450"_s, u"￥1234.50"_s},
        {u"美元"_s, 1234.5, u"USD123450"_s, u"USD1234.50"_s},
        {u"港币"_s, 1234.5, u"HKD123450"_s, u"HKD1234.50"_s},
        {u"欧元"_s, 1234.5, u"EUR123450"_s, u"EUR1234.50"_s},
        // none of the four: the amount with no prefix
        {QString(), 1234.5, u"123450"_s, u"1234.50"_s},
        {u"日元"_s, 1234.5, u"123450"_s, u"1234.50"_s},
        {u"人民币"_s, 0.05, u"￥005"_s, u"￥0.05"_s},
        {u"人民币"_s, 999999999.99, u"￥99999999999"_s, u"￥999999999.99"_s},
        {u"人民币"_s, std::nullopt, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.currency.toStdString() + " " + (c.amount ? std::to_string(*c.amount) : "none"));
        EXPECT_EQ(Cheques::jexxText(c.amount, c.currency), c.jexx);
        EXPECT_EQ(Cheques::cjeText(c.amount, c.currency), c.cje);
    }
}

// Shows which answer wins where several could apply: "-" alone counts as negative rather than as
// no number, and "1e5" is no number although a plain conversion to double would take it.
TEST(ChequeTexts, TypedAmountsTheCheckRefuses)
{
    struct Case {
        QString typed;
        AmountCheck check;
    };
    // Blanks around the number are accepted. The upper bound lies between 999999999.99, which
    // passes, and 1000000000, which is too large.
    const QVector<Case> cases = {
        {u"1234.5"_s, AmountCheck::Ok},           {u" 12.34 "_s, AmountCheck::Ok},
        {u"999999999.99"_s, AmountCheck::Ok},     {u""_s, AmountCheck::Empty},
        {u"abc"_s, AmountCheck::NotANumber},      {u"12a"_s, AmountCheck::NotANumber},
        {u"1e5"_s, AmountCheck::NotANumber},      {u"1.2.3"_s, AmountCheck::NotANumber},
        {u"."_s, AmountCheck::NotANumber},        {u"-5"_s, AmountCheck::Negative},
        {u"-"_s, AmountCheck::Negative},          {u"1.234"_s, AmountCheck::TooManyDecimals},
        {u"1000000000"_s, AmountCheck::TooLarge}, {u"100000000000"_s, AmountCheck::TooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(Cheques::checkAmount(c.typed), c.check);
        // An empty field is not Ok, yet it is no refusal either, since a cheque may be saved
        // without an amount. So Empty must have no message, while each refused result must have
        // one.
        const bool refused = c.check != AmountCheck::Ok && c.check != AmountCheck::Empty;
        EXPECT_EQ(Cheques::amountMessage(c.check).isEmpty(), !refused);
    }
    // The optional second argument receives the parsed value when the text passes.
    double v = 0;
    ASSERT_EQ(Cheques::checkAmount(u"1234.5"_s, &v), AmountCheck::Ok);
    EXPECT_EQ(v, 1234.5);
}

// The printed cheque, read back from its PDF as a picture: in the band of the digit row, each
// digit's ink lies inside its own box of the form, the last one in 分, for every kind.
TEST(ChequePrint, EveryDigitOfTheAmountFallsIntoItsBox)
{
    using velmora::test::PdfPages;
    // The PDF is turned into a picture by external tools, so without them the test is skipped
    // rather than failed.
    if (!PdfPages::available())
        GTEST_SKIP() << "poppler-utils is not installed";
    // The form's eleven digit boxes, 亿 to 分, and the row the digits stand in (mm, the drawn
    // page: the upright kinds are the same drawing turned by the driver).
    constexpr double BoxesLeft = 123.0, Box = 5.0, RowTop = 29.7, RowBottom = 36.8, Line = 0.1;
    // At 600 dpi a millimetre is about 23.6 pixels, so the 0.1 mm kept free at each box edge is a
    // little over two pixels.
    constexpr int Dpi = 600;
    // Each amount comes with its count of printed digits: 0.01 prints as 001, so 3, and 1890.90 as
    // 189090, so 6. The last amount fills all eleven boxes.
    const std::pair<double, int> amounts[] = {{0.01, 3}, {1890.90, 6}, {100000.01, 8}, {999999999.99, 11}};
    QTemporaryDir dir;
    for (const ChequeKind &kind : Cheques::kinds())
        for (const auto &[amount, digits] : amounts) {
            SCOPED_TRACE(qPrintable(kind.name + u' ' + QString::number(amount, 'f', 2)));
            // The sample's currency is 人民币, whose prefix is the single sign ￥. The run count below
            // relies on that, as a prefix of several letters would leave several runs of ink.
            velmora::print::Report report = Cheques::report(
                Shipped, kind.layout, Cheques::objectTexts(cheque(u"星光影像"_s, amount), {}, kind));
            ASSERT_TRUE(report.prepare());
            const QString pdf = dir.filePath(kind.layout + u".pdf"_s);
            // The pages counted below come from prepare(), so it has to succeed before the export.
            // The PDF is named after the layout, so the amounts of one kind overwrite each other's
            // file.
            ASSERT_TRUE(report.exportPdf(pdf)) << qPrintable(report.errorString());
            ASSERT_EQ(report.pages().size(), 1);
            ASSERT_NEAR(report.pages()[0].size.width(), 180.0, 0.01); // the drawn page, across
            // Only this part of the page is rendered, in mm: 100 to 180 across and 25 to 40 down.
            // It holds the digit row and all boxes, which end at 123 + 11 × 5 = 178.
            const QRectF row(100, 25, 80, 15);
            const QImage page = PdfPages::image(pdf, 1, Dpi, row);
            ASSERT_FALSE(page.isNull());
            // The corner of the cut-out is passed along so that the runs come back in page
            // millimetres and can be compared with the box edges directly.
            QVector<std::pair<double, double>> ink =
                PdfPages::inkRuns(page, Dpi, RowTop, RowBottom, row.topLeft());
            // Only the amount prints right of the capitals' box in this band.
            ink.erase(std::remove_if(ink.begin(), ink.end(), [](const auto &r) { return r.second < 108.0; }),
                      ink.end());
            // Must stop here on a mismatch, because the indexes below count back from the end of
            // the list. Two digits that touch would merge into one run and fail here too.
            ASSERT_EQ(ink.size(), digits + 1) << "the prefix and one run per digit";
            for (int i = 0; i < digits; ++i) {
                // Digits are set flush right: with 3 digits the first goes to box 8 (163 to 168
                // mm) and the last to box 10 (173 to 178 mm), which is 分.
                const int box = 11 - digits + i;
                const auto [from, to] = ink[ink.size() - digits + i];
                EXPECT_GT(from, BoxesLeft + box * Box + Line) << "digit " << i << " in box " << box;
                EXPECT_LT(to, BoxesLeft + (box + 1) * Box - Line) << "digit " << i << " in box " << box;
            }
            // The prefix stands before the first digit's box.
            EXPECT_LT(ink[ink.size() - digits - 1].second, BoxesLeft + (11 - digits) * Box);
        }
}

TEST(ChequeTexts, StubObjectsOnlyForKindsWithStub)
{
    // A foreign currency, so that the prefix is seen to reach both the amount digits and the stub
    // amount.
    const QVariantMap record = cheque(u"星光影像"_s, 1234.5, u"美元"_s);
    for (const ChequeKind &kind : Cheques::kinds()) {
        SCOPED_TRACE(kind.name.toStdString());
        // The second argument is not part of the record; it comes out unchanged as the text of mm.
        const QVector<ObjectText> texts = Cheques::objectTexts(record, u"8888"_s, kind);
        EXPECT_EQ(textOf(texts, u"jexx"_s), u"USD123450"_s);
        EXPECT_EQ(textOf(texts, u"skr"_s), u"星光影像"_s);
        EXPECT_EQ(textOf(texts, u"mm"_s), u"8888"_s);
        // For a kind without stub the names must be absent, not present with empty text: an empty
        // text would wipe what the template holds in that object.
        for (const QString &name : Cheques::stubObjects()) {
            bool found = false;
            textOf(texts, name, &found);
            EXPECT_EQ(found, kind.stub) << name.toStdString();
        }
        if (kind.stub) {
            EXPECT_EQ(textOf(texts, u"cje"_s), u"USD1234.50"_s);
            EXPECT_EQ(textOf(texts, u"cskr"_s), u"星光影像"_s);
            // mmx takes the month of the record's date, with its zero.
            EXPECT_EQ(textOf(texts, u"mmx"_s), u"03"_s);
        }
    }
    EXPECT_TRUE(Cheques::kind(u"无存根纵打"_s).layout == u"wcgzpzd"_s);
    // A window that has not printed yet fills the stub.
    EXPECT_TRUE(Cheques::kind(QString()).stub);
}

// Gives each test an empty directory of its own to write layouts into, which is then passed as the
// templates directory.
class ChequeTemplateTest : public ::testing::Test {
  protected:
    // Writes the text as name.fr3, the file that Cheques::report looks for when given that name as
    // the layout. The file is closed, and so flushed, when f goes out of scope.
    QString write(const QString &name, const QString &xml)
    {
        QFile f(dir.filePath(name + u".fr3"_s));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
        return f.fileName();
    }
    // A layout with a few cheque and stub objects, each holding a text of its own.
    QString layout(const QStringList &names)
    {
        // Each name is used twice, as the object's name and in its text, so skr starts out as
        // "tpl-skr". A text still reading tpl- after filling was therefore not replaced. Objects
        // stand 5 mm apart starting at y = 5, so five of them end at 30, well inside the 80 mm
        // band.
        QString objects;
        int y = 0;
        for (const QString &n : names)
            objects +=
                u"<text name=\"%1\" x=\"0\" y=\"%2\" w=\"60\" h=\"5\">tpl-%1</text>\n"_s.arg(n).arg(y += 5);
        return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><report version=\"1\"><page paper=\"custom\" "
               "width=\"180\" height=\"80\" margins=\"0 0 0 0\"><band kind=\"reportTitle\" height=\"80\">%1"
               "</band></page></report>"_s.arg(objects);
    }
    // Prepares the report and returns the texts of its first page, which the tests compare in the
    // order of the layout's objects. A report without pages gives an empty list.
    QStringList pageTexts(velmora::print::Report &report)
    {
        EXPECT_TRUE(report.prepare());
        return report.pages().isEmpty() ? QStringList() : report.pages().first().texts();
    }
    // Must stay declared before dir, which is initialized from its path; members are initialized
    // in the order of their declaration. The directory is deleted with the fixture.
    QTemporaryDir tmp;
    QDir dir{tmp.path()};
};

TEST_F(ChequeTemplateTest, NoStubPrintLeavesTheStubObjectsAsTheTemplateHoldsThem)
{
    // Two objects of the cheque itself and three of the stub, so one page shows both groups side
    // by side.
    write(u"t"_s, layout({u"skr"_s, u"jexx"_s, u"cskr"_s, u"cje"_s, u"zg"_s}));
    const QVariantMap record = cheque(u"星光影像"_s, 1234.5);
    velmora::print::Report noStub =
        Cheques::report(dir.path(), u"t"_s, Cheques::objectTexts(record, {}, Cheques::kind(u"无存根横打"_s)));
    EXPECT_EQ(pageTexts(noStub),
              (QStringList{u"星光影像"_s, u"￥123450"_s, u"tpl-cskr"_s, u"tpl-cje"_s, u"tpl-zg"_s}));
    velmora::print::Report withStub =
        Cheques::report(dir.path(), u"t"_s, Cheques::objectTexts(record, {}, Cheques::kind(u"横打"_s)));
    EXPECT_EQ(pageTexts(withStub),
              (QStringList{u"星光影像"_s, u"￥123450"_s, u"星光影像"_s, u"￥1234.50"_s, u"王"_s}));
    // The next cheque has no amount: nothing of the last one's is left on it.
    velmora::print::Report next = Cheques::report(
        dir.path(), u"t"_s, Cheques::objectTexts(cheque(u"乙"_s, QVariant()), {}, Cheques::kind(u"横打"_s)));
    // Only the absence of the old amount is checked, which holds whether or not an object with
    // empty text is listed.
    const QStringList texts = pageTexts(next);
    EXPECT_FALSE(texts.contains(u"￥1234.50"_s)) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(u"￥123450"_s)) << texts.join(u'|').toStdString();
}

TEST_F(ChequeTemplateTest, MissingObjectsAreSkippedMissingFileIsEmptyDamagedFileSaysSo)
{
    // The template has just one of the objects the texts are meant for; the other texts find no
    // object and are dropped without an error.
    write(u"few"_s, layout({u"skr"_s}));
    velmora::print::Report few = Cheques::report(
        dir.path(), u"few"_s, Cheques::objectTexts(cheque(u"甲"_s, 5.0), {}, Cheques::kinds()[0]));
    EXPECT_EQ(pageTexts(few), QStringList{u"甲"_s});

    // A layout without a file yields an empty report and does not throw, unlike the damaged one
    // below.
    EXPECT_TRUE(Cheques::report(dir.path(), u"absent"_s, {}).isEmpty());

    // Broken in two ways: the XML ends inside open elements, and x is not a number.
    write(u"bad"_s, u"<report version=\"1\"><page><band kind=\"reportTitle\"><text x=\"zz\">"_s);
    try {
        Cheques::report(dir.path(), u"bad"_s, {});
        ADD_FAILURE() << "a damaged template was loaded";
    } catch (const velmora::core::UserError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_EQ(e.icon(), velmora::core::UserError::Icon::Error);
    }
}

// Guards the shipped files against edits that rename or drop an object. Since objects without a
// match are skipped silently, such a cheque would print with a gap and no error.
TEST(ChequeShippedTemplates, EveryKindHoldsItsObjectsOnA180By80Cheque)
{
    for (const ChequeKind &kind : Cheques::kinds()) {
        SCOPED_TRACE(kind.layout.toStdString());
        velmora::print::Report r;
        ASSERT_TRUE(r.load(Cheques::templatePath(Shipped, kind.layout))) << r.errorString().toStdString();
        ASSERT_FALSE(r.isEmpty());
        for (const QString &name : Cheques::chequeObjects())
            EXPECT_NE(r.findObject(name), nullptr) << name.toStdString();
        // Checked both ways: a template for a kind without stub must not contain the stub objects
        // either.
        for (const QString &name : Cheques::stubObjects())
            EXPECT_EQ(r.findObject(name) != nullptr, kind.stub) << name.toStdString();
        const auto &page = r.templ().pages.first();
        // The background is named relative to the templates directory and must load as an image,
        // not merely exist.
        ASSERT_FALSE(page.backgroundFile.isEmpty());
        EXPECT_FALSE(QImage(QDir(Shipped).filePath(page.backgroundFile)).isNull());
        EXPECT_EQ(page.pageSize(), QSizeF(180, 80));
        // Across, the form goes in as drawn; upright, as an 80 mm wide sheet turned to landscape.
        const bool upright = kind.name.endsWith(u"纵打"_s);
        EXPECT_EQ(page.feed, upright ? velmora::print::PaperFeed::Sheet : velmora::print::PaperFeed::Form);
        EXPECT_EQ(page.landscape, upright);
    }
}

// Test bodies written with TEST_P run only through the instantiation at the end of the file.
class ChequeRegisterTest : public velmora::test::DbEngineTest {};

TEST_P(ChequeRegisterTest, SavesInOrderUpdatesInPlaceAndDeletes)
{
    Cheques c(db());
    // save() returns the number the row was stored under. The second record has no amount, to see
    // that it comes back as null and not as 0.
    const QVariant first = c.save(cheque(u"甲"_s, 1234.5));
    const QVariant second = c.save(cheque(u"乙"_s, QVariant()));
    QVector<QVariantMap> rows = c.list();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(u"编号"_s).toLongLong(), first.toLongLong());
    EXPECT_EQ(rows[0].value(u"收款人"_s).toString(), u"甲"_s);
    EXPECT_EQ(rows[0].value(u"金额小写"_s), QVariant(1234.5));
    EXPECT_TRUE(rows[1].value(u"金额小写"_s).isNull());
    EXPECT_EQ(rows[1].value(u"日期日小"_s).toString(), u"05"_s); // the leading zero stays
    // The sample record has no such field, so a column that was never given reads back as empty
    // text.
    EXPECT_EQ(rows[1].value(u"附加信息1"_s).toString(), QString());

    // The copy carries the 编号 it was listed with. That number makes the next save change the row
    // instead of adding one, so the list stays at two rows.
    QVariantMap edited = rows[0];
    edited.insert(u"收款人"_s, u"丙"_s);
    edited.insert(u"金额小写"_s, 88.8);
    EXPECT_EQ(c.save(edited).toLongLong(), first.toLongLong());
    rows = c.list();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(u"收款人"_s).toString(), u"丙"_s);
    EXPECT_EQ(rows[0].value(u"金额小写"_s), QVariant(88.8));

    c.remove(first);
    rows = c.list();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(u"编号"_s).toLongLong(), second.toLongLong());
    // A record whose row went meanwhile is written anew, not lost.
    const QVariant again = c.save(edited);
    EXPECT_NE(again.toLongLong(), first.toLongLong());
    EXPECT_EQ(c.find(again.toLongLong())->value(u"收款人"_s).toString(), u"丙"_s);
}

// Each record breaks one rule only: a payee of 101 characters, an amount of 1000000000, and three
// decimals. The list is read at the end to show that no refused save left a row behind.
TEST_P(ChequeRegisterTest, RefusedRecordsWriteNothing)
{
    Cheques c(db());
    QVariantMap tooLong = cheque(QString(101, u'长'), 1.0);
    QVariantMap tooBig = cheque(u"甲"_s, 1e9);
    QVariantMap threeDecimals = cheque(u"甲"_s, 1.234);
    for (const QVariantMap &r : {tooLong, tooBig, threeDecimals})
        EXPECT_THROW(c.save(r), velmora::core::UserError);
    EXPECT_TRUE(c.list().isEmpty());
}

TEST_P(ChequeRegisterTest, CommandPrintsAStoredChequeToPdf)
{
    const qint64 number = Cheques(db()).save(cheque(u"星光影像"_s, 1234.5)).toLongLong();
    QTemporaryDir out;
    // Runs the command in this process with its output and error text caught in strings. The
    // streams append, so the strings are cleared before a run whose message is checked; otherwise
    // an earlier message could satisfy the check.
    auto run = [&](QStringList args, QString *o, QString *e) {
        args.prepend(u"print-cheque"_s);
        QTextStream os(o), es(e);
        return runPrintChequeCommand(args, os, es, db(), Shipped);
    };
    QString o, e;
    const QString pdf = out.filePath(u"zp.pdf"_s);
    // The exit code tells the outcomes apart: 0 for a printed cheque, 1 for a number that is not
    // stored, 2 for arguments that cannot be used.
    ASSERT_EQ(run({QString::number(number), u"--kind"_s, u"横打"_s, u"--pdf"_s, pdf}, &o, &e), 0)
        << e.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    // Reading the text back needs an external tool; where it is missing, only the file's existence
    // is checked.
    if (!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) {
        QProcess p;
        p.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
        p.waitForFinished(30000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(u"星光影像"_s)) << text.toStdString();
        // With the point this can only be the stub amount, as the digit row prints 123450. So it
        // also shows that the kind given by --kind, one with stub, was used.
        EXPECT_TRUE(text.contains(u"1234.50"_s)) << text.toStdString();
    }
    o.clear();
    e.clear();
    EXPECT_EQ(run({u"999"_s, u"--pdf"_s, pdf}, &o, &e), 1);
    EXPECT_TRUE(e.contains(u"999"_s)) << e.toStdString();
    EXPECT_EQ(run({QString::number(number), u"--kind"_s, u"斜打"_s, u"--pdf"_s, pdf}, &o, &e), 2);
    // Without --pdf the command refuses the call, although the number is stored.
    EXPECT_EQ(run({QString::number(number)}, &o, &e), 2);
    // A number that is not a positive whole one is refused, as it was typed.
    for (const QString &bad : {u"0"_s, u"abc"_s, u"1.5"_s}) {
        e.clear();
        EXPECT_EQ(run({bad, u"--pdf"_s, pdf}, &o, &e), 2);
        EXPECT_TRUE(e.contains(u"支票的编号应为正整数："_s + bad)) << e.toStdString();
    }
}

VELMORA_INSTANTIATE_ENGINES(ChequeRegisterTest);

} // namespace
