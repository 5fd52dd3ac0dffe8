#include "print/designer/TemplateEditCommand.h"

namespace velmora::print {

namespace {
constexpr int MergeableId = 0x5644; // any fixed value; the tag decides what merges
}

TemplateEditCommand::TemplateEditCommand(const QString &text, ReportTemplate before, ReportTemplate after,
                                         DesignerSelection selectionBefore, DesignerSelection selectionAfter,
                                         Apply apply, QString mergeTag)
    : QUndoCommand(text), m_before(std::move(before)), m_after(std::move(after)),
      m_selectionBefore(std::move(selectionBefore)), m_selectionAfter(std::move(selectionAfter)),
      m_apply(std::move(apply)), m_mergeTag(std::move(mergeTag))
{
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
    return m_mergeTag.isEmpty() ? -1 : MergeableId;
}

bool TemplateEditCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = dynamic_cast<const TemplateEditCommand *>(other);
    if (!next || next->m_mergeTag != m_mergeTag)
        return false;
    m_after = next->m_after;
    m_selectionAfter = next->m_selectionAfter;
    // Right then left again: nothing is left to undo.
    if (m_after == m_before)
        setObsolete(true);
    return true;
}

} // namespace velmora::print
