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

namespace velmora::stock {

// A purchase line (a row of purD) by stored field name. "ID" is the line key (null for a
// line not stored yet); numbers are doubles, an empty number is a null QVariant.
using PurchaseLine = QVariantMap;

// A purchase document's header (a row of purM). `rid` is the stored key; the document
// number can be changed while the document is open.
struct PurchaseHeader {
    qint64 rid = 0;
    QString number;       // 单据编号
    QDate date;           // 日期
    QString supplier;     // 供应商
    QString warehouse;    // 仓库名称
    QString operatorName; // 工号
    QString state;        // 状态: empty while open, "已过账" once posted

    bool isPosted() const;
};

// Purchases and stock-in: documents (purM) with their lines (purD), numbered "JH…";
// posting adds the line quantities to the catalogue's stock (sp.库存) and freezes the
// document for good. Corrections are new documents, with negative quantities.
//
// Every write that changes a document first checks, inside its own transaction, that the
// document still exists (another workstation may have deleted it: UserError GoneMessage)
// and, where it matters, that it is still open. Refusals throw core::UserError with the
// exact text and caption; database failures throw data::DbError. The database must
// outlive the service.
class Purchases {
  public:
    static const QString Posted;             // "已过账"
    static const QString SavedMessage;       // "进货资料已经保存！"
    static const QString CopiedMessage;      // "进货单资料已复制"
    static const QString PostedMessage;      // "进货单货品已经过账!"
    static const QString AlreadyPosted;      // "此进货单已经过账,不能再过账!"
    static const QString PostedNoEntry;      // "进货单已经过账，不能再增加商品!"
    static const QString PostedNoDelete;     // "进货单已过账，不能删除！"
    static const QString PostedNoLineDelete; // "进货货品已经过账,不能删除!"
    static const QString PostedNoChange;     // a posted document's header or line was changed
    static const QString DeleteQuestion;     // "您确定要删除这笔进货单吗?"
    static const QString LineDeleteQuestion; // "您确定要删除这笔进货记录吗?"
    static const QString GoneMessage;        // the document was deleted meanwhile
    static const QString EmptyNumber;        // a document number emptied
    static const QString NumberTaken;        // a document number another document holds

    explicit Purchases(data::Database &db);

    // The stored fields of a line besides "ID", in the order of the window's columns.
    static const QStringList &lineFields();
    static bool isNumberField(const QString &field);
    // The width of a text field of purM or purD in characters; 0 for other fields.
    static int maxLength(const QString &field);

    // ---- rules ---------------------------------------------------------------------------
    // 金额 = 数量 × 进价 × 折扣 / 100; an empty discount counts as no discount (100), an empty
    // quantity or price as 0; a discount of 0 gives 0. Not rounded (it is stored with four
    // decimals).
    static double lineAmount(const PurchaseLine &line);
    // The line after a user changed `field`: numbers read from text, the amount following
    // a change of 数量, 进价 or 折扣. Refuses a text too long for its column, a value that
    // is no number in a number field ("<field>必须是数字!") and an amount beyond
    // core::AmountLimit ("输入的数值超出范围!").
    static PurchaseLine edited(PurchaseLine line, const QString &field);
    // A catalogue product put into a line (商品编号, 名称, 类别, 规格型号, 单位, 进价, 折扣,
    // 产地), texts cut to their column, the amount following.
    static PurchaseLine withProduct(PurchaseLine line, const QVariantMap &product);

    // ---- documents -----------------------------------------------------------------------
    // The headers the smart-query text selects (contained in 日期 as text, 单据编号, 供应商,
    // 仓库名称, 工号 or 状态; "%" and "_" match themselves; an empty text selects all),
    // by 单据编号, in pages: at most `limit` headers after `after` in that order (-1: all).
    QVector<PurchaseHeader> headers(const QString &text, const PurchaseHeader *after = nullptr,
                                    int limit = -1);
    // One header; nothing when it is gone.
    std::optional<PurchaseHeader> header(qint64 rid);
    // The lines of a document, in the order they were added.
    QVector<PurchaseLine> lines(const QString &number);

    // A new open document numbered "JH" + yyyyMM + sequence, dated today, with the
    // operator; stored at once. Returns it. A number another workstation stores meanwhile
    // is passed for the next free one.
    PurchaseHeader create(const QDate &today, const QString &operatorName);
    // A new open document (numbered, dated today, with the operator) with the warehouse,
    // the supplier and a copy of every line of the document rid, posted or not. One
    // transaction.
    PurchaseHeader copy(qint64 rid, const QDate &today, const QString &operatorName);
    // Writes the header's number, date, supplier, warehouse and operator. A changed
    // number takes the document's lines along; an empty number, or one another document
    // holds (also one stored elsewhere at the same moment), is refused, as is any change to a
    // posted document.
    void saveHeader(const PurchaseHeader &header);

    // Stores a pending line of the open document rid: inserted when it has no "ID" (the
    // new key is written into it), updated otherwise; its 单据编号 is the document's.
    void storeLine(qint64 rid, PurchaseLine &line);
    // Deletes one line; refused on a posted document (PostedNoLineDelete).
    void removeLine(qint64 rid, qint64 lineId);

    // The product entry box. The text (trimmed) names a product when it equals a code of
    // the catalogue, or else when it is contained in exactly one product's 商品编号, 名称,
    // 拼音码 or 五笔码 ("%" and "_" match themselves). That product, or without one a product
    // code of the text itself, is added to the document as a line of quantity 1, or adds 1
    // to the line already holding that code (codes compared without surrounding blanks).
    // Several matches add nothing: the caller lets the user pick (then addProduct).
    // Refused on a posted document (PostedNoEntry) and for a code too long for its column.
    struct Entry {
        enum class Kind { None, Added, Incremented, Several } kind = Kind::None;
        qint64 lineId = 0;
    };
    Entry enterProduct(qint64 rid, const QString &text);
    // A picked catalogue product entered as enterProduct enters a single match.
    Entry addProduct(qint64 rid, const QVariantMap &product);

    // Refuses (UserError) what post would refuse now, without changing anything.
    void checkPostable(qint64 rid);
    // Posts the document: marks it "已过账" and adds every stored line's 数量 to the 库存 of
    // the products with that code (empty stock counting 0, an empty quantity adding
    // nothing, an unknown code changing nothing), all in one transaction. A document
    // already posted, also by another workstation at the same moment, is refused
    // (AlreadyPosted) and stock is not changed. Products are locked and changed in the order
    // of their catalogue key, so postings that share products never wait for each other in
    // a circle; a deadlock the server reports all the same is run again (retryOnConflict).
    void post(qint64 rid);

    // Refuses (UserError) what remove would refuse now.
    void checkRemovable(qint64 rid);
    // Deletes the open document and its lines (stock untouched); a posted one is refused
    // (PostedNoDelete). A document already gone is no error.
    void remove(qint64 rid);

    // Distinct warehouses / suppliers of the stored documents, ordered, without empties.
    QStringList warehouses();
    QStringList suppliers();

  private:
    // The header of rid, read for a change inside the caller's transaction (row locked on
    // PostgreSQL); throws GoneMessage when it is gone.
    PurchaseHeader lockHeader(qint64 rid);
    // A line as stored (empty when there is none), by its ID.
    PurchaseLine storedLine(qint64 lineId);
    PurchaseHeader insertHeader(const QDate &today, const QString &operatorName, const QString &warehouse,
                                const QString &supplier);
    Entry enter(const PurchaseHeader &header, const QVariantMap &product, const QString &code);
    QStringList distinctValues(const QString &field);

    data::Database &m_db;
};

} // namespace velmora::stock
