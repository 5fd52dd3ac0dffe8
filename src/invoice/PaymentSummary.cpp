#include "invoice/PaymentSummary.h"

#include "core/DateText.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/SqlText.h"
#include "invoice/InvoiceTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

namespace {

QDate readDate(const QString &text, const QString &box)
{
    const std::optional<QDate> date = core::parseDateText(text);
    if (!date)
        throw core::UserError(u"日期格式不正确（"_s + box + u"）: "_s + text);
    return *date;
}

} // namespace

const QString PaymentSummary::Dataset = u"细表"_s;
const QString PaymentSummary::FromVar = u"FD"_s;
const QString PaymentSummary::ToVar = u"TD"_s;
const QString PaymentSummary::NoRecords = u"没有记录"_s;

PaymentSummary::PaymentSummary(data::Database &db) : m_db(db) {}

QString PaymentSummary::scratchTable(SummaryKind kind)
{
    return kind == SummaryKind::All ? u"qry1"_s : u"qry3"_s;
}

QString PaymentSummary::droppedTable(SummaryKind kind)
{
    return kind == SummaryKind::All ? u"qry2"_s : u"qry4"_s;
}

QString PaymentSummary::templateFile(SummaryKind kind)
{
    return kind == SummaryKind::All ? u"sk.prt"_s : u"wsk.prt"_s;
}

QStringList PaymentSummary::buyers()
{
    const auto &d = m_db.dialect();
    // Each name once; GROUP BY rather than DISTINCT, so the list may sort in pinyin order.
    QSqlQuery q = m_db.exec(data::SqlText(u"select \"购货单位名称\" from title "_s)
                                .add(u" where \"购货单位名称\" <> ''"_s)
                                .add(u" group by \"购货单位名称\""_s)
                                .add(u" order by "_s + d.byName(u"\"购货单位名称\""_s)));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

void PaymentSummary::ensureScratch(const QString &table)
{
    // A temporary table of the same name comes first in name lookup on both engines, so
    // the statements below reach this connection's rows and never the shared table's.
    const auto &d = m_db.dialect();
    m_db.exec(u"CREATE TEMP TABLE IF NOT EXISTS %1 (cid %2, hcom %3, tje %4)"_s.arg(
        table, d.columnType(data::Dialect::Type::Long), d.columnType(data::Dialect::Type::Text, 255),
        d.columnType(data::Dialect::Type::Double)));
}

qsizetype PaymentSummary::fill(SummaryKind kind, const SummaryFilter &filter)
{
    // Dates are read before anything is changed, so a typing error leaves the last rows.
    std::optional<std::pair<QDate, QDate>> range;
    if (!filter.dateFrom.trimmed().isEmpty() && !filter.dateTo.trimmed().isEmpty()) {
        const QDate from = readDate(filter.dateFrom, u"开票日期 从"_s);
        range = std::pair(from, readDate(filter.dateTo, u"开票日期 到"_s));
    }

    // A helper table of older versions of these reports; nothing creates it any more.
    const QString dropped = droppedTable(kind);
    if (m_db.tableExists(dropped))
        m_db.exec(u"DROP TABLE "_s + dropped);

    const QString table = scratchTable(kind);
    const auto &d = m_db.dialect();
    ensureScratch(table);
    m_db.exec(u"DELETE FROM "_s + table);

    // The invoice number is stored as text: it keeps its leading zeros and gets the one
    // leading blank a number written as text has, so every hcom sorts by number, then buyer.
    data::SqlText sql(u"insert into  "_s + table + u" (cid, hcom, tje)"_s);
    sql.add(u"SELECT title.cid, ' ' || COALESCE(title.\"发票号码\", '') || '  ' || "
            u"COALESCE(title.\"购货单位名称\", '') AS hcom, title.\"小写金额\" as tje FROM title"_s);
    sql.add(u" WHERE  1=1"_s);
    if (kind == SummaryKind::Unpaid) {
        // An invoice whose paid mark was never set is not paid.
        sql.add(u" and (title.\"是否收款\" = :paid OR title.\"是否收款\" IS NULL)"_s)
            .bind(u"paid"_s, d.boolValue(false));
    }
    if (range) {
        sql.add(u" and ((title.\"开票日期\" >= :fmd And title.\"开票日期\" <= :tod))"_s)
            .bind(u"fmd"_s, d.dateValue(range->first))
            .bind(u"tod"_s, d.dateValue(range->second));
    }
    if (!filter.buyer.isEmpty())
        sql.add(u" and title.\"购货单位名称\" = :pcm"_s).bind(u"pcm"_s, filter.buyer);
    m_db.exec(sql);

    return m_db.scalar(data::SqlText(u"select count(*) from "_s + table)).toLongLong();
}

QVector<QVariantMap> PaymentSummary::rows(SummaryKind kind)
{
    const QString table = scratchTable(kind);
    ensureScratch(table);
    QSqlQuery q = m_db.exec(data::SqlText(u"SELECT cid, hcom, tje FROM "_s + table).add(u" order by hcom"_s));
    QVector<QVariantMap> result;
    while (q.next()) {
        QVariantMap row;
        row.insert(u"cid"_s, q.value(0).toLongLong());
        row.insert(u"hcom"_s, q.value(1).toString());
        row.insert(u"tje"_s, q.value(2).isNull() ? QVariant() : QVariant(q.value(2).toDouble()));
        result.append(row);
    }
    return result;
}

QVector<QVariantMap> PaymentSummary::run(SummaryKind kind, const SummaryFilter &filter)
{
    if (fill(kind, filter) == 0)
        throw core::UserError(NoRecords);
    return rows(kind);
}

print::Report PaymentSummary::report(const QString &templatesDir, SummaryKind kind,
                                     const QVector<QVariantMap> &rows, const SummaryFilter &filter)
{
    const QString path = QDir(templatesDir).filePath(templateFile(kind));
    // Unlike the delivery layouts, these two files are part of the program: without one
    // there is nothing to print, so say so instead of showing an empty preview.
    if (!QFileInfo(path).isFile())
        throw core::UserError(u"找不到报表文件: "_s + QDir::toNativeSeparators(path), texts::info(),
                              core::UserError::Icon::Error);
    print::Report report;
    if (!report.load(path))
        throw core::UserError(report.errorString() + u"\r"_s + QDir::toNativeSeparators(path), texts::info(),
                              core::UserError::Icon::Error);
    report.bindDataset(Dataset, rows, {u"hcom"_s, u"tje"_s, u"cid"_s});
    report.setVariable(FromVar, filter.dateFrom);
    report.setVariable(ToVar, filter.dateTo);
    return report;
}

} // namespace velmora::invoice
