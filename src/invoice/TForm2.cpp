/*
 * Shows the window that collects a buyer and a date range and previews one of two invoice
 * summaries. The text boxes are what the filter reads; the date pickers merely write into them
 * when their date changes. Each opening goes through showEvent to FormActivate, which loads the
 * buyers until that has worked once and resets the pickers. Either print button leads to
 * runSummary, which takes the filter, has PaymentSummary fill and read the rows, then builds and
 * previews the report.
 */
#include "invoice/TForm2.h"

#include "core/DateText.h"
#include "ui/AccessibleNames.h"
#include "ui/BuddyLabel.h"
#include "ui/Dialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::invoice {

TForm2::TForm2(data::Database &db, QWidget *parent) : QDialog(parent), m_summary(db)
{
    setObjectName(u"Form2"_s);
    setWindowTitle(u"收款情况打印"_s);
    buildUi();
}

TForm2::~TForm2() = default;

void TForm2::buildUi()
{
    auto label = [this](const QString &text, QWidget *buddy) { return ui::buddyLabel(text, buddy, this); };
    auto dateBox = [this](const QString &name, const QString &accessible) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setAccessibleName(accessible);
        e->setMinimumWidth(110);
        // Dates are typed in digits.
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->setInputMethodHints(Qt::ImhPreferNumbers);
        return e;
    };
    auto picker = [this](const QString &name, const QString &accessible) {
        auto *p = new QDateEdit(this);
        p->setObjectName(name);
        p->setAccessibleName(accessible);
        p->setCalendarPopup(true);
        p->setDisplayFormat(u"yyyy-MM-dd"_s);
        return p;
    };

    fkdw = new QComboBox(this);
    fkdw->setObjectName(u"fkdw"_s);
    fkdw->setAccessibleName(u"购货单位"_s);
    fkdw->setMinimumWidth(240);
    fkdw->view()->setMinimumWidth(200);
    fedit = dateBox(u"fedit"_s, u"开票日期 从"_s);
    fd = picker(u"fd"_s, u"开票日期 从 日历"_s);
    tedit = dateBox(u"tedit"_s, u"开票日期 到"_s);
    td = picker(u"td"_s, u"开票日期 到 日历"_s);

    auto *filters = new QGridLayout;
    filters->addWidget(label(u"购货单位："_s, fkdw), 0, 0);
    filters->addWidget(fkdw, 0, 1, 1, 4);
    filters->addWidget(label(u"开票日期 从："_s, fedit), 1, 0);
    filters->addWidget(fedit, 1, 1);
    filters->addWidget(fd, 1, 2);
    filters->addWidget(label(u"到："_s, tedit), 2, 0);
    filters->addWidget(tedit, 2, 1);
    filters->addWidget(td, 2, 2);
    filters->setColumnStretch(1, 1);

    Button1 = ui::makeButton(u"Button1"_s, u"&P 发票汇总打印"_s, this);
    Button3 = ui::makeButton(u"Button3"_s, u"&W未收款发票打印"_s, this);
    Button2 = ui::makeButton(u"Button2"_s, u"&X 关闭"_s, this);
    auto *commands = new QHBoxLayout;
    commands->addWidget(Button1);
    commands->addWidget(Button3);
    commands->addStretch();
    commands->addWidget(Button2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addSpacing(8);
    layout->addLayout(commands);
    // Keeps the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected before the first show, so FormActivate has to block the pickers' signals when it
    // sets their dates.
    connect(fd, &QDateEdit::dateChanged, this, &TForm2::fdChange);
    connect(td, &QDateEdit::dateChanged, this, &TForm2::tdChange);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Skipping them keeps the pickers' dates while the window is in use.
    if (!event->spontaneous())
        FormActivate();
}

void TForm2::FormActivate()
{
    // The buyer list is read once; the pickers start on the last 30 days each time the
    // window opens, without touching the boxes.
    if (!m_activated) {
        // The flag is set last: if reading the buyers throws, it stays false and the next opening
        // tries again.
        ui::Dialogs::guarded(this, [this] {
            const QStringList buyers = m_summary.buyers();
            fkdw->clear();
            // With this entry chosen the buyer text is empty, and PaymentSummary::fill then adds
            // no buyer condition.
            fkdw->addItem(QString()); // every buyer
            fkdw->addItems(buyers);
            m_activated = true;
        });
    }
    const QDate today = QDate::currentDate();
    // Without the blockers setDate would emit dateChanged, and the slots would fill both boxes and
    // so switch on a date range nobody asked for. With today at 2024-03-31 the pickers start at
    // 2024-03-01 and 2024-03-31, and the boxes stay as they were.
    const QSignalBlocker blockFrom(fd);
    const QSignalBlocker blockTo(td);
    fd->setDate(today.addDays(-30));
    td->setDate(today);
}

void TForm2::fdChange()
{
    // One way only: a date typed into the box does not move the picker.
    fedit->setText(core::shortDate(fd->date()));
}

void TForm2::tdChange()
{
    tedit->setText(core::shortDate(td->date()));
}

SummaryFilter TForm2::filter() const
{
    // The buyer is not trimmed, because fill compares it for equality with the stored name; a name
    // stored with blanks at its ends still matches.
    return {fedit->text().trimmed(), tedit->text().trimmed(), fkdw->currentText()};
}

void TForm2::runSummary(SummaryKind kind)
{
    // One copy of the filter serves both the query and the dates printed on the report, so the two
    // agree. When no invoice matches, run throws before the template is loaded.
    ui::Dialogs::guarded(this, [&] {
        const SummaryFilter f = filter();
        const QVector<QVariantMap> rows = m_summary.run(kind, f);
        print::Report report = PaymentSummary::report(m_templatesDir, kind, rows, f);
        report.preview(this);
    });
}

void TForm2::Button1Click()
{
    runSummary(SummaryKind::All);
}

void TForm2::Button3Click()
{
    runSummary(SummaryKind::Unpaid);
}

void TForm2::Button2Click()
{
    close();
}

} // namespace velmora::invoice
