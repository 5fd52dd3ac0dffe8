#pragma once

// What window tests do as a user would: show a window and wait until it is active, type text.
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace velmora::test {

// Shows the window and waits until it is the active one, as the user meets it.
inline void showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Types text key by key: ASCII as real keys, anything else (Chinese) as key events that carry
// it, as an input method delivers it (QTest::keyClicks knows only Latin-1).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace velmora::test
