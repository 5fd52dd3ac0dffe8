#pragma once

#include "print/ReportTemplate.h"
#include "print/designer/DesignerSelection.h"

#include <QString>
#include <QUndoCommand>
#include <functional>

namespace velmora::print {

// One designer edit: the whole template before and after, with the selection to restore on
// each side. Templates are implicitly shared values, so holding two copies costs little more
// than the parts that changed. Commands with the same non-empty merge tag that follow each
// other merge into one step (nudges with the arrow keys, typing into one property).
class TemplateEditCommand : public QUndoCommand {
  public:
    // Called on undo and redo with the state to show.
    using Apply = std::function<void(const ReportTemplate &, const DesignerSelection &)>;

    TemplateEditCommand(const QString &text, ReportTemplate before, ReportTemplate after,
                        DesignerSelection selectionBefore, DesignerSelection selectionAfter, Apply apply,
                        QString mergeTag = {});

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

    const QString &mergeTag() const { return m_mergeTag; }

  private:
    ReportTemplate m_before;
    ReportTemplate m_after;
    DesignerSelection m_selectionBefore;
    DesignerSelection m_selectionAfter;
    Apply m_apply;
    QString m_mergeTag;
};

} // namespace velmora::print
