// The invoice window on the clerk's road: a new invoice, a buyer picked, lines typed with
// the totals and the unit price following, saved, shown again, copied and deleted; a bad
// rate refused in its cell; closing with changes pending.
#include "invoice/TfpForm.h"

#include "invoice/InvoiceHeaderPanel.h"
#include "invoice/InvoicePrintMenu.h"
#include "invoice/Thintform.h"

#include "core/QStringPrinter.h"
#include "data/Database.h"
#include "invoice/Invoices.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"
#include "ui/GridView.h"
#include "ui/RowTableModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::invoice::Invoices;
using velmora::invoice::TfpForm;
using velmora::test::ScriptedDialogs;
using Kind = velmora::test::ScriptedDialogs::Kind;

namespace {

class TfpFormTest : public velmora::test::WindowTest {
  protected:
    void SetUpWindow() override
    {
        db().exec(SqlText(
            u"INSERT INTO \"购货单位\" (\"单位名称\", \"纳税人识别号\", \"地址电话\", \"开户行及帐号\") "
            u"VALUES ('明德中学', '1233010', '学院路6号', '东湖银行 2222')"_s));
        m_window = std::make_unique<TfpForm>(db());
        velmora::test::showActive(m_window.get());
    }
    void TearDownWindow() override { m_window.reset(); }

    TfpForm &w() { return *m_window; }

    // Types text into a cell of the lines grid as a user would, leaving the editor open.
    void typeCell(int row, const QString &field, const QString &text)
    {
        ui().detailqry->setFocus();
        ui().detailqry->setCurrent(row, field);
        ui().detailqry->view()->edit(ui().detailqry->view()->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(ui().detailqry->cellEditor());
        ASSERT_NE(editor, nullptr) << field.toStdString();
        editor->selectAll();
        editor->insert(text); // as typed (QTest types ASCII only)
    }
    // False when the value was refused.
    bool enterCell(int row, const QString &field, const QString &text)
    {
        typeCell(row, field, text);
        return ui().detailqry->commitEdit();
    }
    TfpForm &ui() { return *m_window; }

    qint64 count(const QString &table)
    {
        return db().scalar(SqlText(u"SELECT COUNT(*) FROM "_s + table)).toLongLong();
    }

    // A new invoice with two lines (100 + 17 and 200 + 34), saved.
    void makeInvoice(const QString &number)
    {
        w().addbtn->click();
        QTest::keyClicks(w().fpHeader->fphm, number);
        for (int i = 0; i < 2; ++i) {
            w().addlinebtn->click();
            enterCell(i, u"货物应税名称"_s, i == 0 ? u"写真"_s : u"展板"_s);
            enterCell(i, u"金额"_s, i == 0 ? u"100"_s : u"200"_s);
            enterCell(i, u"税额"_s, i == 0 ? u"17"_s : u"34"_s);
        }
    }

    ScriptedDialogs m_dialogs;

  private:
    std::unique_ptr<TfpForm> m_window;
};

TEST_F(TfpFormTest, AddTypeSaveReloadCopyDelete)
{
    EXPECT_EQ(w().windowTitle(), u"发票管理"_s);
    EXPECT_EQ(w().currentCid(), 0);
    makeInvoice(u"04512087"_s);
    // The header was stored before its first line, so the lines carry its cid.
    const qint64 cid = w().currentCid();
    ASSERT_GT(cid, 0);
    EXPECT_EQ(w().fpHeader->cid->text(), QString::number(cid));
    EXPECT_EQ(w().detailqry->value(0, u"cid"_s).toLongLong(), cid);
    EXPECT_EQ(w().fpHeader->xxje->text(), u"351.00"_s);
    EXPECT_EQ(w().fpHeader->dxje->text(), u"叁佰伍拾壹圆整"_s);

    // A buyer picked from the drop-down fills the four particulars.
    w().fpHeader->DBLookupComboBox1->showPopup();
    w().fpHeader->DBLookupComboBox1->hidePopup();
    ASSERT_EQ(w().fpHeader->DBLookupComboBox1->count(), 1);
    Q_EMIT w().fpHeader->DBLookupComboBox1->activated(0);
    EXPECT_EQ(w().fpHeader->ghmc->text(), u"明德中学"_s);
    EXPECT_EQ(w().fpHeader->ghsh->text(), u"1233010"_s);
    EXPECT_EQ(w().fpHeader->ghdz->text(), u"学院路6号"_s);
    EXPECT_EQ(w().fpHeader->ghyh->text(), u"东湖银行 2222"_s);

    // The tax-inclusive price gives the unit price by the line's rate; none: 17 %.
    enterCell(0, u"税率"_s, u"13"_s);
    enterCell(0, u"其它4"_s, u"113"_s);
    EXPECT_DOUBLE_EQ(w().detailqry->value(0, u"单价"_s).toDouble(), 100);
    enterCell(1, u"其它4"_s, u"1"_s);
    EXPECT_DOUBLE_EQ(w().detailqry->value(1, u"单价"_s).toDouble(), 0.8547009);

    QTest::keyClicks(w().fpHeader->mm1, u"03*<>+-/12"_s);
    w().fpHeader->chk->click();
    typeCell(1, u"税额"_s, u"35"_s); // left open: the save stores it
    EXPECT_TRUE(m_dialogs.isEmpty()) << m_dialogs.lastText().toStdString();
    w().savebtn->click();
    EXPECT_EQ(m_dialogs.last().kind, Kind::Information);
    EXPECT_EQ(m_dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(m_dialogs.lastText(), u"资料保存成功!"_s);
    EXPECT_EQ(w().fpHeader->xxje->text(), u"352.00"_s);
    EXPECT_FALSE(w().hasPending());

    // Shown again from the store.
    w().hide();
    w().show();
    EXPECT_EQ(w().currentCid(), cid);
    EXPECT_EQ(w().fpHeader->fphm->text(), u"04512087"_s);
    EXPECT_EQ(w().fpHeader->ghmc->text(), u"明德中学"_s);
    EXPECT_EQ(w().fpHeader->mm1->text(), u"03*<>+-/12"_s);
    EXPECT_TRUE(w().fpHeader->chk->isChecked());
    ASSERT_EQ(w().detailqry->rowCount(), 2);
    EXPECT_DOUBLE_EQ(w().detailqry->value(1, u"税额"_s).toDouble(), 35);
    EXPECT_EQ(w().titleqry->rowCount(), 1);

    // Copy: a new unpaid invoice of today without a number, with the same lines.
    w().copybtn->click();
    const qint64 copy = w().currentCid();
    EXPECT_NE(copy, cid);
    EXPECT_TRUE(w().fpHeader->fphm->text().isEmpty());
    EXPECT_FALSE(w().fpHeader->chk->isChecked());
    EXPECT_EQ(w().fpHeader->ghmc->text(), u"明德中学"_s);
    EXPECT_EQ(w().detailqry->rowCount(), 2);
    EXPECT_EQ(w().titleqry->rowCount(), 2);
    EXPECT_EQ(w().titleqry->currentRow(), 0);

    // Delete: declining keeps it; yes removes lines and header.
    m_dialogs.answerNo();
    w().delbtn->click();
    EXPECT_EQ(m_dialogs.last().caption, u"提示信息"_s);
    EXPECT_EQ(m_dialogs.lastText(), u"您是否真的要删除这笔记录吗?"_s);
    EXPECT_EQ(count(u"title"_s), 2);
    EXPECT_EQ(count(u"detail"_s), 4);
    m_dialogs.answerYes();
    w().delbtn->click();
    EXPECT_EQ(count(u"title"_s), 1);
    EXPECT_EQ(count(u"detail"_s), 2);
    EXPECT_EQ(w().currentCid(), cid);
}

// The buyer and seller pickers show the shown invoice's own units, never the last pick.
TEST_F(TfpFormTest, ThePickersFollowTheShownInvoice)
{
    makeInvoice(u"A001"_s);
    w().fpHeader->DBLookupComboBox1->showPopup();
    w().fpHeader->DBLookupComboBox1->hidePopup();
    Q_EMIT w().fpHeader->DBLookupComboBox1->activated(0);
    w().fpHeader->DBLookupComboBox1->setCurrentIndex(0); // as the pick leaves it
    w().savebtn->click();
    makeInvoice(u"B002"_s);
    EXPECT_EQ(w().fpHeader->DBLookupComboBox1->currentIndex(), -1) << "the new invoice has no buyer yet";
    EXPECT_TRUE(w().fpHeader->ghmc->text().isEmpty());
    w().savebtn->click();

    ASSERT_EQ(w().titleqry->rowCount(), 2);
    w().titleqry->setCurrent(1); // A001, the older one
    EXPECT_EQ(w().fpHeader->fphm->text(), u"A001"_s);
    EXPECT_EQ(w().fpHeader->DBLookupComboBox1->currentText(), u"明德中学"_s);
    EXPECT_EQ(w().fpHeader->DBLookupComboBox2->currentIndex(), -1);
    w().titleqry->setCurrent(0);
    EXPECT_EQ(w().fpHeader->fphm->text(), u"B002"_s);
    EXPECT_EQ(w().fpHeader->DBLookupComboBox1->currentIndex(), -1);
}

// The unit price follows the tax-inclusive price whichever is typed first: a rate typed after
// it replaces the 17 % the price was first worked out with.
TEST_F(TfpFormTest, TheUnitPriceFollowsTheRateTypedAfterTheInclusivePrice)
{
    makeInvoice(u"C003"_s);
    const std::pair<QString, QString> steps[][2] = {
        {{u"其它4"_s, u"113"_s}, {u"税率"_s, u"13"_s}},
        {{u"税率"_s, u"6"_s}, {u"其它4"_s, u"106"_s}},
    };
    for (int row = 0; row < 2; ++row)
        for (const auto &[field, text] : steps[row])
            ASSERT_TRUE(enterCell(row, field, text));
    EXPECT_DOUBLE_EQ(w().detailqry->value(0, u"单价"_s).toDouble(), 100);
    EXPECT_DOUBLE_EQ(w().detailqry->value(1, u"单价"_s).toDouble(), 100);
    ASSERT_TRUE(enterCell(0, u"税率"_s, QString()));
    EXPECT_DOUBLE_EQ(w().detailqry->value(0, u"单价"_s).toDouble(), 96.5811966) << "no rate: 17 %";
    w().savebtn->click();
    EXPECT_DOUBLE_EQ(db().scalar(SqlText(u"SELECT \"单价\" FROM detail WHERE \"其它4\" = 106"_s)).toDouble(),
                     100);
}

TEST_F(TfpFormTest, BadValuesAreRefusedInTheirCellsAndNothingHalfSaved)
{
    makeInvoice(u"1"_s);
    w().savebtn->click();
    for (const QString &rate : {u"-5"_s, u"1000"_s}) {
        m_dialogs.clear();
        EXPECT_FALSE(enterCell(0, u"税率"_s, rate));
        EXPECT_EQ(m_dialogs.lastText(), Invoices::RateRange);
        EXPECT_TRUE(w().detailqry->value(0, u"税率"_s).isNull());
    }
    EXPECT_FALSE(enterCell(0, u"数量"_s, u"abc"_s));
    EXPECT_EQ(m_dialogs.lastText(), u"数量必须是数字!"_s);

    // A date that is no date stops the save with its reason; nothing of the change is stored.
    w().fpHeader->kprq->setFocus();
    QTest::keyClicks(w().fpHeader->kprq, u"2024-02-30"_s);
    enterCell(0, u"金额"_s, u"500"_s);
    m_dialogs.clear();
    w().savebtn->click();
    EXPECT_EQ(m_dialogs.lastText(), Invoices::BadDate);
    EXPECT_EQ(m_dialogs.count(Kind::Information), 0);
    EXPECT_DOUBLE_EQ(db().scalar(SqlText(u"SELECT \"小写金额\" FROM title"_s)).toDouble(), 351);
    EXPECT_TRUE(w().hasPending());
    w().fpHeader->kprq->clear();
    w().fpHeader->kprq->insert(u"2024年5月3日"_s);
    w().savebtn->click();
    EXPECT_EQ(m_dialogs.lastText(), Invoices::SavedMessage);
    EXPECT_EQ(w().fpHeader->kprq->text(), u"2024-05-03"_s);
    EXPECT_DOUBLE_EQ(db().scalar(SqlText(u"SELECT \"小写金额\" FROM title"_s)).toDouble(), 751);
}

TEST_F(TfpFormTest, PendingChangesAreStoredBeforeAnotherInvoiceAndAskedForOnClose)
{
    makeInvoice(u"A"_s);
    const qint64 a = w().currentCid();
    makeInvoice(u"B"_s); // adding stored A's pending lines first
    const qint64 b = w().currentCid();
    ASSERT_EQ(w().titleqry->rowCount(), 2);
    // Choosing A in the list stores B's typed number first.
    w().fpHeader->fphm->clear();
    QTest::keyClicks(w().fpHeader->fphm, u"B2"_s);
    w().titleqry->setCurrent(1);
    EXPECT_EQ(w().currentCid(), a);
    EXPECT_EQ(w().detailqry->rowCount(), 2);
    EXPECT_EQ(db().scalar(SqlText(u"SELECT \"发票号码\" FROM title WHERE cid = :c"_s).bind(u"c"_s, b)),
              u"B2"_s);

    // Closing with a change asks; No forgets it, Yes stores it.
    w().fpHeader->skr->insert(u"张丽"_s);
    m_dialogs.answerNo();
    w().closebtn->click();
    EXPECT_EQ(m_dialogs.lastText(), u"您修改了这笔记录,要保存吗?"_s);
    EXPECT_EQ(m_dialogs.last().caption, u"信息"_s);
    EXPECT_FALSE(w().isVisible());
    w().show();
    EXPECT_TRUE(w().fpHeader->skr->text().isEmpty());
    w().fpHeader->skr->insert(u"张丽"_s);
    m_dialogs.answerYes();
    w().closebtn->click();
    EXPECT_EQ(db().scalar(SqlText(u"SELECT \"收款人\" FROM title WHERE cid = :c"_s).bind(u"c"_s, a)),
              u"张丽"_s);

    // The search narrows the list; an empty search shows every invoice again.
    w().show();
    w().lcEdit->setText(u"B2"_s);
    EXPECT_EQ(w().titleqry->rowCount(), 1);
    EXPECT_EQ(w().currentCid(), b);
    w().lcEdit->setText(u"%"_s);
    EXPECT_EQ(w().titleqry->rowCount(), 0);
    EXPECT_EQ(w().currentCid(), 0);
    w().lcEdit->clear();
    EXPECT_EQ(w().titleqry->rowCount(), 2);
}

TEST_F(TfpFormTest, CommandsHaveTheirOwnKeysAndTheWindowFitsTheScreen)
{
    w().addbtn->click();
    QMap<QChar, QString> keys;
    for (QAbstractButton *b : w().findChildren<QAbstractButton *>()) {
        if (!b->isVisible())
            continue;
        const qsizetype amp = b->text().indexOf(u'&');
        if (amp < 0 || amp + 1 >= b->text().size())
            continue;
        const QChar key = b->text().at(amp + 1).toUpper();
        EXPECT_FALSE(keys.contains(key))
            << b->text().toStdString() << " and " << keys.value(key).toStdString();
        keys.insert(key, b->text());
    }
    for (const QString &name : {u"prnbtn"_s, u"SpeedButton3"_s, u"ghdwbtn"_s, u"jsbtn"_s, u"addbtn"_s})
        EXPECT_TRUE(w().findChild<QPushButton *>(name)->isVisible()) << name.toStdString();

    // Every box and button is named for a screen reader, in words, not identifiers.
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    for (QWidget *c : w().findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(c) || qobject_cast<QAbstractButton *>(c) ||
            qobject_cast<QComboBox *>(c)) {
            if (qobject_cast<QComboBox *>(c->parentWidget()) || w().titleqry->isAncestorOf(c) ||
                w().detailqry->isAncestorOf(c))
                continue; // parts of a combo box or a grid, named by it
            EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
            EXPECT_FALSE(identifier.match(c->accessibleName()).hasMatch()) << c->objectName().toStdString();
        }
    }

    // Enter walks the header boxes, the last one leading to the lines.
    w().fpHeader->fphm->setFocus();
    QTest::keyClick(w().fpHeader->fphm, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w().fpHeader->kprq);
    w().fpHeader->bz->setFocus();
    QTest::keyClick(w().fpHeader->bz, Qt::Key_Return);
    EXPECT_TRUE(w().detailqry->isAncestorOf(QApplication::focusWidget()));

    EXPECT_LE(w().minimumSizeHint().width(), 1024);
    EXPECT_LE(w().minimumSizeHint().height(), 700);

    int buyers = 0, calculated = 0;
    w().openBuyers = [&] { ++buyers; };
    w().openCalculator = [&] { ++calculated; };
    w().SpeedButton3->click();
    ASSERT_TRUE(w().printMenu()->hintform()->isVisible());
    w().printMenu()->hintform()->close();
    w().prnbtn->click();
    EXPECT_TRUE(w().printMenu()->PopupMenu2->isVisible());
    w().printMenu()->PopupMenu2->hide();
    w().ghdwbtn->click();
    w().jsbtn->click();
    EXPECT_EQ(buyers, 1);
    EXPECT_EQ(calculated, 1);
}

TEST_F(TfpFormTest, ARefusedCellValueStopsTheCommandThatStoredIt)
{
    makeInvoice(u"1"_s);
    makeInvoice(u"2"_s);
    w().savebtn->click();
    const qint64 shown = w().currentCid();
    // A header change pending too: a command that went ahead would store it.
    w().fpHeader->fphm->setFocus();
    w().fpHeader->fphm->selectAll();
    QTest::keyClicks(w().fpHeader->fphm, u"9"_s);
    const auto numbers = [&] {
        QStringList out;
        QSqlQuery q = db().exec(SqlText(u"SELECT \"发票号码\" FROM title ORDER BY cid"_s));
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    const auto otherRow = [&] {
        for (int r = 0; r < w().titleqry->rowCount(); ++r)
            if (w().titleqry->value(r, u"发票号码"_s) == u"1"_s)
                return r;
        return -1;
    };
    struct Case {
        const char *name;
        QString field, text, message;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"保存", u"数量"_s, u"1O"_s, u"数量必须是数字!"_s,
         [&] { QTest::mouseClick(w().savebtn, Qt::LeftButton); }},
        {"保存, a rate the window refuses", u"税率"_s, u"1000"_s, Invoices::RateRange,
         [&] { QTest::mouseClick(w().savebtn, Qt::LeftButton); }},
        {"复制", u"数量"_s, u"1O"_s, u"数量必须是数字!"_s,
         [&] { QTest::mouseClick(w().copybtn, Qt::LeftButton); }},
        {"删除", u"数量"_s, u"1O"_s, u"数量必须是数字!"_s,
         [&] { QTest::mouseClick(w().delbtn, Qt::LeftButton); }},
        {"关闭", u"数量"_s, u"1O"_s, u"数量必须是数字!"_s,
         [&] { QTest::mouseClick(w().closebtn, Qt::LeftButton); }},
        {"another invoice clicked", u"数量"_s, u"1O"_s, u"数量必须是数字!"_s,
         [&] {
             const QModelIndex at = w().titleqry->model()->index(otherRow(), 1);
             QTest::mouseClick(w().titleqry->view()->viewport(), Qt::LeftButton, {},
                               w().titleqry->view()->visualRect(at).center());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_dialogs.clear();
        typeCell(0, c.field, c.text);
        c.command();
        QTest::qWait(20);
        EXPECT_EQ(m_dialogs.count(), 1);
        EXPECT_EQ(m_dialogs.lastText(), c.message);
        EXPECT_TRUE(w().isVisible());
        EXPECT_EQ(w().currentCid(), shown);
        EXPECT_EQ(w().fpHeader->fphm->text(), u"9"_s);
        EXPECT_TRUE(w().hasPending());
        EXPECT_EQ(numbers(), (QStringList{u"1"_s, u"2"_s}));
        EXPECT_TRUE(w().detailqry->value(0, c.field).isNull());
        EXPECT_EQ(QApplication::focusWidget(), w().detailqry->view());
        EXPECT_EQ(w().detailqry->currentField(), c.field);
    }
}

} // namespace
