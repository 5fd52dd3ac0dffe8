// The designer driven through its real widgets: mouse drags, arrow keys, the property panel,
// undo and redo, and saving back to the template file.
#include "print/designer/ReportDesigner.h"
#include "print/Report.h"
#include "print/TemplateXml.h"
#include "print/designer/DesignerScene.h"
#include "print/designer/DesignerView.h"
#include "print/designer/PageSetupDialog.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;
using velmora::test::ScriptedDialogs;

namespace {

// Drives a real, visible designer on a private copy of a form and checks results in three places:
// the template in memory, the undo stack and the file read back from disk. SetUp copies and parses
// the form before the designer opens it, so m_original stays the reference for what saving may
// change. Tests act through mouse and key events, named child widgets and actions, or direct
// calls. Answers to dialogs are queued in m_dialogs before the step that opens them, because the
// dialogs would otherwise wait for a user.
class ReportDesignerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(u"form.fr3"_s);
        ASSERT_TRUE(QFile::copy(QStringLiteral(DESIGNER_FIXTURES_DIR "/form.fr3"), m_path));
        // QFile::copy carries the permissions over, so a read-only fixture would yield a copy the
        // save tests could not write.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        m_original = read(m_path);
        ASSERT_FALSE(m_original.isEmpty());
        ASSERT_TRUE(m_designer.openFile(m_path));
        m_designer.show();
        // Mouse events and the mapping from scene to view need a window that is laid out and on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_designer));
    }

    // Parses the file afresh, independently of the designer's state. It reports an error without
    // stopping, since a function that returns a value can't use ASSERT.
    static ReportTemplate read(const QString &path)
    {
        QString error;
        ReportTemplate t = TemplateXml::readFile(path, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return t;
    }

    // The reference points into the designer's current template, so tests copy the rect they need
    // before making an edit. An unknown name fails the test and yields an empty object in place of
    // a null dereference.
    const ReportObject &object(const QString &name) const
    {
        const auto *o = m_designer.currentTemplate().findObject(name);
        EXPECT_NE(o, nullptr) << name.toStdString();
        static const ReportObject none;
        return o ? *o : none;
    }

    // The result is in whole pixels, which is why positions reached by dragging are compared with
    // a tolerance.
    QPoint viewPoint(const QPointF &sceneMm) const { return m_designer.view()->mapFromScene(sceneMm); }

    QPoint centreOf(const QString &name) const
    {
        const ObjectRef ref = m_designer.findObject(name);
        return viewPoint(m_designer.scene()->objectCenter(ref));
    }

    void drag(QPoint from, QPoint to)
    {
        // Mouse events go to the viewport, the widget in which a graphics view receives them, and
        // not to the view itself.
        QWidget *viewport = m_designer.view()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // In steps, as a hand would, so the drag threshold is passed before the end point.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(viewport, from + (to - from) * i / 4);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }

    // Finds a widget or action by its object name, so renaming one in the designer breaks the
    // tests that use it. A miss is reported here, but null is still returned.
    template <typename T> T *child(const QString &name) const
    {
        T *w = m_designer.findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // Members are destroyed in reverse order, so the designer goes first, while the dialog script
    // and the directory with its open file still exist.
    QTemporaryDir m_dir;
    QString m_path;
    ReportTemplate m_original;
    ScriptedDialogs m_dialogs;
    ReportDesigner m_designer;
};

} // namespace

TEST_F(ReportDesignerTest, SavingWithoutEditsKeepsTheTemplate)
{
    EXPECT_FALSE(m_designer.isModified());
    EXPECT_EQ(m_designer.windowTitle(), u"报表设计 - form.fr3"_s);
    // "另存为" to a name typed without an extension.
    m_dialogs.answerSaveFile(m_dir.filePath(u"copy"_s));
    child<QAction>(u"saveAsAction"_s)->trigger();
    // The extension is expected to be added to the typed name, and both the file name and the
    // title must follow.
    const QString copy = m_dir.filePath(u"copy.fr3"_s);
    EXPECT_EQ(m_designer.fileName(), copy);
    EXPECT_EQ(m_designer.windowTitle(), u"报表设计 - copy.fr3"_s);
    EXPECT_EQ(read(copy), m_original);
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Goes further than comparing templates: the written bytes must equal a direct serialisation
    // of the original.
    EXPECT_EQ(file.readAll(), TemplateXml::toXml(m_original));
}

TEST_F(ReportDesignerTest, MouseDragMovesObjectUndoRedoAndSave)
{
    const QRectF before = object(u"gsmc"_s).rect;
    const double pxPerMm = m_designer.view()->pixelsPerMm();
    const QPoint from = centreOf(u"gsmc"_s);
    // The distance is set in mm and converted at the current zoom, so the test does not depend on
    // the screen's scale.
    drag(from, from + QPoint(qRound(10 * pxPerMm), qRound(5 * pxPerMm)));

    const QRectF moved = object(u"gsmc"_s).rect;
    // 0.2 mm allows for rounding the start and end points to whole pixels.
    EXPECT_NEAR(moved.left() - before.left(), 10, 0.2);
    EXPECT_NEAR(moved.top() - before.top(), 5, 0.2);
    EXPECT_EQ(moved.size(), before.size());
    EXPECT_TRUE(m_designer.isModified());
    // The drag sends four mouse moves, yet they must end up as one undo step.
    EXPECT_EQ(m_designer.undoStack()->count(), 1);
    EXPECT_EQ(m_designer.selection().objects, QList<ObjectRef>{m_designer.findObject(u"gsmc"_s)});

    m_designer.undo();
    EXPECT_EQ(object(u"gsmc"_s).rect, before);
    // Undoing back to the loaded state has to clear the modified flag, not just restore the
    // position.
    EXPECT_FALSE(m_designer.isModified());
    m_designer.redo();
    EXPECT_EQ(object(u"gsmc"_s).rect, moved);

    child<QAction>(u"saveAction"_s)->trigger();
    EXPECT_FALSE(m_designer.isModified());
    EXPECT_TRUE(m_designer.wasSaved());
    const ReportTemplate reloaded = read(m_path);
    ASSERT_NE(reloaded.findObject(u"gsmc"_s), nullptr);
    EXPECT_EQ(reloaded.findObject(u"gsmc"_s)->rect, moved);
    // Nothing else changed on the way through the file.
    ReportTemplate expected = m_original;
    // Takes the original and changes this one rect, so anything else altered or lost in saving
    // makes the comparison fail.
    expected.findObject(u"gsmc"_s)->rect = moved;
    EXPECT_EQ(reloaded, expected);
}

TEST_F(ReportDesignerTest, ClickWithoutMovingOnlySelects)
{
    const QPoint at = centreOf(u"je"_s);
    QTest::mouseClick(m_designer.view()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(m_designer.selection().objects, QList<ObjectRef>{m_designer.findObject(u"je"_s)});
    // A press and release in one place must leave no empty step on the undo stack.
    EXPECT_EQ(m_designer.undoStack()->count(), 0);
    EXPECT_EQ(child<QLineEdit>(u"nameEdit"_s)->text(), u"je"_s);

    // Clicking the empty part of a band selects the band; outside the page, nothing.
    const QRectF data = m_designer.scene()->bandRect(1);
    QTest::mouseClick(m_designer.view()->viewport(), Qt::LeftButton, {},
                      viewPoint(QPointF(data.right() - 5, data.center().y())));
    EXPECT_TRUE(m_designer.selection().objects.isEmpty());
    EXPECT_EQ(m_designer.selection().band, 1);
    EXPECT_EQ(child<QLineEdit>(u"bandDataset"_s)->text(), u"ddbst"_s);
}

TEST_F(ReportDesignerTest, ResizeWithTheCornerHandle)
{
    ASSERT_TRUE(m_designer.selectObject(u"je"_s));
    const ObjectRef ref = m_designer.findObject(u"je"_s);
    const QRectF before = object(u"je"_s).rect;
    // Object rects are relative to their band, so the band's origin is added to get the corner's
    // scene position.
    const QPointF corner = m_designer.scene()->bandRect(ref.band).topLeft() + before.bottomRight();
    const double pxPerMm = m_designer.view()->pixelsPerMm();
    const QPoint from = viewPoint(corner);
    drag(from, from + QPoint(qRound(6 * pxPerMm), qRound(4 * pxPerMm)));

    const QRectF after = object(u"je"_s).rect;
    // Dragging the bottom right corner must leave the opposite corner exactly where it was; only
    // the size has a pixel tolerance.
    EXPECT_EQ(after.topLeft(), before.topLeft());
    EXPECT_NEAR(after.width() - before.width(), 6, 0.3);
    EXPECT_NEAR(after.height() - before.height(), 4, 0.3);
    EXPECT_EQ(m_designer.undoStack()->count(), 1);
}

TEST_F(ReportDesignerTest, ArrowKeysNudgeAndMergeIntoOneStep)
{
    ASSERT_TRUE(m_designer.selectObject(u"gsmc"_s));
    const QRectF before = object(u"gsmc"_s).rect;
    DesignerView *view = m_designer.view();
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Up);
    // A plain arrow moves 0.5 mm and one with Shift 5 mm: three to the right give 1.5, and 5 down
    // less 0.5 up gives 4.5.
    EXPECT_EQ(object(u"gsmc"_s).rect, before.translated(1.5, 4.5));
    EXPECT_EQ(m_designer.undoStack()->count(), 1);

    m_designer.undo();
    EXPECT_EQ(object(u"gsmc"_s).rect, before);

    // There and back again leaves nothing to undo.
    m_designer.redo();
    m_designer.undo();
    // Starts from an empty stack, so the count below reflects only the two opposite nudges. They
    // merge, cancel out and must leave no step behind.
    m_designer.undoStack()->clear();
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(object(u"gsmc"_s).rect, before);
    EXPECT_EQ(m_designer.undoStack()->count(), 0);

    // The saved file holds the nudged position.
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_TRUE(m_designer.save());
    // One Shift+Left is 5 mm, and the vertical position is back at its start after the undo above.
    EXPECT_EQ(read(m_path).findObject(u"gsmc"_s)->rect, before.translated(-5, 0));
}

TEST_F(ReportDesignerTest, EditsStayWithinWhatTheFileFormatAccepts)
{
    // A line moved far right through the panel: its end would pass the format's limit.
    ASSERT_TRUE(m_designer.selectObject(u"Line1"_s));
    child<QDoubleSpinBox>(u"left"_s)->setValue(4990);
    // The start moves to 4990 as typed, while the end is held at MaxLengthMm, so the line gets
    // shorter instead of leaving the permitted range.
    EXPECT_EQ(object(u"Line1"_s).rect, QRectF(QPointF(4990, 30), QPointF(TemplateXml::MaxLengthMm, 30)));
    ASSERT_TRUE(m_designer.selectObject(u"je"_s));
    QTest::keyClick(m_designer.view(), Qt::Key_Up, Qt::ShiftModifier);
    // An absurd width is cut back to MaxLengthMm, which the saved rect below confirms.
    child<QDoubleSpinBox>(u"width"_s)->setValue(1e9);
    ASSERT_TRUE(m_designer.save());
    // Reading back is a check in itself, because read fails the test if the format refuses any
    // value.
    const ReportTemplate saved = read(m_path); // loads without error
    EXPECT_EQ(saved.findObject(u"je"_s)->rect, QRectF(100, 15, TemplateXml::MaxLengthMm, 6));
}

TEST_F(ReportDesignerTest, PropertyPanelEditsTextAsOneStep)
{
    ASSERT_TRUE(m_designer.selectObject(u"gsmc"_s));
    auto *text = child<QPlainTextEdit>(u"textEdit"_s);
    ASSERT_EQ(text->toPlainText(), u"公司名称"_s);
    // With everything selected, the first key replaces the old text, so this deletion belongs to
    // the same undo step as the typing.
    text->selectAll();
    QTest::keyClicks(text, u"Velmora"_s);
    EXPECT_EQ(object(u"gsmc"_s).text, u"Velmora"_s);
    EXPECT_EQ(m_designer.undoStack()->count(), 1); // the typing, not one step per letter
    EXPECT_EQ(text->toPlainText(), u"Velmora"_s);  // the panel did not reset the box while typing

    m_designer.undo();
    EXPECT_EQ(object(u"gsmc"_s).text, u"公司名称"_s);
    // Undo has to refresh the panel as well as the template, or the box would go on showing the
    // undone text.
    EXPECT_EQ(text->toPlainText(), u"公司名称"_s);
}

TEST_F(ReportDesignerTest, RenamingRefusesEmptyAndTakenNames)
{
    ASSERT_TRUE(m_designer.selectObject(u"je"_s));
    auto *name = child<QLineEdit>(u"nameEdit"_s);
    struct Case {
        QString typed;
        QString expectedName;
        QString warning;
    };
    // The cases run in turn on the same object: two refused names leave it as je, then the
    // accepted one renames it.
    const Case cases[] = {
        {u"gsmc"_s, u"je"_s, u"对象名称“gsmc”已经存在"_s},
        {u""_s, u"je"_s, u"对象名称不能为空"_s},
        {u"jexx"_s, u"jexx"_s, QString()},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so an accepted name is seen to raise no warning and doesn't pick
        // up the text of the previous one.
        m_dialogs.clear();
        name->setText(c.typed);
        // Setting the text from code does not emit editingFinished, so the signal is sent by hand
        // to make the panel commit the name.
        Q_EMIT name->editingFinished();
        EXPECT_EQ(m_designer.selection().objects.size(), 1);
        // Looked up by position and not by name, since the name is what changes.
        EXPECT_EQ(m_designer.currentTemplate().pages[0].bands[0].objects[1].name, c.expectedName);
        EXPECT_EQ(m_dialogs.lastText(), c.warning);
        EXPECT_EQ(name->text(), c.expectedName);
    }
}

TEST_F(ReportDesignerTest, AddAndDeleteObjects)
{
    // With the data band selected, a new text goes into it and is selected.
    m_designer.setSelection({0, {}, 1});
    child<QAction>(u"addTextAction"_s)->trigger();
    const ObjectRef added = m_designer.findObject(u"Memo1"_s);
    // References are band and then index, so the new text stands second in band 1, behind the
    // object already there.
    EXPECT_EQ(added, (ObjectRef{1, 1}));
    EXPECT_EQ(m_designer.selection().objects, QList<ObjectRef>{added});
    EXPECT_EQ(object(u"Memo1"_s).kind, ObjectKind::Text);

    child<QAction>(u"addBarcodeAction"_s)->trigger();
    // The form already has a barcode1. Names are compared with case, so Barcode1 is still free for
    // the new object.
    EXPECT_EQ(m_designer.findObject(u"Barcode1"_s), (ObjectRef{1, 2}));

    // Delete key on the view removes the selection; undo brings it back.
    QTest::keyClick(m_designer.view(), Qt::Key_Delete);
    EXPECT_FALSE(m_designer.findObject(u"Barcode1"_s).isValid());
    m_designer.undo();
    // Undo must put the object back at its old index, not merely somewhere in the band.
    EXPECT_EQ(m_designer.findObject(u"Barcode1"_s), (ObjectRef{1, 2}));

    // Several at once, from different bands.
    m_designer.setSelection({0, {{0, 0}, {1, 1}}, -1});
    child<QAction>(u"deleteAction"_s)->trigger();
    EXPECT_FALSE(m_designer.findObject(u"gsmc"_s).isValid());
    EXPECT_FALSE(m_designer.findObject(u"Memo1"_s).isValid());
    // With Memo1 gone from index 1, the barcode moves up from 2 to 1. The deletion has to cope
    // with such shifts when it removes several objects.
    EXPECT_EQ(m_designer.findObject(u"Barcode1"_s), (ObjectRef{1, 1}));

    ASSERT_TRUE(m_designer.save());
    const ReportTemplate saved = read(m_path);
    EXPECT_EQ(saved.objectNames(),
              (QStringList{u"je"_s, u"Line1"_s, u"barcode1"_s, u"mc"_s, u"Barcode1"_s, u"page"_s}));
}

TEST_F(ReportDesignerTest, AddAndDeleteBands)
{
    m_designer.addBand(BandKind::ReportSummary);
    const auto &bands = m_designer.currentTemplate().pages[0].bands;
    ASSERT_EQ(bands.size(), 4);
    EXPECT_EQ(bands[3].kind, BandKind::ReportSummary);
    // Generated names join the kind and a counter, here the first summary band on the page.
    EXPECT_EQ(bands[3].name, u"ReportSummary1"_s);
    EXPECT_EQ(m_designer.selection().band, 3);

    // Deleting the band of a selected object takes its objects along.
    ASSERT_TRUE(m_designer.selectObject(u"mc"_s));
    // No band is selected directly; the action works out the band from the selected object mc.
    child<QAction>(u"deleteBandAction"_s)->trigger();
    EXPECT_EQ(m_designer.currentTemplate().pages[0].bands.size(), 3);
    EXPECT_FALSE(m_designer.findObject(u"mc"_s).isValid());
    // One undo restores the band together with the objects it held.
    m_designer.undo();
    EXPECT_TRUE(m_designer.findObject(u"mc"_s).isValid());
}

TEST_F(ReportDesignerTest, PageSetupAndBackgroundSurviveSaving)
{
    // A copy of the page, so the edits stay outside the designer until applyPageSetup takes them
    // over.
    ReportPage geometry = m_designer.currentTemplate().pages[0];
    geometry.paper = PaperSize::A5;
    geometry.landscape = true;
    geometry.feed = PaperFeed::Form;
    geometry.margins = {8, 6, 8, 6};
    m_designer.applyPageSetup(geometry);

    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(250, 230, 200));
    const QString pictureFile = m_dir.filePath(u"form.png"_s);
    ASSERT_TRUE(picture.save(pictureFile));
    m_dialogs.answerOpenFile(pictureFile);
    child<QAction>(u"chooseBackgroundAction"_s)->trigger();
    // Page setup and background are one undo step each.
    EXPECT_EQ(m_designer.undoStack()->count(), 2);

    ASSERT_TRUE(m_designer.save());
    const ReportPage saved = read(m_path).pages[0];
    EXPECT_EQ(saved.paper, PaperSize::A5);
    EXPECT_TRUE(saved.landscape);
    EXPECT_EQ(saved.feed, PaperFeed::Form);
    // A5 is 148 by 210 mm upright, so landscape swaps the sides.
    EXPECT_EQ(saved.pageSize(), QSizeF(210, 148));
    EXPECT_EQ(saved.margins, QMarginsF(8, 6, 8, 6));
    // The picture's size is taken from the reloaded template, so the image must have been written
    // with it.
    EXPECT_EQ(saved.background.size(), QSize(40, 20));

    child<QAction>(u"clearBackgroundAction"_s)->trigger();
    ASSERT_TRUE(m_designer.save());
    EXPECT_TRUE(read(m_path).pages[0].background.isNull());
}

TEST_F(ReportDesignerTest, ClosingWithChangesAsksToSave)
{
    ASSERT_TRUE(m_designer.selectObject(u"gsmc"_s));
    m_designer.nudge(0, 1);

    // Queued first, because reject opens the question and waits for its answer before returning.
    m_dialogs.answerYes();
    m_designer.reject();
    ASSERT_EQ(m_dialogs.count(ScriptedDialogs::Kind::Question), 1);
    EXPECT_EQ(m_dialogs.last().text, u"报表已修改，是否保存？"_s);
    EXPECT_FALSE(m_designer.isVisible());
    // Model and file agree, which shows that the answer yes wrote the change before closing.
    EXPECT_EQ(read(m_path).findObject(u"gsmc"_s)->rect, object(u"gsmc"_s).rect);

    // "否" closes without writing.
    m_designer.show();
    // The save above left the designer unmodified, so a new change is needed for the question to
    // appear again.
    m_designer.nudge(0, 1);
    m_dialogs.answerNo();
    m_designer.reject();
    EXPECT_FALSE(m_designer.isVisible());
    // The designer still holds the nudged position while the file keeps the earlier one.
    EXPECT_NE(read(m_path).findObject(u"gsmc"_s)->rect, object(u"gsmc"_s).rect);

    // Unchanged: no question.
    m_dialogs.clear();
    ReportDesigner other;
    ASSERT_TRUE(other.openFile(m_path));
    other.show();
    other.reject();
    // The second designer opens and closes without an edit, so no dialog of any kind may have
    // appeared.
    EXPECT_TRUE(m_dialogs.isEmpty());
}

TEST_F(ReportDesignerTest, DamagedFileIsNotOpenedMissingOneStartsEmpty)
{
    const QString damaged = m_dir.filePath(u"damaged.fr3"_s);
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cut off in the middle of a tag, so the XML can't be parsed.
    file.write("<report version=\"1\"><page paper=");
    // Closing flushes the text to disk before the designer reads the same path.
    file.close();
    ReportDesigner designer;
    EXPECT_FALSE(designer.openFile(damaged));
    ASSERT_EQ(m_dialogs.count(ScriptedDialogs::Kind::Error), 1);
    EXPECT_TRUE(m_dialogs.lastText().startsWith(u"无法读取报表模板 damaged.fr3"_s));

    // A template that does not exist yet opens on an empty page and is created on saving.
    const QString fresh = m_dir.filePath(u"sptm.fr3"_s);
    ASSERT_TRUE(designer.openFile(fresh));
    // A template started from nothing counts as unmodified until something is added to it.
    EXPECT_FALSE(designer.isModified());
    designer.addObject(ObjectKind::Barcode);
    ASSERT_TRUE(designer.save());
    const ReportTemplate created = read(fresh);
    ASSERT_EQ(created.pages.size(), 1);
    // Only the added barcode is there, so the starting page brings no objects of its own.
    EXPECT_EQ(created.objectNames(), QStringList{u"Barcode1"_s});
}

TEST_F(ReportDesignerTest, DesignsALoadedReportAndHandsBackWhatWasSaved)
{
    Report report;
    ASSERT_TRUE(report.load(m_path));
    ASSERT_TRUE(report.setText(u"gsmc"_s, u"某某影像"_s)); // filled by the caller before designing
    const QRectF before = report.templ().findObject(u"gsmc"_s)->rect;

    // Runs inside the modal designer's event loop.
    auto operate = [this](bool saveOnClose) {
        // The timer must be set before design is called: design blocks in its own event loop, and
        // the queued call runs inside it.
        QTimer::singleShot(0, [this, saveOnClose] {
            ReportDesigner *open = nullptr;
            // The modal designer is created inside design and not handed out, so it is searched
            // for among the top-level windows, leaving out the fixture's own designer, which is
            // visible too.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<ReportDesigner *>(w); d && d != &m_designer && d->isVisible())
                    open = d;
            ASSERT_NE(open, nullptr);
            // The designer must show the text the caller filled in, not the one stored in the
            // file.
            EXPECT_EQ(open->currentTemplate().findObject(u"gsmc"_s)->text, u"某某影像"_s);
            ASSERT_TRUE(open->selectObject(u"gsmc"_s));
            open->nudge(2, 0);
            if (saveOnClose)
                m_dialogs.answerYes();
            else
                m_dialogs.answerNo();
            open->reject();
        });
    };

    operate(false);
    // Closing without saving returns false and must leave the caller's report at its old position.
    EXPECT_FALSE(ReportDesigner::design(report, nullptr));
    EXPECT_EQ(report.templ().findObject(u"gsmc"_s)->rect, before);

    operate(true);
    EXPECT_TRUE(ReportDesigner::design(report, nullptr));
    // A save returns true, and the new position reaches both the report in memory and the file.
    EXPECT_EQ(report.templ().findObject(u"gsmc"_s)->rect, before.translated(2, 0));
    EXPECT_EQ(report.fileName(), m_path);
    EXPECT_EQ(read(m_path).findObject(u"gsmc"_s)->rect, before.translated(2, 0));
}

TEST(PageSetup, ShowsAndReturnsHowThePaperIsFed)
{
    ReportPage page;
    page.feed = PaperFeed::Form;
    // The dialog is never shown; it fills its widgets when constructed, and result reads them at
    // any time.
    velmora::print::PageSetupDialog dialog(page);
    auto *feed = dialog.findChild<QComboBox *>(u"feed"_s);
    ASSERT_TRUE(feed);
    // Index 1 stands for Form and index 0 for Sheet, so reordering the combo box entries would
    // change what is returned.
    EXPECT_EQ(feed->currentIndex(), 1);
    EXPECT_EQ(dialog.result().feed, PaperFeed::Form);
    feed->setCurrentIndex(0);
    EXPECT_EQ(dialog.result().feed, PaperFeed::Sheet);
}
