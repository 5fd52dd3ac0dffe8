#pragma once

#include "parties/CompanyRecord.h"

#include <QImage>
#include <QStringList>

namespace velmora::data {
class Database;
}

namespace velmora::parties {

// Reads and writes the own company row of 销货单位 and the list of delivery
// layouts it may name as default. Refusals throw core::UserError with the text
// to show; database failures throw data::DbError.
class CompanyData {
  public:
    // The three values of 月天格式, in the order the window offers them.
    static const QString PerMonth; // "每月从1开始"
    static const QString PerDay;   // "每天从1开始"
    static const QString Custom;   // "自定格式"

    // Longest logo side kept; a larger picture is scaled down on import.
    static constexpr int MaxLogoSide = 1024;

    // The database must outlive this object.
    explicit CompanyData(data::Database &db);

    // The first row of 销货单位 ordered by 中文简称. A table without rows gives an
    // empty record with an invalid key (save then creates the row).
    CompanyRecord load();

    // Writes every field of the record to its row (found by record.key) in one
    // statement, or creates the row when the key is invalid or its row is gone.
    // Returns the key of the written row. Throws UserError when a text is longer
    // than its column; nothing is written then.
    QVariant save(const CompanyRecord &record);

    // "select distinct 报表名称 from bbmc order by 报表名称".
    QStringList layoutNames();

    // The column width of each text field, by stored field name; used by the window
    // to limit typing and by save to refuse longer texts.
    static int maxLength(const QString &field);
    // 是否按客户选择 of the own company's row, read alone (false without a row).
    bool productsByCustomer();
    // A note number is the custom prefix (自定格式) and a four-digit sequence; the prefix
    // may take the width of 送货单号 less the four digits.
    static int noteNumberWidth();
    static int customFormatWidth();

    // The telephone line of a delivery note (report object dhcz): "电话: " + 公司电话.
    static QString phoneLine(const CompanyRecord &record);
    // The same line as a layout shows it in the designer: "TEL: " + 公司电话 + " FAX: " + 公司传真.
    static QString designerPhoneLine(const CompanyRecord &record);

    // The logo as an image; a null image when there is none or it cannot be decoded.
    static QImage logoImage(const CompanyRecord &record);

  private:
    data::Database &m_db;
};

} // namespace velmora::parties
