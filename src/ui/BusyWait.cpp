/*
 * Blocks the calling code on the window's thread until work elsewhere calls finish(), while the
 * window stays responsive. exec() first sleeps on a condition variable, then shows the indicator
 * and runs a nested event loop with two timers, one repeating the cancel and one driving the pump.
 * finish() and postText() may come from other threads, so they reach the loop and the label
 * through queued calls; m_finished is the state shared under the mutex. The event filter turns
 * closing the window or Esc into a cancel request.
 */
#include "ui/BusyWait.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

const char *const IndicatorName = "busyIndicator";
constexpr int CancelAgainMs = 250;

} // namespace

BusyWait::BusyWait(QWidget *window, QString text, std::function<void()> cancel)
    : m_window(window), m_text(std::move(text)), m_cancel(std::move(cancel))
{
}

BusyWait::~BusyWait()
{
    hideIndicator();
}

QFrame *BusyWait::indicatorOf(QWidget *window)
{
    return window
               ? window->findChild<QFrame *>(QString::fromLatin1(IndicatorName), Qt::FindDirectChildrenOnly)
               : nullptr;
}

bool BusyWait::exec()
{
    {
        // A short wait is not shown, nor does anything else happen meanwhile.
        std::unique_lock lock(m_mutex);
        // The predicate covers a finish() that came before the wait began. The lock ends with this
        // block; finish() could not get it during the event loop otherwise.
        if (m_ended.wait_for(lock, std::chrono::milliseconds(ShowAfterMs), [this] { return m_finished; }))
            return !m_cancelled;
    }
    QEventLoop loop;
    m_loop = &loop;
    m_window->installEventFilter(this);
    showIndicator();
    QTimer again;
    // requestCancel() calls m_cancel at once; this repeats it every CancelAgainMs until the loop
    // ends.
    connect(&again, &QTimer::timeout, this, [this] {
        if (m_cancelled && m_cancel)
            m_cancel();
    });
    again.start(CancelAgainMs);
    QTimer pump;
    // Looked at once, so setPump() must come before exec(). Without a pump no zero-interval timer
    // runs, and the thread can sleep between events.
    if (m_pump) {
        connect(&pump, &QTimer::timeout, this, [this] { m_pump(); });
        pump.start(0);
    }
    const auto finished = [this] {
        std::lock_guard lock(m_mutex);
        return m_finished;
    };
    // The flag decides, not the loop's return: a loop that ends for another reason while the work
    // still runs is entered again.
    while (!finished())
        loop.exec();
    m_window->removeEventFilter(this);
    m_loop = nullptr;
    hideIndicator();
    return !m_cancelled;
}

void BusyWait::finish()
{
    // Under the lock: exec() returns, and this object may go, only once this call is done with it.
    std::lock_guard lock(m_mutex);
    if (m_finished)
        return;
    m_finished = true;
    // Queued, because m_loop belongs to the window's thread and a quit() made just before
    // loop.exec() starts would be lost. After a short wait m_loop is still null and the call does
    // nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_loop)
                m_loop->quit();
        },
        Qt::QueuedConnection);
    m_ended.notify_all();
}

void BusyWait::postText(const QString &text)
{
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            m_text = text;
            // Progress that arrives after a cancel must not overwrite the cancelling text.
            if (m_label && !m_cancelled)
                m_label->setText(text);
        },
        Qt::QueuedConnection);
}

void BusyWait::requestCancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (m_label)
        m_label->setText(u"正在取消……"_s);
    if (m_cancel)
        m_cancel();
}

bool BusyWait::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Close:
            requestCancel();
            // The window stays open: exec() is still on the stack and the work may still be using
            // the caller's data.
            event->ignore();
            return true;
        case QEvent::KeyPress:
        // Esc comes as ShortcutOverride before KeyPress; taking it here keeps it from a shortcut.
        // A second request does nothing.
        case QEvent::ShortcutOverride:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                requestCancel();
                return true;
            }
            break;
        case QEvent::Resize:
            if (m_indicator)
                m_indicator->setGeometry(m_window->rect());
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void BusyWait::showIndicator()
{
    // Noted before the controls are disabled, since disabling the focused one moves the focus
    // away.
    m_focus = QApplication::focusWidget();
    // The window's own controls take nothing (their shortcuts neither) until the work ends.
    for (QWidget *child : m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Controls already disabled are left out of m_disabled, so hideIndicator() does not enable
        // them by mistake. Child windows are not touched.
        if (child->isWindow() || !child->isEnabled())
            continue;
        child->setEnabled(false);
        m_disabled << child;
    }
    auto *frame = new QFrame(m_window);
    frame->setObjectName(QString::fromLatin1(IndicatorName));
    frame->setAccessibleName(m_text);
    frame->setAutoFillBackground(false);
    frame->setStyleSheet(u"QFrame#busyIndicator { background: rgba(255, 255, 255, 150); }"_s);
    frame->setGeometry(m_window->rect());
    auto *box = new QFrame(frame);
    box->setFrameShape(QFrame::StyledPanel);
    box->setStyleSheet(u"QFrame { background: palette(window); }"_s);
    auto *inner = new QVBoxLayout(box);
    m_label = new QLabel(m_text, box);
    m_label->setAlignment(Qt::AlignCenter);
    auto *bar = new QProgressBar(box);
    bar->setRange(0, 0); // no end known: a moving bar
    bar->setTextVisible(false);
    bar->setMinimumWidth(260);
    auto *cancel = new QPushButton(u"取消"_s, box);
    cancel->setObjectName(u"busyCancel"_s);
    cancel->setAccessibleName(u"取消"_s);
    connect(cancel, &QPushButton::clicked, this, &BusyWait::requestCancel);
    inner->addWidget(m_label);
    inner->addWidget(bar);
    inner->addWidget(cancel, 0, Qt::AlignCenter);
    auto *outer = new QVBoxLayout(frame);
    outer->addStretch(1);
    outer->addWidget(box, 0, Qt::AlignCenter);
    outer->addStretch(1);
    m_indicator = frame;
    frame->show();
    frame->raise();
    cancel->setFocus();
}

void BusyWait::hideIndicator()
{
    if (!m_indicator)
        return;
    // Takes the label, bar and button along and nulls m_indicator, so the destructor's call after
    // exec() returns early. m_label is a plain pointer and must be cleared by hand.
    delete m_indicator.data();
    m_label = nullptr;
    for (const QPointer<QWidget> &w : std::as_const(m_disabled))
        if (w)
            w->setEnabled(true);
    m_disabled.clear();
    // Last, because a widget that is still disabled cannot take the focus.
    if (m_focus)
        m_focus->setFocus();
}

} // namespace velmora::ui
