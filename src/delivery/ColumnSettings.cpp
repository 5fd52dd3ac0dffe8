/*
 * Maps the single settings row to a set of per-field flags and back, with fields() as the list of
 * column names both directions share. Loading starts from defaults and overlays what is stored;
 * storing writes only the known fields the caller supplied.
 */
#include "delivery/ColumnSettings.h"

#include "data/Database.h"
#include "data/RowWriter.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

ColumnSettings::ColumnSettings(data::Database &db) : m_db(db) {}

const QStringList &ColumnSettings::fields()
{
    static const QStringList all{u"商品编号"_s, u"名称"_s, u"规格型号"_s, u"产地"_s, u"单位"_s,    u"数量"_s,
                                 u"折扣"_s,     u"售价"_s, u"金额"_s,     u"备注"_s, u"类别"_s,    u"散数"_s,
                                 u"散数单价"_s, u"税率"_s, u"含税单价"_s, u"税额"_s, u"采购单号"_s};
    return all;
}

ColumnSettings::Flags ColumnSettings::load()
{
    Flags flags;
    // Everything starts as shown, so a field whose column the table lacks stays shown too.
    for (const QString &f : fields())
        flags.insert(f, true);
    QSqlQuery query = m_db.exec(data::SqlText(u"SELECT * FROM setlm ORDER BY rid LIMIT 1"_s));
    if (!query.next())
        return flags;
    const QSqlRecord rec = query.record();
    for (const QString &f : fields()) {
        const int i = rec.indexOf(f);
        if (i >= 0)
            flags.insert(f, !query.value(i).isNull() && query.value(i).toBool());
    }
    return flags;
}

void ColumnSettings::store(const Flags &flags)
{
    data::RowWriter row(m_db, u"setlm"_s);
    for (const QString &f : fields())
        if (flags.contains(f))
            row.setAsIs(f, m_db.dialect().boolValue(flags.value(f)));
    // With no known field in the flags there is nothing to write, and no transaction is opened.
    if (row.isEmpty())
        return;
    // The check for a row and the write that depends on it belong to one transaction.
    data::Database::Transaction t(m_db);
    if (m_db.scalar(data::SqlText(u"SELECT rid FROM setlm"_s)).isValid())
        row.update();
    else
        row.insert();
    t.commit();
}

} // namespace velmora::delivery
