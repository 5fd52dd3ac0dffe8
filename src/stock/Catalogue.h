#pragma once

#include "office/WorkbookExport.h"
#include "office/WorkbookImport.h"
#include "stock/CatalogueColumn.h"
#include "stock/CatalogueQuery.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <optional>

namespace velmora::data {
class Database;
}

namespace velmora::stock {

// A product of the catalogue (a row of sp) by stored field name. "编号" is the record
// key; numbers are doubles. A product read from the store leaves its empty fields out,
// so they read as a null QVariant. The picture (商品图标) is only present where it is
// read or changed on purpose.
using Product = QVariantMap;

// The product catalogue: listing and smart find, adding by code, saving edits,
// deleting, pictures, the picks for delivery lists and purchases, and the workbook
// export and import.
//
// Refusals throw core::UserError with the text to show; database failures throw
// data::DbError. The database must outlive the service.
class Catalogue {
  public:
    static const QString Key;               // "编号"
    static const QString Code;              // "商品编号"
    static const QString Picture;           // "商品图标"
    static const QString Description;       // "备注"
    static const QString ExportTitle;       // "货品资料"
    static const QString DeleteQuestion;    // "是否删除此商品资料?"
    static const QString DuplicateQuestion; // the delivery list already holds the product
    static const QString SavedMessage;      // "资料已保存!"
    static const QString Exists;            // "已存在此商品!"

    // Longest picture side kept; a larger picture is scaled down when it is loaded.
    static constexpr int MaxPictureSide = 1024;

    explicit Catalogue(data::Database &db);

    // The columns of the catalogue list, in order, with their titles, widths, shown
    // state and sort buttons.
    static const QVector<CatalogueColumn> &columns();
    // The stored fields a listed product carries: the key, then every field but the picture.
    static const QStringList &fields();
    static bool isNumberField(const QString &field);
    // True for the fields whose title sorts the list; only these reach an ORDER BY.
    static bool isSortable(const QString &field);
    // The column width of a text field in characters; 0 for numbers, memos and unknown fields.
    static int maxLength(const QString &field);
    // The title the list shows for a field (the field itself when it has no column).
    static QString titleOf(const QString &field);

    // ---- listing -------------------------------------------------------------------------
    // The products the query selects, without pictures. Before any smart find: all, by
    // 名称. A smart find matches the text anywhere in 商品编号, 名称, 出片尺寸, 类别, 规格型号,
    // 单位, 拼音码 or 五笔码, by 编号; an empty text lists every product with a value in at
    // least one of them. A sort field that is not sortable is ignored.
    // The list is total: rows with equal sort values follow by 编号, so the pages of a query
    // (CatalogueQuery::after, limit) hold every product once, and products added or deleted
    // between two pages neither repeat nor shift the others.
    QVector<Product> list(const CatalogueQuery &query);
    // The products of list(query), read one at a time (nothing once they are all read), for
    // callers that go through every product without holding them all. The reader must not
    // outlive the database; throws data::DbError as list() does.
    using ProductReader = std::function<std::optional<Product>()>;
    ProductReader read(const CatalogueQuery &query);
    // One product without its picture; an empty map when it is gone.
    Product product(qint64 key);

    // ---- editing -------------------------------------------------------------------------
    // Adds a product with 商品编号 = text (blanks around it dropped) and returns its key.
    // Refuses with "已存在此商品!" when a product's code, name, pinyin or wubi code
    // contains the text, and a text longer than the code's column. An empty text adds
    // nothing and returns -1.
    qint64 addByCode(const QString &text);
    // Writes pending products in one transaction: a product with a key gets the fields
    // its map holds, one without a key is inserted (unless it holds no value at all).
    // Every product is checked first (parseProduct); a refusal writes nothing. Returns
    // the key of each product, -1 for an empty new one. Stored products are written in the
    // order of their keys, and a deadlock the server reports is run again.
    QVector<qint64> save(const QVector<Product> &products);
    void remove(qint64 key);
    // A product map with its stored types: number fields parsed from text with
    // core::parseNumber (empty text is no value), texts checked against their column.
    // Unknown fields are dropped. Throws UserError naming the column.
    static Product parseProduct(const Product &product);

    // ---- pictures ------------------------------------------------------------------------
    // The stored picture (PNG bytes), empty when there is none.
    QByteArray picture(qint64 key);

    // ---- picks ---------------------------------------------------------------------------
    // True when the customer's working delivery list holds a row with that product code
    // (delivery::DeliveryList::isOnList, asked on the catalogue's behalf).
    bool onDeliveryList(const QString &code, const QString &customerName);
    // The fields a pick fills into a purchase line (purD).
    static QVariantMap purchaseFill(const Product &product);

    // ---- workbooks -----------------------------------------------------------------------
    // Exports the rows under the shown columns (in their order, titles without blanks,
    // numbers as numbers, everything else as its plain text) with the title "货品资料",
    // on a sheet of that name, so that importFile takes it back. Throws UserError when
    // the file cannot be written.
    static office::ExportResult exportList(const QVector<CatalogueColumn> &shownColumns,
                                           const QVector<QVariantMap> &rows,
                                           const office::ExportOptions &options = {});
    // The rows as workbook cells, one per shown column: numbers as numbers, everything else
    // as its text. Reads `shownColumns` and `rows` while it runs: both must outlive it.
    static office::CellSource exportCells(const QVector<CatalogueColumn> &shownColumns,
                                          const QVector<QVariantMap> &rows);
    // The same for rows handed over one at a time by `nextRow` (false: no more rows), so a
    // long list is written without being held. Reads `shownColumns` while it runs.
    using RowSource = std::function<bool(QVariantMap &row)>;
    static office::ExportResult exportList(const QVector<CatalogueColumn> &shownColumns, RowSource nextRow,
                                           const office::ExportOptions &options = {});
    static office::CellSource exportCells(const QVector<CatalogueColumn> &shownColumns, RowSource nextRow);
    // Imports products from the sheet named like the file: columns are matched to the
    // stored fields by name (other columns are ignored), a row whose 商品编号 is already in
    // the catalogue is skipped, every other row is added at once. A sheet without a
    // 商品编号 column, a number column holding text or a text too long stops the import,
    // naming the row; the rows added before stay. The list's own export (sheet "货品资料",
    // titles in row 2) is read as well. Never throws.
    office::ImportResult
    importFile(const QString &path,
               const std::function<void(qsizetype done, qsizetype total)> &progress = {});
    // The stored field each sheet column fills (importColumnNames of the shared import):
    // field names, or the list's titles, in the order the layout suggests. A column that
    // names no field, or one already named, keeps its name and is ignored.
    static QStringList importColumnNames(const QStringList &columns, bool exportLayout);

  private:
    bool codeExists(const QString &code);
    qint64 insert(const Product &parsed);
    void update(qint64 key, const Product &parsed);

    data::Database &m_db;
};

} // namespace velmora::stock
