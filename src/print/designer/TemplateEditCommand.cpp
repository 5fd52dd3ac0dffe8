/*
 * Turns one edit into an undo step by keeping whole states instead of a description of the change.
 * create() tries the edit on copies and gives up when the template stays equal; undo() and redo()
 * hand one of the two stored states to m_apply. QUndoStack calls redo() as it takes the command,
 * so that push is what first shows the edit.
 */
#include "print/designer/TemplateEditCommand.h"

namespace velmora::print {

TemplateEditCommand::TemplateEditCommand(Kind kind, const QString &text, ReportTemplate before,
                                         ReportTemplate after, DesignerSelection selectionBefore,
                                         DesignerSelection selectionAfter, Apply apply, QString mergeTag)
    : QUndoCommand(text), m_kind(kind), m_before(std::move(before)), m_after(std::move(after)),
      m_selectionBefore(std::move(selectionBefore)), m_selectionAfter(std::move(selectionAfter)),
      m_apply(std::move(apply)), m_mergeTag(std::move(mergeTag))
{
}

std::unique_ptr<TemplateEditCommand> TemplateEditCommand::create(Kind kind, const QString &text,
                                                                 const ReportTemplate &current,
                                                                 const DesignerSelection &selection,
                                                                 const Edit &edit, Apply apply,
                                                                 QString mergeTag)
{
    ReportTemplate after = current;
    DesignerSelection selectionAfter = selection;
    edit(after, selectionAfter);
    // Only the templates are compared, so an edit that changes nothing but the selection gives no
    // command either.
    if (after == current)
        return nullptr;
    return std::make_unique<TemplateEditCommand>(kind, text, current, std::move(after), selection,
                                                 std::move(selectionAfter), std::move(apply),
                                                 std::move(mergeTag));
}

void TemplateEditCommand::undo()
{
    m_apply(m_before, m_selectionBefore);
}

void TemplateEditCommand::redo()
{
    m_apply(m_after, m_selectionAfter);
}

int TemplateEditCommand::id() const
{
    // QUndoStack tries a merge only between equal ids other than -1, so an untagged command stays
    // a step of its own.
    return m_mergeTag.isEmpty() ? -1 : int(m_kind);
}

bool TemplateEditCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = dynamic_cast<const TemplateEditCommand *>(other);
    if (!next || next->m_kind != m_kind || next->m_mergeTag != m_mergeTag)
        return false;
    // m_before stays as it was, so one undo goes back past the whole run: nudges from 10 to 11 and
    // from 11 to 12 become one step from 10 to 12.
    m_after = next->m_after;
    m_selectionAfter = next->m_selectionAfter;
    // Right then left again: nothing is left to undo.
    if (m_after == m_before)
        setObsolete(true);
    return true;
}

} // namespace velmora::print
