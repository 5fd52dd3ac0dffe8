/*
 * Edits a report template in a modal dialog with a page view, a property panel and a toolbar. User
 * actions that change the template end in edit(), which turns a function on the template into a
 * command on the undo stack; the command hands a whole template and selection back to
 * applyState(), and showState() redraws everything from them. The scene holds the current
 * selection, while m_template and m_page hold what it shows, so the scene must be rebuilt before a
 * selection is set or read. m_session is a counter that goes into the merge tags and keeps
 * unrelated edits from joining into one undo step.
 */
#include "print/designer/ReportDesigner.h"

#include "core/Texts.h"
#include "print/Renderer.h"
#include "print/Report.h"
#include "print/TemplateXml.h"
#include "print/designer/DesignerNames.h"
#include "print/designer/DesignerScene.h"
#include "print/designer/DesignerView.h"
#include "print/designer/PageSetupDialog.h"
#include "print/designer/PropertyPanel.h"
#include "print/designer/TemplateEditCommand.h"
#include "print/designer/TemplateEdits.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// The parent owns the action. The object name lets the action be looked up with findChild().
QAction *makeAction(QObject *parent, const QString &objectName, const QString &text)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(objectName);
    return action;
}

} // namespace

// The order matters: buildUi() connects to m_undo, and setTemplate() refreshes the scene, panel
// and actions that buildUi() creates. The empty template given here receives a default page, so
// m_page has a page to refer to from the start.
ReportDesigner::ReportDesigner(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"ReportDesigner"_s);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    m_undo = new QUndoStack(this);
    buildUi();
    setTemplate(ReportTemplate{}, QString());
    resize(1180, 780);
}

ReportDesigner::~ReportDesigner()
{
    // The commands call back into the designer; drop them before the members go.
    m_undo->clear();
    // Children losing the focus while QWidget deletes them (the zoom box commits its
    // text) must not reach this object any more.
    m_zoomBox->disconnect(this);
    m_view->disconnect(this);
}

// Some handlers connected early, such as the zoom actions, use m_view before it is created further
// down. That works because they run only when triggered; direct connections to the view, scene and
// panel have to wait until those objects exist.
void ReportDesigner::buildUi()
{
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(u"toolBar"_s);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->setAccessibleName(u"工具栏"_s);
    // The toolbar's own first button, shown when the window is too narrow for every tool.
    if (auto *more = toolBar->findChild<QToolButton *>(u"qt_toolbar_ext_button"_s))
        more->setAccessibleName(u"更多工具"_s);

    m_saveAction = makeAction(this, u"saveAction"_s, u"保存"_s);
    m_saveAction->setShortcut(QKeySequence::Save);
    connect(m_saveAction, &QAction::triggered, this, [this] { save(); });
    m_saveAsAction = makeAction(this, u"saveAsAction"_s, u"另存为"_s);
    connect(m_saveAsAction, &QAction::triggered, this, [this] { saveAs(); });
    m_undoAction = makeAction(this, u"undoAction"_s, u"撤销"_s);
    m_undoAction->setShortcut(QKeySequence::Undo);
    connect(m_undoAction, &QAction::triggered, this, &ReportDesigner::undo);
    m_redoAction = makeAction(this, u"redoAction"_s, u"重做"_s);
    // Ctrl+Y works on every platform, next to the platform's own redo key, which is Ctrl+Shift+Z
    // on some.
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    connect(m_redoAction, &QAction::triggered, this, &ReportDesigner::redo);
    toolBar->addAction(m_saveAction);
    toolBar->addAction(m_saveAsAction);
    toolBar->addSeparator();
    toolBar->addAction(m_undoAction);
    toolBar->addAction(m_redoAction);
    toolBar->addSeparator();

    const std::tuple<QString, QString, ObjectKind> adds[] = {
        {u"addTextAction"_s, u"增加文本"_s, ObjectKind::Text},
        {u"addPictureAction"_s, u"增加图片"_s, ObjectKind::Picture},
        {u"addBarcodeAction"_s, u"增加条码"_s, ObjectKind::Barcode},
        {u"addLineAction"_s, u"增加直线"_s, ObjectKind::Line},
        {u"addRectAction"_s, u"增加矩形"_s, ObjectKind::Rect}};
    for (const auto &[name, text, kind] : adds) {
        QAction *action = makeAction(this, name, text);
        // The capture copies the kind. The tuple it comes from belongs to a local array that is
        // gone by the time the action is triggered.
        connect(action, &QAction::triggered, this, [this, kind = kind] { addObject(kind); });
        toolBar->addAction(action);
    }
    m_deleteAction = makeAction(this, u"deleteAction"_s, u"删除"_s);
    connect(m_deleteAction, &QAction::triggered, this, &ReportDesigner::deleteSelection);
    toolBar->addAction(m_deleteAction);
    toolBar->addSeparator();

    auto *bandMenu = new QMenu(this);
    bandMenu->setObjectName(u"bandMenu"_s);
    const QStringList bandKinds = DesignerNames::bandKinds();
    for (int i = 0; i < bandKinds.size(); ++i) {
        QAction *action = bandMenu->addAction(bandKinds[i]);
        action->setObjectName(u"addBand%1Action"_s.arg(i));
        // The menu position is cast straight to BandKind, so bandKinds() must list its names in
        // the order of the enum values. The third entry, for instance, has i = 2, is named
        // addBand2Action and adds BandKind(2).
        connect(action, &QAction::triggered, this, [this, i] { addBand(BandKind(i)); });
    }
    QAction *addBandAction = makeAction(this, u"addBandAction"_s, u"增加栏"_s);
    addBandAction->setMenu(bandMenu);
    toolBar->addAction(addBandAction);
    // The tool button exists only once the action is in the toolbar. The action has no handler of
    // its own, so a click anywhere on the button has to open the menu.
    if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(addBandAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    m_deleteBandAction = makeAction(this, u"deleteBandAction"_s, u"删除栏"_s);
    connect(m_deleteBandAction, &QAction::triggered, this, &ReportDesigner::deleteBand);
    toolBar->addAction(m_deleteBandAction);
    toolBar->addSeparator();

    QAction *pageSetupAction = makeAction(this, u"pageSetupAction"_s, u"页面设置"_s);
    connect(pageSetupAction, &QAction::triggered, this, &ReportDesigner::onPageSetup);
    toolBar->addAction(pageSetupAction);
    auto *backgroundMenu = new QMenu(this);
    backgroundMenu->setObjectName(u"backgroundMenu"_s);
    QAction *chooseBackground = backgroundMenu->addAction(u"选择背景图片..."_s);
    chooseBackground->setObjectName(u"chooseBackgroundAction"_s);
    connect(chooseBackground, &QAction::triggered, this, &ReportDesigner::onChooseBackground);
    m_clearBackgroundAction = backgroundMenu->addAction(u"清除背景图片"_s);
    m_clearBackgroundAction->setObjectName(u"clearBackgroundAction"_s);
    connect(m_clearBackgroundAction, &QAction::triggered, this, &ReportDesigner::clearBackground);
    QAction *backgroundAction = makeAction(this, u"backgroundAction"_s, u"背景图片"_s);
    backgroundAction->setMenu(backgroundMenu);
    toolBar->addAction(backgroundAction);
    if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(backgroundAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    toolBar->addSeparator();

    QAction *zoomOut = makeAction(this, u"zoomOutAction"_s, u"缩小"_s);
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    // Zooming multiplies or divides by the same factor, so one step in and one step out cancel:
    // 100% goes to 125% and back to 100%.
    connect(zoomOut, &QAction::triggered, this, [this] { setZoom(m_view->zoom() / 1.25); });
    toolBar->addAction(zoomOut);
    m_zoomBox = new QComboBox;
    m_zoomBox->setObjectName(u"zoomBox"_s);
    m_zoomBox->setAccessibleName(u"缩放"_s);
    m_zoomBox->setEditable(true);
    // A combo box has a line edit only while it is editable, so setEditable() has to come first.
    m_zoomBox->lineEdit()->setAccessibleName(m_zoomBox->accessibleName());
    // Typed percentages take effect without being added to the list of presets.
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    for (int percent : {50, 75, 100, 150, 200, 300, 400})
        m_zoomBox->addItem(u"%1%"_s.arg(percent));
    toolBar->addWidget(m_zoomBox);
    QAction *zoomIn = makeAction(this, u"zoomInAction"_s, u"放大"_s);
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    connect(zoomIn, &QAction::triggered, this, [this] { setZoom(m_view->zoom() * 1.25); });
    toolBar->addAction(zoomIn);
    toolBar->addSeparator();
    QAction *closeAction = makeAction(this, u"closeAction"_s, u"关闭"_s);
    connect(closeAction, &QAction::triggered, this, &ReportDesigner::reject);
    toolBar->addAction(closeAction);

    m_pageBox = new QComboBox;
    m_pageBox->setObjectName(u"pageBox"_s);
    m_pageBox->setAccessibleName(u"页"_s);
    // activated fires only for a choice made by the user. updatePageBox() can therefore clear and
    // refill the box without switching pages, which currentIndexChanged would not allow.
    connect(m_pageBox, &QComboBox::activated, this, &ReportDesigner::setCurrentPage);

    m_scene = new DesignerScene(this);
    m_view = new DesignerView(m_scene);
    m_view->setObjectName(u"designerView"_s);
    m_view->setAccessibleName(u"报表页面"_s);
    m_panel = new PropertyPanel;
    auto *panelBox = new QGroupBox(u"属性"_s);
    panelBox->setObjectName(u"propertyBox"_s);
    auto *panelLayout = new QVBoxLayout(panelBox);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    panelLayout->addWidget(m_panel);
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(m_view);
    splitter->addWidget(panelBox);
    // Extra width goes to the page view; the property panel keeps its width when the window grows.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({840, 320});

    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(u"statusLabel"_s);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_statusLabel, 1);
    bottom->addWidget(m_pageBox);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);

    // The percent sign is optional: "150%" and "150" both become 1.5. Text that is no number, or a
    // value of zero or less, leaves the zoom alone and puts the current percentage back into the
    // box.
    connect(m_zoomBox, &QComboBox::textActivated, this, [this](const QString &text) {
        QString digits = text;
        digits.remove(u'%');
        bool ok = false;
        const double percent = digits.trimmed().toDouble(&ok);
        if (ok && percent > 0)
            setZoom(percent / 100.0);
        else
            m_zoomBox->setEditText(u"%1%"_s.arg(std::lround(m_view->zoom() * 100)));
    });
    // The box follows the view, wherever the zoom change came from. setEditText() does not emit
    // textActivated, so this cannot loop back into setZoom().
    connect(m_view, &DesignerView::zoomChanged, this,
            [this](double zoom) { m_zoomBox->setEditText(u"%1%"_s.arg(std::lround(zoom * 100))); });
    m_zoomBox->setEditText(u"100%"_s);
    connect(m_view, &DesignerView::nudgeRequested, this, &ReportDesigner::nudge);
    connect(m_view, &DesignerView::deleteRequested, this, &ReportDesigner::deleteSelection);

    // A new selection starts a new session, so a later nudge or property change gets another tag
    // even if the same objects are selected again.
    connect(m_scene, &DesignerScene::selectionEdited, this, [this] {
        ++m_session;
        refreshPanel();
        updateActions();
        updateStatus();
    });
    connect(m_scene, &DesignerScene::objectsMoved, this, &ReportDesigner::onObjectsMoved);
    connect(m_scene, &DesignerScene::objectResized, this, &ReportDesigner::onObjectResized);
    connect(m_scene, &DesignerScene::bandResized, this, &ReportDesigner::onBandResized);
    // The cursor text is kept in a member because updateStatus() rebuilds the whole line, also
    // when only the selection or the page has changed.
    connect(m_scene, &DesignerScene::cursorMoved, this, [this](QPointF p) {
        m_cursorText = u"X: %1 mm   Y: %2 mm"_s.arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1);
        updateStatus();
    });

    // The tag combines the property with the selected objects, so repeated changes of one property
    // on one object can merge, while another property starts a new undo step. The inner function
    // captures by reference and must run before edit() returns.
    connect(m_panel, &PropertyPanel::objectChanged, this,
            [this](const QString &text, const QString &property, const PropertyPanel::ObjectChange &change) {
                edit(
                    Kind::ChangeObject, text,
                    [&](ReportTemplate &t, DesignerSelection &sel) {
                        TemplateEdits::changeObject(t, sel, change);
                    },
                    tagFor(u"prop:"_s + property, m_scene->selectedObjects()));
            });
    // No objects are passed to tagFor() here, so the band index goes into the prefix instead, as
    // in "band:2:" followed by the property. Without it, changes to two bands could carry the same
    // tag.
    connect(
        m_panel, &PropertyPanel::bandChanged, this,
        [this](const QString &text, const QString &property, const PropertyPanel::BandChange &change) {
            edit(
                Kind::ChangeBand, text,
                [&](ReportTemplate &t, DesignerSelection &sel) { TemplateEdits::changeBand(t, sel, change); },
                tagFor(u"band:%1:"_s.arg(m_scene->selectedBand()) + property, {}));
        });
    connect(m_panel, &PropertyPanel::objectRenamed, this, &ReportDesigner::onObjectRenamed);
    connect(m_panel, &PropertyPanel::choosePictureRequested, this, &ReportDesigner::onChoosePicture);
    connect(m_panel, &PropertyPanel::clearPictureRequested, this, [this] { setPicture(QImage()); });

    // The stack also reports clean when undo or redo brings it back to the saved state, so the
    // asterisk in the title disappears then too.
    connect(m_undo, &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    connect(m_undo, &QUndoStack::canUndoChanged, this, [this] { updateActions(); });
    connect(m_undo, &QUndoStack::canRedoChanged, this, [this] { updateActions(); });
}

// --- opening -------------------------------------------------------------------------------

bool ReportDesigner::design(const QString &templatePath, QWidget *parent)
{
    ReportDesigner designer(parent);
    if (!designer.openFile(templatePath))
        return false;
    designer.exec();
    // True once any save has succeeded, even if edits made after it were discarded on closing.
    return designer.wasSaved();
}

bool ReportDesigner::design(Report &report, QWidget *parent)
{
    ReportDesigner designer(parent);
    if (report.isEmpty()) {
        // Nothing loaded: either no file yet, or a damaged one that must not be overwritten.
        if (!designer.openFile(report.fileName()))
            return false;
    } else {
        // The report's own template is used rather than the file, so what is in memory is what
        // gets edited.
        designer.setTemplate(report.templ(), report.fileName());
    }
    designer.exec();
    // The report receives the template as last saved, not as it stood on closing. Edits made after
    // the last save and then discarded do not reach it, and without a save the report stays as it
    // was.
    if (designer.wasSaved())
        report.setTemplate(designer.savedTemplate(), designer.fileName());
    return designer.wasSaved();
}

// A read error shows a message and returns false before anything in the designer changes. An empty
// path or a file that does not exist is no error: both begin with an empty template, and a missing
// file's path is kept so that saving creates it.
bool ReportDesigner::openFile(const QString &path)
{
    QString error;
    bool missing = false;
    ReportTemplate tmpl;
    if (!path.isEmpty()) {
        tmpl = TemplateXml::readFile(path, &error, &missing);
        if (!error.isEmpty()) {
            // The message belongs to the parent window because design() calls this before the
            // designer itself is shown.
            ui::Dialogs::instance().error(
                parentWidget(), core::texts::info(),
                u"无法读取报表模板 %1：\n%2"_s.arg(QFileInfo(path).fileName(), error));
            return false;
        }
        if (missing)
            tmpl.baseDir = QFileInfo(path).absolutePath();
    }
    setTemplate(tmpl, path);
    return true;
}

// Starts over with another template. The undo stack goes first, since its commands hold states of
// the old template; clearing it also makes the stack clean, so the new template counts as
// unmodified. The default page is added before the saved copy is taken, and it ensures that there
// is at least one page, which showState() and every use of m_page depend on.
void ReportDesigner::setTemplate(const ReportTemplate &tmpl, const QString &path)
{
    m_undo->clear();
    m_template = tmpl;
    if (m_template.pages.isEmpty())
        m_template.pages.append(TemplateEdits::defaultPage());
    m_savedTemplate = m_template;
    m_path = path;
    m_saved = false;
    // The cache is keyed by the file name in the template alone, but files are loaded relative to
    // baseDir. The same name may mean another picture in the next template.
    m_backgroundFiles.clear();
    ++m_session;
    showState({0, {}, -1});
}

// --- state ---------------------------------------------------------------------------------

bool ReportDesigner::isModified() const
{
    return !m_undo->isClean();
}

// Switching pages drops the selection, because object references hold only a band and an index
// within their page. It is not an undo step. An index out of range or the page already shown is
// ignored.
void ReportDesigner::setCurrentPage(int page)
{
    if (page < 0 || page >= m_template.pages.size() || page == m_page)
        return;
    ++m_session;
    showState({page, {}, -1});
}

DesignerSelection ReportDesigner::selection() const
{
    return {m_page, m_scene->selectedObjects(), m_scene->selectedBand()};
}

// The scene is rebuilt only when the page really changes, and before the selection is set, since
// the references index the bands of the page on display. A page index out of range leaves the
// current page in place.
void ReportDesigner::setSelection(const DesignerSelection &selection)
{
    if (selection.page != m_page && selection.page >= 0 && selection.page < m_template.pages.size()) {
        m_page = selection.page;
        rebuildScene();
        updatePageBox();
    }
    ++m_session;
    m_scene->setSelection(selection.objects, selection.band);
    refreshPanel();
    updateActions();
    updateStatus();
}

// Returns the first match in page, band and object order. The reference does not say which page it
// belongs to, so callers that need it pass `page`, which is written only when the name is found.
// No match gives an invalid reference.
ObjectRef ReportDesigner::findObject(const QString &name, int *page) const
{
    for (int p = 0; p < m_template.pages.size(); ++p) {
        const auto &bands = m_template.pages[p].bands;
        for (int b = 0; b < bands.size(); ++b)
            for (int i = 0; i < bands[b].objects.size(); ++i)
                if (bands[b].objects[i].name == name) {
                    if (page)
                        *page = p;
                    return {b, i};
                }
    }
    return {};
}

bool ReportDesigner::selectObject(const QString &name)
{
    int page = 0;
    const ObjectRef ref = findObject(name, &page);
    if (!ref.isValid())
        return false;
    // A band of -1 means that no band is selected.
    setSelection({page, {ref}, -1});
    return true;
}

// The one way to change the template after loading. m_template is not written here: push() runs
// the command's redo() at once, and the new state arrives through the apply callback. When
// create() returns no command, nothing is pushed and no undo step appears. Edits with equal merge
// tags may join into one step.
void ReportDesigner::edit(Kind kind, const QString &undoText, const TemplateEditCommand::Edit &change,
                          const QString &mergeTag)
{
    auto apply = [this](const ReportTemplate &tmpl, const DesignerSelection &sel) { applyState(tmpl, sel); };
    // The undo stack takes ownership, and deletes the command itself if it merges it into the
    // previous one.
    if (auto command =
            TemplateEditCommand::create(kind, undoText, m_template, selection(), change, apply, mergeTag))
        m_undo->push(command.release());
}

// The selection comes along with the template, because references into the old state may not fit
// the new one. m_session must not change here: a bump after each edit would give every nudge its
// own tag, and none could merge.
void ReportDesigner::applyState(const ReportTemplate &tmpl, const DesignerSelection &sel)
{
    m_template = tmpl;
    showState(sel);
}

// The order is fixed: the page index first, then the scene, then the selection, because the panel,
// actions and status line read the selection back from the scene. The clamp covers a page that no
// longer exists: with two pages, index 3 becomes 1. It needs at least one page, as the upper bound
// would otherwise be -1.
void ReportDesigner::showState(const DesignerSelection &sel)
{
    m_page = std::clamp(sel.page, 0, int(m_template.pages.size()) - 1);
    rebuildScene();
    m_scene->setSelection(sel.objects, sel.band);
    updatePageBox();
    refreshPanel();
    updateActions();
    updateTitle();
    updateStatus();
}

// An image stored in the page wins over a file name. A file is loaded once and its result cached,
// so redrawing after each edit does not read it again. A failed load is cached as well and is not
// tried again until setTemplate() clears the cache.
QImage ReportDesigner::backgroundOf(const ReportPage &page)
{
    if (!page.background.isNull() || page.backgroundFile.isEmpty())
        return page.background;
    auto it = m_backgroundFiles.find(page.backgroundFile);
    if (it == m_backgroundFiles.end())
        it = m_backgroundFiles.insert(page.backgroundFile,
                                      Renderer::loadPicture(page.backgroundFile, m_template.baseDir));
    return *it;
}

void ReportDesigner::rebuildScene()
{
    const ReportPage &page = m_template.pages[m_page];
    m_scene->setPage(page, backgroundOf(page));
}

// A single object comes first, then a note for several objects, then the band, then the empty
// note. The references index m_template without a range check, so the scene must already show the
// current template and page.
void ReportDesigner::refreshPanel()
{
    const QList<ObjectRef> refs = m_scene->selectedObjects();
    const ReportPage &page = m_template.pages[m_page];
    if (refs.size() == 1) {
        m_panel->showObject(page.bands[refs[0].band].objects[refs[0].index]);
    } else if (refs.size() > 1) {
        m_panel->showNote(u"已选择 %1 个对象"_s.arg(refs.size()));
    } else if (const int band = m_scene->selectedBand(); band >= 0) {
        m_panel->showBand(page.bands[band]);
    } else {
        m_panel->showNote(u"未选择对象"_s);
    }
}

void ReportDesigner::updateActions()
{
    m_undoAction->setEnabled(m_undo->canUndo());
    m_redoAction->setEnabled(m_undo->canRedo());
    // Enabled for a band as well, since deleteSelection() turns to the selected band when no
    // object is selected.
    m_deleteAction->setEnabled(!m_scene->selectedObjects().isEmpty() || m_scene->selectedBand() >= 0);
    m_deleteBandAction->setEnabled(TemplateEdits::targetBand(selection()) >= 0);
    const ReportPage &page = m_template.pages[m_page];
    // A background can be an image in the page or just a file name, and either one can be cleared.
    m_clearBackgroundAction->setEnabled(!page.background.isNull() || !page.backgroundFile.isEmpty());
}

void ReportDesigner::updateStatus()
{
    const QSizeF sheet = m_template.pages[m_page].pageSize();
    QString text = u"纸张：%1 × %2 mm"_s.arg(sheet.width()).arg(sheet.height());
    // The panel gives positions within the band; forms are measured from the sheet's corner.
    const QList<ObjectRef> refs = m_scene->selectedObjects();
    if (refs.size() == 1) {
        const QRectF r = m_template.pages[m_page].bands[refs[0].band].objects[refs[0].index].rect;
        // An object's rectangle is relative to its band, so the band's corner is added. A band at
        // (10, 20) with an object at (5, 3) gives 15.0 mm from the left edge and 23.0 mm from the
        // top.
        const QPointF onSheet = m_scene->bandRect(refs[0].band).topLeft() + r.topLeft();
        text += u"      选中对象距纸张左边 %1 mm，上边 %2 mm"_s.arg(onSheet.x(), 0, 'f', 1)
                    .arg(onSheet.y(), 0, 'f', 1);
    }
    if (!m_cursorText.isEmpty())
        text += u"      "_s + m_cursorText;
    m_statusLabel->setText(text);
}

void ReportDesigner::updateTitle()
{
    QString title = u"报表设计"_s;
    if (!m_path.isEmpty())
        title += u" - "_s + QFileInfo(m_path).fileName();
    if (isModified())
        title += u" *"_s;
    setWindowTitle(title);
}

// Rebuilt in full because undo and redo may replace the template. Labels count from 1 while m_page
// counts from 0. With a single page there is nothing to choose, so the box is hidden.
void ReportDesigner::updatePageBox()
{
    m_pageBox->clear();
    for (int p = 0; p < m_template.pages.size(); ++p)
        m_pageBox->addItem(u"第 %1 页"_s.arg(p + 1));
    m_pageBox->setCurrentIndex(m_page);
    m_pageBox->setVisible(m_template.pages.size() > 1);
}

// Builds the key by which edits merge. For "nudge" in session 7 on page 0 with objects 2 and 3 of
// band 1 it gives "nudge#7@0:1.2:1.3". Changing the selection or page, undo and redo all raise the
// session, so the same action on the same objects gets a different key afterwards.
QString ReportDesigner::tagFor(const QString &what, const QList<ObjectRef> &refs) const
{
    QString tag = what + u'#' + QString::number(m_session) + u'@' + QString::number(m_page);
    for (const ObjectRef &ref : refs)
        tag += u':' + QString::number(ref.band) + u'.' + QString::number(ref.index);
    return tag;
}

// --- edits ---------------------------------------------------------------------------------

void ReportDesigner::onObjectsMoved(const QList<ObjectRef> &refs, QPointF delta)
{
    // No merge tag is passed, unlike in nudge(), so each finished drag is its own undo step.
    edit(Kind::MoveObjects, u"移动"_s,
         [&](ReportTemplate &t, DesignerSelection &sel) { TemplateEdits::moveObjects(t, sel, refs, delta); });
}

void ReportDesigner::onObjectResized(ObjectRef ref, QRectF rect)
{
    edit(Kind::ResizeObject, u"调整大小"_s,
         [&](ReportTemplate &t, DesignerSelection &sel) { TemplateEdits::resizeObject(t, sel, ref, rect); });
}

void ReportDesigner::onBandResized(int band, double height)
{
    edit(Kind::ResizeBand, u"调整栏高度"_s,
         [&](ReportTemplate &t, DesignerSelection &sel) { TemplateEdits::resizeBand(t, sel, band, height); });
}

// The tag leaves out the distance and direction, so moving right and then down with the same
// selection can be undone in one step. Without a selected object nothing happens.
void ReportDesigner::nudge(double dxMm, double dyMm)
{
    const QList<ObjectRef> refs = m_scene->selectedObjects();
    if (refs.isEmpty())
        return;
    edit(
        Kind::MoveObjects, u"微调位置"_s,
        [&](ReportTemplate &t, DesignerSelection &sel) {
            TemplateEdits::moveObjects(t, sel, refs, QPointF(dxMm, dyMm));
        },
        tagFor(u"nudge"_s, refs));
}

void ReportDesigner::addObject(ObjectKind kind)
{
    edit(Kind::AddObject, u"增加%1"_s.arg(DesignerNames::objectKind(kind)),
         [&](ReportTemplate &t, DesignerSelection &sel) { TemplateEdits::addObject(t, sel, kind); });
}

// Selected objects take precedence; a band is deleted only when no object is selected. With
// neither, the call does nothing.
void ReportDesigner::deleteSelection()
{
    if (m_scene->selectedObjects().isEmpty()) {
        if (m_scene->selectedBand() >= 0)
            deleteBand();
        return;
    }
    edit(Kind::DeleteObjects, u"删除对象"_s, &TemplateEdits::deleteObjects);
}

void ReportDesigner::addBand(BandKind kind)
{
    edit(Kind::AddBand, u"增加栏"_s,
         [&](ReportTemplate &t, DesignerSelection &sel) { TemplateEdits::addBand(t, sel, kind); });
}

void ReportDesigner::deleteBand()
{
    edit(Kind::DeleteBand, u"删除栏"_s, &TemplateEdits::deleteBand);
}

void ReportDesigner::applyPageSetup(const ReportPage &geometry)
{
    edit(Kind::SetPageGeometry, u"页面设置"_s, [&](ReportTemplate &t, DesignerSelection &sel) {
        TemplateEdits::setPageGeometry(t, sel, geometry);
    });
}

void ReportDesigner::onPageSetup()
{
    // The dialog starts from the current page. Cancelling it leaves the template and the undo
    // stack untouched.
    PageSetupDialog dialog(m_template.pages[m_page], this);
    if (dialog.exec() == QDialog::Accepted)
        applyPageSetup(dialog.result());
}

// A null image stands for removing the background and gets its own undo text.
void ReportDesigner::setBackground(const QImage &image)
{
    edit(Kind::SetBackground, image.isNull() ? u"清除背景图片"_s : u"背景图片"_s,
         [&](ReportTemplate &t, DesignerSelection &sel) { TemplateEdits::setBackground(t, sel, image); });
}

void ReportDesigner::clearBackground()
{
    setBackground(QImage());
}

void ReportDesigner::setPicture(const QImage &image)
{
    edit(Kind::SetPicture, u"修改图片"_s,
         [&](ReportTemplate &t, DesignerSelection &sel) { TemplateEdits::setPicture(t, sel, image); });
}

// File dialogs open beside the template. Without a path the template's base directory is used,
// which may be empty as well.
QString ReportDesigner::dialogDir() const
{
    if (!m_path.isEmpty())
        return QFileInfo(m_path).absolutePath();
    return m_template.baseDir;
}

// A null image means that the user cancelled or that the file could not be read. Only the second
// case shows a message, so callers just have to check for null.
QImage ReportDesigner::askForPicture(const QString &caption)
{
    const QString file = ui::Dialogs::instance().openFileName(this, caption, dialogDir(),
                                                              u"图片 (*.png *.jpg *.jpeg *.bmp *.gif)"_s);
    if (file.isEmpty())
        return {};
    QImageReader reader(file);
    // Applies the orientation stored in the file, so that photos taken with a turned camera appear
    // upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        ui::Dialogs::instance().warning(this, core::texts::info(),
                                        u"无法读取图片文件 %1"_s.arg(QFileInfo(file).fileName()));
    return image;
}

void ReportDesigner::onChooseBackground()
{
    const QImage image = askForPicture(u"选择背景图片"_s);
    // The check is essential: passing on the null image of a cancelled dialog would count as
    // clearing the background.
    if (!image.isNull())
        setBackground(image);
}

void ReportDesigner::onChoosePicture()
{
    const QImage image = askForPicture(u"选择图片"_s);
    // As with the background, a null image would clear the object's picture instead of leaving it.
    if (!image.isNull())
        setPicture(image);
}

void ReportDesigner::onObjectRenamed(const QString &name)
{
    const bool renamed = ui::Dialogs::guarded(this, [&] {
        edit(Kind::RenameObject, u"修改名称"_s,
             [&](ReportTemplate &t, DesignerSelection &sel) { TemplateEdits::renameObject(t, sel, name); });
    });
    // A refused name goes back to the one the object keeps.
    if (!renamed)
        refreshPanel();
}

// The session is raised so that the next edit cannot merge into the command now on top of the
// stack. After a nudge, a second edit and its undo, another nudge would otherwise carry the tag of
// the first.
void ReportDesigner::undo()
{
    ++m_session;
    m_undo->undo();
}

void ReportDesigner::redo()
{
    ++m_session;
    m_undo->redo();
}

// The zoom box is not touched here; it is updated through the view's zoomChanged signal.
void ReportDesigner::setZoom(double zoom)
{
    m_view->setZoom(zoom);
}

// --- saving and closing --------------------------------------------------------------------

bool ReportDesigner::save()
{
    if (m_path.isEmpty())
        return saveAs();
    return saveTo(m_path);
}

// Returns false when the user cancels, which done() relies on to keep the dialog open.
bool ReportDesigner::saveAs()
{
    QString path = ui::Dialogs::instance().saveFileName(
        this, u"另存为"_s, m_path.isEmpty() ? dialogDir() : m_path, u"报表模板 (*.fr3 *.prt)"_s);
    if (path.isEmpty())
        return false;
    // A name without an extension gets the default one: "form" becomes "form.fr3", while
    // "form.prt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".fr3"_s;
    return saveTo(path);
}

// The path, the saved copy and the clean mark change only after the file has been written. A
// failed save under a new name thus keeps the old path, and the template still counts as modified.
bool ReportDesigner::saveTo(const QString &path)
{
    QString error;
    if (!TemplateXml::writeFile(path, m_template, &error)) {
        ui::Dialogs::instance().error(this, core::texts::info(), error);
        return false;
    }
    m_path = path;
    m_savedTemplate = m_template;
    m_saved = true;
    m_undo->setClean();
    // Needed besides the cleanChanged signal, which stays silent if the stack was already clean,
    // for example when an unmodified template is saved under another name.
    updateTitle();
    return true;
}

// Closing the window, Escape and the close action all arrive here through reject(). Declining the
// question discards the edits. If saving is chosen but fails or is cancelled, the return skips
// QDialog::done() and the dialog stays open with the edits intact.
void ReportDesigner::done(int result)
{
    if (isModified() &&
        ui::Dialogs::instance().question(this, core::texts::info(), u"报表已修改，是否保存？"_s)) {
        if (!save())
            return;
    }
    QDialog::done(result);
}

} // namespace velmora::print
