/*
 * Shows modal Qt dialogs and turns their outcome into plain return values. Message texts and
 * prompts pass through displayText first, and the three plain messages share showBox. Warnings and
 * errors are logged before their box opens. Each call blocks in its dialog's event loop until the
 * user has answered, so callers can use the result on the next line.
 */
#include "ui/QtDialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

// Messages carry "\r" as their line break; a label only breaks on "\n".
QString displayText(const QString &text)
{
    QString s = text;
    // The pair must go first: replacing a lone "\r" first would turn "a\r\nb" into "a\n\nb", with
    // an empty line between.
    s.replace(u"\r\n"_s, u"\n"_s);
    s.replace(u'\r', u'\n');
    return s;
}

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, displayText(text), QMessageBox::Ok, parent);
    // Texts may hold user data; never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    // The button exists because Ok was passed to the constructor; button() returns null for one
    // that was not.
    box.button(QMessageBox::Ok)->setText(u"确定"_s);
    box.exec();
}

} // namespace

void QtDialogs::information(QWidget *parent, const QString &caption, const QString &text)
{
    showBox(parent, QMessageBox::Information, caption, text);
}

void QtDialogs::warning(QWidget *parent, const QString &caption, const QString &text)
{
    // What the user was told goes to the log too, whole: for whoever supports the shop.
    qWarning("%s", qUtf8Printable(u"消息框“%1”：%2"_s.arg(caption, text)));
    showBox(parent, QMessageBox::Warning, caption, text);
}

void QtDialogs::error(QWidget *parent, const QString &caption, const QString &text)
{
    // Logged before the box, as exec() returns only once the user has closed it.
    qCritical("%s", qUtf8Printable(u"消息框“%1”：%2"_s.arg(caption, text)));
    showBox(parent, QMessageBox::Critical, caption, text);
}

bool QtDialogs::question(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, displayText(text), QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(u"是"_s);
    box.button(QMessageBox::No)->setText(u"否"_s);
    // Enter answers yes, while Escape or closing the window answers no.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::inputText(QWidget *parent, const QString &caption, const QString &prompt,
                                            const QString &initial)
{
    QInputDialog dlg(parent);
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(displayText(prompt));
    dlg.setTextValue(initial);
    dlg.setOkButtonText(u"确定"_s);
    dlg.setCancelButtonText(u"取消"_s);
    // Cancelling gives nullopt, so callers can tell it from an empty text that was confirmed.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

QString QtDialogs::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                const QString &filter)
{
    // The path is empty when the user cancels; the same holds for saveFileName.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

bool QtDialogs::printSetup(QWidget *parent, QPrinter &printer)
{
    // The dialog works on the caller's printer, so an accepted choice is found there and not in
    // the return value.
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(u"打印"_s);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace velmora::ui
