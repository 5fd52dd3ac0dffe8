#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace velmora::data {

class Database;

// One change of a saved document, as the history keeps it.
struct HistoryEntry {
    QString kind;        // History::Note, Purchase, Invoice, Cheque
    QString number;      // the document's number
    QString item;        // what changed: "状态", "商品 P1：数量", "过账", "删除送货单", …
    QString before;      // as it was ("" when added)
    QString after;       // as it became ("" when removed)
    QString user;        // who (the logged-in user's name; "命令行" for velmora-admin)
    QString workstation; // the computer's name
    QString time;        // yyyy-MM-dd HH:mm:ss
};

// The change history of the documents (table 单据历史). Rows are only ever added, in the
// transaction of the change they describe, by the one function that writes that kind of change
// (the note's state, a line of a saved note, the posting, the invoice save, the cheque
// register), so no change can skip it and a change that fails leaves none.
class History {
  public:
    static inline const QString Note = QStringLiteral("送货单");
    static inline const QString Purchase = QStringLiteral("进货单");
    static inline const QString Invoice = QStringLiteral("发票");
    static inline const QString Cheque = QStringLiteral("支票");

    explicit History(Database &db) : m_db(db) {}

    // Adds one row, for the database's acting user (Database::actor) at `now`.
    void record(const QString &kind, const QString &number, const QString &item, const QString &before,
                const QString &after, const QDateTime &now = QDateTime::currentDateTime());
    // One row per field whose value differs between `before` and `after` (as shown: numbers in
    // their shortest form), the item being `prefix` + the field. Returns the rows written.
    int recordChanges(const QString &kind, const QString &number, const QString &prefix,
                      const QVariantMap &before, const QVariantMap &after, const QStringList &fields,
                      const QDateTime &now = QDateTime::currentDateTime());
    // A document's history, newest first.
    QList<HistoryEntry> of(const QString &kind, const QString &number);
    // The same as rows for a grid: 时间, 用户, 电脑, 项目, 原值, 新值.
    QVector<QVariantMap> rowsOf(const QString &kind, const QString &number);

    // A value as the history shows it.
    static QString shown(const QVariant &value);
    // This computer's name.
    static QString workstation();

  private:
    Database &m_db;
};

} // namespace velmora::data
