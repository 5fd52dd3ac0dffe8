/*
 * Shows a list of texts in a popup window and reports the one chosen. Click and activation run the
 * same handler, which emits the text.
 */
#include "ui/ListPopup.h"

#include "ui/PopupPlacement.h"

#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

ListPopup::ListPopup(QWidget *parent) : QFrame(parent, Qt::Popup), m_list(new QListWidget(this))
{
    setFrameShape(QFrame::Box);
    setObjectName(u"listPopup"_s);
    m_list->setObjectName(u"popupList"_s);
    m_list->setAccessibleName(u"列表"_s);
    m_list->setUniformItemSizes(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_list);
    auto take = [this](QListWidgetItem *item) {
        if (!item)
            return;
        // Hidden before the signal, so receivers run with the popup already closed.
        hide();
        Q_EMIT picked(item->text());
    };
    connect(m_list, &QListWidget::itemClicked, this, take);
    connect(m_list, &QListWidget::itemActivated, this, take);
}

void ListPopup::setItems(const QStringList &items)
{
    m_list->clear();
    m_list->addItems(items);
}

QStringList ListPopup::items() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

void ListPopup::popup(QWidget *anchor, int width, bool alignRight)
{
    const int w = width > 0 ? width : anchor->width();
    // An empty list has no row to measure and gives -1; the font height then decides.
    const int rowHeight = std::max(m_list->sizeHintForRow(0), fontMetrics().height() + 2);
    // Room for 1 to 12 rows; longer lists scroll. Thirty rows of 20 pixels with a frame width of 1
    // give 12 * 20 + 2 + 2 = 244.
    const int rows = std::clamp(m_list->count(), 1, 12);
    resize(w, rows * rowHeight + 2 * m_list->frameWidth() + 2);
    PopupPlacement::place(this, anchor, alignRight);
    show();
    m_list->setFocus(Qt::PopupFocusReason);
    // A current row left from an earlier opening is kept; setItems clears it along with the items.
    if (m_list->count() > 0 && !m_list->currentItem())
        m_list->setCurrentRow(0);
}

} // namespace velmora::ui
