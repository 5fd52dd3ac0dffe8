// The company window: read-only identity, the manager-only edit mode, pending changes
// kept or written on close, and the numbering setting reaching the next note number.
#include "parties/Txhdwform.h"
#include "data/Database.h"
#include "data/Numbering.h"
#include "data/Session.h"
#include "parties/CompanyData.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowTest.h"
#include "ui/ListPopup.h"
#include "ui/LookupButton.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::data::Numbering;
using velmora::data::Session;
using velmora::data::SqlText;
using velmora::parties::CompanyData;
using velmora::parties::CompanyRecord;
using velmora::parties::Txhdwform;
using velmora::test::ScriptedDialogs;
using velmora::test::typeText;
using Kind = velmora::test::ScriptedDialogs::Kind;

namespace {

// Drives the company window through its widgets, found by object name, and checks the result in
// three places: the boxes, the scripted dialogs, and the record loaded back from the database. The
// fixture stores a company before the window exists, and open() shows one window that is kept for
// the whole test, so changes left pending survive a close. Answers to a dialog are queued before
// the click or key that raises it. These boxes are the ones that stay read-only until a manager
// starts editing.
const QStringList identityBoxes = {u"zwmc"_s, u"ywmc"_s,   u"zwjc"_s, u"gsdz"_s, u"gsdh"_s,
                                   u"sj"_s,   u"gscz"_s,   u"gswz"_s, u"gsyx"_s, u"jyfw"_s,
                                   u"dwmc"_s, u"nsrsbh"_s, u"dzdh"_s, u"khhzh"_s};

class TxhdwformTest : public velmora::test::WindowTest {
  protected:
    // Loads before changing two fields, so the rest keep their initial values; the tests count on
    // the 三联送货单 layout and monthly numbering found there.
    void SetUpWindow() override
    {
        CompanyData data(db());
        CompanyRecord r = data.load();
        r.chineseName = u"星河影像制作有限公司"_s;
        r.telephone = u"020-12345678"_s;
        data.save(r);
    }

    // Shows the window as the main window does, without blocking.
    Txhdwform &open(const QString &role = u"管理"_s)
    {
        // Set on every call, even when the window already exists: the test that closes as 操作 and
        // reopens as 管理 needs the same window to act on the new role.
        m_session = velmora::test::sessionFor(role);
        if (!m_window)
            m_window = std::make_unique<Txhdwform>(db(), m_session);
        m_window->show();
        // Waits until the window is really on screen, since focus and mouse events sent earlier
        // could be lost.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *m_window;
    }

    // The lookup goes by name and type together, so a widget of another type under that name is
    // also reported as missing. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    template <typename T = QWidget> T *child(const QString &name)
    {
        T *w = m_window->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    void click(const QString &name)
    {
        QAbstractButton *b = child<QAbstractButton>(name);
        // A check box or radio button reacts on its indicator and text, not on the stretched rest.
        const bool indicator = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
        // Eight pixels from the left at half height lands on the indicator; a push button is
        // clicked in its middle.
        QTest::mouseClick(b, Qt::LeftButton, {}, indicator ? QPoint(8, b->height() / 2) : b->rect().center());
    }

    // Picks as a user does: the button opens the list, then the entry is clicked. The click goes
    // to the viewport because that widget receives an item view's mouse events, and visualItemRect
    // is given in its coordinates.
    void pickLayout(const QString &layout)
    {
        auto *sbb = child<velmora::ui::LookupButton>(u"sbb"_s);
        QTest::mouseClick(sbb, Qt::LeftButton);
        QListWidget *list = sbb->listPopup()->list();
        const auto items = list->findItems(layout, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << layout.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }

    // Loads from the database each time, so it shows what was saved and not what the window still
    // holds.
    CompanyRecord stored() { return CompanyData(db()).load(); }

    ScriptedDialogs dialogs;
    Session m_session;
    // Declared last and so destroyed first, while the session and the scripted dialogs it works
    // with still exist.
    std::unique_ptr<Txhdwform> m_window;
};

TEST_F(TxhdwformTest, ShowsTheCompanyWithTheIdentityReadOnly)
{
    Txhdwform &w = open(u"操作"_s);
    EXPECT_EQ(w.windowTitle(), u"公司资料"_s);
    EXPECT_EQ(child<QLineEdit>(u"zwmc"_s)->text(), u"星河影像制作有限公司"_s);
    EXPECT_TRUE(child<QRadioButton>(u"ytgsMonth"_s)->isChecked());
    EXPECT_EQ(child<QLineEdit>(u"bbedit"_s)->text(), u"三联送货单"_s);
    EXPECT_EQ(child<velmora::ui::LookupButton>(u"sbb"_s)->items(),
              QStringList({u"三联送货单"_s, u"A4送货单"_s, u"A5送货单"_s}));

    for (const QString &name : identityBoxes)
        EXPECT_TRUE(child<QLineEdit>(name)->isReadOnly()) << name.toStdString();
    // Keys sent to a read-only box must leave the text alone, which checks the behaviour and not
    // just the flag.
    QTest::keyClicks(child<QLineEdit>(u"zwmc"_s), u"XYZ"_s);
    EXPECT_EQ(child<QLineEdit>(u"zwmc"_s)->text(), u"星河影像制作有限公司"_s);
    EXPECT_FALSE(child<QPushButton>(u"jrtb"_s)->isEnabled());
    EXPECT_FALSE(child<QPushButton>(u"sctb"_s)->isEnabled());
    EXPECT_FALSE(w.isEditing());

    // Nothing changed: closing asks nothing.
    click(u"closebtn"_s);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(TxhdwformTest, EditingTheIdentityIsForManagersOnly)
{
    open(u"操作"_s);
    click(u"bjzl"_s);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Kind::Warning);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(dialogs.last().text, u"您没有权限使用此功能！"_s);
    EXPECT_TRUE(child<QLineEdit>(u"zwmc"_s)->isReadOnly());
    EXPECT_FALSE(child<QPushButton>(u"jrtb"_s)->isEnabled());
    m_window->close();

    // A manager: every identity box opens, the logo can be added, and saving writes both.
    open(u"管理"_s);
    // Drops the warning raised for the operator, so the check below sees only what the manager's
    // click brings up.
    dialogs.clear();
    click(u"bjzl"_s);
    EXPECT_TRUE(dialogs.isEmpty());
    for (const QString &name : identityBoxes)
        EXPECT_FALSE(child<QLineEdit>(name)->isReadOnly()) << name.toStdString();

    QLineEdit *name = child<QLineEdit>(u"zwmc"_s);
    // Selected first so that the typed name replaces the stored one instead of being added to it.
    name->selectAll();
    typeText(name, u"新星影像"_s);
    QTest::keyClicks(child<QLineEdit>(u"nsrsbh"_s), u"91440101MA5XXXXXX1"_s);

    QTemporaryDir dir;
    const QString logoFile = dir.filePath(u"logo.jpg"_s);
    // A wide picture with a size of its own: the stored logo is later compared by size, since JPEG
    // does not keep pixels exactly.
    QImage picture(300, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(logoFile, "JPG"));
    dialogs.answerOpenFile(logoFile);
    click(u"jrtb"_s);
    EXPECT_FALSE(child<QLabel>(u"gsbz"_s)->pixmap().isNull());

    QSignalSpy saved(m_window.get(), &Txhdwform::saved);
    click(u"savebtn"_s);
    EXPECT_EQ(dialogs.last().kind, Kind::Information);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(dialogs.last().text, u"资料已经保存!"_s);
    EXPECT_EQ(saved.count(), 1);

    const CompanyRecord r = stored();
    EXPECT_EQ(r.chineseName, u"新星影像"_s);
    EXPECT_EQ(r.taxpayerId, u"91440101MA5XXXXXX1"_s);
    EXPECT_EQ(CompanyData::logoImage(r).size(), QSize(300, 100));
    EXPECT_FALSE(m_window->isEditing());

    // A file that is not a picture is refused and the logo stays.
    const QString textFile = dir.filePath(u"readme.png"_s);
    QFile f(textFile);
    // The name says PNG but the content is text, so the refusal has to come from reading the file.
    // It is closed before the window opens it, so the text is on disk.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text");
    f.close();
    dialogs.answerOpenFile(textFile);
    click(u"jrtb"_s);
    // Saving ended the edit mode, yet the logo button still answers; otherwise the last dialog
    // would still be the Information from the save.
    EXPECT_EQ(dialogs.last().kind, Kind::Warning);
    EXPECT_FALSE(m_window->logo().isNull());
    EXPECT_FALSE(m_window->isEditing());
}

TEST_F(TxhdwformTest, PickingALayoutThenClosingAsksAndYesWrites)
{
    Txhdwform &w = open();
    pickLayout(u"A5送货单"_s);
    EXPECT_EQ(child<QLineEdit>(u"bbedit"_s)->text(), u"A5送货单"_s);
    EXPECT_TRUE(child<QLineEdit>(u"bbedit"_s)->hasFocus());
    // Choosing a layout starts an edit by itself, without the manager's edit button.
    EXPECT_TRUE(w.isEditing());

    dialogs.answerYes();
    click(u"closebtn"_s);
    // Exactly one dialog in the test so far: picking the layout asked nothing, and closing asked
    // once.
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().kind, Kind::Question);
    EXPECT_EQ(dialogs.last().caption, u"信息"_s);
    EXPECT_EQ(dialogs.last().text, u"您修改了这笔记录,要保存吗?"_s);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored().defaultLayout, u"A5送货单"_s);
}

TEST_F(TxhdwformTest, NoKeepsTheChangePendingForTheNextShowingAndSave)
{
    Txhdwform &w = open();
    pickLayout(u"A4送货单"_s);
    dialogs.answerNo();
    // Escape closes the same way as the close button.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // 否 writes nothing, but the window's own record keeps the pick, as the next line shows.
    EXPECT_EQ(stored().defaultLayout, u"三联送货单"_s);
    EXPECT_EQ(w.record().defaultLayout, u"A4送货单"_s);

    // Shows the same window again; the pending layout must not be replaced by the stored one.
    open();
    EXPECT_EQ(child<QLineEdit>(u"bbedit"_s)->text(), u"A4送货单"_s);
    EXPECT_TRUE(w.isEditing());
    click(u"savebtn"_s);
    EXPECT_EQ(dialogs.lastText(), u"资料已经保存!"_s);
    EXPECT_EQ(stored().defaultLayout, u"A4送货单"_s);

    // Saved: closing no longer asks.
    dialogs.clear();
    click(u"closebtn"_s);
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(TxhdwformTest, DailyNumberingSavedRestartsTheNextNoteNumberEachDay)
{
    const QDate today = QDate::currentDate();
    Numbering numbering(db());
    // Monthly numbering is the starting state: in May 2024 the first number would be 2024050001.
    EXPECT_EQ(numbering.offerNoteNumber(today), today.toString(u"yyyyMM"_s) + u"0001"_s);

    Txhdwform &w = open();
    QSignalSpy saved(&w, &Txhdwform::saved);
    click(u"ytgsDay"_s);
    EXPECT_TRUE(w.isEditing());
    click(u"sfsc"_s);
    click(u"savebtn"_s);
    // Must hold before the next line reads the first signal's argument.
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].value<CompanyRecord>().numberPeriod, u"每天从1开始"_s);

    const CompanyRecord r = stored();
    EXPECT_EQ(r.numberPeriod, u"每天从1开始"_s);
    EXPECT_TRUE(r.clearListAfterPrint);
    // The same Numbering object as before the save now gives a daily prefix, such as 202405060001
    // on 6 May 2024, so it must not hold on to the setting it first read.
    EXPECT_EQ(numbering.offerNoteNumber(today), today.toString(u"yyyyMMdd"_s) + u"0001"_s);

    // A custom prefix typed into zdgs.
    click(u"ytgsCustom"_s);
    QTest::keyClicks(child<QLineEdit>(u"zdgs"_s), u"A-"_s);
    EXPECT_EQ(w.customFormat(), u"A-"_s);
    click(u"savebtn"_s);
    // The custom text takes the place of the date altogether; only the four-digit counter follows
    // it.
    EXPECT_EQ(numbering.offerNoteNumber(today), u"A-0001"_s);
}

TEST_F(TxhdwformTest, ALongPastedNameIsRefusedWithAWordNotCut)
{
    open();
    click(u"bjzl"_s);
    // Taken from CompanyData so the test follows the field's width; it has to be below 300 for the
    // paste to be refused.
    const int width = CompanyData::maxLength(u"中文名称"_s);
    QString pasted;
    // Repeats five characters 60 times, four of them with a meaning in SQL or its patterns, to
    // make 300.
    for (int i = 0; i < 300; ++i)
        pasted += QStringView(u"'\"%;名").at(i % 5);
    QGuiApplication::clipboard()->setText(pasted);
    QLineEdit *name = child<QLineEdit>(u"zwmc"_s);
    name->setFocus();
    // With the whole text selected the paste would replace it, so the message counts the 300
    // pasted characters alone.
    name->selectAll();
    QTest::keySequence(name, QKeySequence::Paste);
    QCoreApplication::processEvents();
    EXPECT_EQ(name->text(), u"星河影像制作有限公司"_s) << "the box keeps what it held";
    ASSERT_EQ(dialogs.count(Kind::Warning), 1);
    EXPECT_EQ(dialogs.lastText(), u"中文名称最多只能输入%1个字符,现在是300个字符。"_s.arg(width));

    // What fits is taken as typed, quotes and all.
    QGuiApplication::clipboard()->setText(pasted.left(width));
    name->selectAll();
    QTest::keySequence(name, QKeySequence::Paste);
    EXPECT_EQ(name->text(), pasted.left(width));
    click(u"savebtn"_s);
    // Quotes, percent signs and semicolons must come back from the database unchanged.
    EXPECT_EQ(stored().chineseName, pasted.left(width));
}

} // namespace
