// A window waiting for work done elsewhere: a short wait is not shown and lets nothing else
// happen, a longer one covers the window with the indicator, keeps its controls from the user
// and ends on 取消, Esc or a close.
#include "ui/BusyWait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using velmora::ui::BusyWait;

namespace {

// Work on a thread of its own that ends after `ms`, or at once when cancelled.
class Work {
  public:
    // The thread keeps a reference to the wait, so a Work has to be declared after its BusyWait.
    // It is then destroyed first, and its destructor joins the thread while the wait still exists.
    Work(BusyWait &wait, int ms)
        : m_thread([this, &wait, ms] {
              // Sleeping in steps of a millisecond lets the loop notice `cancelled` soon. With ms
              // = 20000 an uncancelled run takes at least 20 seconds.
              for (int i = 0; i < ms && !cancelled; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              // Called on the worker's own thread, after a cancel as well as after a full run.
              wait.finish();
          })
    {
    }
    ~Work() { m_thread.join(); }
    std::atomic<bool> cancelled{false};
    std::atomic<int> cancels{0};

  private:
    // Declared last, so both atomics are initialised before the thread that reads one of them
    // starts.
    std::thread m_thread;
};

struct Window {
    QWidget widget;
    QPushButton *button = new QPushButton(u"确定"_s, &widget);
    QLineEdit *edit = new QLineEdit(&widget);
    Window()
    {
        auto *layout = new QVBoxLayout(&widget);
        layout->addWidget(button);
        layout->addWidget(edit);
        widget.resize(400, 300);
        widget.show();
    }
};

TEST(BusyWaitTest, AShortWaitShowsNothingAndLetsNothingElseHappen)
{
    Window w;
    bool timerRan = false;
    // A zero timer fires as soon as an ordinary event loop turns, so it shows whether exec() let
    // other events through.
    QTimer::singleShot(0, &w.widget, [&] { timerRan = true; });
    BusyWait wait(&w.widget, u"正在统计……"_s, {});
    Work work(wait, 20);
    EXPECT_TRUE(wait.exec());
    EXPECT_FALSE(timerRan) << "as if the work had run in place";
    EXPECT_EQ(BusyWait::indicatorOf(&w.widget), nullptr);
    EXPECT_TRUE(w.button->isEnabled());
}

TEST(BusyWaitTest, ALongerWaitIsShownAndCancelledByItsButton)
{
    Window w;
    w.edit->setFocus();
    // The cancel callback is needed before the Work can exist, because Work takes the wait. The
    // pointer is filled in before exec(), where the callback can first run.
    Work *work = nullptr;
    BusyWait wait(&w.widget, u"正在统计……"_s, [&] {
        work->cancelled = true;
        ++work->cancels;
    });
    Work running(wait, 20000);
    work = &running;
    bool seen = false;
    // Runs inside exec(), 100 ms after the indicator is due. A failed ASSERT leaves just this
    // lambda, and the work then runs its full time.
    QTimer::singleShot(BusyWait::ShowAfterMs + 100, &w.widget, [&] {
        QFrame *indicator = BusyWait::indicatorOf(&w.widget);
        ASSERT_NE(indicator, nullptr);
        seen = indicator->isVisible();
        EXPECT_FALSE(w.button->isEnabled()) << "the window's own controls take nothing meanwhile";
        EXPECT_FALSE(w.edit->isEnabled());
        auto *cancel = indicator->findChild<QPushButton *>(u"busyCancel"_s);
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    EXPECT_FALSE(wait.exec()) << "cancelled";
    EXPECT_TRUE(seen);
    EXPECT_GE(running.cancels.load(), 1);
    EXPECT_EQ(BusyWait::indicatorOf(&w.widget), nullptr);
    EXPECT_TRUE(w.button->isEnabled());
    EXPECT_TRUE(w.edit->isEnabled());
}

TEST(BusyWaitTest, EscapeAndClosingTheWindowCancelToo)
{
    for (const bool close : {false, true}) {
        Window w;
        Work *work = nullptr;
        BusyWait wait(&w.widget, u"正在导出……"_s, [&] { work->cancelled = true; });
        Work running(wait, 20000);
        work = &running;
        QTimer::singleShot(BusyWait::ShowAfterMs + 100, &w.widget, [&] {
            if (close) {
                // A new QCloseEvent starts out accepted, so a false here means the close was
                // turned down during the wait.
                QCloseEvent event;
                QApplication::sendEvent(&w.widget, &event);
                EXPECT_FALSE(event.isAccepted()) << "the window stays while its work ends";
            } else {
                // The window's own controls are disabled by now, so the key goes to whichever
                // widget holds the focus during the wait.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            }
        });
        EXPECT_FALSE(wait.exec()) << close;
        EXPECT_TRUE(w.widget.isVisible());
    }
}

} // namespace
