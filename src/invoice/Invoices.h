#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace velmora::data {
class Database;
}

namespace velmora::invoice {

// An invoice header (a row of title) by stored field name. "cid" is the key: null or 0
// for a header not stored yet. 开票日期 is a QDate (null: no date), 是否收款 a bool,
// 小写金额 a double; the other fields are texts.
using InvoiceHeader = QVariantMap;
// An invoice line (a row of detail) by stored field name. "id" is the line key (null for
// a line not stored yet); numbers are doubles, an empty number is a null QVariant.
using InvoiceLine = QVariantMap;

// The two totals a header keeps of its lines.
struct InvoiceTotals {
    double figures = 0; // 小写金额: sum(金额) + sum(税额), rounded to the fen
    QString capitals;   // 大写金额: the same in Chinese capitals, no currency word
};

// Invoice records: headers (title) with their lines (detail), joined by cid, and the
// buyer (购货单位) and seller (销货单位) particulars a header copies.
//
// Refusals throw core::UserError with the exact text; database failures data::DbError.
// Every write runs in one transaction: a refused or failed save leaves the store as it
// was. The database must outlive the service.
class Invoices {
  public:
    static const QString SavedMessage;  // "资料保存成功!"
    static const QString CipherVersion; // "密码版本01"
    static const QString GoneMessage;   // the invoice was deleted meanwhile
    static const QString BadDate;       // a 开票日期 that is no date
    static const QString RateRange;     // a 税率 outside 0..100
    static const QString OutOfRange;    // core::texts::outOfRange()

    explicit Invoices(data::Database &db);

    // ---- fields --------------------------------------------------------------------------
    // The stored fields of a header besides cid, in table order.
    static const QStringList &headerFields();
    // The stored fields of a line besides id and cid.
    static const QStringList &lineFields();
    // The fields the search box matches.
    static const QStringList &searchFields();
    static bool isNumberField(const QString &field); // of a line
    // The width of a text field of title or detail in characters; 0 for other fields.
    static int maxLength(const QString &field);

    // ---- rules ---------------------------------------------------------------------------
    // A new, unsaved header: 备注 a single blank (so an empty search finds it), 密码5
    // CipherVersion, unpaid; every other field empty.
    static InvoiceHeader newHeader();
    // Reads a typed invoice date (the formats of core::parseDateText); empty text gives a
    // null date; anything else that is no date is refused (BadDate).
    static QDate parseDate(const QString &text);
    // 小写金额 and 大写金额 of these lines; empty amounts count 0.
    static InvoiceTotals totals(const QVector<InvoiceLine> &lines);
    // The unit price before tax of a tax-inclusive price: 其它4 / (1 + 税率 / 100), or
    // 其它4 / 1.17 when the line has no rate, rounded to 7 decimals (half to even).
    static double unitPrice(double taxInclusive, std::optional<double> ratePercent);
    // The line after a user changed `field`: a number read from its text, 单价 following a
    // change of 其它4 or of 税率 (while 其它4 is filled). Refuses a text too long for its column, a number
    // field holding no number ("<field>必须是数字!"), a rate outside 0..100 (RateRange) and an amount beyond
    // core::AmountLimit (OutOfRange).
    static InvoiceLine edited(InvoiceLine line, const QString &field);
    // The header with a buyer unit's (a row of 购货单位) four particulars copied in.
    static InvoiceHeader withBuyer(InvoiceHeader header, const QVariantMap &buyer);
    // The header with a seller unit's (a row of 销货单位) four particulars copied in.
    static InvoiceHeader withSeller(InvoiceHeader header, const QVariantMap &seller);
    // Refuses (UserError) a header or a line that cannot be stored as it is.
    static void checkHeader(const InvoiceHeader &header);
    static void checkLine(const InvoiceLine &line);

    // ---- reading -------------------------------------------------------------------------
    // The headers whose 发票号码, 购货单位名称, 购货单位银行, 购货单位地址, 购货纳税人识别号,
    // 收款人 or 备注 contains the text, case-insensitively ("%", "_" and quotes match
    // themselves; an empty text selects every header, also one whose seven fields are all
    // empty), newest cid first,
    // in pages: at most `limit` headers with a cid below `beforeCid` (0: from the newest;
    // limit -1: all).
    QVector<InvoiceHeader> list(const QString &text, qint64 beforeCid = 0, int limit = -1);
    // One header; nothing when it is gone.
    std::optional<InvoiceHeader> header(qint64 cid);
    // The lines of an invoice, in the order they were added.
    QVector<InvoiceLine> lines(qint64 cid);
    // Buyer units by 单位名称, seller units by 中文简称: rows with the four particulars
    // and the ordering name.
    QVector<QVariantMap> buyers();
    QVector<QVariantMap> sellers();

    // ---- writing -------------------------------------------------------------------------
    // Stores an invoice in one transaction: the header (inserted when it has no cid, which
    // is then written into it, updated otherwise), its lines (inserted when they have no
    // id, which is written into them, updated otherwise, all with the header's cid) and the
    // removal of the lines removedLineIds. The header's totals are computed from `lines`,
    // which must be all the invoice's lines, and written into it. A header deleted
    // meanwhile is refused (GoneMessage). Everything is checked before anything is written.
    void save(InvoiceHeader &header, QVector<InvoiceLine> &lines, const QVector<qint64> &removedLineIds = {});
    // Deletes the invoice's lines, then the header, in one transaction. A gone invoice is
    // no error.
    void remove(qint64 cid);
    // A new invoice holding a copy of the invoice cid and of its lines, dated `today`,
    // unpaid, with an empty invoice number and empty cipher rows (they belong to the
    // invoice the tax office issued them for). Returns the new cid; GoneMessage when cid
    // is gone.
    qint64 copy(qint64 cid, const QDate &today);

  private:
    // The history of a save, inside its transaction: "保存" for a new invoice, else one row per
    // changed header field ("收款" for paid or unpaid) and per line added, removed or changed.
    void recordHistory(qint64 cid, bool isNew, const std::optional<InvoiceHeader> &before,
                       const QVector<InvoiceLine> &linesBefore);
    QVector<QVariantMap> units(const QString &table, const QString &orderField);

    data::Database &m_db;
};

} // namespace velmora::invoice
