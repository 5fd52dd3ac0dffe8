/*
 * Gathers one invoice from the database and binds it to a report template. read fetches the header
 * row, the detail rows and their sums; fillInvoiceTexts turns the rows into numbered texts; report
 * loads the template and hands over the data sets, the texts and the amount due. The overload
 * taking a cid runs these steps in one go, while the other lets a caller pass texts of its own.
 * Line totals are added up here for the texts and by the database for the amount due.
 */
#include "invoice/InvoicePrint.h"

#include "core/Capitals.h"
#include "core/Money.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "invoice/InvoiceTexts.h"
#include "invoice/StoredRow.h"
#include "print/TemplateFile.h"

#include <QSet>
#include <QSqlQuery>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

// Fields held as numbers: PostgreSQL hands its money columns over as texts, the templates and
// the text grid want numbers on both engines.
const QSet<QString> &numberFields()
{
    static const QSet<QString> fields{u"数量"_s,  u"单价"_s,  u"金额"_s,     u"税率"_s, u"税额"_s, u"其它4"_s,
                                      u"其它5"_s, u"其它6"_s, u"小写金额"_s, u"zsl"_s,  u"zje"_s,  u"zse"_s};
    return fields;
}

// Converts one result row, passing just the fields in numberFields through storedNumber; the rest
// keep the value the driver gave.
QVariantMap rowOf(const QSqlQuery &query)
{
    return storedRow(query, [](const QString &field, const QVariant &value) {
        return numberFields().contains(field) ? storedNumber(value) : value;
    });
}

std::optional<double> number(const QVariantMap &row, const QString &field)
{
    return core::numberOf(row.value(field));
}

QString shortest(const std::optional<double> &v)
{
    return v ? core::shortestDecimal(*v) : QString();
}

// "0.00", rounded to the fen as every amount of the system is.
QString twoDecimals(const std::optional<double> &v)
{
    return v ? QString::number(core::round2(*v), 'f', 2) : QString();
}

} // namespace

// Lays the lines out in runs of eight texts: line k = 0 fills 1 to 8, k = 1 has base 8 and fills 9
// to 16, and k = 7 has base 56 and ends at 64, just before the totals at 65 to 67.
InvoiceTexts fillInvoiceTexts(const QVector<QVariantMap> &lines, TextForm form)
{
    auto money = [form](const std::optional<double> &v) {
        return form == TextForm::Print ? twoDecimals(v) : shortest(v);
    };
    InvoiceTexts t;
    double quantity = 0, amount = 0, tax = 0;
    for (int k = 0; k < lines.size(); ++k) {
        const QVariantMap &line = lines[k];
        const std::optional<double> q = number(line, u"数量"_s);
        const std::optional<double> a = number(line, u"金额"_s);
        const std::optional<double> x = number(line, u"税额"_s);
        quantity += q.value_or(0);
        amount += a.value_or(0);
        tax += x.value_or(0);
        // This check has to stay below the sums, so that a ninth line still counts in the totals
        // though it gets no texts.
        if (k >= InvoiceTexts::PlacedLines)
            continue;
        const int base = InvoiceTexts::PerLine * k;
        t[base + 1] = line.value(u"货物应税名称"_s).toString();
        t[base + 2] = line.value(u"规格型号"_s).toString();
        t[base + 3] = line.value(u"单位"_s).toString();
        t[base + 4] = shortest(q);
        t[base + 5] = shortest(number(line, u"单价"_s));
        t[base + 6] = money(a);
        const std::optional<double> rate = number(line, u"税率"_s);
        // The rate is held as a percentage, so 13 becomes "13%" without scaling.
        t[base + 7] = rate ? core::shortestDecimal(*rate) + u'%' : QString();
        t[base + 8] = money(x);
    }
    if (!lines.isEmpty()) {
        // Sums of four-decimal values: held to four decimals as the system's totals are.
        t[65] = core::shortestDecimal(core::round4(quantity));
        // Amounts 1.2345 and 2.3456 add up to 3.5801, which gives "3.58" for Print and "3.5801"
        // for Review.
        t[66] = money(core::round4(amount));
        t[67] = money(core::round4(tax));
    }
    return t;
}

// Rounds once, after adding: 100.004 and 13.004 make 113.008 and so 113.01, where rounding each
// first would give 113.00. A missing sum counts as 0.
double amountDue(const QVariantMap &sums)
{
    return core::round2(number(sums, u"zje"_s).value_or(0) + number(sums, u"zse"_s).value_or(0));
}

const QString InvoicePrint::NoInvoiceMessage = u"请先选择一张发票。"_s;

QString InvoicePrint::tooManyLinesMessage(int lineCount)
{
    if (lineCount <= InvoiceTexts::PlacedLines)
        return {};
    // %1 stands twice in the text and the first arg fills both places, so the second arg goes to
    // %2.
    return u"这张发票有 %1 行货物，发票上只能打印前 %2 行，合计仍按全部 %1 行计算。\n"
           "请另外打印销货清单列出全部货物。"_s.arg(lineCount)
               .arg(InvoiceTexts::PlacedLines);
}

InvoicePrint::InvoicePrint(data::Database &db, QString templatesDir)
    : m_db(db), m_dir(std::move(templatesDir))
{
}

QString InvoicePrint::templatePath(const QString &templatesDir, const QString &name)
{
    if (const std::optional<QString> path = print::templateFile(templatesDir, name))
        return *path;
    throw core::UserError(u"模板名称“%1”不能用作文件名!"_s.arg(name));
}

InvoicePrintData InvoicePrint::read(qint64 cid)
{
    if (cid <= 0)
        throw core::UserError(NoInvoiceMessage);
    InvoicePrintData data;
    data.cid = cid;
    {
        // The inner block ends this query before the next one is run.
        QSqlQuery hqry =
            m_db.exec(data::SqlText(u"select * from title"_s).add(u"where cid=:pno"_s).bind(u"pno"_s, cid));
        if (!hqry.next())
            throw core::UserError(u"没有找到这张发票（cid %1），它可能已被删除。"_s.arg(cid));
        data.header = rowOf(hqry);
    }
    QSqlQuery dqry = m_db.exec(data::SqlText(u"select * from detail"_s)
                                   .add(u"where cid=:pno1"_s)
                                   .add(u"order by id"_s)
                                   .bind(u"pno1"_s, cid));
    while (dqry.next())
        data.lines.append(rowOf(dqry));
    // A sum without grouping gives one row even when the invoice has no lines; its values are then
    // null and amountDue makes 0 of them.
    QSqlQuery sumqry = m_db.exec(
        data::SqlText(
            u"SELECT Sum(detail.\"数量\") AS zsl, Sum(detail.\"金额\") AS zje, Sum(detail.\"税额\") AS zse FROM detail"_s)
            .add(u"where cid=:pid"_s)
            .bind(u"pid"_s, cid));
    if (sumqry.next())
        data.sums = rowOf(sumqry);
    return data;
}

print::Report InvoicePrint::report(const QString &layoutName, const InvoicePrintData &data,
                                   const InvoiceTexts &texts) const
{
    print::Report report;
    if (!report.load(templatePath(m_dir, layoutName)))
        throw core::UserError(report.errorString(), texts::info(), core::UserError::Icon::Error);
    // Column names come from the rows themselves, so an invoice without lines binds ddbst with no
    // columns.
    QStringList headerColumns = data.header.keys();
    report.bindDataset(u"hdbst"_s, {data.header}, headerColumns);
    QStringList lineColumns = data.lines.isEmpty() ? QStringList() : data.lines.first().keys();
    report.bindDataset(u"ddbst"_s, data.lines, lineColumns);
    // Each report gets the totals of its own invoice, read with it.
    report.bindDataset(u"sumdbst"_s, {data.sums}, {u"zsl"_s, u"zje"_s, u"zse"_s});
    for (int i = 1; i <= InvoiceTexts::Count; ++i)
        report.setVariable(u"T%1"_s.arg(i), texts[i]);
    // Figures and capitals are made from the same rounded value, so they cannot disagree. They
    // follow data.sums and not `texts`, so changing a text does not change them.
    const double due = amountDue(data.sums);
    report.setVariable(u"JSHJ"_s, QString(u"¥"_s + QString::number(due, 'f', 2)));
    report.setVariable(u"DXJE"_s, core::amountToCapitals(due));
    return report;
}

print::Report InvoicePrint::report(const QString &layoutName, qint64 cid)
{
    // The name is checked before anything is read.
    templatePath(m_dir, layoutName);
    const InvoicePrintData data = read(cid);
    return report(layoutName, data, fillInvoiceTexts(data.lines));
}

} // namespace velmora::invoice
