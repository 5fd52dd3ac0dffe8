#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace velmora::parties {

// The own company: the first row of 销货单位. Its identity is printed on delivery
// notes, its particulars fill the seller of an invoice, and a few fields are
// system settings (note numbering, default layout, list behaviour).
struct CompanyRecord {
    // Identity
    QString chineseName;   // 中文名称, printed as gsmc
    QString englishName;   // 英文名称
    QString shortName;     // 中文简称, orders the rows
    QString address;       // 公司地址, printed as gsdz
    QString telephone;     // 公司电话, printed in dhcz
    QString fax;           // 公司传真
    QString website;       // 公司网址
    QString email;         // 公司邮箱
    QString mobile;        // 手机
    QString businessScope; // 经营范围
    QByteArray logoPng;    // 公司图标 as PNG bytes; empty when there is no logo

    // Settings
    QString numberPeriod;  // 月天格式: "每月从1开始", "每天从1开始" or "自定格式"
    QString customFormat;  // 自定格式: the number prefix used with "自定格式"
    QString defaultLayout; // 默认格式: a 报表名称 of bbmc
    bool clearListAfterPrint = false; // 是否删除
    bool productsByCustomer = false;  // 是否按客户选择
    bool autoAddProducts = false;     // 是否自动追加

    // Seller particulars for invoices
    QString unitName;     // 单位名称
    QString taxpayerId;   // 纳税人识别号
    QString addressPhone; // 地址电话
    QString bankAccount;  // 开户行及帐号

    // The row's key as loaded; invalid when the table held no row.
    QVariant key;

    bool operator==(const CompanyRecord &) const = default;
};

} // namespace velmora::parties
