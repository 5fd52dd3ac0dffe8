#pragma once

#include "office/WorkbookImport.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>

namespace velmora::data {
class Database;
}

namespace velmora::parties {

// The buyer units (购货单位) that invoices are made out to. A buyer is a row map keyed by
// the stored field names, plus Key holding its row key (null for a buyer not yet stored).
// Refusals throw core::UserError; database failures data::DbError.
class BuyerUnits {
  public:
    static const QString Key;          // "rid"
    static const QString Name;         // "单位名称"
    static const QString TaxNumber;    // "纳税人识别号"
    static const QString AddressPhone; // "地址电话"
    static const QString BankAccount;  // "开户行及帐号"
    // The four particulars, in the order the window and the sheet show them.
    static const QStringList &fields();
    // The column width of a field in characters (0 for an unknown field).
    static int maxLength(const QString &field);

    // The database must outlive the object.
    explicit BuyerUnits(data::Database &db);

    // Every buyer, ordered by name.
    QVector<QVariantMap> list();
    // The stored buyer of that key; an empty map when it is gone.
    QVariantMap find(const QVariant &key);
    // Stores a new buyer and returns its key. A text longer than its field is refused.
    QVariant add(const QVariantMap &buyer);
    // Writes the four particulars of the buyer with buyer[Key]. Refused like add; a buyer
    // deleted meanwhile is stored again under a new key, which is returned.
    QVariant update(const QVariantMap &buyer);
    // Writes the buyers in one transaction: new ones (no key) are added, the others updated;
    // returns their keys in the same order. Nothing is written when one is refused.
    QVector<QVariant> save(const QVector<QVariantMap> &buyers);
    void remove(const QVariant &key);
    // True when a buyer of that name is stored (a null name counts as empty).
    bool exists(const QString &name);

    // Imports buyers from the sheet named like the file, whose first row names the columns
    // and must hold the four particulars (other columns are ignored). Rows are read first to
    // last; a row whose name is already stored (or came earlier in the sheet) is skipped,
    // every other row is stored, all in one write. A missing column stops the import before any row;
    // a text too long for its field stops it at that row, naming it; the rows stored before
    // stay, and importing the corrected sheet again adds only what is missing.
    // progress(done, total) is called as the shared import calls it. Never throws.
    office::ImportResult
    importFile(const QString &path,
               const std::function<void(qsizetype done, qsizetype total)> &progress = {});

  private:
    static void checkWidths(const QVariantMap &buyer);
    QVariant insert(const QVariantMap &buyer);

    data::Database &m_db;
};

} // namespace velmora::parties
