#pragma once

#include "print/ReportTemplate.h"
#include "print/designer/DesignerSelection.h"

#include <QString>
#include <QUndoCommand>
#include <functional>
#include <memory>

namespace velmora::print {

// One designer edit: the whole template before and after, with the selection to restore on
// each side. Templates are implicitly shared values, so holding two copies costs little more
// than the parts that changed. The command knows no widget: `apply` shows a state wherever it
// lives (the designer's window, or a plain template in a test).
//
// Each kind of edit (one TemplateEdits function) is one kind of command, which is its id():
// commands of the same kind with the same non-empty merge tag that follow each other merge
// into one step (nudges with the arrow keys, typing into one property).
class TemplateEditCommand : public QUndoCommand {
  public:
    enum class Kind {
        AddObject,
        DeleteObjects,
        MoveObjects,
        ResizeObject,
        ChangeObject,
        RenameObject,
        SetPicture,
        AddBand,
        DeleteBand,
        ResizeBand,
        ChangeBand,
        SetPageGeometry,
        SetBackground
    };
    // Called on undo and redo with the state to show.
    using Apply = std::function<void(const ReportTemplate &, const DesignerSelection &)>;
    // The edit itself, on a copy of the template and of the selection.
    using Edit = std::function<void(ReportTemplate &, DesignerSelection &)>;

    TemplateEditCommand(Kind kind, const QString &text, ReportTemplate before, ReportTemplate after,
                        DesignerSelection selectionBefore, DesignerSelection selectionAfter, Apply apply,
                        QString mergeTag = {});

    // Runs `edit` on a copy of `current`. Returns the command that makes the change (push it to
    // apply it), or nullptr when the edit changes nothing. What `edit` throws passes through,
    // with nothing changed.
    static std::unique_ptr<TemplateEditCommand> create(Kind kind, const QString &text,
                                                       const ReportTemplate &current,
                                                       const DesignerSelection &selection, const Edit &edit,
                                                       Apply apply, QString mergeTag = {});

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

    Kind kind() const { return m_kind; }
    const QString &mergeTag() const { return m_mergeTag; }

  private:
    Kind m_kind;
    ReportTemplate m_before;
    ReportTemplate m_after;
    DesignerSelection m_selectionBefore;
    DesignerSelection m_selectionAfter;
    Apply m_apply;
    QString m_mergeTag;
};

} // namespace velmora::print
