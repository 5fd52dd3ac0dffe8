#pragma once

#include "print/ReportTemplate.h"
#include "print/designer/DesignerSelection.h"
#include "print/designer/TemplateEditCommand.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QUndoStack;

namespace velmora::print {

class DesignerScene;
class DesignerView;
class PropertyPanel;
class Report;

// "报表设计": the modal designer of report templates. The page is drawn to scale with its
// margins, bands and objects over the non-printing background picture; objects are selected,
// dragged and resized with the mouse, nudged with the arrow keys (0.5 mm, with Shift 5 mm) and
// edited in the "属性" panel. Every edit is one undo step. Saving writes the template file
// atomically; closing with unsaved changes asks "报表已修改，是否保存？".
class ReportDesigner : public QDialog {
    Q_OBJECT
  public:
    explicit ReportDesigner(QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // Opens the designer modally on a template file. A missing file opens an empty page and is
    // created by the first save; a damaged one is reported and not opened, so that a save cannot
    // overwrite it. Returns true when the user saved.
    static bool design(const QString &templatePath, QWidget *parent = nullptr);
    // Opens the designer modally on a loaded report, showing the texts the caller filled in;
    // saves go to report.fileName(). When the user saved, the report takes the template as last
    // saved; otherwise it keeps what it had. Returns true when the user saved.
    static bool design(Report &report, QWidget *parent = nullptr);

    // Loads a template file for editing. False, after showing the message, for a damaged file.
    bool openFile(const QString &path);
    // Edits a template already in memory; `path` is where "保存" writes (empty: asks).
    void setTemplate(const ReportTemplate &tmpl, const QString &path);

    const ReportTemplate &currentTemplate() const { return m_template; }
    const ReportTemplate &savedTemplate() const { return m_savedTemplate; }
    const QString &fileName() const { return m_path; }
    bool isModified() const;
    bool wasSaved() const { return m_saved; }

    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    DesignerSelection selection() const;
    void setSelection(const DesignerSelection &selection);
    // Selects the object of that name (switching page when needed); false when there is none.
    bool selectObject(const QString &name);
    // Where the object of that name lies on its page; an invalid ref when there is none.
    ObjectRef findObject(const QString &name, int *page = nullptr) const;

    QUndoStack *undoStack() const { return m_undo; }
    DesignerScene *scene() const { return m_scene; }
    DesignerView *view() const { return m_view; }
    PropertyPanel *propertyPanel() const { return m_panel; }

    // Edits, each one undo step.
    void addObject(ObjectKind kind);
    void deleteSelection();
    void nudge(double dxMm, double dyMm);
    void addBand(BandKind kind);
    void deleteBand();
    void applyPageSetup(const ReportPage &geometry); // paper, orientation and margins
    void setBackground(const QImage &image);         // a null image clears it
    void clearBackground();
    void setPicture(const QImage &image); // of the selected picture object

    void undo();
    void redo();
    bool save();
    bool saveAs();
    bool saveTo(const QString &path);
    void setZoom(double zoom);

    // Closing asks to save unsaved changes; "是" saves first and stays open when that fails.
    void done(int result) override;

  private:
    using Kind = TemplateEditCommand::Kind;

    void buildUi();
    // Pushes the edit as one undo step; nothing when it changes nothing.
    void edit(Kind kind, const QString &undoText, const TemplateEditCommand::Edit &change,
              const QString &mergeTag = {});
    void applyState(const ReportTemplate &tmpl, const DesignerSelection &selection);
    // Redraws everything from m_template with that page and selection.
    void showState(const DesignerSelection &selection);
    void rebuildScene();
    void refreshPanel();
    void updateActions();
    void updateTitle();
    void updateStatus();
    void updatePageBox();
    QImage backgroundOf(const ReportPage &page);
    QString tagFor(const QString &what, const QList<ObjectRef> &refs) const;
    QString dialogDir() const;
    QImage askForPicture(const QString &caption);

    void onObjectsMoved(const QList<ObjectRef> &refs, QPointF delta);
    void onObjectResized(ObjectRef ref, QRectF rect);
    void onBandResized(int band, double height);
    void onObjectRenamed(const QString &name);
    void onPageSetup();
    void onChooseBackground();
    void onChoosePicture();

    ReportTemplate m_template;
    ReportTemplate m_savedTemplate;
    QString m_path;
    bool m_saved = false;
    int m_page = 0;
    int m_session = 0; // bumps when merging must stop (selection change, undo, redo)
    QHash<QString, QImage> m_backgroundFiles;
    QString m_cursorText;

    QUndoStack *m_undo = nullptr;
    DesignerScene *m_scene = nullptr;
    DesignerView *m_view = nullptr;
    PropertyPanel *m_panel = nullptr;
    QComboBox *m_pageBox = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_statusLabel = nullptr;

    QAction *m_saveAction = nullptr;
    QAction *m_saveAsAction = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_deleteBandAction = nullptr;
    QAction *m_clearBackgroundAction = nullptr;
};

} // namespace velmora::print
