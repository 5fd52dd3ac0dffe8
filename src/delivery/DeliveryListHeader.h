#pragma once

#include <QString>

namespace velmora::delivery {

// The delivery header as its boxes stand on the page: what a saved note copies.
// Texts exactly as typed; the prepaid box as text (DeliveryList::parsePrepaid reads it).
struct DeliveryListHeader {
    QString noteNumber;  // shdno
    QString dateText;    // kpdate, the delivery date text
    QString code;        // khno      客户编号
    QString name;        // custname  客户名称
    QString address;     // shdz      送货地址
    QString phone;       // lxdh      联系电话
    QString plate;       // shcp      送货车牌
    QString writer;      // kdr       开单人员
    QString shipping;    // fhedit    发货方式
    QString payment;     // skfs      收款方式
    QString salesperson; // ywy       业务员
    QString remark;      // bz        备注
    QString prepaidText; // ycje      预存金额
};

} // namespace velmora::delivery
