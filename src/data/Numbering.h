#pragma once

#include <QDate>
#include <QString>

namespace velmora::data {

class Database;

// Delivery-note and purchase numbers from the one-row counter table djno. Every
// read-modify-write of the counters runs in one transaction holding the write lock, so
// two copies of the program never interleave. A number offered is never one that shd
// (notes) or purM (purchases) holds: when it is taken, the sequence after the highest of
// its prefix is offered. Sequences are compared by value, so 10000 follows 9999.
// Re-alignment with the documents saved today counts today's numbers of the prefix; when
// there is none, the highest of the day by its last four characters, and a number whose
// last four are not digits then makes it fail with DbError, and nothing is stored.
// A missing djno row or an empty counter fails with DbError as well.
class Numbering {
  public:
    explicit Numbering(Database &db) : m_db(db) {}

    // The delivery-note number on offer: the period prefix from the company's 月天格式 and
    // 自定格式 (first row of 销货单位), restarting at 0001 in a new period, otherwise the
    // counter brought in line with the notes delivered today.
    QString offerNoteNumber(const QDate &today);
    // The same with the numbering settings given by the caller (the company window's
    // pending values).
    QString offerNoteNumber(const QDate &today, const QString &monthDayFormat, const QString &customFormat);

    // After a note is saved: the counter moves on by one, then the next number is offered
    // (the result). Increment and offer are one transaction.
    QString advanceNoteCounter(const QDate &today);
    QString advanceNoteCounter(const QDate &today, const QString &monthDayFormat,
                               const QString &customFormat);

    // A new purchase document: the counter moves on, restarts monthly, is re-aligned with
    // the purchases dated today, and the number "JH" + yyyyMM + sequence is returned, one
    // that no purchase holds.
    QString startPurchaseNumber(const QDate &today);

  private:
    QString offerInTransaction(const QDate &today, const QString &monthDayFormat,
                               const QString &customFormat);
    std::pair<QString, QString> noteFormat();

    Database &m_db;
};

} // namespace velmora::data
