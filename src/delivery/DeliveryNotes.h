#pragma once

#include "core/NoteState.h"
#include "core/UserError.h"
#include "delivery/DeliveryList.h"
#include "delivery/DeliveryListHeader.h"
#include "delivery/NotePrintData.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace velmora::data {
class Database;
struct Session;
} // namespace velmora::data

namespace velmora::delivery {

// The number typed on the page is already used by a saved note (or is empty): the save
// is refused and `suggestion` is the next number no saved note uses, for the number box.
class NumberTakenError : public core::UserError {
  public:
    NumberTakenError(QString message, QString suggestion)
        : core::UserError(std::move(message)), m_suggestion(std::move(suggestion))
    {
    }
    const QString &suggestion() const { return m_suggestion; }

  private:
    QString m_suggestion;
};

// Saving the working delivery list of a customer as a numbered delivery note (shd and
// its lines shdsp), and reading saved notes back for printing.
//
// A save is one transaction: the header, the lines, the prepaid deduction, the counter
// advance and the after-save maintenance (catalogue additions, emptying the list) are
// all written or none is. The transaction first locks the counter row, so two
// workstations saving at the same moment are serialized and never record one number
// twice: the second one is refused with NumberTakenError and offered a free number. A
// note stored under the number meanwhile by a writer that did not lock the counter is met
// by the unique index and refused the same way; a deadlock the server reports is run again.
//
// Refusals are core::UserError with the exact message and caption; database failures are
// data::DbError (nothing written then). The database must outlive the service.
class DeliveryNotes {
  public:
    static inline const QString &Unprinted = core::NoteState::Unprinted;
    static inline const QString &Printed = core::NoteState::Printed;

    explicit DeliveryNotes(data::Database &db);

    // The rows to deliver: the customer's working-list rows with 数量 above 0, by id.
    QVector<ListRow> deliverableRows(const QString &customerName);
    // The same, refusing with "送货数量不能为零!" (caption "信息") when there is none.
    QVector<ListRow> requireDeliverableRows(const QString &customerName);

    // Everything a save would refuse before writing, checked without writing: the number
    // (empty, too long or already saved: NumberTakenError), texts longer than their
    // column and a prepaid box that is not a number. The print commands call it before
    // printing, so a note is not printed under a number it cannot be saved with.
    void checkHeader(const DeliveryListHeader &header, const QDate &today);

    struct SaveResult {
        QString number;     // the saved note's number
        QString nextNumber; // the number now on offer, not used by any saved note
        double total = 0;   // 总金额
        int lines = 0;      // lines written to shdsp
    };

    // Saves the customer's working list (rows of customerName) as a note with the
    // header's values, in the state "已打印" (printed) or "未打印". With deductPrepaid
    // the prepaid balance of every customer row of that name becomes the box's number
    // (0 when empty) minus the list total, in the same transaction. Refuses with
    // "送货数量不能为零!" when no row has a quantity above 0, and with NumberTakenError for
    // an empty or already used number; nothing is written then.
    SaveResult save(const DeliveryListHeader &header, const QString &customerName, bool printed,
                    const data::Session &session, const QDateTime &now, bool deductPrepaid = false);

    // The number to offer: the counter's offer (Part of the numbering rules), or when a
    // saved note already uses it, the next sequence of the same prefix that none uses.
    QString nextFreeNumber(const QDate &today);
    bool numberExists(const QString &number);

    // A saved note for printing again (mode "s"): its shd row as xhbdbst, its lines by
    // id as sdbst, and its 日期, 送货单号 and 大写金额 for shrq, shdno and dxje. Refuses
    // with a message naming the number when no note has it.
    NotePrintData savedNote(const QString &number);

    // The working list being delivered (mode "z"): the header boxes as xhbdbst, the rows
    // to deliver as sdbst, and the page's date, number, capitals text and total (the amount
    // the capitals state, which the saved note will hold as 总金额).
    static NotePrintData pageNote(const DeliveryListHeader &header, const QVector<ListRow> &rows,
                                  const QString &capitalsText, std::optional<double> total = std::nullopt);

    // The first number prefix + sequenceText(n) above `sequence` that no note has and that is
    // not `taken`; empty when none is free within reach.
    QString firstFreeAfter(const QString &prefix, qint64 sequence, const QString &taken);

  private:
    // A number is given (else the next free one is offered) and the number and the header's
    // texts fit their fields.
    void checkNumberAndTexts(const DeliveryListHeader &header, const QDate &today);
    QString suggestionAfter(const QString &taken, const QDate &today);
    void addToCatalogue(const QVector<ListRow> &rows, const QString &customerName);

    data::Database &m_db;
};

} // namespace velmora::delivery
