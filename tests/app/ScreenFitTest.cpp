// Every window fits the shop's smallest screen, 1024 × 768: opened at the size it takes there
// (the main window maximised, a dialog at its own size, never larger than the screen), no
// visible control lies outside the window.
#include "app/TForm1.h"
#include "data/DemoData.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::app::TForm1;

namespace {

// Room a maximised window gets on a 1024 × 768 screen under a title bar and a task bar.
const QSize Screen(1024, 768);
const QSize Usable(1024, 768 - 28 - 30);

QString nameOf(const QWidget *w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        name += u" \""_s + b->text() + u'"';
    return name;
}

// The visible controls that reach outside the window, as "name (x,y w×h)".
QStringList outside(QWidget *window)
{
    QStringList found;
    const QRect room = window->rect();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->isWindow() || w->width() <= 0 || w->height() <= 0)
            continue;
        // Whatever sits inside a scroll area is reached by scrolling.
        bool scrolled = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea *>(p)) {
                scrolled = true;
                break;
            }
        if (scrolled)
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!room.contains(r))
            found << u"%1 (%2,%3 %4×%5)"_s.arg(nameOf(w)).arg(r.x()).arg(r.y()).arg(r.width()).arg(
                r.height());
    }
    return found;
}

class ScreenFitTest : public velmora::test::DbTest {
  protected:
    QTemporaryDir m_home;
};

TEST_F(ScreenFitTest, EveryWindowFitsA1024By768Screen)
{
    velmora::test::ScriptedDialogs dialogs;
    // The program's own font, as the operators see it; the other tests of this binary keep theirs.
    const QFont testFont = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(testFont); });
    velmora::ui::applyApplicationLook(*qApp);
    velmora::data::populateDemo(db());
    // The shipped templates, as an installed shop has them.
    QDir(m_home.path()).mkpath(u"templates"_s);
    for (const QFileInfo &f :
         QDir(QStringLiteral(VELMORA_SOURCE_DIR "/templates")).entryInfoList(QDir::Files))
        QFile::copy(f.filePath(), m_home.filePath(u"templates/"_s + f.fileName()));
    TForm1 main(db(), m_home.path());
    main.setSession(velmora::test::sessionFor(u"管理"_s, u"A"_s));
    main.startUp();
    main.resize(Usable);
    main.show();
    QTest::qWait(50);
    QTest::qWait(50);
    EXPECT_LE(main.minimumSizeHint().width(), Usable.width()) << "main window";
    EXPECT_LE(main.width(), Screen.width()) << "main window";
    EXPECT_TRUE(outside(&main).isEmpty()) << "main window: " << outside(&main).join(u"; "_s).toStdString();

    for (QDialog *d : main.findChildren<QDialog *>()) {
        const QString name = QString::fromLatin1(d->metaObject()->className());
        SCOPED_TRACE(name.toStdString());
        const QSize want = d->sizeHint().boundedTo(Usable).expandedTo(d->minimumSizeHint());
        EXPECT_LE(d->minimumSizeHint().width(), Screen.width());
        EXPECT_LE(d->minimumSizeHint().height(), Usable.height());
        // A window that opens maximised gets the room of a maximised window on the small screen
        // (the test platform's own screen is another size).
        const bool maximised = d->windowState() & Qt::WindowMaximized;
        if (maximised)
            d->setWindowState(Qt::WindowNoState);
        d->resize(maximised ? Usable : want.boundedTo(Usable));
        d->show();
        QTest::qWait(20);

        EXPECT_LE(d->width(), Screen.width());
        EXPECT_LE(d->height(), Usable.height());
        EXPECT_TRUE(outside(d).isEmpty()) << outside(d).join(u"; "_s).toStdString();
        d->hide();
    }
}

} // namespace
