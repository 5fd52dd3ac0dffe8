#pragma once

#include "delivery/CustomerRow.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace velmora::data {
class Database;
}

namespace velmora::delivery {

// A row of a customer's working delivery list (cust_sp) by field name, as the grid
// holds it. "id" is the stored key; numbers are doubles, an empty number is an
// invalid (null) QVariant and counts 0 in every rule.
using ListRow = QVariantMap;

// The working delivery list of a customer and its rules: loading and storing rows,
// the line amount, the tax-inclusive price, the fee lookup, the pick lists of
// 规格型号 and sizes, filling a row from a catalogue product, the product code
// lookup, the total and its capitals, the header row and the prepaid deduction.
//
// Rule functions take a row and return it changed; they never store it. Refusals are
// core::UserError with the exact message and caption ("信息"); database failures are
// data::DbError. The database must outlive the service.
class DeliveryList {
  public:
    explicit DeliveryList(data::Database &db);

    // The stored fields of a list row besides "id", in table order.
    static const QStringList &rowFields();
    static bool isNumberField(const QString &field);
    // The width of a text column (characters), 0 for any other column.
    static int maxLength(const QString &table, const QString &field);

    // ---- loading and storing -------------------------------------------------------------
    // The customer's rows (客户名称 equal to the name), in the order of id.
    QVector<ListRow> load(const QString &customerName);
    // Inserts the row and returns its new key; the row's "id" is ignored.
    qint64 add(const ListRow &row);
    // Writes every stored field of the row with that "id".
    void update(const ListRow &row);
    // A pending row: inserted when it has no "id" yet (the key is written into it),
    // updated otherwise. Refuses texts longer than their column.
    void store(ListRow &row);
    void remove(qint64 id);
    // Every row of the customer's list, whatever its quantity, and the rows of alsoIds,
    // in one transaction.
    void removeAll(const QString &customerName, const QVector<qint64> &alsoIds = {});

    // Refuses (UserError) a text longer than its column of cust_sp, or of cust for the
    // header fields (checkHeaderText). Numbers and unknown fields pass.
    static void checkText(const QString &field, const QVariant &value);

    // ---- rules ---------------------------------------------------------------------------
    // (售价 + 散数 + 散数单价) × 数量, rounded to the fen (half to even); empty counts 0.
    static double lineAmount(const ListRow &row);
    static ListRow withAmount(ListRow row);
    // After 税率 or 含税单价 changed: 售价 from the tax-inclusive price when both are
    // filled; an emptied 税率 empties 税额; 金额 follows in every case.
    static ListRow withTaxInclusivePrice(ListRow row, const QString &changedField);
    // After 类别 (the output size) changed: the fees of the first catalogue row of the
    // row's 规格型号 and size (for this customer when 是否按客户选择 is on); a fee the
    // catalogue leaves empty, or a lookup that finds nothing, keeps the row's value.
    ListRow withCatalogueFees(ListRow row, const QString &customerName);
    // The rules that follow a change of `field` (typed or picked): amount, tax-inclusive
    // price or fee lookup. Refuses a text too long for its column and an amount that no
    // longer fits (UserError "输入的数值超出范围!"), leaving the caller's row unchanged.
    ListRow edited(ListRow row, const QString &field, const QString &customerName);
    // A new 规格型号 starts without old fees: size emptied, the three fees 0.
    static ListRow resetForModel(ListRow row);
    // The row gets the customer's name when it has none (the owner of a new row).
    static bool claimOwner(ListRow &row, const QString &customerName);
    // A catalogue product (an `sp` row by field name) put into the row, as a pick in the
    // catalogue does; psid is the selected customer's key.
    static ListRow withProduct(ListRow row, const QVariantMap &product, qint64 psid);

    // ---- pick lists and lookups ----------------------------------------------------------
    // 是否按客户选择 of the company row (the first by 中文简称).
    bool productsByCustomer();
    // Distinct 规格型号 values of the catalogue, ordered; only the customer's when
    // 是否按客户选择 is on and the name is not empty.
    QStringList models(const QString &customerName);
    // Distinct sizes of a 规格型号 (for this customer when 是否按客户选择 is on, which
    // with an empty name finds nothing); a single blank entry " " when there is none.
    QStringList sizes(const QString &model, const QString &customerName);
    // Whether the customer's list already holds a row of that product code.
    bool isOnList(const QString &productCode, const QString &customerName);
    // The last of the rows whose 商品编号 is the code (both without surrounding blanks), or -1.
    static int lineOfCode(const QVector<ListRow> &rows, const QString &productCode);
    // Whether the store holds any customer at all (a new shop has none).
    bool anyCustomer();

    struct CodeMatch {
        int count = 0;       // 0: none; 1: product holds it; 2: two or more
        QVariantMap product; // the one product found, by field name
    };
    // The product code box: the trimmed text is looked up in 商品编号 (exact first, then
    // contained), 名称, 拼音码 and 五笔码 (contained, case-insensitive; % and _ match
    // themselves), among the customer's products when 是否按客户选择 is on.
    CodeMatch lookupCode(const QString &text, const QString &customerName);

    // ---- totals --------------------------------------------------------------------------
    // Sum of 金额 over all rows, held with four decimals.
    static double total(const QVector<ListRow> &rows);
    // "人民币" and the capitals of the total.
    static QString capitalsText(double total);

    // ---- header row ----------------------------------------------------------------------
    // The prepaid box read as a number: nothing when empty; UserError when it is not one.
    static std::optional<double> parsePrepaid(const QString &text);
    static void checkHeaderText(const CustomerRow &row);
    CustomerRow loadHeader(qint64 psid);
    // Writes the header fields, the name and 预存金额 of the customer row row.psid
    // (FatherId untouched). Refuses texts longer than their column.
    void storeHeader(const CustomerRow &row);
    // Distinct non-empty values of one header field in saved notes (shd), ordered:
    // 送货车牌, 开单人员, 发货方式, 收款方式 or 业务员. Another field gives nothing.
    QStringList usedValues(const QString &field);

    // The prepaid deduction: every customer row of that name gets 预存金额 := the box's
    // number (0 when empty) - total. A box that is not a number refuses before anything
    // changes.
    void deductPrepaid(const QString &customerName, const QString &prepaidText, double total);

  private:
    data::Database &m_db;
};

} // namespace velmora::delivery
