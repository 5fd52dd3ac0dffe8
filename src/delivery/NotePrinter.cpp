/*
 * Fills a report layout with one delivery note and the company's data, and prints a report on the
 * default printer. fillDefault() looks up the default format and passes it to fill(), which loads
 * the template before it sets texts and binds the two data sets. Filling refuses by throwing
 * core::UserError, whereas printing reports failure by its return value and an error text.
 */
#include "delivery/NotePrinter.h"

#include "core/Money.h"
#include "core/UserError.h"
#include "delivery/DeliveryList.h"
#include "delivery/DeliveryTexts.h"
#include "parties/CompanyData.h"
#include "print/Report.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

// Characters no file name may hold on the shop's systems, and the path separators.
const QString ForbiddenChars = u"\\/:*?\"<>|"_s;

// The first row alone decides the columns, so a field found only in later rows is not listed. The
// fallback gives an empty data set its columns.
QStringList columnsOf(const QVector<QVariantMap> &rows, const QStringList &fallback)
{
    return rows.isEmpty() ? fallback : rows.first().keys();
}

} // namespace

NotePrinter::NotePrinter(data::Database &db, QString templatesDir) : m_db(db), m_dir(std::move(templatesDir))
{
}

// Trimming serves only the test for emptiness; the path is built from the name as given, outer
// spaces included. A name of two dots passes, as it becomes the plain file name "...fr3".
void NotePrinter::checkFormatName(const QString &name)
{
    if (name.trimmed().isEmpty())
        throw core::UserError(u"请先选择打印报表格式"_s);
    // With ".fr3" appended, only a separator or a drive colon could lead out of the folder.
    bool bad = false;
    for (const QChar c : name)
        if (ForbiddenChars.contains(c) || c.unicode() < 0x20)
            bad = true;
    if (bad)
        throw core::UserError(
            u"报表名称“%1”不能用作文件名，报表名称中不能有下列字符: \\ / : * ? \" < > |"_s.arg(name));
}

QString NotePrinter::templatePath(const QString &formatName) const
{
    checkFormatName(formatName);
    return QDir(m_dir).filePath(formatName + u".fr3"_s);
}

void NotePrinter::fill(print::Report &report, const QString &formatName, const NotePrintData &data,
                       Purpose purpose, bool allowMissing)
{
    const QString path = templatePath(formatName);
    // allowMissing skips this test only: if load() then fails, its error is still thrown.
    if (!allowMissing && !QFileInfo(path).isFile())
        throw core::UserError(
            u"找不到送货单格式“%1”的格式文件: %2"_s.arg(formatName, QDir::toNativeSeparators(path)));
    if (!report.load(path))
        throw core::UserError(report.errorString(), texts::info(), core::UserError::Icon::Error);

    const parties::CompanyRecord company = parties::CompanyData(m_db).load();
    report.setText(u"gsmc"_s, company.chineseName);
    report.setText(u"gsdz"_s, company.address);
    report.setText(u"dhcz"_s, purpose == Purpose::Design ? parties::CompanyData::designerPhoneLine(company)
                                                         : parties::CompanyData::phoneLine(company));
    // A layout without this object is simply printed without a logo.
    if (print::ReportObject *logo = report.findObject(u"gsbz"_s)) {
        // The company's logo replaces whatever the layout shows there, also when there is none.
        logo->image = parties::CompanyData::logoImage(company);
        logo->pictureFile.clear();
    }
    report.setText(u"shrq"_s, data.dateText);
    report.setText(u"shdno"_s, data.number);
    report.setText(u"dxje"_s, data.capitals);

    // An empty header binds no row at all rather than one blank row.
    QVector<QVariantMap> header;
    if (!data.header.isEmpty())
        header.append(data.header);
    report.bindDataset(u"xhbdbst"_s, header, data.header.keys());
    // The columns come from the original lines, not from the result of linesAddingUp(): its extra
    // line has just two fields, and with no original lines it would be the first row.
    report.bindDataset(u"sdbst"_s, linesAddingUp(data), columnsOf(data.lines, DeliveryList::rowFields()));
}

// Works on a copy, so the caller's data keeps its lines. With a total of 95 and lines of 60 and
// 40, the printed sum is 100 and a line of -5 is added.
QVector<QVariantMap> NotePrinter::linesAddingUp(const NotePrintData &data)
{
    QVector<QVariantMap> lines = data.lines;
    if (!data.total)
        return lines;
    double printed = 0;
    for (const QVariantMap &line : lines)
        printed += line.value(u"金额"_s).toDouble();
    // The figures must state the amount the capitals state, and the page must add up.
    const double difference = core::round2(*data.total - core::round2(printed));
    // Comparing with exactly 0 works because both the sum and the difference were rounded: 0.1 +
    // 0.2 against a total of 0.3 adds no line despite the binary remainder.
    if (difference != 0) {
        QVariantMap other;
        other.insert(u"规格型号"_s, u"其他扣减"_s);
        other.insert(u"金额"_s, difference);
        lines.append(other);
    }
    return lines;
}

QString NotePrinter::defaultFormat()
{
    return parties::CompanyData(m_db).load().defaultLayout;
}

void NotePrinter::fillDefault(print::Report &report, const NotePrintData &data)
{
    const QString format = defaultFormat();
    // Tested here so that the message points to the company setting; checkFormatName() would ask
    // the user to choose a format instead.
    if (format.trimmed().isEmpty())
        throw core::UserError(u"没有设置默认送货单格式，请在“公司资料”中选择默认送货单打印格式。"_s);
    fill(report, format, data, Purpose::Run);
}

// The text is written only on failure and only when a pointer is given, so a caller's string stays
// untouched after a successful print.
bool NotePrinter::printOnDefaultPrinter(print::Report &report, QString *error)
{
    if (report.printDefault())
        return true;
    if (error)
        *error = report.errorString();
    return false;
}

} // namespace velmora::delivery
