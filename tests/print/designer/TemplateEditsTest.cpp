// The designer's edits on a plain template, without any widget: each kind applied through its
// undo command, then undone and redone.
#include "print/designer/TemplateEdits.h"
#include "core/UserError.h"
#include "print/TemplateXml.h"
#include "print/designer/TemplateEditCommand.h"

#include <QUndoStack>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;
using Kind = TemplateEditCommand::Kind;

namespace {

ReportObject object(ObjectKind kind, const QString &name, QRectF rect)
{
    ReportObject o;
    o.kind = kind;
    o.name = name;
    o.rect = rect;
    return o;
}

// A title band with a text and a picture, a data band with a text and a line.
ReportTemplate fixture()
{
    ReportPage page;
    page.backgroundFile = u"form.png"_s;
    Band title;
    title.kind = BandKind::ReportTitle;
    title.name = u"ReportTitle1"_s;
    title.height = 20;
    title.objects = {object(ObjectKind::Text, u"title"_s, {12.7, 5, 60, 8}),
                     object(ObjectKind::Picture, u"logo"_s, {100, 2, 20, 15})};
    title.objects[1].pictureFile = u"logo.png"_s;
    Band data;
    data.kind = BandKind::MasterData;
    data.name = u"MasterData1"_s;
    data.dataset = u"rows"_s;
    data.height = 8;
    // The line is a rectangle spanned by its end points (0, 7) and (100, 7), so its height is 0.
    // An edit that moves it has to carry both ends.
    data.objects = {object(ObjectKind::Text, u"qty"_s, {0, 0, 20, 6}),
                    object(ObjectKind::Line, u"rule"_s, QRectF(QPointF(0, 7), QPointF(100, 7)))};
    // The order fixes the references used by the tests: an ObjectRef is band index, then object
    // index, so {0, 0} is title, {0, 1} logo, {1, 0} qty and {1, 1} rule. Reordering here would
    // silently point the cases at other objects.
    page.bands = {title, data};
    ReportTemplate t;
    t.pages = {page};
    return t;
}

QImage image(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // QImage leaves the pixels of a new picture uninitialised, so they are filled to give the same
    // content on each run.
    picture.fill(Qt::gray);
    return picture;
}

using Edit = TemplateEditCommand::Edit;
using Check = std::function<void(const ReportPage &page, const DesignerSelection &sel)>;

// One row of the table: setup, if there is one, alters the fixture first, edit then runs inside
// the undo command, and check looks at page 0 and at the selection the command handed back.
struct Case {
    const char *name;
    Kind kind;
    DesignerSelection selection;
    Edit edit;
    Check check;
    std::function<void(ReportTemplate &)> setup = {};
};

// The last member is the index of the selected band. It is -1 for none, because 0 is already a
// real band.
const DesignerSelection Nothing{0, {}, -1};

DesignerSelection objects(QList<ObjectRef> refs)
{
    // Selecting objects leaves the band index at -1, so an edit that needs a band has to find it
    // through the object references.
    return {0, std::move(refs), -1};
}

DesignerSelection band(int b)
{
    return {0, {}, b};
}

QStringList names(const Band &band)
{
    QStringList result;
    for (const ReportObject &o : band.objects)
        result << o.name;
    return result;
}

} // namespace

// Each case runs on its own fixture through a real QUndoStack, and both the template and the
// selection are compared after push, undo and redo.
TEST(TemplateEdits, EachKindAppliesUndoesAndRedoes)
{
    // The lambdas below capture nothing and can still read this, because it is a constexpr passed
    // on by value.
    constexpr double limit = TemplateXml::MaxLengthMm;
    const Case cases[] = {
        {"add object to the selected band", Kind::AddObject, band(1),
         [](ReportTemplate &t, DesignerSelection &s) { TemplateEdits::addObject(t, s, ObjectKind::Barcode); },
         [](const ReportPage &p, const DesignerSelection &s) {
             // ASSERT keeps index 2 from being read when the object is missing. It returns from
             // this lambda alone, so the loop below still goes on to undo and redo.
             ASSERT_EQ(p.bands[1].objects.size(), 3);
             const ReportObject &o = p.bands[1].objects[2];
             EXPECT_EQ(o.name, u"Barcode1"_s);
             EXPECT_EQ(o.text, u"123456789012"_s);
             EXPECT_EQ(o.rect, QRectF(8, 8, 50, 15)); // cascaded past the band's two objects
             EXPECT_EQ(s, objects({{1, 2}}));
         }},
        {"add object to a page without bands", Kind::AddObject, Nothing,
         [](ReportTemplate &t, DesignerSelection &s) { TemplateEdits::addObject(t, s, ObjectKind::Text); },
         [](const ReportPage &p, const DesignerSelection &s) {
             // The page had no band to hold the object, so the edit first creates a ReportTitle
             // band. The new object is then the first of the first band, {0, 0}.
             ASSERT_EQ(p.bands.size(), 1);
             EXPECT_EQ(p.bands[0].kind, BandKind::ReportTitle);
             EXPECT_EQ(names(p.bands[0]), QStringList{u"Memo1"_s});
             EXPECT_EQ(p.bands[0].objects[0].text, u"文本"_s);
             EXPECT_EQ(s, objects({{0, 0}}));
         },
         [](ReportTemplate &t) { t.pages[0].bands.clear(); }},
        {"delete objects of two bands", Kind::DeleteObjects, objects({{1, 1}, {0, 0}}),
         &TemplateEdits::deleteObjects,
         [](const ReportPage &p, const DesignerSelection &s) {
             // With title gone, logo slides from index 1 to 0. The old reference {0, 0} would now
             // name logo, which is why the selection has to end up empty.
             EXPECT_EQ(names(p.bands[0]), QStringList{u"logo"_s});
             EXPECT_EQ(names(p.bands[1]), QStringList{u"qty"_s});
             EXPECT_TRUE(s.isEmpty());
         }},
        {"move rounds away binary noise", Kind::MoveObjects, Nothing,
         [](ReportTemplate &t, DesignerSelection &s) {
             // The references are passed in and the selection is Nothing: a move acts on the
             // objects it is given, not on the selected ones.
             TemplateEdits::moveObjects(t, s, {{0, 0}, {1, 1}}, QPointF(0.1, -0.3));
         },
         [](const ReportPage &p, const DesignerSelection &) {
             // Exact: QRectF's own comparison is fuzzy and would let 12.799999999999999 pass.
             ASSERT_NE(12.7 + 0.1, 12.8);
             const QRectF r = p.bands[0].objects[0].rect;
             EXPECT_EQ(r.left(), 12.8);
             EXPECT_EQ(r.top(), 4.7);
             EXPECT_EQ(r.size(), QSizeF(60, 8));
             // Both ends of the line shift by the same delta: x from 0 and 100 to 0.1 and 100.1, y
             // from 7 to 6.7.
             EXPECT_EQ(p.bands[1].objects[1].rect, QRectF(QPointF(0.1, 6.7), QPointF(100.1, 6.7)));
             EXPECT_EQ(p.bands[1].objects[0].rect, QRectF(0, 0, 20, 6)); // not named, not moved
         }},
        {"move a line past the file's limit", Kind::MoveObjects, Nothing,
         [](ReportTemplate &t, DesignerSelection &s) {
             TemplateEdits::moveObjects(t, s, {{1, 1}}, {limit, 0});
         },
         [](const ReportPage &p, const DesignerSelection &) {
             // The ends are limited separately. The left one lands on 0 + limit, the right one
             // would reach 100 + limit and is cut back, so the line shrinks to a point at the
             // limit.
             EXPECT_EQ(p.bands[1].objects[1].rect, QRectF(QPointF(limit, 7), QPointF(limit, 7)));
         }},
        {"resize keeps sizes within the file's limits", Kind::ResizeObject, Nothing,
         [](ReportTemplate &t, DesignerSelection &s) {
             TemplateEdits::resizeObject(t, s, {1, 0}, {1, 2, -5, 1e9});
         },
         [](const ReportPage &p, const DesignerSelection &) {
             // The width of -5 becomes 0 and the height of 1e9 becomes limit. The limit applies to
             // the height itself, not to the bottom edge, which lies at 2 + limit.
             EXPECT_EQ(p.bands[1].objects[0].rect, QRectF(1, 2, 0, limit));
         }},
        {"change a property of the selected object", Kind::ChangeObject, objects({{0, 0}}),
         [](ReportTemplate &t, DesignerSelection &s) {
             TemplateEdits::changeObject(t, s, [](ReportObject &o) {
                 o.text = u"Velmora"_s;
                 o.rect.setWidth(-3);
             });
         },
         [](const ReportPage &p, const DesignerSelection &) {
             EXPECT_EQ(p.bands[0].objects[0].text, u"Velmora"_s);
             // The callback is free to write any rectangle; the width of -3 it left is raised to 0
             // afterwards, while position and height stay.
             EXPECT_EQ(p.bands[0].objects[0].rect, QRectF(12.7, 5, 0, 8));
         }},
        {"rename", Kind::RenameObject, objects({{1, 0}}),
         [](ReportTemplate &t, DesignerSelection &s) { TemplateEdits::renameObject(t, s, u"amount"_s); },
         [](const ReportPage &p, const DesignerSelection &) {
             // The extra parentheses are needed because the preprocessor does not treat braces as
             // grouping and would split the macro's arguments at the comma in the list.
             EXPECT_EQ(names(p.bands[1]), (QStringList{u"amount"_s, u"rule"_s}));
         }},
        {"picture too large is shrunk and embedded", Kind::SetPicture, objects({{0, 1}}),
         [](ReportTemplate &t, DesignerSelection &s) {
             // The width is twice the permitted side, so the picture has to be scaled down before
             // it is stored.
             TemplateEdits::setPicture(t, s, image(TemplateXml::MaxImageSide * 2, 10));
         },
         [](const ReportPage &p, const DesignerSelection &) {
             const ReportObject &o = p.bands[0].objects[1];
             EXPECT_EQ(o.image.width(), TemplateXml::MaxImageSide);
             // The embedded image replaces the reference to logo.png; the object does not keep
             // both sources.
             EXPECT_TRUE(o.pictureFile.isEmpty());
         }},
        {"add band", Kind::AddBand, objects({{0, 0}}),
         [](ReportTemplate &t, DesignerSelection &s) { TemplateEdits::addBand(t, s, BandKind::PageFooter); },
         [](const ReportPage &p, const DesignerSelection &s) {
             ASSERT_EQ(p.bands.size(), 3);
             EXPECT_EQ(p.bands[2].name, u"PageFooter1"_s);
             EXPECT_EQ(p.bands[2].height, 10);
             // The band is appended as index 2, and the selection moves from the object selected
             // before to the new band.
             EXPECT_EQ(s, band(2));
         }},
        {"delete the band of the selected object", Kind::DeleteBand, objects({{1, 1}}),
         &TemplateEdits::deleteBand,
         [](const ReportPage &p, const DesignerSelection &s) {
             // No band index is selected here. The band to delete comes from the selected object's
             // reference {1, 1}, and the selection is emptied because that object goes with its
             // band.
             ASSERT_EQ(p.bands.size(), 1);
             EXPECT_EQ(p.bands[0].name, u"ReportTitle1"_s);
             EXPECT_TRUE(s.isEmpty());
         }},
        {"resize band, never below zero", Kind::ResizeBand, Nothing,
         [](ReportTemplate &t, DesignerSelection &s) { TemplateEdits::resizeBand(t, s, 0, -4); },
         [](const ReportPage &p, const DesignerSelection &) { EXPECT_EQ(p.bands[0].height, 0); }},
        {"change a property of the selected band", Kind::ChangeBand, band(1),
         [](ReportTemplate &t, DesignerSelection &s) {
             TemplateEdits::changeBand(t, s, [](Band &b) { b.dataset = u"lines"_s; });
         },
         [](const ReportPage &p, const DesignerSelection &) { EXPECT_EQ(p.bands[1].dataset, u"lines"_s); }},
        {"page set-up", Kind::SetPageGeometry, Nothing,
         [](ReportTemplate &t, DesignerSelection &s) {
             ReportPage geometry;
             geometry.paper = PaperSize::A5;
             geometry.landscape = true;
             geometry.margins = {8, 6, 8, 6};
             TemplateEdits::setPageGeometry(t, s, geometry);
         },
         [](const ReportPage &p, const DesignerSelection &) {
             // A5 is 148 by 210 upright; landscape swaps the two sides.
             EXPECT_EQ(p.pageSize(), QSizeF(210, 148));
             EXPECT_EQ(p.margins, QMarginsF(8, 6, 8, 6));
             EXPECT_EQ(p.bands.size(), 2); // the geometry's own bands are not taken
             // The geometry page names no background file, yet form.png survives: paper,
             // orientation and margins are taken over, the rest of the page is kept.
             EXPECT_EQ(p.backgroundFile, u"form.png"_s);
         }},
        {"background embedded in place of its file", Kind::SetBackground, Nothing,
         [](ReportTemplate &t, DesignerSelection &s) { TemplateEdits::setBackground(t, s, image(40, 20)); },
         [](const ReportPage &p, const DesignerSelection &) {
             EXPECT_EQ(p.background.size(), QSize(40, 20));
             EXPECT_TRUE(p.backgroundFile.isEmpty());
         }},
        {"background cleared", Kind::SetBackground, Nothing,
         [](ReportTemplate &t, DesignerSelection &s) { TemplateEdits::setBackground(t, s, QImage()); },
         [](const ReportPage &p, const DesignerSelection &) {
             // The fixture has a background by file name alone, so a null image must also empty
             // that name; otherwise the file would still supply a background.
             EXPECT_TRUE(p.background.isNull());
             EXPECT_TRUE(p.backgroundFile.isEmpty());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportTemplate model = fixture();
        // Calling an empty std::function throws, and most cases leave setup empty.
        if (c.setup)
            c.setup(model);
        // Copied after setup, since undo has to return to the state the command was created from
        // and not to the plain fixture.
        const ReportTemplate original = model;
        DesignerSelection shown = c.selection;
        // Declared after model and shown, which the command's callback holds by reference, so the
        // stack and its commands are destroyed before them.
        QUndoStack stack;
        auto command =
            TemplateEditCommand::create(c.kind, QString::fromUtf8(c.name), model, c.selection, c.edit,
                                        [&](const ReportTemplate &t, const DesignerSelection &s) {
                                            // This callback is the one way the command reaches the
                                            // test's state; push, undo and redo all deliver their
                                            // template and selection through it.
                                            model = t;
                                            shown = s;
                                        });
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(model, original); // creating changes nothing yet
        // QUndoStack takes ownership, hence release(), and calls redo() within push. That first
        // redo applies the edit, so the result can be checked right after it.
        stack.push(command.release());
        c.check(model.pages[0], shown);
        const ReportTemplate edited = model;
        const DesignerSelection selected = shown;

        stack.undo();
        EXPECT_EQ(model, original);
        // Undo brings back the selection too, so references into the template match its restored
        // content.
        EXPECT_EQ(shown, c.selection);
        stack.redo();
        EXPECT_EQ(model, edited);
        EXPECT_EQ(shown, selected);
    }
}

// create() answers with a null pointer when the edit leaves the template as it was, which keeps
// empty steps off the undo stack.
TEST(TemplateEdits, EditsThatChangeNothingMakeNoCommand)
{
    const std::pair<const char *, Edit> edits[] = {
        {"property with two objects selected",
         [](ReportTemplate &t, DesignerSelection &s) {
             // The edit sets the selection itself because create() below starts each entry with
             // Nothing. It also shows that a changed selection alone does not make a command.
             s = objects({{0, 0}, {1, 0}});
             // A property change needs exactly one selected object here; with two, neither text is
             // touched.
             TemplateEdits::changeObject(t, s, [](ReportObject &o) { o.text = u"x"_s; });
         }},
        {"rename to the same name",
         [](ReportTemplate &t, DesignerSelection &s) {
             s = objects({{0, 0}});
             TemplateEdits::renameObject(t, s, u"title"_s);
         }},
        {"band property with no band selected",
         [](ReportTemplate &t, DesignerSelection &s) {
             TemplateEdits::changeBand(t, s, [](Band &b) { b.height = 99; });
         }},
        {"delete band with nothing selected", &TemplateEdits::deleteBand},
        {"picture with nothing selected",
         [](ReportTemplate &t, DesignerSelection &s) { TemplateEdits::setPicture(t, s, image(4, 4)); }},
    };
    const ReportTemplate model = fixture();
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        // The apply callback may stay empty, as no command exists that could call it. The kind is
        // the same for all entries, since the outcome depends on the edit's effect.
        EXPECT_EQ(TemplateEditCommand::create(Kind::ChangeObject, u"x"_s, model, Nothing, edit, {}), nullptr);
    }
}

TEST(TemplateEdits, RenamingRefusesEmptyAndTakenNames)
{
    // The name "rule" belongs to an object in the data band while the renamed one sits in the
    // title band, so names must be unique across bands.
    const std::pair<QString, QString> cases[] = {
        {QString(), u"对象名称不能为空"_s},
        {u"rule"_s, u"对象名称“rule”已经存在"_s},
    };
    for (const auto &[name, message] : cases) {
        ReportTemplate model = fixture();
        DesignerSelection sel = objects({{0, 0}});
        try {
            TemplateEdits::renameObject(model, sel, name);
            // Reached when no exception was thrown. The failure is not fatal, so the remaining
            // checks and names still run.
            ADD_FAILURE() << "renamed to " << name.toStdString();
        } catch (const velmora::core::UserError &e) {
            EXPECT_EQ(e.message(), message);
            EXPECT_EQ(e.caption(), u"信息"_s);
        }
        // A refused name must leave no trace, so the check for it has to come before the object is
        // written.
        EXPECT_EQ(model, fixture());
    }
}

// Commands with equal kind and tag collapse into one undo step, as wanted for a series of small
// moves. The test builds two steps, merges within each, and then undoes what is left.
TEST(TemplateEdits, OnlyEditsOfOneKindAndTagMerge)
{
    ReportTemplate model = fixture();
    // Writing the result back to model matters for the following calls: each create() starts from
    // the template the previous push left behind.
    auto apply = [&](const ReportTemplate &t, const DesignerSelection &) { model = t; };
    auto move = [](QPointF delta) {
        // delta is captured by value, because the returned lambda outlives the call to move.
        return [delta](ReportTemplate &t, DesignerSelection &s) {
            TemplateEdits::moveObjects(t, s, {{0, 0}}, delta);
        };
    };
    QUndoStack stack;
    stack.push(
        TemplateEditCommand::create(Kind::MoveObjects, u"m"_s, model, Nothing, move({1, 0}), apply, u"a"_s)
            .release());
    // On push the stack offers this command to the one on top, which absorbs it; the stack then
    // deletes the absorbed one.
    stack.push(
        TemplateEditCommand::create(Kind::MoveObjects, u"m"_s, model, Nothing, move({0, 2}), apply, u"a"_s)
            .release());
    EXPECT_EQ(stack.count(), 1);
    // Both moves are in effect although one step remains: 12.7 + 1 = 13.7 and 5 + 2 = 7.
    EXPECT_EQ(model.pages[0].bands[0].objects[0].rect.topLeft(), QPointF(13.7, 7));

    // The same tag on another kind of edit is a step of its own.
    const Edit resize = [](ReportTemplate &t, DesignerSelection &s) {
        // The position is the one the moves ended at, so this step changes the size alone, from 60
        // by 8 to 5 by 5.
        TemplateEdits::resizeObject(t, s, {0, 0}, {13.7, 7, 5, 5});
    };
    stack.push(TemplateEditCommand::create(Kind::ResizeObject, u"r"_s, model, Nothing, resize, apply, u"a"_s)
                   .release());
    EXPECT_EQ(stack.count(), 2);

    // Back where the merged moves started: the step goes away.
    stack.push(TemplateEditCommand::create(
                   Kind::ResizeObject, u"r"_s, model, Nothing,
                   [](ReportTemplate &t, DesignerSelection &s) {
                       // Size 60 by 8 is what the object had before the first resize. The two
                       // resizes merge into a step without effect, and the stack drops it, going
                       // from 2 to 1.
                       TemplateEdits::resizeObject(t, s, {0, 0}, {13.7, 7, 60, 8});
                   },
                   apply, u"a"_s)
                   .release());
    EXPECT_EQ(stack.count(), 1);
    // The step left is the merged move, so a single undo takes back both moves.
    stack.undo();
    EXPECT_EQ(model, fixture());
}
