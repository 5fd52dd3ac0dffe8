/*
 * Supplies the accessible names and values that screen readers get from this program's controls. A
 * factory registered with QAccessible wraps named, non-editable combo boxes in an interface that
 * keeps the name and the current item apart and offers the drop-down list as a child. The other
 * functions build a button or a red note ready for use; the button's spoken name is its caption
 * with the accelerator mark parsed out. The factory holds no state, and a static flag guards its
 * registration.
 */
#include "ui/AccessibleNames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

class AccessibleComboBox final : public QAccessibleWidget {
  public:
    explicit AccessibleComboBox(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox *combo() const { return static_cast<QComboBox *>(object()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return combo()->accessibleName();
        case QAccessible::Value:
            return combo()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // The drop-down list, as Qt's own combo box interface offers it.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        // One child, at index 0; another index gives null. indexOfChild compares the underlying
        // view object, so it does not matter which interface pointer the caller holds.
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *comboFactory(const QString &, QObject *object)
{
    auto *combo = qobject_cast<QComboBox *>(object);
    // Decided when Qt asks for the interface. Null passes the box on, so editable and unnamed
    // boxes get the interface Qt would otherwise give them.
    if (combo && !combo->isEditable() && !combo->accessibleName().isEmpty())
        return new AccessibleComboBox(combo);
    return nullptr;
}

} // namespace

QString accessibleCaption(const QString &caption)
{
    // isLetter() is true for Chinese characters too, hence the second test: in "&A增加" the A must
    // count as standing alone.
    const auto latinLetter = [](QChar c) { return c.isLetter() && c.unicode() < 0x80; };
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c != u'&') {
            out += c;
            continue;
        }
        // A mark at the very end marks nothing and is dropped.
        if (i + 1 >= caption.size())
            break;
        const QChar marked = caption.at(i + 1);
        if (marked == u'&') {
            out += u'&';
            ++i;
        } else if (out.endsWith(u'(') && i + 2 < caption.size() && caption.at(i + 2) == u')') {
            out.chop(1); // "打印(&P)": the bracketed letter goes, brackets and all
            // Moves to the ")", which the loop's own ++i then passes.
            i += 2;
        } else if (!(latinLetter(marked) && i + 2 < caption.size() && latinLetter(caption.at(i + 2)))) {
            ++i; // the letter stands alone: it goes with its mark
        }
    }
    // "增加 &A" leaves "增加 " here, so the space before the mark has to go.
    return out.trimmed();
}

QPushButton *makeButton(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    // Worked out once from this caption: a later setText() needs a new accessible name as well.
    b->setAccessibleName(accessibleCaption(caption));
    b->setAutoDefault(false);
    return b;
}

QLabel *makeNote(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *note = new QLabel(text, parent);
    note->setObjectName(objectName);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    return note;
}

void installAccessibleNames()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(comboFactory);
}

} // namespace velmora::ui
