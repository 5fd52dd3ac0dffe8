#pragma once

#include "delivery/DeliveryListHeader.h"
#include "delivery/DeliveryNotes.h"
#include "delivery/NotePrinter.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace velmora::data {
class Database;
struct Session;
} // namespace velmora::data

namespace velmora::delivery {

class DeliveryPage;
class TSprnForm;

// The save and print commands of the delivery page's bottom bar:
//   SpeedButton2 "以后打印&L"        saves the list as a note to print later ("未打印");
//   SpeedButton1 "送货单预览打印&V"  asks about the prepaid deduction, shows the format chooser
//                                    with the list, and saves the note as printed when it closes;
//   BitBtn10     "送货单直接打印&P"  the same on the default format, printed on the default
//                                    printer without a dialog, then saved.
// A prepaid deduction is made in the same transaction as the note, so it is made only when the
// note is saved. A note that cannot be printed (no format, no template, no printer) is not
// saved by the direct print. After a save the page shows the customer's row and list again
// and the next number, and noteSaved() tells the note records to reload.
//
// The widget puts itself on the page's bottom bar. Messages go through ui::Dialogs.
class NoteCommands : public QWidget {
    Q_OBJECT
  public:
    // Shows the chooser modally; exec() by default. Tests replace it.
    using ChooserRunner = std::function<void(TSprnForm &chooser)>;
    using Clock = std::function<QDateTime()>;

    // templatesDir: the folder of the layouts. db, page and session must outlive the widget;
    // the session is read at each save (the login fills it in).
    NoteCommands(data::Database &db, DeliveryPage &page, const QString &templatesDir,
                 const data::Session &session, QWidget *parent = nullptr);
    ~NoteCommands() override;

    // The format chooser, shared with the note records; one of its own when none is set.
    void setChooser(TSprnForm *chooser) { m_chooser = chooser; }
    TSprnForm &chooser();

    void setChooserRunner(ChooserRunner runner) { m_runChooser = std::move(runner); }
    void setDirectPrint(NotePrinter::DirectPrint print) { m_directPrint = std::move(print); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    QPushButton *SpeedButton2 = nullptr; // 以后打印&L
    QPushButton *SpeedButton1 = nullptr; // 送货单预览打印&V
    QPushButton *BitBtn10 = nullptr;     // 送货单直接打印&P

  Q_SIGNALS:
    // A note was saved under that number.
    void noteSaved(const QString &number);

  public Q_SLOTS:
    void SpeedButton2Click();
    void SpeedButton1Click();
    void BitBtn10Click();

  private:
    struct Prepared {
        DeliveryListHeader header;
        QVector<ListRow> rows;
    };
    // Runs work; a refusal or failure is shown (a number taken meanwhile puts the next free one
    // on offer). False when work did not finish.
    bool guarded(const std::function<void()> &work);
    // The common steps of the three commands: the pending edit stored, the rows to deliver
    // read (refused when there are none), the list reloaded; for printing also the header
    // checked, so nothing is printed under a number the note cannot be saved with.
    std::optional<Prepared> prepare(bool forPrinting);
    std::optional<DeliveryNotes::SaveResult> saveNote(const DeliveryListHeader &header, bool printed,
                                                      bool deductPrepaid);
    void reloadPage(const QString &nextNumber);
    bool askDeduction();

    data::Database &m_db;
    DeliveryPage &m_page;
    const data::Session &m_session;
    QString m_templatesDir;
    TSprnForm *m_chooser = nullptr;
    TSprnForm *m_ownChooser = nullptr;
    ChooserRunner m_runChooser;
    NotePrinter::DirectPrint m_directPrint;
    Clock m_clock;
};

} // namespace velmora::delivery
