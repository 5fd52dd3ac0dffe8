/*
 * Finds the table and field that belong to a Lookup and has data::usedValues read the values from
 * the database.
 */
#include "reports/ReportLookups.h"

#include "data/Database.h"
#include "data/UsedValues.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

QStringList lookupValues(data::Database &db, Lookup lookup)
{
    static const struct {
        Lookup lookup;
        QString table;
        QString field;
    } sources[] = {
        {Lookup::Customer, u"shd"_s, u"客户名称"_s},
        {Lookup::Plate, u"shd"_s, u"送货车牌"_s},
        {Lookup::Salesperson, u"shd"_s, u"业务员"_s},
        {Lookup::Product, u"shdsp"_s, u"名称"_s},
        {Lookup::State, u"shd"_s, u"状态"_s},
        {Lookup::Supplier, u"purM"_s, u"供应商"_s},
        {Lookup::PurchaseProduct, u"purD"_s, u"名称"_s},
    };
    for (const auto &s : sources)
        if (s.lookup == lookup)
            return data::usedValues(db, s.table, s.field);
    // Reached only for a Lookup without a row in sources: the list is then empty and no error is
    // raised, so a new enumerator needs its row above.
    return {};
}

} // namespace velmora::reports
