// The purchase window on the operator's road: a new document, codes scanned into sp,
// a quantity typed, saved, posted (with the typed value still in its cell), then
// frozen; a copy for the correction; the browse tab's smart query.
#include "stock/TJhForm.h"

#include "core/QStringPrinter.h"
#include "data/Database.h"
#include "stock/PurchaseBrowsePanel.h"
#include "stock/PurchaseEntryPanel.h"
#include "stock/PurchaseHeaderPanel.h"
#include "stock/Purchases.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"
#include "ui/GridView.h"
#include "ui/RowTableModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::stock::Purchases;
using velmora::stock::TJhForm;
using velmora::test::ScriptedDialogs;
using Kind = velmora::test::ScriptedDialogs::Kind;

namespace {

class TJhFormTest : public velmora::test::WindowTest {
  protected:
    void SetUpWindow() override
    {
        db().exec(SqlText(
            u"INSERT INTO sp (\"商品编号\", \"名称\", \"进价\", \"库存\") VALUES ('6901', '相纸', 5, 2)"_s));
        db().exec(
            SqlText(u"INSERT INTO sp (\"商品编号\", \"名称\", \"进价\") VALUES ('6902', '相框A', 8)"_s));
        db().exec(
            SqlText(u"INSERT INTO sp (\"商品编号\", \"名称\", \"进价\") VALUES ('6903', '相框B', 9)"_s));
        m_window = std::make_unique<TJhForm>(db(), velmora::test::sessionFor(u"操作"_s));
        m_window->setCatalogueOpener([this](const QString &filter) -> std::optional<QVariantMap> {
            m_openedWith << filter;
            return QVariantMap{{u"商品编号"_s, u"6903"_s}, {u"名称"_s, u"相框B"_s}, {u"进价"_s, 9.0}};
        });
        velmora::test::showActive(m_window.get());
    }
    void TearDownWindow() override { m_window.reset(); }

    TJhForm &w() { return *m_window; }

    void scan(const QString &code)
    {
        w().TabSheet1->sp->setFocus();
        QTest::keyClicks(w().TabSheet1->sp, code);
        QTest::keyClick(w().TabSheet1->sp, Qt::Key_Return);
        QTest::qWait(0); // the entry runs once the focus has settled
        QCoreApplication::processEvents();
    }

    double stock(const QString &code)
    {
        return db()
            .scalar(SqlText(u"SELECT \"库存\" FROM sp WHERE \"商品编号\" = :c"_s).bind(u"c"_s, code))
            .toDouble();
    }

    ScriptedDialogs m_dialogs;
    QStringList m_openedWith;

  private:
    std::unique_ptr<TJhForm> m_window;
};

TEST_F(TJhFormTest, ScanSaveAndPostRoad)
{
    EXPECT_EQ(w().windowTitle(), TJhForm::Title);
    // Fits a 1024 × 768 screen with its title bar and a task bar.
    EXPECT_LE(w().minimumSizeHint().width(), 1024);
    EXPECT_LE(w().minimumSizeHint().height(), 700);
    // Every box and button a user operates is named for a screen reader.
    for (QWidget *c : w().findChildren<QWidget *>()) {
        if ((qobject_cast<QLineEdit *>(c) || qobject_cast<QAbstractButton *>(c)) &&
            c->focusPolicy() != Qt::NoFocus) {
            EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
        }
    }
    w().addbtn->click();
    const QString number = w().TabSheet1->tpan->jcdno->text();
    EXPECT_TRUE(number.startsWith(u"JH"_s));
    EXPECT_EQ(w().TabSheet1->tpan->czedit->text(), u"B"_s);
    EXPECT_EQ(w().TabSheet1->tpan->dtedit->text(), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_TRUE(w().TabSheet1->tpan->isEnabled());

    scan(u"6901"_s);
    scan(u"6901"_s);
    // Two products: the catalogue chooses (a scanner would type Latin; an operator types a name).
    w().TabSheet1->sp->setFocus();
    w().TabSheet1->sp->insert(u"相框"_s);
    QTest::keyClick(w().TabSheet1->sp, Qt::Key_Return);
    QTest::qWait(0);
    ASSERT_EQ(m_openedWith, QStringList{u"相框"_s});
    ASSERT_EQ(w().TabSheet1->jhgrid->rowCount(), 2);
    EXPECT_EQ(w().TabSheet1->jhgrid->value(0, u"数量"_s), 2.0);
    EXPECT_EQ(w().TabSheet1->jhgrid->value(0, u"金额"_s), 10.0);
    EXPECT_EQ(w().TabSheet1->jhgrid->value(1, u"商品编号"_s), u"6903"_s);
    // Number columns stand on green; the others keep the alternating rows.
    const auto background = [&](int row, const QString &field) {
        return w()
            .TabSheet1->jhgrid->model()
            ->index(row, w().TabSheet1->jhgrid->columnIndex(field))
            .data(Qt::BackgroundRole);
    };
    EXPECT_EQ(background(0, u"数量"_s).value<QColor>(), QColor(0xc0, 0xdc, 0xc0));
    EXPECT_FALSE(background(0, u"名称"_s).isValid());
    EXPECT_EQ(background(1, u"名称"_s).value<QColor>(), QColor(0xcc, 0xff, 0xcc));
    EXPECT_TRUE(w().TabSheet1->sp->text().isEmpty());
    EXPECT_TRUE(m_dialogs.isEmpty());

    // A header typed and a quantity left in its open editor: posting stores both first.
    w().TabSheet1->tpan->gysedit->setFocus();
    w().TabSheet1->tpan->gysedit->insert(u"华光"_s); // typed: counts as an edit
    w().TabSheet1->jhgrid->setFocus();
    w().TabSheet1->jhgrid->setCurrent(0, u"数量"_s);
    w().TabSheet1->jhgrid->view()->edit(w().TabSheet1->jhgrid->view()->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(w().TabSheet1->jhgrid->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"7"_s);
    w().postbtn->click();
    EXPECT_EQ(m_dialogs.lastText(), Purchases::PostedMessage);
    EXPECT_EQ(stock(u"6901"_s), 9.0);
    EXPECT_EQ(stock(u"6903"_s), 1.0);
    EXPECT_EQ(w().TabSheet1->ztedit->text(), u"已过账"_s);
    EXPECT_FALSE(w().TabSheet1->tpan->isEnabled());
    EXPECT_TRUE(w().TabSheet1->jhgrid->isReadOnly());
    EXPECT_EQ(
        db().scalar(SqlText(u"SELECT \"供应商\" FROM purM WHERE \"单据编号\" = :n"_s).bind(u"n"_s, number)),
        u"华光"_s);

    // Frozen: a scan, a line deletion, a second posting and deleting are refused.
    m_dialogs.clear();
    scan(u"6902"_s);
    EXPECT_EQ(m_dialogs.lastText(), Purchases::PostedNoEntry);
    w().N3Click();
    EXPECT_EQ(m_dialogs.lastText(), Purchases::PostedNoLineDelete);
    w().postbtn->click();
    EXPECT_EQ(m_dialogs.lastText(), Purchases::AlreadyPosted);
    w().delbtn->click();
    EXPECT_EQ(m_dialogs.lastText(), Purchases::PostedNoDelete);
    EXPECT_EQ(stock(u"6901"_s), 9.0);

    // The correction starts as a copy.
    w().copybtn->click();
    EXPECT_EQ(m_dialogs.lastText(), Purchases::CopiedMessage);
    EXPECT_NE(w().TabSheet1->tpan->jcdno->text(), number);
    EXPECT_EQ(w().TabSheet1->tpan->gysedit->text(), u"华光"_s);
    EXPECT_TRUE(w().TabSheet1->ztedit->text().isEmpty());
    EXPECT_EQ(w().TabSheet1->jhgrid->rowCount(), 2);
    EXPECT_FALSE(w().TabSheet1->jhgrid->isReadOnly());
    w().savebtn->click();
    EXPECT_EQ(m_dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(m_dialogs.lastText(), u"进货资料已经保存！"_s);

    // The browse tab: the smart query narrows the list, a double-click shows the entry tab.
    w().PageControl1->setCurrentWidget(w().TabSheet2);
    EXPECT_EQ(w().TabSheet2->purMgrid->rowCount(), 2);
    w().TabSheet2->jhloc->setText(number);
    ASSERT_EQ(w().TabSheet2->purMgrid->rowCount(), 1);
    EXPECT_EQ(w().TabSheet1->tpan->jcdno->text(), number); // the entry tab follows the query
    EXPECT_EQ(w().TabSheet2->purDgrid->rowCount(), 2);
    w().TabSheet2->jhloc->setText(u"%"_s);
    EXPECT_EQ(w().TabSheet2->purMgrid->rowCount(), 0);
}

TEST_F(TJhFormTest, TextInANumberCellIsRefusedAndDeletingAsks)
{
    w().addbtn->click();
    scan(u"6902"_s);
    ASSERT_EQ(w().TabSheet1->jhgrid->rowCount(), 1);
    w().TabSheet1->jhgrid->setFocus();
    w().TabSheet1->jhgrid->setCurrent(0, u"进价"_s);
    w().TabSheet1->jhgrid->view()->edit(w().TabSheet1->jhgrid->view()->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(w().TabSheet1->jhgrid->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"abc"_s);
    EXPECT_FALSE(w().TabSheet1->jhgrid->commitEdit());
    EXPECT_EQ(m_dialogs.lastText(), u"进价必须是数字!"_s);
    EXPECT_EQ(w().TabSheet1->jhgrid->value(0, u"进价"_s), 8.0);

    m_dialogs.answerNo();
    w().N3Click();
    EXPECT_EQ(m_dialogs.last().caption, u"提示信息"_s);
    EXPECT_EQ(w().TabSheet1->jhgrid->rowCount(), 1);
    m_dialogs.answerYes();
    w().N3Click();
    EXPECT_EQ(w().TabSheet1->jhgrid->rowCount(), 0);

    m_dialogs.answerYes();
    w().delbtn->click();
    EXPECT_EQ(m_dialogs.lastText(), u"您确定要删除这笔进货单吗?"_s);
    EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM purM"_s)).toInt(), 0);
    EXPECT_EQ(w().current().rid, 0);
}

TEST_F(TJhFormTest, ARefusedQuantityStopsTheCommandThatStoredIt)
{
    w().addbtn->click();
    scan(u"6901"_s);
    ASSERT_EQ(w().TabSheet1->jhgrid->rowCount(), 1);
    const auto storedQuantity = [&] {
        return db().scalar(SqlText(u"SELECT \"数量\" FROM purD"_s)).toDouble();
    };
    ASSERT_EQ(storedQuantity(), 1.0);
    struct Case {
        const char *name;
        QString text;
        QPushButton *button;
        int accelerator; // a key with Alt instead of the click; 0: the mouse
        QString message;
    };
    const Case cases[] = {
        {"过账", u"1O"_s, w().postbtn, 0, u"数量必须是数字!"_s},
        {"保存", u"1O"_s, w().savebtn, 0, u"数量必须是数字!"_s},
        {"关闭", u"1O"_s, w().closebtn, 0, u"数量必须是数字!"_s},
        {"删除", u"1O"_s, w().delbtn, 0, u"数量必须是数字!"_s},
        {"过账 by Alt+U", u"1O"_s, w().postbtn, Qt::Key_U, u"数量必须是数字!"_s},
        {"过账, a number out of range", u"1000000000000"_s, w().postbtn, 0, u"输入的数值超出范围!"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clear();
        w().TabSheet1->jhgrid->setFocus();
        w().TabSheet1->jhgrid->setCurrent(0, u"数量"_s);
        w().TabSheet1->jhgrid->view()->edit(w().TabSheet1->jhgrid->view()->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(w().TabSheet1->jhgrid->cellEditor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, c.text);
        if (c.accelerator)
            QTest::keyClick(editor, Qt::Key(c.accelerator), Qt::AltModifier);
        else
            QTest::mouseClick(c.button, Qt::LeftButton);
        QTest::qWait(c.accelerator ? 200 : 20); // an accelerator clicks its button after 100 ms
        // The message once, and nothing more: no posting, saving, closing or question.
        EXPECT_EQ(m_dialogs.texts(), QStringList{c.message});
        EXPECT_TRUE(w().isVisible());
        EXPECT_EQ(w().TabSheet1->jhgrid->value(0, u"数量"_s), 1.0);
        EXPECT_EQ(storedQuantity(), 1.0);
        EXPECT_EQ(stock(u"6901"_s), 2.0);
        EXPECT_TRUE(w().TabSheet1->ztedit->text().isEmpty());
        EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM purM WHERE \"状态\" = '已过账'"_s)).toInt(), 0);
        // Back on the refused cell for another try.
        EXPECT_FALSE(w().TabSheet1->jhgrid->isEditing());
        EXPECT_EQ(QApplication::focusWidget(), w().TabSheet1->jhgrid->view());
        EXPECT_EQ(w().TabSheet1->jhgrid->currentField(), u"数量"_s);
    }
    // A number is taken, and posting goes ahead.
    m_dialogs.clear();
    w().TabSheet1->jhgrid->view()->edit(w().TabSheet1->jhgrid->view()->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(w().TabSheet1->jhgrid->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"10"_s);
    QTest::mouseClick(w().postbtn, Qt::LeftButton);
    EXPECT_EQ(m_dialogs.lastText(), Purchases::PostedMessage);
    EXPECT_EQ(stock(u"6901"_s), 12.0);
}

// A code typed into sp and not entered goes into the document before a command clicked
// with the mouse runs; refused, it stops the command. Refusals carry the warning icon.
TEST_F(TJhFormTest, ATypedCodeIsEnteredBeforeAClickedCommand)
{
    w().addbtn->click();
    w().TabSheet1->sp->setFocus();
    QTest::keyClicks(w().TabSheet1->sp, u"6901"_s); // no Enter
    QTest::mouseClick(w().postbtn, Qt::LeftButton);
    EXPECT_EQ(m_dialogs.texts(), QStringList{Purchases::PostedMessage});
    EXPECT_EQ(stock(u"6901"_s), 3.0) << "posted with the typed line";
    EXPECT_TRUE(w().TabSheet1->sp->text().isEmpty());

    // On the posted document the typed code is refused, and the save stops.
    m_dialogs.clear();
    w().TabSheet1->sp->setFocus();
    QTest::keyClicks(w().TabSheet1->sp, u"6902"_s);
    QTest::mouseClick(w().savebtn, Qt::LeftButton);
    EXPECT_EQ(m_dialogs.texts(), QStringList{Purchases::PostedNoEntry});
    EXPECT_EQ(m_dialogs.last().kind, Kind::Warning);
    EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM purD"_s)).toInt(), 1);

    const std::pair<const char *, std::function<void()>> refusals[] = {
        {"增加 &A of the lines", [&] { w().N1Click(); }},
        {"删除 &D of the lines", [&] { w().N3Click(); }},
        {"a scan", [&] { scan(u"6902"_s); }},
    };
    for (const auto &[name, refuse] : refusals) {
        SCOPED_TRACE(name);
        m_dialogs.clear();
        refuse();
        ASSERT_EQ(m_dialogs.count(), 1);
        EXPECT_EQ(m_dialogs.last().kind, Kind::Warning);
    }
}

// The browse tab lists the lines as stored, with their sums, after an edit is saved.
TEST_F(TJhFormTest, TheBrowseTabFollowsTheStoredLines)
{
    db().exec(SqlText(u"UPDATE sp SET \"折扣\" = 90 WHERE \"商品编号\" = '6901'"_s));
    w().addbtn->click();
    scan(u"6901"_s);
    scan(u"6902"_s);
    ASSERT_EQ(w().TabSheet2->purDgrid->rowCount(), 2);
    w().TabSheet1->jhgrid->setFocus();
    w().TabSheet1->jhgrid->setCurrent(0, u"数量"_s);
    w().TabSheet1->jhgrid->view()->edit(w().TabSheet1->jhgrid->view()->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(w().TabSheet1->jhgrid->cellEditor());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"7"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(10);
    w().savebtn->click();
    EXPECT_EQ(m_dialogs.lastText(), Purchases::SavedMessage);
    EXPECT_EQ(w().TabSheet2->purDgrid->value(0, u"数量"_s), 7.0);
    EXPECT_DOUBLE_EQ(
        w().TabSheet2->purDgrid->value(0, u"金额"_s).toDouble(),
        db().scalar(SqlText(u"SELECT \"金额\" FROM purD WHERE \"商品编号\" = '6901'"_s)).toDouble());
    EXPECT_DOUBLE_EQ(w().TabSheet2->purDgrid->footerSum(u"数量"_s), 8.0);
    EXPECT_DOUBLE_EQ(w().TabSheet2->purDgrid->footerSum(u"金额"_s),
                     w().TabSheet1->jhgrid->footerSum(u"金额"_s));
}

} // namespace
