// The format chooser "选择送货单打印格式": the list and the default, adding and deleting
// names, and printing or designing the chosen layout.
#include "delivery/TSprnForm.h"

#include "NoteFixture.h"
#include "delivery/DeliveryNotes.h"
#include "support/ScriptedDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::delivery::DeliveryNotes;
using velmora::delivery::TSprnForm;
using velmora::test::ScriptedDialogs;

namespace {

class TSprnFormTest : public velmora::test::NoteFixture {
  protected:
    void SetUpStore() override
    {
        NoteFixture::SetUpStore();
        ASSERT_TRUE(m_dir.isValid());
        copyShippedTemplates(m_dir.path());
        setCompanyIdentity();
        addCustomer(customer);
        addRow(customer, u"灯箱片"_s, u"60×90cm"_s, 2);
        m_form = std::make_unique<TSprnForm>(db(), m_dir.path());
        m_form->setPrintData(DeliveryNotes::pageNote(
            header(u"2024050012"_s), DeliveryNotes(db()).deliverableRows(customer), u"人民币捌圆整"_s));
        m_form->setPreviewer([this](velmora::print::Report &report, QWidget *) {
            ++m_previews;
            report.prepare();
            m_previewedNumber = report.pages().isEmpty() || report.pages()[0].named(u"shdno"_s).isEmpty()
                                    ? QString()
                                    : report.pages()[0].named(u"shdno"_s).first()->text();
        });
        m_form->setDesigner([this](velmora::print::Report &report, QWidget *) {
            ++m_designs;
            if (auto *o = report.findObject(u"dhcz"_s))
                m_designPhone = o->text;
        });
        m_form->show();
    }

    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < m_form->rlist->count(); ++i)
            names << m_form->rlist->item(i)->text();
        return names;
    }

    void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Declared before m_form and so destroyed after it: the folder still exists while the form is
    // torn down.
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TSprnForm> m_form;
    int m_previews = 0;
    int m_designs = 0;
    QString m_previewedNumber;
    QString m_designPhone;
};

TEST_F(TSprnFormTest, ShowsTheFormatsInOrderAndTheDefault)
{
    EXPECT_EQ(m_form->windowTitle(), u"选择送货单打印格式"_s);
    EXPECT_EQ(listed(), (QStringList{u"三联送货单"_s, u"A5送货单"_s, u"A4送货单"_s}));
    EXPECT_EQ(m_form->REdit->text(), u"三联送货单"_s);
    EXPECT_EQ(m_form->ptype->text(), u"z"_s);
    // The window is shown by now, so false means the field itself is hidden and not just its
    // parent.
    EXPECT_FALSE(m_form->ptype->isVisible());

    m_form->rlistClick(m_form->rlist->item(2));
    EXPECT_EQ(m_form->REdit->text(), u"A4送货单"_s);
    // Each showing puts the default back.
    m_form->hide();
    m_form->show();
    EXPECT_EQ(m_form->REdit->text(), u"三联送货单"_s);
}

TEST_F(TSprnFormTest, AddingAndDeletingNamesKeepsTheFiles)
{
    m_form->rmc->setText(u"  新格式  "_s);
    click(m_form->addbtn);
    // The blanks around the typed name are gone, and the new name goes to the end of the list.
    EXPECT_EQ(listed().last(), u"新格式"_s);
    EXPECT_TRUE(m_form->rmc->text().isEmpty());

    // Deleting asks first; 否 keeps the name.
    m_form->rlist->setCurrentRow(0);
    // The answer is set before the click because the question comes up during that click.
    m_dialogs.answerNo();
    click(m_form->delbtn);
    EXPECT_EQ(m_dialogs.last().text, u"您确定要删除这个报表格式吗?"_s);
    EXPECT_EQ(m_dialogs.last().caption, u"提示信息"_s);
    EXPECT_EQ(listed().size(), 4);

    m_form->rlist->setCurrentRow(0);
    m_dialogs.answerYes();
    click(m_form->delbtn);
    EXPECT_EQ(listed(), (QStringList{u"A5送货单"_s, u"A4送货单"_s, u"新格式"_s}));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(u"三联送货单.fr3"_s)));

    // The same name again finds its old layout.
    m_form->rmc->setText(u"三联送货单"_s);
    click(m_form->addbtn);
    m_form->REdit->setText(u"三联送货单"_s);
    click(m_form->prnbtn);
    // Only the name was deleted, so adding it again reaches the kept .fr3 file; a lost file would
    // have given a warning and no preview.
    EXPECT_EQ(m_previews, 1);
}

TEST_F(TSprnFormTest, NamesThatCannotBeStoredAreRefused)
{
    const int before = count(u"bbmc"_s);
    // The layout's file name is built from the format name, so "../../" would lead out of the
    // folder. The other cases are an empty name, blanks alone, a quotation mark and 101
    // characters.
    for (const QString &name : {u""_s, u"   "_s, u"../../系统"_s, u"a\"b"_s, QString(101, u'格')}) {
        m_form->rmc->setText(name);
        click(m_form->addbtn);
        EXPECT_EQ(m_dialogs.last().kind, ScriptedDialogs::Kind::Warning) << name.toStdString();
        EXPECT_EQ(m_form->rmc->text(), name) << "the typed name stays for correction";
    }
    // The table is counted as well as the list, so a name stored but not displayed would also be
    // noticed.
    EXPECT_EQ(count(u"bbmc"_s), before);
    EXPECT_EQ(listed().size(), 3);
}

TEST_F(TSprnFormTest, PrintAndDesignNeedAFormat)
{
    m_form->REdit->clear();
    click(m_form->prnbtn);
    click(m_form->setbtn);
    ASSERT_EQ(m_dialogs.count(), 2);
    for (const auto &call : m_dialogs.calls()) {
        EXPECT_EQ(call.text, u"请先选择打印报表格式"_s);
        EXPECT_EQ(call.caption, u"信息"_s);
    }
    EXPECT_EQ(m_previews + m_designs, 0);
}

TEST_F(TSprnFormTest, PrintFindsATrimmedNameAndReportsAMissingTemplate)
{
    m_form->REdit->setText(u"  A4送货单  "_s);
    click(m_form->prnbtn);
    EXPECT_EQ(m_previews, 1);
    EXPECT_EQ(m_previewedNumber, u"2024050012"_s);
    EXPECT_TRUE(m_form->isVisible()) << "the chooser stays open";

    // A layout deleted while the chooser is open.
    ASSERT_TRUE(QFile::remove(m_dir.filePath(u"A5送货单.fr3"_s)));
    m_form->REdit->setText(u"A5送货单"_s);
    click(m_form->prnbtn);
    // Still the one preview from the first click: the missing file is reported before the
    // previewer is reached.
    EXPECT_EQ(m_previews, 1);
    EXPECT_EQ(m_dialogs.last().kind, ScriptedDialogs::Kind::Warning);
    EXPECT_TRUE(m_dialogs.last().text.startsWith(u"找不到送货单格式“A5送货单”的格式文件: "_s));
    EXPECT_TRUE(m_form->isVisible());
}

TEST_F(TSprnFormTest, DesignerGetsTheDesignerTelephoneLine)
{
    m_form->REdit->setText(u"A5送货单"_s);
    click(m_form->setbtn);
    EXPECT_EQ(m_designs, 1);
    EXPECT_EQ(m_designPhone, u"TEL: 0755-26881234 FAX: 0755-26885678"_s);
    EXPECT_TRUE(m_form->isVisible());
}

TEST_F(TSprnFormTest, CalibrationOpensForTheChosenLayoutWithItsOwnAccelerator)
{
    QStringList opened;
    m_form->setCalibrationOpener([&](const QString &path, QWidget *) { opened << path; });
    m_form->REdit->setText(u" 三联送货单 "_s);
    click(m_form->calbtn);
    EXPECT_EQ(opened, QStringList{m_dir.filePath(u"三联送货单.fr3"_s)});
    m_form->REdit->clear();
    click(m_form->calbtn);
    // With no name chosen the opener is not called, so the list keeps its single path.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(m_dialogs.lastText(), u"请先选择打印报表格式"_s);

    QStringList keys;
    for (const QPushButton *b : m_form->findChildren<QPushButton *>()) {
        // Takes the letter after the first "&": a text ending in "(&P)" gives "P". A button
        // without "&" gives an empty key, so a second such button would fail the check as well.
        const QString key = b->text().section(u'&', 1).left(1).toUpper();
        EXPECT_FALSE(keys.contains(key)) << b->text().toStdString();
        keys << key;
    }
    EXPECT_TRUE(m_form->calbtn->isVisible());
    EXPECT_LE(m_form->frameGeometry().width(), 1024);
}

TEST_F(TSprnFormTest, ClosingTellsTheCaller)
{
    QSignalSpy closed(m_form.get(), &TSprnForm::closed);
    click(m_form->closebtn);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(m_form->isVisible());

    m_form->setPrintData(DeliveryNotes::pageNote(header(u"x"_s), {}, {}));
    velmora::delivery::NotePrintData saved;
    saved.mode = u"s"_s;
    // The data given last decides the mode, even while the form is closed.
    m_form->setPrintData(saved);
    EXPECT_EQ(m_form->mode(), u"s"_s);
}

} // namespace
