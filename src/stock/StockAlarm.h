#pragma once

#include "office/WorkbookExport.h"
#include "stock/Catalogue.h"
#include "stock/CatalogueColumn.h"

#include <QString>
#include <QVariantMap>
#include <QVector>

namespace velmora::data {
class Database;
}

namespace velmora::stock {

// The stock alarm: the products whose stock has fallen below their lower limit or risen
// above their upper limit, editing a listed product's values, and the workbook export of a
// list.
//
// The comparisons are the database's: a product whose stock or limit is empty is in
// neither list, and so is one exactly at a limit. Both lists are ordered by 类别.
// Refusals throw core::UserError with the text to show; database failures throw
// data::DbError. The database must outlive the service.
class StockAlarm {
  public:
    enum class Kind {
        None,       // no list chosen yet
        BelowLower, // 库存 < 库存下限
        AboveUpper, // 库存 > 库存上限
    };

    static const QString BelowTitle;    // "低于库存下限产品"
    static const QString AboveTitle;    // "高于库存上限产品"
    static const QString NoListMessage; // an export before a list was chosen

    explicit StockAlarm(data::Database &db);

    // The twelve columns of the alarm list, in order: field, title, width.
    static const QVector<CatalogueColumn> &columns();
    // The columns a list shows: all but 库存上限 below the lower limit, all but 库存下限
    // above the upper one; every column before a list was chosen.
    static QVector<CatalogueColumn> shownColumns(Kind kind);
    // The list's title ("低于库存下限产品" / "高于库存上限产品"); empty for None.
    static QString title(Kind kind);
    static bool isNumberField(const QString &field);

    // The products of a list with the key 编号 and the columns' fields (empty fields left
    // out, numbers as doubles); an empty list for None.
    QVector<Product> list(Kind kind);

    // Writes the changed fields of one product (its key and the fields by name; fields
    // outside the alarm's columns are ignored). A number field takes a number or a number
    // typed as text, empty text being no value; other text is refused naming the column
    // ("库存必须是数字!"), as is a text longer than its column. Nothing is written then.
    void store(qint64 key, const QVariantMap &changes);

    // Exports the rows under the list's shown columns with the list's title: numbers as
    // numbers, everything else as its plain text. Refuses with NoListMessage before a list
    // was chosen, and throws UserError when the file cannot be written.
    static office::ExportResult exportList(Kind kind, const QVector<QVariantMap> &rows,
                                           const office::ExportOptions &options = {});

  private:
    data::Database &m_db;
};

} // namespace velmora::stock
