/*
 * Asks for a user name and password and turns them into a session through Users::login().
 * FormActivate() loads the users once for the pick list; showing, activating, the pick button and
 * the login button all call it, so a failed load is tried again at the next of these. A name can
 * be typed or picked, and a pick also remembers the record's key, which goes to the login together
 * with the text. A refused login leaves the window open on the box concerned, while a successful
 * one fills m_session and accepts the dialog.
 */
#include "app/TloginForm.h"

#include "app/AppInfo.h"
#include "app/LoginBackground.h"
#include "data/DbError.h"
#include "ui/Dialogs.h"
#include "ui/LookupButton.h"
#include "ui/ScreenCentre.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

namespace {

constexpr int PickListWidth = 123;

// Covers both the main Enter key and the one on the numeric keypad, which Qt reports as different
// keys.
bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TloginForm::TloginForm(Users &users, QWidget *parent) : QDialog(parent), m_users(users)
{
    setObjectName(u"loginForm"_s);
    setWindowTitle(u"登录"_s);
    setAccessibleName(u"登录"_s);
    // Minimise and maximise only: leaving goes through "&X 退出".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setModal(true);
    setFixedSize(470, 318);

    // The labels, boxes and buttons are children of the background widget, so they are drawn on
    // top of its picture.
    bgimage = new LoginBackground(this);

    Label3 = new QLabel(u" V1.2"_s, bgimage);
    Label3->setObjectName(u"Label3"_s);
    Label4 = new QLabel(u"标准版"_s, bgimage);
    Label4->setObjectName(u"Label4"_s);
    for (QLabel *l : {Label3, Label4}) {
        l->setAccessibleName(l->text().trimmed());
        l->setStyleSheet(u"color: #e9c46a; font-weight: bold; background: transparent;"_s);
    }
    auto *bandRow = new QHBoxLayout;
    bandRow->setContentsMargins(0, 0, 16, 18);
    bandRow->setSpacing(4);
    bandRow->addStretch(1);
    bandRow->addWidget(Label3, 0, Qt::AlignBottom);
    bandRow->addWidget(Label4, 0, Qt::AlignBottom);

    Label1 = new QLabel(u"用 户："_s, bgimage);
    Label1->setObjectName(u"Label1"_s);
    Label2 = new QLabel(u"密 码："_s, bgimage);
    Label2->setObjectName(u"Label2"_s);

    UID = new QLineEdit(bgimage);
    UID->setObjectName(u"UID"_s);
    UID->setAccessibleName(u"用户"_s);
    Label1->setBuddy(UID);
    Label1->setAccessibleName(u"用户"_s);

    SUID = new ui::LookupButton(bgimage);
    SUID->setObjectName(u"SUID"_s);
    SUID->setToolTip(u"选择用户"_s);
    SUID->setPopupWidth(PickListWidth);
    SUID->attachTo(UID);
    SUID->setAccessibleName(u"选择用户"_s);
    // The press is another occasion to load the names, should the load on showing have failed.
    connect(SUID, &QToolButton::pressed, this, &TloginForm::FormActivate);
    // The button reports a name, while SUIDClick() wants an index into m_rows. pickNames() has the
    // same order as m_rows, so the position carries over; an unknown name gives -1, which
    // SUIDClick() ignores.
    connect(SUID, &ui::LookupButton::picked, this,
            [this](const QString &name) { SUIDClick(int(pickNames().indexOf(name))); });

    upass = new QLineEdit(bgimage);
    upass->setObjectName(u"upass"_s);
    upass->setAccessibleName(u"密码"_s);
    upass->setEchoMode(QLineEdit::Password);
    Label2->setBuddy(upass);
    Label2->setAccessibleName(u"密码"_s);
    // Masked with "*", as the shop's operators know it.
    upass->setStyleSheet(u"lineedit-password-character: 42;"_s);

    UID->setFixedWidth(200);
    upass->setFixedWidth(200);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(12);
    form->addWidget(Label1, 0, 0, Qt::AlignRight);
    form->addWidget(UID, 0, 1, Qt::AlignLeft);
    form->addWidget(Label2, 1, 0, Qt::AlignRight);
    form->addWidget(upass, 1, 1, Qt::AlignLeft);

    dlbtn = new QPushButton(u"&L 登录"_s, bgimage);
    dlbtn->setObjectName(u"dlbtn"_s);
    dlbtn->setAccessibleName(u"登录"_s);
    BitBtn2 = new QPushButton(u"&X 退出"_s, bgimage);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setAccessibleName(u"退出"_s);
    for (QPushButton *b : {dlbtn, BitBtn2}) {
        b->setMinimumWidth(96);
        b->setAutoDefault(true); // Enter presses the focused button, never another
    }
    connect(dlbtn, &QPushButton::clicked, this, &TloginForm::dlbtnClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TloginForm::BitBtn2Click);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch(1);
    buttons->addWidget(dlbtn);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);

    auto *formBox = new QHBoxLayout;
    formBox->addStretch(1);
    formBox->addLayout(form);
    formBox->addStretch(1);

    auto *bgLayout = new QVBoxLayout(bgimage);
    bgLayout->setContentsMargins(0, 0, 0, 14);
    bgLayout->setSpacing(0);
    auto *band = new QWidget(bgimage);
    band->setFixedHeight(LoginBackground::BandHeight - 14);
    band->setAttribute(Qt::WA_TranslucentBackground);
    band->setLayout(bandRow);
    bgLayout->addWidget(band);
    bgLayout->addSpacing(26);
    bgLayout->addLayout(formBox);
    bgLayout->addSpacing(20);
    bgLayout->addLayout(buttons);
    bgLayout->addStretch(1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setAccessibleName(u"状态栏"_s);
    StatusBar1->setSizeGripEnabled(false);
    auto *panel1 = new QLabel(u"Velmora软件"_s, StatusBar1);
    panel1->setObjectName(u"StatusPanel1"_s);
    auto *panel2 = new QLabel(u"初始用户为 A 或者 B，也可选择输入，密码为空!"_s, StatusBar1);
    panel2->setObjectName(u"StatusPanel2"_s);
    for (QLabel *l : {panel1, panel2})
        l->setAccessibleName(l->text());
    StatusBar1->addWidget(panel1);
    StatusBar1->addWidget(panel2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bgimage, 1);
    layout->addWidget(StatusBar1);

    // The filters see Enter before the boxes do, which is how it moves the focus instead of
    // reaching the dialog.
    UID->installEventFilter(this);
    upass->installEventFilter(this);
    setTabOrder(UID, upass);
    setTabOrder(upass, dlbtn);
    setTabOrder(dlbtn, BitBtn2);
}

// Keeps the order of m_rows and leaves nothing out, because positions in this list are used as
// indexes into m_rows.
QStringList TloginForm::pickNames() const
{
    QStringList names;
    for (const UserRow &row : m_rows)
        names << row.name;
    return names;
}

// Loads the users at the first success only. Later activations, for instance when a message box
// closes, return at once, so they neither replace m_rows nor forget a picked user.
void TloginForm::FormActivate()
{
    if (m_opened)
        return;
    if (!ui::Dialogs::guarded(this, [&] { m_rows = m_users.all(); }))
        return;
    // Set only after the load has succeeded; a failure leaves it false, and the next call tries
    // again.
    m_opened = true;
    m_picked.reset();
    SUID->setItems(pickNames());
}

void TloginForm::SUIDClick(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // The key is kept next to the name, so the login receives the exact record that was picked and
    // not just its text.
    m_picked = m_rows.at(index).key;
    UID->setText(m_rows.at(index).name);
    // With the focus back on the name, Enter leads on to the password as it does after typing.
    UID->setFocus();
}

// Returns true when the key was used up here; eventFilter() then stops it. Other keys return false
// and reach the box for normal typing.
bool TloginForm::UIDKeyPress(QKeyEvent *event)
{
    if (!isEnter(event))
        return false;
    upass->setFocus();
    return true;
}

bool TloginForm::upassKeyPress(QKeyEvent *event)
{
    if (!isEnter(event))
        return false;
    // Enter here only moves to the login button; a further Enter presses it. From the name box the
    // whole way therefore takes three.
    dlbtn->setFocus();
    return true;
}

void TloginForm::dlbtnClick()
{
    // Does nothing once the users are loaded, so a pick survives. If the load fails again, the
    // login is still attempted with the typed text.
    FormActivate();
    try {
        m_session = m_users.login(UID->text(), upass->text(), m_picked);
    } catch (const LoginRefused &e) {
        (e.field() == LoginRefused::Field::Name ? UID : upass)->setFocus();
        // The focus is set before the message appears, so the user is back in the box at fault
        // when it closes.
        ui::Dialogs::instance().show(this, e);
        return;
    } catch (const data::DbError &e) {
        // A store error says nothing about either box, so the focus stays where it was and the
        // login can be repeated.
        ui::Dialogs::instance().show(this, e);
        return;
    }
    // Reached only with m_session filled, so an accepted dialog always has a session to hand over.
    accept();
}

void TloginForm::BitBtn2Click()
{
    reject();
}

bool TloginForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // The cast is valid because the event type was checked just before.
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == UID && UIDKeyPress(key))
            return true;
        if (watched == upass && upassKeyPress(key))
            return true;
    }
    // Whatever was not an Enter in one of the two boxes takes its normal course.
    return QDialog::eventFilter(watched, event);
}

void TloginForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Qt sends this event for losing the activation too; isActiveWindow() leaves only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TloginForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the desktop, whether or not the main window is up yet.
    ui::centreOnScreen(this, QGuiApplication::primaryScreen());
    // The window may be shown before it becomes active, so the names are loaded here as well;
    // whichever call comes second finds them loaded and returns.
    FormActivate();
    UID->setFocus();
}

} // namespace velmora::app
