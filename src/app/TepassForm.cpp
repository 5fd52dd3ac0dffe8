/*
 * Edits the user list in memory and hands the changed rows to Users in one call. Row n of the grid
 * stands for m_entries[n], and m_current is the index the boxes are bound to, so adding and
 * removing must keep both lists in step. A selected row flows through bindCurrent() into the
 * boxes; typing flows back through the edit slots into the entry and marks it dirty. After a save,
 * reload() replaces the entries with fresh ones. applySession() has to come before the window is
 * shown, because reload() lists users by that session and own name.
 */
#include "app/TepassForm.h"

#include "core/Texts.h"
#include "core/UserError.h"
#include "data/DbError.h"
#include "data/Schema.h"
#include "ui/AccessibleNames.h"
#include "ui/ColumnSpec.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/WidthValidator.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

namespace {

// These names serve both as column headings and as the field keys of the grid rows, so setRows(),
// setValue() and appendRow() must use the same ones. kName and kTitle also look up the column
// widths of usertable.
const QString kName = u"用户"_s;
const QString kTitle = u"职务"_s;
const QString kRole = u"权限"_s;

// What the password box holds for a user who has a password: never the stored
// value, only a sign that there is one. Its characters cannot be typed, so any
// typed text can be told from it.
const QChar kMarkerChar(0x2022);
// The length is fixed at eight, so it says nothing about the length of the real password.
const QString kMarker(8, kMarkerChar);

QLabel *makeLabel(const QString &name, const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAccessibleName(text);
    l->setBuddy(buddy);
    return l;
}

// A box for a text column of usertable, refusing what the column cannot hold.
QLineEdit *makeTextBox(const QString &name, const QString &accessible, const QString &field, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    // The limit is read from the schema, so a changed column width reaches the box without an edit
    // here.
    ui::WidthValidator::install(e, field, data::Schema::textWidth(u"usertable"_s, field));
    return e;
}

} // namespace

TepassForm::TepassForm(Users &users, QWidget *parent) : QDialog(parent), m_users(users)
{
    setObjectName(u"epassForm"_s);
    setWindowTitle(u"增加用户、设置权限、密码"_s);
    setAccessibleName(windowTitle());
    setModal(true);
    resize(560, 440);

    uedit = makeTextBox(u"uedit"_s, u"用户"_s, kName, this);
    ulab = makeLabel(u"ulab"_s, u"用户："_s, uedit, this);

    DBEdit2 = new QLineEdit(this);
    DBEdit2->setObjectName(u"DBEdit2"_s);
    DBEdit2->setAccessibleName(u"密码"_s);
    DBEdit2->setEchoMode(QLineEdit::Password);
    DBEdit2->setStyleSheet(u"lineedit-password-character: 42;"_s);
    // The filter lets eventFilter() see the focus entering this box, which it needs for selecting
    // the marker.
    DBEdit2->installEventFilter(this);
    mmlab = makeLabel(u"mmlab"_s, u"密码"_s, DBEdit2, this);

    zwedit = makeTextBox(u"zwedit"_s, u"职务"_s, kTitle, this);
    zwlab = makeLabel(u"zwlab"_s, u"职务："_s, zwedit, this);

    qxedit = new QComboBox(this);
    qxedit->setObjectName(u"qxedit"_s);
    qxedit->setAccessibleName(u"权限"_s);
    // The last, empty item allows a user without a role and lets a role be taken away again.
    qxedit->addItems({u"管理"_s, u"财务"_s, u"操作"_s, QString()});
    qxlab = makeLabel(u"qxlab"_s, u"权限："_s, qxedit, this);

    notelab = ui::makeNote(u"notelab"_s, u"(管理权限可以操作所有功能)"_s, this);
    notelab->setAccessibleName(notelab->text());

    DBGridEh1 = new ui::DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setAccessibleName(u"用户列表"_s);
    DBGridEh1->setColumns({
        {.field = kName, .title = kName, .width = 120, .readOnly = true},
        {.field = kTitle, .title = kTitle, .width = 100, .readOnly = true},
        {.field = kRole, .title = kRole, .width = 100, .readOnly = true},
    });
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowSelect(true);

    addbtn = ui::makeButton(u"addbtn"_s, u"&A增加"_s, this);
    BitBtn2 = ui::makeButton(u"BitBtn2"_s, u"&E修改"_s, this);
    BitBtn3 = ui::makeButton(u"BitBtn3"_s, u"&S保存"_s, this);
    delbtn = ui::makeButton(u"delbtn"_s, u"&D删除"_s, this);
    BitBtn5 = ui::makeButton(u"BitBtn5"_s, u"&X关闭"_s, this);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    fields->addWidget(ulab, 0, 0, Qt::AlignRight);
    fields->addWidget(uedit, 0, 1);
    fields->addWidget(mmlab, 0, 2, Qt::AlignRight);
    fields->addWidget(DBEdit2, 0, 3);
    fields->addWidget(zwlab, 1, 0, Qt::AlignRight);
    fields->addWidget(zwedit, 1, 1);
    fields->addWidget(qxlab, 1, 2, Qt::AlignRight);
    fields->addWidget(qxedit, 1, 3);
    fields->addWidget(notelab, 2, 1, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QPushButton *b : {addbtn, BitBtn2, BitBtn3, delbtn, BitBtn5})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(fields);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);

    // m_current is stored even while m_binding holds bindCurrent() back; the code that set the
    // flag binds the boxes afterwards.
    connect(DBGridEh1, &ui::DataGrid::currentRowChanged, this, [this](int row) {
        m_current = row;
        bindCurrent();
    });
    // textEdited and activated report only what the user does. The setText() and setCurrentIndex()
    // calls in bindCurrent() do not raise them, so showing a row never marks it dirty.
    connect(uedit, &QLineEdit::textEdited, this, &TepassForm::nameEdited);
    connect(DBEdit2, &QLineEdit::textEdited, this, &TepassForm::passwordEdited);
    connect(zwedit, &QLineEdit::textEdited, this, &TepassForm::titleEdited);
    connect(qxedit, &QComboBox::activated, this, &TepassForm::roleChosen);
    connect(addbtn, &QPushButton::clicked, this, &TepassForm::addbtnClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TepassForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TepassForm::BitBtn3Click);
    connect(delbtn, &QPushButton::clicked, this, &TepassForm::delbtnClick);
    connect(BitBtn5, &QPushButton::clicked, this, &TepassForm::BitBtn5Click);

    setTabOrder(uedit, DBEdit2);
    setTabOrder(DBEdit2, zwedit);
    setTabOrder(zwedit, qxedit);
    // No list is loaded yet and m_current is -1, so this disables the boxes until a row exists.
    bindCurrent();
}

// Keeps the session for the later calls to Users and hides the title, the role and the add and
// delete buttons from everyone but a manager. It does not read the list again; that happens when
// the window is shown.
void TepassForm::applySession(const data::Session &session)
{
    m_session = session;
    m_ownName = session.userName;
    const bool manager = session.isManager();
    for (QWidget *w : std::initializer_list<QWidget *>{zwlab, zwedit, qxlab, qxedit, addbtn, delbtn})
        w->setVisible(manager);
}

// Entries outlive the closing of the window, so this can still be true while it is hidden, until
// the next reload() drops them.
bool TepassForm::hasPendingChanges() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry &e) { return e.dirty; });
}

void TepassForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TepassForm::FormShow()
{
    // An invalid key and no name match no row, so the first one is selected.
    reload(QVariant());
}

// keepKey (or, for a user saved just now, keepName) names the row to stay on.
void TepassForm::reload(const QVariant &keepKey, const QString &keepName)
{
    QList<UserRow> rows;
    ui::Dialogs::guarded(this, [&] { rows = m_users.list(m_session, m_ownName); });
    m_entries.clear();
    int keep = rows.isEmpty() ? -1 : 0;
    for (const UserRow &row : rows) {
        const bool isKept =
            keepKey.isValid() ? row.key == keepKey : (!keepName.isEmpty() && row.name == keepName);
        // The size before the append is the index this entry is about to get: with two entries
        // already in the list, the match is row 2.
        if (isKept)
            keep = int(m_entries.size());
        Entry e;
        e.row = row;
        e.storedName = row.name;
        m_entries.append(e);
    }
    showEntries();
    if (keep >= 0)
        DBGridEh1->setCurrent(keep);
    // The grid's own answer is taken and the boxes are bound explicitly, because the signals sent
    // during showEntries() left them untouched and selecting the same row again need not send
    // another.
    m_current = DBGridEh1->currentRow();
    bindCurrent();
}

void TepassForm::showEntries()
{
    QVector<QVariantMap> rows;
    rows.reserve(m_entries.size());
    for (const Entry &e : std::as_const(m_entries))
        rows.append({{kName, e.row.name}, {kTitle, e.row.title}, {kRole, e.row.role}});
    // Filling the grid may report a new current row; the flag stops that from rebinding the boxes
    // halfway through.
    m_binding = true;
    DBGridEh1->setRows(std::move(rows));
    m_binding = false;
}

// Returns null when no row is selected or the index is outside the list. The pointer goes into
// m_entries, so it must not be used after entries are appended, removed or reloaded.
TepassForm::Entry *TepassForm::current()
{
    if (m_current < 0 || m_current >= m_entries.size())
        return nullptr;
    return &m_entries[m_current];
}

// Copies the current entry into the boxes, or empties and disables them when there is none. Nested
// calls return at once through m_binding.
void TepassForm::bindCurrent()
{
    if (m_binding)
        return;
    m_binding = true;
    const Entry *e = current();
    for (QWidget *w : std::initializer_list<QWidget *>{uedit, DBEdit2, zwedit, qxedit})
        w->setEnabled(e != nullptr);
    uedit->setText(e ? e->row.name : QString());
    zwedit->setText(e ? e->row.title : QString());
    // A role that is not among the items gives -1, which leaves the box without a choice; the
    // entry keeps its value unless the user picks another.
    qxedit->setCurrentIndex(e ? qxedit->findText(e->row.role) : -1);
    // Three cases: a newly typed password is shown again, an untouched existing one shows the
    // marker, and a cleared or absent one leaves the box empty.
    QString pass;
    if (e) {
        if (e->password == UserChange::Password::Set)
            pass = e->typedPassword;
        else if (e->password == UserChange::Password::Keep && e->row.hasPassword)
            pass = kMarker;
    }
    DBEdit2->setText(pass);
    m_binding = false;
}

void TepassForm::refreshGridRow(int row)
{
    // at() needs a valid index; the edit slots call this only after current() has found an entry
    // for m_current.
    const Entry &e = m_entries.at(row);
    DBGridEh1->setValue(row, kName, e.row.name);
    DBGridEh1->setValue(row, kTitle, e.row.title);
    DBGridEh1->setValue(row, kRole, e.row.role);
}

void TepassForm::nameEdited(const QString &text)
{
    if (Entry *e = current()) {
        e->row.name = text;
        e->dirty = true;
        refreshGridRow(m_current);
    }
}

// Turns the box's text into one of two states, Set or Clear. Keep ends with the first edit, so the
// marker is stripped only once and later text is taken as typed.
void TepassForm::passwordEdited(const QString &text)
{
    Entry *e = current();
    if (!e)
        return;
    QString typed = text;
    if (e->password == UserChange::Password::Keep && e->row.hasPassword) {
        // The box held the marker: what is left of it is not part of the new password,
        // and deleting any of it empties the box.
        typed.remove(kMarkerChar);
        // Example: deleting one of the eight marker characters leaves seven, all of which are
        // stripped, so the box is emptied and the password becomes Clear. Typing "a" behind the
        // marker takes the other branch and leaves just "a", which becomes Set.
        if (typed.isEmpty() && !text.isEmpty()) {
            QSignalBlocker block(DBEdit2);
            DBEdit2->clear();
        } else if (typed != text) {
            QSignalBlocker block(DBEdit2);
            DBEdit2->setText(typed);
        }
    }
    if (typed.isEmpty()) {
        // An emptied box removes the password; a box that never held one stays without.
        e->password = UserChange::Password::Clear;
        e->typedPassword.clear();
    } else {
        e->password = UserChange::Password::Set;
        e->typedPassword = typed;
    }
    e->dirty = true;
}

void TepassForm::titleEdited(const QString &text)
{
    if (Entry *e = current()) {
        e->row.title = text;
        e->dirty = true;
        refreshGridRow(m_current);
    }
}

void TepassForm::roleChosen(int index)
{
    if (Entry *e = current()) {
        e->row.role = qxedit->itemText(index);
        e->dirty = true;
        refreshGridRow(m_current);
    }
}

// Only watches the focus event; it is still passed on, so the box handles it as usual.
bool TepassForm::eventFilter(QObject *watched, QEvent *event)
{
    // Entering a box that shows the marker selects it, so typing replaces it.
    if (watched == DBEdit2 && event->type() == QEvent::FocusIn && DBEdit2->text() == kMarker)
        QTimer::singleShot(0, DBEdit2, [this] {
            // The selection waits for the event loop because the mouse click that brought the
            // focus would otherwise undo it. The text is tested again, as the box may have changed
            // by then.
            if (DBEdit2->text() == kMarker)
                DBEdit2->selectAll();
        });
    return QDialog::eventFilter(watched, event);
}

void TepassForm::addbtnClick()
{
    Entry e;
    // A new row is dirty from the start, so saving sends it even if nothing was typed.
    e.dirty = true;
    // The entry goes in before the grid row, so a selection signal from the grid already finds an
    // entry at the new index.
    m_entries.append(e);
    const int row = DBGridEh1->appendRow({{kName, QString()}, {kTitle, QString()}, {kRole, QString()}});
    DBGridEh1->setCurrent(row);
    m_current = row;
    bindCurrent();
    uedit->setFocus();
}

void TepassForm::BitBtn2Click()
{
    // Needs no edit mode, as the boxes of a selected row are always enabled; it only moves the
    // focus.
    if (current())
        uedit->setFocus();
}

// Sends the dirty entries in one call. After an error the method returns before reload(), so the
// edits stay in the window, still dirty, and can be corrected and saved again.
void TepassForm::BitBtn3Click()
{
    QList<UserChange> changes;
    QString ownNameAfter = m_ownName;
    for (const Entry &e : std::as_const(m_entries)) {
        if (!e.dirty)
            continue;
        UserChange c;
        c.key = e.row.key;
        c.name = e.row.name;
        c.title = e.row.title;
        c.role = e.row.role;
        c.password = e.password;
        c.typedPassword = e.typedPassword;
        changes.append(c);
        // Compares the name as read, not as edited, to recognise the own record. A new row has no
        // valid key and is passed over.
        if (e.row.key.isValid() && e.storedName == m_ownName)
            ownNameAfter = e.row.name;
    }
    try {
        m_users.save(m_session, m_ownName, changes);
    } catch (const core::UserError &e) {
        ui::Dialogs::instance().show(this, e);
        uedit->setFocus();
        return;
    } catch (const data::DbError &e) {
        ui::Dialogs::instance().show(this, e);
        return;
    }
    // Follow the own record through a rename, so that the list still finds it.
    m_ownName = ownNameAfter;
    ui::Dialogs::instance().information(this, core::texts::info(), u"资料已保存!"_s);
    const Entry *cur = current();
    // Both arguments are copies, so they survive reload() clearing the entries cur points into. A
    // user added just now has no key yet and is found again by name.
    reload(cur ? cur->row.key : QVariant(), cur ? cur->row.name : QString());
}

void TepassForm::delbtnClick()
{
    const Entry *e = current();
    if (!e)
        return;
    if (!ui::Dialogs::instance().question(this, core::texts::info(), u"您是否真的要删除这笔用户记录吗?"_s))
        return;
    // A row that was never saved has no key and is removed from the window only.
    if (e->row.key.isValid()) {
        try {
            m_users.remove(m_session, e->row.key);
        } catch (const core::UserError &err) {
            ui::Dialogs::instance().show(this, err);
            return;
        } catch (const data::DbError &err) {
            ui::Dialogs::instance().error(this, core::texts::error(), err.message());
            return;
        }
    }
    // Other pending edits stay in the window.
    const int row = m_current;
    // The index is copied first because removing the grid row can change m_current. The entry goes
    // before the grid row, so that a signal sent on removal meets a matching list.
    m_entries.removeAt(row);
    DBGridEh1->removeRow(row);
    m_current = DBGridEh1->currentRow();
    // Bound explicitly because the index can stay the same while the user behind it changes: after
    // row 1 of three is deleted, the former row 2 is row 1.
    bindCurrent();
}

void TepassForm::BitBtn5Click()
{
    // Closes without asking; unsaved edits are dropped when the list is next read.
    reject();
}

} // namespace velmora::app
