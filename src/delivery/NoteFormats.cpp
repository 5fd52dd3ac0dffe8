/*
 * Reads, adds and deletes the layout names stored in bbmc, each call running its own statement so
 * that no list is kept between calls.
 */
#include "delivery/NoteFormats.h"

#include "core/TextWidth.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "delivery/DeliveryList.h"
#include "delivery/NotePrinter.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

NoteFormats::NoteFormats(data::Database &db) : m_db(db) {}

QVector<NoteFormats::Format> NoteFormats::list()
{
    QSqlQuery query =
        m_db.exec(data::SqlText(u"SELECT DISTINCT \"编号\", \"报表名称\" FROM bbmc ORDER BY \"编号\""_s));
    QVector<Format> formats;
    while (query.next())
        formats.append({query.value(0).toLongLong(), query.value(1).toString()});
    return formats;
}

qint64 NoteFormats::add(const QString &typed)
{
    // Trimming comes first, so the blank check, the width check and the insert all see the same
    // text: " A4 " is stored as "A4", and a name of spaces counts as empty.
    const QString name = typed.trimmed();
    if (name.isEmpty())
        throw core::UserError(u"请输入报表名称"_s);
    const int width = DeliveryList::maxLength(u"bbmc"_s, u"报表名称"_s);
    core::checkWidth(u"报表名称"_s, width, name);
    NotePrinter::checkFormatName(name);
    return m_db
        .insert(data::SqlText(u"INSERT INTO bbmc (\"报表名称\") VALUES (:n)"_s).bind(u"n"_s, name), u"编号"_s)
        .toLongLong();
}

void NoteFormats::remove(qint64 key)
{
    m_db.exec(data::SqlText(u"DELETE FROM bbmc WHERE \"编号\" = :k"_s).bind(u"k"_s, key));
}

} // namespace velmora::delivery
