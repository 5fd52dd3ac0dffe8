#pragma once

#include <QStringList>

namespace velmora::data {
class Database;
}

namespace velmora::reports {

// The values the filter drop-downs offer: the distinct non-empty values stored, names in
// pinyin order.
enum class Lookup {
    Customer,        // shd.客户名称
    Plate,           // shd.送货车牌
    Salesperson,     // shd.业务员
    Product,         // shdsp.名称
    State,           // shd.状态
    Supplier,        // purM.供应商
    PurchaseProduct, // purD.名称
};

QStringList lookupValues(data::Database &db, Lookup lookup);

} // namespace velmora::reports
