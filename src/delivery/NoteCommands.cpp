/*
 * Turns the list on the delivery page into a stored note, printed first or left for later. Each
 * click handler starts with prepare(); the two printing handlers then ask about the deduction and
 * run the print, and only after that does saveNote() write the note, so a failed print stops
 * before it. saveNote() ends by refreshing the page and announcing the number. Errors raised
 * inside guarded() are shown there and come back as false or an empty optional, which the callers
 * take as the sign to stop.
 */
#include "delivery/NoteCommands.h"

#include "core/UserError.h"
#include "data/DbError.h"
#include "data/Session.h"
#include "delivery/DeliveryPage.h"
#include "delivery/DeliveryTexts.h"
#include "delivery/TSprnForm.h"
#include "print/Report.h"
#include "ui/AccessibleNames.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

NoteCommands::NoteCommands(data::Database &db, DeliveryPage &page, const QString &templatesDir,
                           const data::Session &session, QWidget *parent)
    : QWidget(parent ? parent : &page), m_db(db), m_page(page), m_session(session),
      m_templatesDir(templatesDir)
{
    setObjectName(u"noteCommands"_s);
    SpeedButton2 = ui::makeButton(u"SpeedButton2"_s, u"以后打印&L"_s, this);
    SpeedButton1 = ui::makeButton(u"SpeedButton1"_s, u"送货单预览打印&V"_s, this);
    SpeedButton1->setToolTip(u"选择 送货单格式 打印送货单"_s);
    BitBtn10 = ui::makeButton(u"BitBtn10"_s, u"送货单直接打印&P"_s, this);
    BitBtn10->setToolTip(u"按 系统设置 默认送货单格式 直接打印 送货单"_s);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SpeedButton2);
    layout->addWidget(SpeedButton1);
    layout->addWidget(BitBtn10);
    if (QHBoxLayout *bar = page.bottomBar())
        bar->addWidget(this);

    connect(SpeedButton2, &QPushButton::clicked, this, &NoteCommands::SpeedButton2Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &NoteCommands::SpeedButton1Click);
    connect(BitBtn10, &QPushButton::clicked, this, &NoteCommands::BitBtn10Click);

    // The three replaceable steps get working defaults here because the handlers call them without
    // testing for an empty function, and calling an empty std::function throws. A setter must
    // therefore be given a callable one.
    m_runChooser = [](TSprnForm &chooser) { chooser.exec(); };
    m_directPrint = &NotePrinter::printOnDefaultPrinter;
    m_clock = [] { return QDateTime::currentDateTime(); };
}

NoteCommands::~NoteCommands() = default;

// A chooser given through setChooser() wins, even after an own one was made. The own one is
// created at first use and kept, so later calls get the same form.
TSprnForm &NoteCommands::chooser()
{
    if (m_chooser)
        return *m_chooser;
    if (!m_ownChooser)
        m_ownChooser = new TSprnForm(m_db, m_templatesDir, window());
    return *m_ownChooser;
}

bool NoteCommands::askDeduction()
{
    return ui::Dialogs::instance().question(this, texts::info(), texts::deductPrepaid());
}

bool NoteCommands::guarded(const std::function<void()> &work)
{
    // A number another copy of the program took meanwhile: the next free one goes on offer.
    return ui::Dialogs::guarded(this, work, [this](const core::UserError &e) {
        // Only this refusal carries a replacement number; after any other one the number box stays
        // as it is.
        if (const auto *taken = dynamic_cast<const NumberTakenError *>(&e))
            m_page.setNoteNumber(taken->suggestion());
    });
}

std::optional<NoteCommands::Prepared> NoteCommands::prepare(bool forPrinting)
{
    // The pending edit goes first because the rows are read through the database object below;
    // read earlier, they would lack it.
    if (!m_page.storePending())
        return std::nullopt;
    Prepared p;
    p.header = m_page.headerValues();
    if (!guarded([&] {
            DeliveryNotes notes(m_db);
            // These rows feed only the printed page. save() is handed the header and the customer
            // name, not this copy.
            p.rows = notes.requireDeliverableRows(p.header.name);
            m_page.reloadList();
            if (forPrinting)
                notes.checkHeader(p.header, m_clock().date());
        }))
        return std::nullopt;
    return p;
}

// The signal goes out after the page is refreshed, and also when that refresh failed, since the
// note is stored by then. An empty result means nothing was announced and the page was not
// reloaded.
std::optional<DeliveryNotes::SaveResult> NoteCommands::saveNote(const DeliveryListHeader &header,
                                                                bool printed, bool deductPrepaid)
{
    DeliveryNotes::SaveResult result;
    if (!guarded([&] {
            result =
                DeliveryNotes(m_db).save(header, header.name, printed, m_session, m_clock(), deductPrepaid);
        }))
        return std::nullopt;
    reloadPage(result.nextNumber);
    Q_EMIT noteSaved(result.number);
    return result;
}

void NoteCommands::reloadPage(const QString &nextNumber)
{
    // The customer's row again (the prepaid balance after a deduction), its list (emptied or
    // kept) and the drop-downs that now know this note's values.
    ui::Dialogs::guarded(this, [&] {
        // Without a positive psid there is no customer row to read again, so only the list is
        // reloaded.
        const qint64 psid = m_page.customerPsid();
        if (psid > 0)
            m_page.loadCustomer(psid, m_page.list().loadHeader(psid));
        else
            m_page.reloadList();
    });
    // These two calls stand outside the guard so that the next number is offered even when reading
    // the customer failed.
    m_page.reloadUsedValues();
    m_page.offerNoteNumber(nextNumber);
}

void NoteCommands::SpeedButton2Click()
{
    const std::optional<Prepared> p = prepare(false);
    if (!p)
        return;
    // This path prints nothing, so prepare(false) skips the header check, and the deduction is
    // passed as false without asking.
    if (saveNote(p->header, false, false))
        ui::Dialogs::instance().warning(this, texts::info(), u"送货单已经保存!"_s);
}

void NoteCommands::SpeedButton1Click()
{
    // Refusals (nothing to deliver, a taken number...) come before the question.
    const std::optional<Prepared> p = prepare(true);
    if (!p)
        return;
    const bool deduct = askDeduction();
    TSprnForm &form = chooser();
    // The capitals and the total come from the page, which prepare() has just reloaded, so they
    // belong to the same reading of the list as p->rows.
    form.setPrintData(DeliveryNotes::pageNote(p->header, p->rows, m_page.capitalsText(), m_page.listTotal()));
    // The runner must not return before the chooser is closed, because printFailed() is read
    // straight afterwards; exec() blocks in that way.
    m_runChooser(form);
    // However the chooser was left (printed, designed or only closed) the note counts as
    // printed, unless printing was tried and no layout could be read: then, as with the
    // direct print, nothing is saved.
    if (form.printFailed()) {
        ui::Dialogs::instance().warning(this, texts::info(), u"送货单没有打印，也没有保存。"_s);
        return;
    }
    saveNote(p->header, true, deduct);
}

void NoteCommands::BitBtn10Click()
{
    // Refusals (nothing to deliver, a taken number...) come before the question.
    const std::optional<Prepared> p = prepare(true);
    if (!p)
        return;
    const bool deduct = askDeduction();
    print::Report report;
    if (!ui::Dialogs::guarded(this, [&] {
            NotePrinter(m_db, m_templatesDir)
                .fillDefault(report, DeliveryNotes::pageNote(p->header, p->rows, m_page.capitalsText(),
                                                             m_page.listTotal()));
        }))
        return;
    // An empty text means success from here on. That is why a failed print that gave no reason
    // gets a general message: otherwise the note would be saved as printed.
    QString error;
    if (!report.prepare())
        error = report.errorString();
    else if (!m_directPrint(report, &error) && error.isEmpty())
        error = u"打印没有完成。"_s;
    // The printer's notice is shown whether or not the print succeeded, so it comes before the
    // error ends the handler.
    if (!report.printerNotice().isEmpty())
        ui::Dialogs::instance().information(this, texts::info(), report.printerNotice());
    if (!error.isEmpty()) {
        ui::Dialogs::instance().warning(this, texts::info(), u"送货单没有打印，也没有保存: "_s + error);
        return;
    }
    saveNote(p->header, true, deduct);
}

} // namespace velmora::delivery
