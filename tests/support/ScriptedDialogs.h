#pragma once

#include "ui/Dialogs.h"

#include <QString>
#include <QVector>
#include <deque>
#include <optional>

namespace velmora::test {

// A Dialogs double for tests. Constructing it installs it as Dialogs::instance(),
// destroying it restores the real message boxes. It records every call and
// answers questions, input boxes and file dialogs from one queue, in order.
// A call with no scripted answer (or an answer of the wrong kind) fails the
// current test with a message naming the box, and answers "No" / cancel, so a
// test never blocks. Answers left unused when it is destroyed fail the test too.
//
//   ScriptedDialogs dialogs;
//   dialogs.answerYes();                 // the next question gets 是
//   window.N19Click();
//   EXPECT_EQ(dialogs.lastText(), u"..."_s);
class ScriptedDialogs final : public ui::Dialogs {
  public:
    enum class Kind { Information, Warning, Error, Question, Input, OpenFile, SaveFile, Print };

    struct Call {
        Kind kind;
        QString caption;
        QString text;   // message, question or input prompt; the filter for file dialogs
        QString detail; // input: the initial text; file dialogs: the directory; print: "from-to" pages
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // Script: each call queues one answer.
    void answerYes();
    void answerNo();
    void answerInput(const QString &text);
    void cancelInput();
    void answerOpenFile(const QString &path); // empty path = cancelled
    void answerSaveFile(const QString &path);
    void answerPrint(bool print); // false = the print dialog cancelled
    int pendingAnswers() const { return int(m_answers.size()); }

    // Record.
    const QVector<Call> &calls() const { return m_calls; }
    int count() const { return int(m_calls.size()); }
    int count(Kind kind) const;
    bool isEmpty() const { return m_calls.isEmpty(); }
    const Call &last() const; // fails the test and returns a blank call when none was made
    QString lastText() const { return m_calls.isEmpty() ? QString() : m_calls.last().text; }
    QStringList texts() const;
    void clear() { m_calls.clear(); }

    static QString kindName(Kind kind);

    void information(QWidget *parent, const QString &caption, const QString &text) override;
    void warning(QWidget *parent, const QString &caption, const QString &text) override;
    void error(QWidget *parent, const QString &caption, const QString &text) override;
    bool question(QWidget *parent, const QString &caption, const QString &text) override;
    std::optional<QString> inputText(QWidget *parent, const QString &caption, const QString &prompt,
                                     const QString &initial) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    bool printSetup(QWidget *parent, QPrinter &printer) override;

  private:
    struct Answer {
        Kind kind;
        bool yes = false;
        std::optional<QString> text;
    };
    std::optional<Answer> take(Kind kind, const QString &caption, const QString &text);

    QVector<Call> m_calls;
    std::deque<Answer> m_answers;
};

} // namespace velmora::test
