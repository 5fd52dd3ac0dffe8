/*
 * Lays out the boxes that narrow the list of saved notes and hands their texts over as one
 * RecordFilters value. An edit in a box emits changed, and the receiver then calls filters() to
 * read all boxes together. The drop-downs get their value sources from the first reloadLists()
 * call, and later calls only mark the values as stale.
 */
#include "delivery/RecordsFilterPanel.h"
#include "ui/AccessibleNames.h"

#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/FilterField.h"
#include "ui/FilterFields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

QLabel *makeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

RecordsFilterPanel::RecordsFilterPanel(DeliveryRecords &records, QWidget *parent)
    : QWidget(parent), m_records(records)
{
    setObjectName(u"Panel9"_s);
    setAccessibleName(u"查询条件"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);

    constexpr auto Date = ui::FilterField::Mode::Date;
    constexpr auto List = ui::FilterField::Mode::List;
    // Puts a label and its box into two neighbouring grid columns: col 3 becomes grid columns 6
    // and 7. The buddy is the box's focus proxy where it has one, so that the label leads to the
    // widget that really takes the focus.
    const auto place = [&](int row, int col, const QString &label, QWidget *box, int width) {
        QLabel *l = makeLabel(label, this);
        grid->addWidget(l, row, col * 2);
        grid->addWidget(box, row, col * 2 + 1);
        box->setMinimumWidth(width);
        l->setBuddy(box->focusProxy() ? box->focusProxy() : box);
    };

    // Row 1: the smart query and the date range.
    locedit = new QLineEdit(this);
    locedit->setObjectName(u"locedit"_s);
    locedit->setAccessibleName(u"智能查询"_s);
    locedit->setToolTip(
        u"按 日期、送货单号、客户名称、状态、签回人员、车牌、地址、电话、开单人、业务员、录入人员、备注 查询"_s);
    place(0, 0, u"智能查询："_s, locedit, 140);
    // The add call also fills the members rqedit and sfd, as the calls below do for theirs; the
    // connections at the end need these pointers.
    ui::FilterField *from = m_fields.add(Date, u"rqedit"_s, u"sfd"_s, u"日期从："_s, this, rqedit, sfd);
    place(0, 1, u"日期从："_s, from, 110);
    ui::FilterField *to = m_fields.add(Date, u"TqEdit"_s, u"std"_s, u"日期到："_s, this, TqEdit, std);
    place(0, 2, u"日期到："_s, to, 110);
    ui::FilterField *pay = m_fields.add(List, u"skedit"_s, u"skloc"_s, u"收款方式："_s, this, skedit, skloc);
    place(0, 3, u"收款方式："_s, pay, 100);

    // Row 2: who and where.
    place(1, 0, u"客户名称："_s,
          m_fields.add(List, u"khedit"_s, u"skh"_s, u"客户名称："_s, this, khedit, skh), 140);
    place(1, 1, u"车牌："_s, m_fields.add(List, u"cpedit"_s, u"scp"_s, u"车牌："_s, this, cpedit, scp), 110);
    place(1, 2, u"业务员："_s, m_fields.add(List, u"ywedit"_s, u"syw"_s, u"业务员："_s, this, ywedit, syw),
          110);
    place(1, 3, u"状态："_s, m_fields.add(List, u"ztedit"_s, u"szt"_s, u"状态："_s, this, ztedit, szt), 100);

    // Row 3: the people, then the commands.
    place(2, 0, u"签回人："_s, m_fields.add(List, u"qhedit"_s, u"sqh"_s, u"签回人："_s, this, qhedit, sqh),
          140);
    place(2, 1, u"开单人："_s, m_fields.add(List, u"kdedit"_s, u"skd"_s, u"开单人："_s, this, kdedit, skd),
          110);

    BitBtn6 = ui::makeButton(u"BitBtn6"_s, u"送货单操作 &E"_s, this);
    BitBtn7 = ui::makeButton(u"BitBtn7"_s, u"送货单打印&P"_s, this);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(BitBtn6);
    buttons->addWidget(BitBtn7);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 4, 1, 4);
    // Column 8 holds nothing and takes the spare width, which keeps the four pairs together at the
    // left.
    grid->setColumnStretch(8, 1);

    // Typed dates are read as the query runs; a picked day is written yyyy-MM-dd.
    for (QLineEdit *edit : {locedit, rqedit, TqEdit, khedit, cpedit, ztedit, qhedit, kdedit, ywedit, skedit})
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit] { Q_EMIT changed(edit != rqedit && edit != TqEdit); });
    // Leaving a date box or pressing Enter in it asks again with warnings on. While "2024-0" is
    // being typed, changed carries false and the page stays silent.
    for (QLineEdit *edit : {rqedit, TqEdit})
        connect(edit, &QLineEdit::editingFinished, this, [this] { Q_EMIT changed(true); });
    connect(rqedit, &QLineEdit::returnPressed, this, [this] { TqEdit->setFocus(Qt::TabFocusReason); });
}

RecordsFilterPanel::~RecordsFilterPanel()
{
    // This runs before m_fields is destroyed, whereas QWidget deletes remaining children only
    // after the members are gone.
    ui::detachChildren(this);
}

ui::FilterField *RecordsFilterPanel::filterField(const QString &editName) const
{
    // The key is the object name of the edit, such as "rqedit", not that of its drop-down button.
    return m_fields.field(editName);
}

void RecordsFilterPanel::setDefaultDateRange(const QDate &today)
{
    // With today at 2024-03-31 the first calendar opens on 2024-03-01.
    filterField(u"rqedit"_s)->setCalendarDate(today.addDays(-30));
    filterField(u"TqEdit"_s)->setCalendarDate(today);
}

void RecordsFilterPanel::reloadLists()
{
    // Each list is read when its drop-down first opens after this: a distinct scan of years of
    // notes at every login and after every saved note would keep the user waiting.
    static const QList<std::pair<QString, QString>> lists = {
        {u"skedit"_s, u"收款方式"_s}, {u"khedit"_s, u"客户名称"_s}, {u"cpedit"_s, u"送货车牌"_s},
        {u"ywedit"_s, u"业务员"_s},   {u"ztedit"_s, u"状态"_s},     {u"qhedit"_s, u"签回人员"_s},
        {u"kdedit"_s, u"开单人员"_s},
    };
    // Each pair holds the name of the edit and the stored column whose distinct values fill its
    // list; the two are named independently, so a new drop-down needs an entry here.
    for (const auto &[edit, field] : lists) {
        ui::FilterField *box = filterField(edit);
        if (m_listsSourced)
            box->markStale();
        else
            box->setItemSource([this, field]() -> std::optional<QStringList> {
                QStringList values;
                // A failed read is reported by guarded and gives nullopt, which differs from an
                // empty list, the result when no note holds a value.
                if (!ui::Dialogs::guarded(this, [&] { values = m_records.distinctValues(field); }))
                    return std::nullopt;
                return values;
            });
    }
    m_listsSourced = true;
}

RecordFilters RecordsFilterPanel::filters() const
{
    // The texts are passed on untrimmed and unparsed. The dates too stay text here;
    // DeliveryRecords::dateRange judges them when the page runs the query.
    RecordFilters f;
    f.smart = locedit->text();
    f.dateFrom = rqedit->text();
    f.dateTo = TqEdit->text();
    f.customer = khedit->text();
    f.plate = cpedit->text();
    f.state = ztedit->text();
    f.signer = qhedit->text();
    f.writer = kdedit->text();
    f.salesman = ywedit->text();
    f.payment = skedit->text();
    return f;
}

} // namespace velmora::delivery
