#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace velmora::delivery {

// One customer's whole `cust` row: the tree node's key and parent, its name, and the
// default delivery header the delivery page shows and edits.
struct CustomerRow {
    qint64 psid = 0;               // 0: no such customer (isValid() is false)
    qint64 fatherId = 0;           // 0 for a top-level customer
    QString name;                  // 客户名称
    QString address;               // 送货地址
    QString phone;                 // 联系电话
    QString plate;                 // 送货车牌
    QString writer;                // 开单人员
    QString shipping;              // 发货方式
    QString salesperson;           // 业务员
    QString payment;               // 收款方式
    QString code;                  // 客户编号
    QString remark;                // 备注
    std::optional<double> prepaid; // 预存金额; empty when the column is Null

    bool isValid() const { return psid > 0; }
};

} // namespace velmora::delivery
