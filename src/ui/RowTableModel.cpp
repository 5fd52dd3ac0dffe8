/*
 * Serves a table of named values to Qt views: a cell is found by taking the column's field name
 * and looking it up in the row's map. Reads go through data, which leaves the wording of values to
 * NumberFormat. Writes come by two ways: setData checks, converts and reports a user's edit, while
 * setValue stores what the program gives it. Inserting, removing, resetting and sorting are
 * bracketed by the model's begin/end or layout signals, which views rely on to keep their indexes
 * right, so rows and columns must not be changed outside them.
 */
#include "ui/RowTableModel.h"

#include "core/Money.h"
#include "core/NameOrder.h"
#include "ui/NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

RowTableModel::RowTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void RowTableModel::setColumns(QVector<ColumnSpec> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_fieldIndex.clear();
    // When two columns name the same field, the later one wins in columnOf.
    for (int i = 0; i < m_columns.size(); ++i)
        m_fieldIndex.insert(m_columns[i].field, i);
    endResetModel();
    // Sent after the reset has ended, so listeners find the new columns and a consistent model.
    Q_EMIT columnsChanged();
}

void RowTableModel::updateColumn(int index, const ColumnSpec &spec)
{
    if (index < 0 || index >= m_columns.size())
        return;
    // Copied before the spec is overwritten, as the old name is needed to take its entry out of
    // the index.
    const QString oldField = m_columns[index].field;
    m_columns[index] = spec;
    if (oldField != spec.field) {
        m_fieldIndex.remove(oldField);
        m_fieldIndex.insert(spec.field, index);
    }
    Q_EMIT headerDataChanged(Qt::Horizontal, index, index);
    // A new format or field changes what every cell of the column shows, so all its rows are
    // announced.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(this->index(0, index), this->index(int(m_rows.size()) - 1, index));
    Q_EMIT columnsChanged();
}

void RowTableModel::setRows(QVector<QVariantMap> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QVariant RowTableModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row].value(field);
}

// Takes a field no column shows as well; the value is then simply kept in the row. An unknown row
// is ignored.
void RowTableModel::setValue(int row, const QString &field, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].insert(field, value);
    // Colours may depend on any field, so the whole row repaints.
    Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

void RowTableModel::insertRow(int at, const QVariantMap &row)
{
    // A position past the end appends and a negative one inserts at the front.
    at = std::clamp(at, 0, int(m_rows.size()));
    beginInsertRows({}, at, at);
    m_rows.insert(at, row);
    endInsertRows();
}

void RowTableModel::insertRows(int at, QVector<QVariantMap> rows)
{
    if (rows.isEmpty())
        return;
    at = std::clamp(at, 0, int(m_rows.size()));
    beginInsertRows({}, at, at + int(rows.size()) - 1);
    // Opens the whole gap with empty maps and then moves the rows in, so the rows behind it shift
    // once and not once per new row. The empty check above matters too: with no rows the last
    // index announced would lie before the first.
    m_rows.insert(at, rows.size(), QVariantMap());
    std::move(rows.begin(), rows.end(), m_rows.begin() + at);
    endInsertRows();
}

void RowTableModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

double RowTableModel::sum(const QString &field) const
{
    double total = 0;
    for (const QVariantMap &r : m_rows) {
        const auto it = r.constFind(field);
        if (it == r.constEnd() || it->isNull())
            continue;
        // Texts are parsed as well, so a column of amounts delivered as strings still adds up.
        if (NumberFormat::isNumber(*it)) {
            total += it->toDouble();
        } else {
            if (const std::optional<double> d = core::parseNumber(it->toString()))
                total += *d;
        }
    }
    return total;
}

namespace {

// <0, 0, >0; empty values first, numbers before texts.
int compareValues(const QVariant &a, const QVariant &b)
{
    // A null and an empty text count as the same emptiness and compare equal.
    const bool aEmpty = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool bEmpty = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);
    const bool aNum = NumberFormat::isNumber(a);
    const bool bNum = NumberFormat::isNumber(b);
    if (aNum && bNum) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Keeps numbers and texts in two separate groups, so 10 comes before "2" when the latter is a
    // text.
    if (aNum != bNum)
        return aNum ? -1 : 1;
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    // Also reached by values of differing types, such as a date against a text, which are compared
    // by their text forms.
    return core::compareNames(a.toString(), b.toString());
}

} // namespace

// Sorts a list of row numbers first and moves the rows once the order is settled. Rows that
// compare equal keep their present order in both directions, so sorting by one field and then by
// another leaves the first as the tie-break. Descending order puts empty values last.
void RowTableModel::sortRows(const QString &field, Qt::SortOrder order)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, because views and selections may create persistent indexes in answer
    // to it, and those must be moved too.
    const QModelIndexList before = persistentIndexList();
    // Remember where each row went so persistent indexes (the current cell) follow it.
    QVector<int> perm(m_rows.size());
    for (int i = 0; i < perm.size(); ++i)
        perm[i] = i;
    std::stable_sort(perm.begin(), perm.end(), [&](int x, int y) {
        const int c = compareValues(m_rows[x].value(field), m_rows[y].value(field));
        // Descending tests c > 0 instead of negating the ascending test, which would call equal
        // rows "less" and break the strict order std::stable_sort needs.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QVector<QVariantMap> sorted;
    sorted.reserve(m_rows.size());
    QVector<int> newPos(m_rows.size());
    // perm tells which old row comes to place i, and newPos is its inverse. Values 3, 1, 2 sorted
    // ascending give perm 1, 2, 0 and newPos 2, 0, 1: the old first row is now the last. The rows
    // may be moved from only here, as the comparison above still reads them.
    for (int i = 0; i < perm.size(); ++i) {
        sorted.push_back(std::move(m_rows[perm[i]]));
        newPos[perm[i]] = i;
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after.push_back(index(newPos[idx.row()], idx.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Sends no signal; views learn of it when they next ask for flags. An editor already open cannot
// store its text either, since setData asks for the flags again.
void RowTableModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

void RowTableModel::setRowBackground(RowColour colour)
{
    m_background = std::move(colour);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void RowTableModel::setRowForeground(RowColour colour)
{
    m_foreground = std::move(colour);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

void RowTableModel::setEvenRowColour(const QColor &colour)
{
    m_evenRows = colour;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

QColor RowTableModel::rowBackground(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    if (m_background) {
        // An invalid colour from the callback means "no opinion" and lets the stripe show.
        const QColor c = m_background(m_rows[row]);
        if (c.isValid())
            return c;
    }
    // Row numbers start at 0 here, so remainder 1 is the second, fourth and so on as the user
    // counts them.
    return row % 2 == 1 ? m_evenRows : QColor();
}

QColor RowTableModel::rowForeground(int row) const
{
    if (!m_foreground || row < 0 || row >= m_rows.size())
        return {};
    return m_foreground(m_rows[row]);
}

// A valid parent has no children: the table is flat, and Qt expects 0 there. The same holds for
// columnCount.
int RowTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RowTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const ColumnSpec &col = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return NumberFormat::display(m_rows[index.row()].value(col.field), col);
    case Qt::EditRole: {
        const QVariant v = m_rows[index.row()].value(col.field);
        // The editor shows a number as typed, without grouping or padding.
        if (NumberFormat::isNumber(v) && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float))
            return NumberFormat::shortest(v.toDouble());
        // A missing or null value becomes an empty text, so that an editor has a string to start
        // from.
        return v.isNull() ? QVariant(QString()) : v;
    }
    case Qt::TextAlignmentRole: {
        // The column's own alignment wins. Otherwise each cell decides: a number goes right even
        // in a column not declared numeric, and an empty cell of a numeric column goes right too.
        if (col.align != Qt::Alignment())
            return QVariant::fromValue(col.align);
        const QVariant v = m_rows[index.row()].value(col.field);
        const bool number = NumberFormat::isNumber(v) || col.isNumeric();
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole: {
        // Precedence is the row callback, then the column's colour, then the stripe. The callback
        // can run twice for one cell, here and in rowBackground, so it should be cheap and give
        // the same answer both times.
        if (col.background.isValid() && !(m_background && m_background(m_rows[index.row()]).isValid()))
            return QVariant(col.background);
        const QColor c = rowBackground(index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = rowForeground(index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return {};
    }
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are left to Qt, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ColumnSpec &col = m_columns[section];
    switch (role) {
    case Qt::DisplayRole: {
        QString t = col.shownTitle();
        // A "|" in a title stacks the heading on several lines; the tooltip and accessible text
        // put it on one line with spaces.
        t.replace(u'|', u'\n');
        return t;
    }
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: {
        QString t = col.shownTitle();
        t.replace(u'|', u' ');
        return t;
    }
    case Qt::ForegroundRole:
        return col.titleColor.isValid() ? QVariant(col.titleColor) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags RowTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_readOnly && !m_columns[index.column()].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

// The column index is not checked. In a column not declared numeric the present value decides, so
// 5 can only be replaced by a number, but once the cell is emptied it takes any text.
bool RowTableModel::isNumericColumn(int column, const QVariant &current) const
{
    return m_columns[column].isNumeric() || NumberFormat::isNumber(current);
}

// Returns true when the value was stored or was the same already, and false when the edit was
// refused and the old value stays. Checks, conversion and the no-change tests all come before the
// row is touched.
bool RowTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    const ColumnSpec &col = m_columns[index.column()];
    // A copy, because the insert below overwrites the stored value and cellEdited still has to
    // report it.
    const QVariant oldValue = m_rows[index.row()].value(col.field);

    QVariant newValue = value;
    if (isNumericColumn(index.column(), oldValue) && !NumberFormat::isNumber(value)) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            newValue = QVariant(); // an emptied number is no value, and counts 0 in sums
        } else {
            const std::optional<double> d = core::parseNumber(text);
            if (!d) {
                Q_EMIT editRefused(index.row(), col.field, text);
                return false;
            }
            newValue = *d;
        }
    }
    // Nothing changed: no edit to report (an editor closing on an untouched cell).
    const bool bothEmpty = (oldValue.isNull() || oldValue.toString().isEmpty()) &&
                           (newValue.isNull() || newValue.toString().isEmpty());
    if (bothEmpty || (oldValue.typeId() == newValue.typeId() && oldValue == newValue))
        return true;
    // Typed text is parsed to a double, so an integer cell holding 3 and left as "3" differs in
    // type only; the stored integer stays and no edit is reported.
    if (NumberFormat::isNumber(oldValue) && NumberFormat::isNumber(newValue) &&
        oldValue.toDouble() == newValue.toDouble())
        return true;

    m_rows[index.row()].insert(col.field, newValue);
    // The whole row is announced because the row colour callbacks can look at any field.
    // cellEdited comes last, so its handlers read the new value and may fill other fields with
    // setValue without causing another cellEdited.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    Q_EMIT cellEdited(index.row(), col.field, oldValue, newValue);
    return true;
}

} // namespace velmora::ui
