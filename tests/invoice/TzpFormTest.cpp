// The cheque window driven by objectName: its commands and messages, the date pick, the amount
// edit refusing what a cheque cannot carry, the currency, the print menu filling the templates,
// Enter as Tab, and its size.
#include "invoice/TzpForm.h"
#include "data/Database.h"
#include "invoice/ChequeAmountEdit.h"
#include "invoice/ChequeEditPanel.h"
#include "invoice/Cheques.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::invoice::Cheques;
using velmora::invoice::TzpForm;
using velmora::test::ScriptedDialogs;
using Kind = velmora::test::ScriptedDialogs::Kind;

namespace {

// The layouts under the source tree are used as they are, so renaming a template file or one of
// its report objects shows up in the print test below.
const QString Shipped = QStringLiteral(VELMORA_SOURCE_DIR "/templates");

// Each test gets a fresh window on the test database. The preview and design hooks are replaced by
// captured(), so a print command opens no report window and leaves its result in shown, layout and
// texts for the test to read. The focus tests need the window to be active, which the set-up waits
// for.
class TzpFormTest : public velmora::test::EngineWindowTest {
  protected:
    void SetUpWindow() override
    {
        m_window = std::make_unique<TzpForm>(db());
        w().setTemplatesDir(Shipped);
        // Both hooks capture this and write to the fixture's fields, so the window must not
        // outlive them. The report is read inside the call and no reference to it is kept.
        w().setPreviewer([this](velmora::print::Report &r, QWidget *) { captured(r, u"preview"_s); });
        w().setDesigner([this](velmora::print::Report &r, QWidget *) { captured(r, u"design"_s); });
        w().show();
        QApplication::setActiveWindow(m_window.get());
        // Focus changes reach the boxes only in an active window. Without this wait, the steps
        // that depend on leaving the amount box could fail at random.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }
    // The window goes here and not with the fixture: m_window is declared before dialogs and the
    // captured fields, so the destructor would destroy it after them.
    void TearDownWindow() override { m_window.reset(); }
    TzpForm &w() { return *m_window; }
    // Selecting everything first makes the text replace the old content. The focus stays in the
    // box afterwards, so whatever happens on leaving it has not happened yet; a test moves the
    // focus on to set that off.
    void type(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        velmora::test::typeText(e, text);
    }
    // Copies the filled texts out of the report. An object the layout lacks gets no entry, so
    // contains() tells a missing object from an empty one; clearing first keeps the texts of the
    // previous report out.
    void captured(velmora::print::Report &r, const QString &how)
    {
        shown = how;
        // The base name drops folder and extension: gsxjhd.fr3 becomes gsxjhd.
        layout = QFileInfo(r.fileName()).baseName();
        texts.clear();
        for (const QString &name : Cheques::chequeObjects() + Cheques::stubObjects())
            if (auto *o = r.findObject(name))
                texts.insert(name, o->text);
    }
    std::unique_ptr<TzpForm> m_window;
    ScriptedDialogs dialogs;
    QString shown, layout;
    QMap<QString, QString> texts;
};

TEST_P(TzpFormTest, EntersSavesEditsAndDeletesCheques)
{
    EXPECT_EQ(w().windowTitle(), u"支票打印"_s);
    EXPECT_EQ(w().zpgrid->rowCount(), 0);
    w().BitBtn2->click();
    EXPECT_EQ(w().mode(), TzpForm::Mode::Insert);
    EXPECT_EQ(w().chequePanel->sbb->currentText(), u"人民币"_s);
    EXPECT_EQ(QApplication::focusWidget(), w().chequePanel->yxmc);
    EXPECT_TRUE(w().chequePanel->yyd->text().isEmpty());
    EXPECT_TRUE(w().chequePanel->yyx->text().isEmpty());
    type(w().chequePanel->yxmc, u"中国工商银行"_s);
    type(w().chequePanel->skredit, u"星光影像"_s);
    EXPECT_EQ(w().chequePanel->cskr->text(), u"星光影像"_s); // both edits show the payee
    // The pick fills two sets of boxes. For 5 October 2010 the capitals read 贰零壹零, 零壹拾 and 零伍,
    // with a leading 零 on month and day, while the figures read 2010, 10 and 05.
    w().zpdateChange(QDate(2010, 10, 5));
    EXPECT_EQ(w().chequePanel->yyd->text(), u"贰零壹零"_s);
    EXPECT_EQ(w().chequePanel->mmd->text(), u"零壹拾"_s);
    EXPECT_EQ(w().chequePanel->ddd->text(), u"零伍"_s);
    EXPECT_EQ(w().chequePanel->yyx->text(), u"2010"_s);
    EXPECT_EQ(w().chequePanel->mmx->text(), u"10"_s);
    EXPECT_EQ(w().chequePanel->ddx->text(), u"05"_s);
    type(w().chequePanel->zpje, u"1234.5"_s);
    // The stub amount follows each change as typed, still without a second decimal; the capitals
    // wait until the focus moves to another box.
    EXPECT_EQ(w().chequePanel->cje->text(), u"1234.5"_s);
    EXPECT_TRUE(w().chequePanel->jedxedit->text().isEmpty()); // the capitals follow when the amount is left
    w().chequePanel->ytedit->setFocus();
    // 1234.5 has no 分, so the capitals end in 整 after 伍角.
    EXPECT_EQ(w().chequePanel->jedxedit->text(), u"壹仟贰佰叁拾肆圆伍角整"_s);
    w().BitBtn4->click();
    EXPECT_EQ(dialogs.last().kind, Kind::Information);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(dialogs.lastText(), u"资料已经保存"_s);
    EXPECT_EQ(w().mode(), TzpForm::Mode::Browse);
    // The rows are read through a separate Cheques on the same database, so they show what was
    // stored and not what the window holds.
    QVector<QVariantMap> rows = Cheques(db()).list();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(u"收款人"_s).toString(), u"星光影像"_s);
    EXPECT_EQ(rows[0].value(u"金额小写"_s), QVariant(1234.5));
    EXPECT_EQ(rows[0].value(u"日期月大"_s).toString(), u"零壹拾"_s);
    EXPECT_EQ(rows[0].value(u"币别"_s).toString(), u"人民币"_s);

    // A second cheque; moving back to the first stores it without 保存.
    w().BitBtn2->click();
    type(w().chequePanel->yxmc, u"中国银行"_s);
    type(w().chequePanel->cskr, u"乙方"_s);
    EXPECT_EQ(w().chequePanel->skredit->text(), u"乙方"_s);
    // Moving to another row is itself a save: the mode falls back to Browse and the new cheque is
    // in the table as the second row.
    w().zpgrid->setCurrent(0);
    EXPECT_EQ(w().mode(), TzpForm::Mode::Browse);
    EXPECT_EQ(w().chequePanel->yxmc->text(), u"中国工商银行"_s);
    rows = Cheques(db()).list();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(u"收款人"_s).toString(), u"乙方"_s);

    // 修改 then a change, stored by 保存.
    w().BitBtn3->click();
    EXPECT_EQ(w().mode(), TzpForm::Mode::Edit);
    type(w().chequePanel->hj, u"李会计"_s);
    // 保存 by its key while the amount is still being typed: the capitals follow all the same.
    type(w().chequePanel->zpje, u"20.07"_s);
    // click() moves no focus by itself, so this makes sure the save starts with the amount box
    // still focused. The old capitals for 1234.5 must then give way to those for 20.07: 贰拾圆零柒分,
    // with 零 for the missing 角 and no 整.
    ASSERT_TRUE(w().chequePanel->zpje->hasFocus());
    w().BitBtn4->click();
    rows = Cheques(db()).list();
    EXPECT_EQ(rows[0].value(u"会计"_s).toString(), u"李会计"_s);
    EXPECT_EQ(rows[0].value(u"金额小写"_s), QVariant(20.07));
    EXPECT_EQ(rows[0].value(u"金额大写"_s).toString(), u"贰拾圆零柒分"_s);

    // Delete: 否 keeps it, 是 deletes the current one.
    dialogs.answerNo();
    w().BitBtn5->click();
    EXPECT_EQ(dialogs.last().kind, Kind::Question);
    EXPECT_EQ(dialogs.last().caption, u"提示信息"_s);
    EXPECT_EQ(dialogs.lastText(), u"您是否确定要删除这笔支票记录吗?"_s);
    EXPECT_EQ(Cheques(db()).list().size(), 2);
    dialogs.answerYes();
    w().BitBtn5->click();
    rows = Cheques(db()).list();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(u"收款人"_s).toString(), u"乙方"_s);
    // After the current cheque is deleted, the panel shows the one that is left.
    EXPECT_EQ(w().chequePanel->skredit->text(), u"乙方"_s);
}

TEST_P(TzpFormTest, DatePickOnAnEmptyRegisterStartsARecordAndAFailedSaveKeepsIt)
{
    // With no cheque to put the date into, the pick starts a new one. The grid counts its row at
    // once, before anything is stored.
    w().zpdateChange(QDate(2009, 3, 15));
    EXPECT_EQ(w().mode(), TzpForm::Mode::Insert);
    EXPECT_EQ(w().zpgrid->rowCount(), 1);
    EXPECT_EQ(w().chequePanel->yyd->text(), u"贰零零玖"_s);
    // March and the 15th take no leading 零, unlike October and the 5th in the test above; the
    // figures are still padded to two digits, 03 and 15.
    EXPECT_EQ(w().chequePanel->mmd->text(), u"叁"_s);
    EXPECT_EQ(w().chequePanel->ddd->text(), u"壹拾伍"_s);
    EXPECT_EQ(w().chequePanel->mmx->text(), u"03"_s);
    EXPECT_EQ(w().chequePanel->ddx->text(), u"15"_s);
    type(w().chequePanel->skredit, u"丙"_s);

    // The store refuses the write: the message of the database layer, and the typing stays.
    db().exec(velmora::data::SqlText(u"drop table zp"_s));
    w().BitBtn4->click();
    EXPECT_EQ(dialogs.last().kind, Kind::Error);
    // Only the success text is ruled out, since the wording of the error comes from the database
    // layer.
    EXPECT_NE(dialogs.lastText(), u"资料已经保存"_s);
    EXPECT_EQ(w().mode(), TzpForm::Mode::Insert);
    EXPECT_EQ(w().chequePanel->skredit->text(), u"丙"_s);
    EXPECT_EQ(w().chequePanel->yyd->text(), u"贰零零玖"_s);
}

TEST_P(TzpFormTest, AmountEditRefusesWhatAChequeCannotCarry)
{
    w().BitBtn2->click();
    struct Case {
        QString typed;
        QString kept;
    };
    // Just the part that does not fit is dropped: the minus sign, the third decimal or the tenth
    // digit, while the rest of the typing stays.
    const QVector<Case> cases = {
        {u"abc"_s, QString()},
        {u"-5"_s, u"5"_s},
        {u"1.234"_s, u"1.23"_s},
        {u"1234567890"_s, u"123456789"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w().chequePanel->zpje->clear();
        // The hint is emptied for each case, otherwise the text left by the previous refusal would
        // satisfy the check.
        w().jeHint->clear();
        type(w().chequePanel->zpje, c.typed);
        EXPECT_EQ(w().chequePanel->zpje->text(), c.kept);
        EXPECT_FALSE(w().jeHint->text().isEmpty());
    }
    // Refusals are told in the hint label alone; a dialog would interrupt the typing.
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    // No currency: leaving the amount writes the stub amount with two decimals.
    w().chequePanel->sbb->setCurrentText(QString());
    type(w().chequePanel->zpje, u"88.8"_s);
    w().chequePanel->ytedit->setFocus();
    EXPECT_EQ(w().chequePanel->cje->text(), u"88.80"_s);
    EXPECT_EQ(w().chequePanel->jedxedit->text(), u"捌拾捌圆捌角整"_s);
}

TEST_P(TzpFormTest, CurrencyAndPrintMenuFillTheTemplates)
{
    const QStringList captions = {u"支票打印(横打)"_s,
                                  u"支票打印(纵打)"_s,
                                  u"无存根支票打印(横打)"_s,
                                  u"无存根支票打印(纵打)"_s,
                                  QString(),
                                  u"支票打印(横打) 设置"_s,
                                  u"支票打印(纵打) 设置"_s,
                                  u"无存根支票打印(横打) 设置"_s,
                                  u"无存根支票打印(纵打) 设置"_s,
                                  QString(),
                                  u"打印机校准（支票）... &C"_s};
    // Separators become empty strings, so the comparison also fixes where the menu is divided:
    // four print entries, four settings entries, then the calibration.
    QStringList shownCaptions;
    for (QAction *a : w().PopupMenu1->actions())
        shownCaptions << (a->isSeparator() ? QString() : a->text());
    EXPECT_EQ(shownCaptions, captions);
    EXPECT_TRUE(w().ptype->text().isEmpty());
    EXPECT_FALSE(w().ptype->isVisible());

    w().BitBtn2->click();
    EXPECT_EQ(w().chequePanel->zpje->symbol(), u"￥"_s);
    type(w().chequePanel->zpje, u"1234.5"_s);
    w().chequePanel->sbb->setCurrentText(u"美元"_s);
    EXPECT_EQ(w().chequePanel->zpje->symbol(), u"USD"_s);
    // The focus is still in the amount box here, so the change of currency alone has written the
    // capitals.
    EXPECT_EQ(w().chequePanel->jedxedit->text(), u"壹仟贰佰叁拾肆圆伍角整"_s);
    w().chequePanel->sbb->setCurrentText(u"日元"_s); // not one of the four: nothing changes
    EXPECT_EQ(w().chequePanel->zpje->symbol(), u"USD"_s);
    w().chequePanel->sbb->setCurrentText(u"美元"_s);
    type(w().chequePanel->cskr, u"星光影像"_s);
    type(w().chequePanel->mm, u"1234-5678"_s);
    type(w().chequePanel->zg, u"王主管"_s);

    w().N1->trigger(); // unsaved typing is printed as it stands
    EXPECT_EQ(shown, u"preview"_s);
    EXPECT_EQ(layout, u"gsxjhd"_s);
    EXPECT_EQ(w().ptype->text(), u"横打"_s);
    // The same amount is printed in two forms: 1234.5 gets two decimals, then the cheque figure
    // loses its point and becomes USD123450, while the stub keeps USD1234.50.
    EXPECT_EQ(texts.value(u"jexx"_s), u"USD123450"_s);
    EXPECT_EQ(texts.value(u"cje"_s), u"USD1234.50"_s);
    EXPECT_EQ(texts.value(u"skr"_s), u"星光影像"_s);
    EXPECT_EQ(texts.value(u"mm"_s), u"1234-5678"_s);
    EXPECT_EQ(texts.value(u"zg"_s), u"王主管"_s);

    w().N4->trigger();
    EXPECT_EQ(layout, u"wcgzpzd"_s);
    EXPECT_EQ(w().ptype->text(), u"无存根纵打"_s);
    EXPECT_EQ(texts.value(u"jexx"_s), u"USD123450"_s);
    EXPECT_FALSE(texts.contains(u"cje"_s)); // that layout has no stub

    // Settings keep the kind last chosen: the with-stub layout is filled without its stub.
    w().N6->trigger();
    EXPECT_EQ(shown, u"design"_s);
    EXPECT_EQ(layout, u"gsxjhd"_s);
    // A settings entry leaves the print kind alone, and the calibration check below relies on
    // that.
    EXPECT_EQ(w().ptype->text(), u"无存根纵打"_s);
    EXPECT_EQ(texts.value(u"jexx"_s), u"USD123450"_s);
    EXPECT_EQ(texts.value(u"cje"_s), QString());
    EXPECT_EQ(texts.value(u"zg"_s), QString());

    // The calibration entry opens for the layout of the print kind last chosen.
    QStringList calibrated;
    w().setCalibrationOpener(
        [&](const QString &path, QWidget *) { calibrated << QFileInfo(path).fileName(); });
    // The first opening still finds the layout without a stub, although a settings entry for
    // another layout ran in between; the second follows the new print.
    w().N10->trigger();
    w().N1->trigger();
    w().N10->trigger();
    EXPECT_EQ(calibrated, (QStringList{u"wcgzpzd.fr3"_s, u"gsxjhd.fr3"_s}));

    // A missing template: the preview opens on an empty report.
    w().setTemplatesDir(u"/nonexistent-folder"_s);
    // Cleared so that the "preview" left by the earlier print cannot pass for this one.
    shown.clear();
    w().N2->trigger();
    EXPECT_EQ(shown, u"preview"_s);
    EXPECT_TRUE(w().zpprn.isEmpty());
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_P(TzpFormTest, EnterActsAsTabAndTheWindowFitsTheScreen)
{
    w().BitBtn2->click();
    // The expected order of the boxes. The stub's date, payee and amount come after the whole
    // cheque part, so a box added to the panel needs its place here too.
    const QVector<QWidget *> chain = {
        w().chequePanel->yxmc,  w().chequePanel->yyd,     w().chequePanel->mmd,   w().chequePanel->ddd,
        w().chequePanel->fkh,   w().chequePanel->skredit, w().chequePanel->cprzh, w().chequePanel->sbb,
        w().chequePanel->zpje,  w().chequePanel->ytedit,  w().chequePanel->mm,    w().chequePanel->cgyx,
        w().chequePanel->fjxx1, w().chequePanel->fjxx2,   w().chequePanel->fjxx3, w().chequePanel->yyx,
        w().chequePanel->mmx,   w().chequePanel->ddx,     w().chequePanel->cskr,  w().chequePanel->cje,
        w().chequePanel->cyt,   w().chequePanel->zg,      w().chequePanel->hj};
    w().chequePanel->yxmc->setFocus();
    for (int i = 1; i < chain.size(); ++i) {
        // The key goes to whatever has the focus now, not to the expected box, so one wrong step
        // in the order makes the later ones fail as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget *focus = QApplication::focusWidget();
        // A composite box such as the currency may pass its focus to an inner editor, which counts
        // as being in that box.
        EXPECT_TRUE(focus == chain[i] || chain[i]->isAncestorOf(focus))
            << chain[i]->objectName().toStdString();
    }
    // Tab takes the same way.
    w().chequePanel->fkh->setFocus();
    QTest::keyClick(w().chequePanel->fkh, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w().chequePanel->skredit);
    // Number boxes are typed without the input method; Chinese boxes keep it.
    for (QWidget *e :
         {static_cast<QWidget *>(w().chequePanel->zpje), static_cast<QWidget *>(w().chequePanel->cje),
          static_cast<QWidget *>(w().chequePanel->yyx), static_cast<QWidget *>(w().chequePanel->cprzh)})
        EXPECT_FALSE(e->testAttribute(Qt::WA_InputMethodEnabled)) << e->objectName().toStdString();
    EXPECT_TRUE(w().chequePanel->skredit->testAttribute(Qt::WA_InputMethodEnabled));

    // The frame geometry includes title bar and borders, hence the larger height; the minimum size
    // hint covers the contents alone and shows that the layout does not force the window larger.
    EXPECT_LE(w().frameGeometry().width(), 1024);
    EXPECT_LE(w().frameGeometry().height(), 740);
    EXPECT_LE(w().minimumSizeHint().width(), 1024);
    EXPECT_LE(w().minimumSizeHint().height(), 700);

    // Every visible command has its own accelerator.
    QSet<QChar> keys;
    for (QPushButton *b : w().findChildren<QPushButton *>()) {
        if (!b->isVisible())
            continue;
        const qsizetype amp = b->text().indexOf(u'&');
        // Stops the test when a caption has no '&': with amp at -1 the next line would take the
        // caption's first letter for its key.
        ASSERT_GE(amp, 0) << b->text().toStdString();
        const QChar key = b->text().at(amp + 1).toUpper();
        EXPECT_FALSE(keys.contains(key)) << b->text().toStdString();
        keys.insert(key);
    }
    // The whole set is compared, so a visible button that is added, removed or given another
    // letter needs a change here.
    EXPECT_EQ(keys, (QSet<QChar>{u'A', u'E', u'S', u'D', u'P', u'X'}));
    // The click has to return with the menu still open; a menu that blocked until closed would
    // hang the test here.
    w().BitBtn1->click();
    EXPECT_TRUE(w().PopupMenu1->isVisible());
    w().PopupMenu1->hide();
}

// A TEST_P body runs only for the parameters an instantiation supplies, so the five tests above
// depend on this line.
VELMORA_INSTANTIATE_ENGINES(TzpFormTest);

} // namespace
