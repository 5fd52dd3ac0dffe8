/*
 * Stands in for the application's dialogs during a test: it records what would have been shown and
 * replies from a queue filled beforehand. Construction installs the object through
 * ui::Dialogs::setInstance and destruction removes it. Information, warning and error boxes are
 * only recorded, whereas questions, inputs, file choosers and the print setup also go through
 * take(), which removes the front answer and checks its kind. A missing, mismatched or left-over
 * answer becomes a GoogleTest failure, and the caller gets a refusal or cancellation, so no test
 * blocks on a box.
 */
#include "support/ScriptedDialogs.h"

#include <QPrinter>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

ScriptedDialogs::ScriptedDialogs()
{
    ui::Dialogs::setInstance(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Uninstalled first, so ui::Dialogs no longer points at an object that is going away.
    ui::Dialogs::setInstance(nullptr);
    if (!m_answers.empty()) {
        QStringList left;
        for (const Answer &a : m_answers)
            left << kindName(a.kind);
        ADD_FAILURE() << "ScriptedDialogs: " << m_answers.size()
                      << " scripted answer(s) never asked for: " << left.join(u", "_s).toStdString();
    }
}

QString ScriptedDialogs::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Information:
        return u"information"_s;
    case Kind::Warning:
        return u"warning"_s;
    case Kind::Error:
        return u"error"_s;
    case Kind::Question:
        return u"question"_s;
    case Kind::Input:
        return u"input"_s;
    case Kind::OpenFile:
        return u"open file"_s;
    case Kind::SaveFile:
        return u"save file"_s;
    case Kind::Print:
        return u"print"_s;
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new Kind lacks a name.
    return {};
}

// Answers are used strictly in the order they were queued, whatever their kind, so a test must
// script them in the order the boxes will appear.
void ScriptedDialogs::answerYes()
{
    m_answers.push_back({Kind::Question, true, {}});
}
void ScriptedDialogs::answerNo()
{
    m_answers.push_back({Kind::Question, false, {}});
}
void ScriptedDialogs::answerInput(const QString &text)
{
    m_answers.push_back({Kind::Input, true, text});
}
void ScriptedDialogs::cancelInput()
{
    // The missing text is what inputText hands back, which lets the caller tell a cancelled box
    // from entered text.
    m_answers.push_back({Kind::Input, false, std::nullopt});
}
void ScriptedDialogs::answerOpenFile(const QString &path)
{
    m_answers.push_back({Kind::OpenFile, true, path});
}
void ScriptedDialogs::answerSaveFile(const QString &path)
{
    m_answers.push_back({Kind::SaveFile, true, path});
}

void ScriptedDialogs::answerPrint(bool print)
{
    m_answers.push_back({Kind::Print, print, {}});
}

int ScriptedDialogs::count(Kind kind) const
{
    return int(
        std::count_if(m_calls.begin(), m_calls.end(), [kind](const Call &c) { return c.kind == kind; }));
}

// Returns a reference into m_calls, so read it before another dialog is recorded. With nothing
// recorded it notes a failure and returns a static blank, which keeps the reference valid while
// the test goes on.
const ScriptedDialogs::Call &ScriptedDialogs::last() const
{
    static const Call blank{Kind::Information, {}, {}, {}};
    if (m_calls.isEmpty()) {
        ADD_FAILURE() << "ScriptedDialogs: no dialog was shown";
        return blank;
    }
    return m_calls.last();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Call &c : m_calls)
        out << c.text;
    return out;
}

// Gives the front answer, or nothing when the queue is empty or the kind differs. With No and then
// a file path queued, an unexpected input box uses up the No and fails once; the file chooser
// after it still finds its path.
std::optional<ScriptedDialogs::Answer> ScriptedDialogs::take(Kind kind, const QString &caption,
                                                             const QString &text)
{
    if (m_answers.empty()) {
        ADD_FAILURE() << "ScriptedDialogs: unscripted " << kindName(kind).toStdString() << " box, caption \""
                      << caption.toStdString() << "\", text \"" << text.toStdString() << "\"";
        return std::nullopt;
    }
    Answer a = m_answers.front();
    m_answers.pop_front(); // a mismatched answer is dropped too, so one fault gives one failure
    if (a.kind != kind) {
        ADD_FAILURE() << "ScriptedDialogs: a " << kindName(kind).toStdString() << " box was shown (caption \""
                      << caption.toStdString() << "\", text \"" << text.toStdString()
                      << "\") but the next scripted answer is for a " << kindName(a.kind).toStdString()
                      << " box";
        return std::nullopt;
    }
    return a;
}

void ScriptedDialogs::information(QWidget *, const QString &caption, const QString &text)
{
    m_calls.push_back({Kind::Information, caption, text, {}});
}

void ScriptedDialogs::warning(QWidget *, const QString &caption, const QString &text)
{
    m_calls.push_back({Kind::Warning, caption, text, {}});
}

void ScriptedDialogs::error(QWidget *, const QString &caption, const QString &text)
{
    m_calls.push_back({Kind::Error, caption, text, {}});
}

bool ScriptedDialogs::question(QWidget *, const QString &caption, const QString &text)
{
    // Recorded before the answer is taken, so last() shows the box even if it was unscripted.
    // Without a usable answer the reply is no.
    m_calls.push_back({Kind::Question, caption, text, {}});
    const auto a = take(Kind::Question, caption, text);
    return a && a->yes;
}

std::optional<QString> ScriptedDialogs::inputText(QWidget *, const QString &caption, const QString &prompt,
                                                  const QString &initial)
{
    m_calls.push_back({Kind::Input, caption, prompt, initial});
    const auto a = take(Kind::Input, caption, prompt);
    return a ? a->text : std::nullopt;
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    // File choosers have no message text, so the filter is stored in its place and the start
    // folder goes into the fourth field.
    m_calls.push_back({Kind::OpenFile, caption, filter, dir});
    const auto a = take(Kind::OpenFile, caption, filter);
    return a ? a->text.value_or(QString()) : QString();
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    m_calls.push_back({Kind::SaveFile, caption, filter, dir});
    const auto a = take(Kind::SaveFile, caption, filter);
    return a ? a->text.value_or(QString()) : QString();
}

bool ScriptedDialogs::printSetup(QWidget *, QPrinter &printer)
{
    // The page range is kept as text, for example 1-3 for pages 1 to 3, so a test can check what
    // was offered. The printer itself is left unchanged.
    const QString pages = QString::number(printer.fromPage()) + u'-' + QString::number(printer.toPage());
    m_calls.push_back({Kind::Print, QString(), QString(), pages});
    const auto a = take(Kind::Print, QString(), pages);
    return a && a->yes;
}

} // namespace velmora::test
