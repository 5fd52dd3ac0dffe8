/*
 * Loads and stores the show/hide flags of the delivery columns. The list from fields() drives both
 * directions: its names are the column names looked up in the row and written into the SQL, so a
 * flag under another name is ignored.
 */
#include "delivery/ColumnSettings.h"

#include "data/Database.h"
#include "data/Schema.h"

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
    // Everything starts as shown, which is the result when the table has no row.
    for (const QString &f : fields())
        flags.insert(f, true);
    QSqlQuery query = m_db.exec(data::SqlText(u"SELECT * FROM setlm ORDER BY rid LIMIT 1"_s));
    if (!query.next())
        return flags;
    const QSqlRecord rec = query.record();
    for (const QString &f : fields()) {
        // A field without a column in the table gives -1 and keeps its shown flag.
        const int i = rec.indexOf(f);
        if (i >= 0)
            flags.insert(f, !query.value(i).isNull() && query.value(i).toBool());
    }
    return flags;
}

void ColumnSettings::store(const Flags &flags)
{
    QStringList sets;
    QStringList cols;
    QStringList marks;
    data::SqlText update;
    data::SqlText insert;
    int i = 0;
    for (const QString &f : fields()) {
        if (!flags.contains(f))
            continue;
        // Both statements are filled in the same pass, because which one runs is known only inside
        // the transaction. Their marks are :b0, :b1 and so on, since bound names must be ASCII and
        // the field names are not.
        const QString mark = u":b"_s + QString::number(i++);
        const QVariant value = m_db.dialect().boolValue(flags.value(f));
        sets << data::Schema::sqlName(f) + u" = "_s + mark;
        cols << data::Schema::sqlName(f);
        marks << mark;
        update.bind(mark, value);
        insert.bind(mark, value);
    }
    // Without this check an empty set of flags would produce an UPDATE with nothing to set.
    if (sets.isEmpty())
        return;
    data::Database::Transaction t(m_db);
    if (m_db.scalar(data::SqlText(u"SELECT rid FROM setlm"_s)).isValid()) {
        update.add(u"UPDATE setlm SET "_s + sets.join(u", "_s));
        m_db.exec(update);
    } else {
        insert.add(u"INSERT INTO setlm ("_s + cols.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) +
                   u')');
        m_db.exec(insert);
    }
    t.commit();
}

} // namespace velmora::delivery
