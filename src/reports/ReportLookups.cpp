#include "reports/ReportLookups.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

QStringList lookupValues(data::Database &db, Lookup lookup)
{
    QString table;
    QString field;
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
    const QString f = data::Schema::sqlName(field);
    // GROUP BY, not DISTINCT: PostgreSQL orders DISTINCT rows only by what they select.
    QSqlQuery query = db.exec(data::SqlText(u"SELECT "_s + f + u" FROM "_s + table + u" GROUP BY "_s + f +
                                            u" ORDER BY "_s + db.dialect().byName(f)));
    QStringList values;
    while (query.next()) {
        const QString v = query.value(0).isNull() ? QString() : query.value(0).toString();
        if (!v.isEmpty())
            values << v;
    }
    return values;
}

} // namespace velmora::reports
