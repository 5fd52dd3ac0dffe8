/*
 * Maps a Lookup to one table and field, then has data::usedValues read that field's values through
 * the caller's database.
 */
#include "reports/ReportLookups.h"

#include "data/Database.h"
#include "data/UsedValues.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

QStringList lookupValues(data::Database &db, Lookup lookup)
{
    QString table;
    QString field;
    // The switch has no default, so a new Lookup value needs its own case: without one, table and
    // field stay empty and usedValues is called with two empty names.
    switch (lookup) {
    case Lookup::Customer:
        table = u"shd"_s, field = u"客户名称"_s;
        break;
    case Lookup::Plate:
        table = u"shd"_s, field = u"送货车牌"_s;
        break;
    case Lookup::Salesperson:
        table = u"shd"_s, field = u"业务员"_s;
        break;
    case Lookup::Product:
        table = u"shdsp"_s, field = u"名称"_s;
        break;
    case Lookup::State:
        table = u"shd"_s, field = u"状态"_s;
        break;
    case Lookup::Supplier:
        table = u"purM"_s, field = u"供应商"_s;
        break;
    case Lookup::PurchaseProduct:
        table = u"purD"_s, field = u"名称"_s;
        break;
    }
    return data::usedValues(db, table, field);
}

} // namespace velmora::reports
