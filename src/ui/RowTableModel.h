#pragma once

#include "ui/ColumnSpec.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QVariantMap>
#include <QVector>
#include <functional>

namespace velmora::ui {

// Rows of named values under a list of column specs. A row may hold fields no
// column shows and may lack fields a column names (that cell shows nothing).
// Setting rows moves the vector in and resets the model once, so a large result
// costs no more than the caller's own vector; the view asks only for visible cells.
class RowTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using RowColour = std::function<QColor(const QVariantMap &row)>;

    explicit RowTableModel(QObject *parent = nullptr);

    void setColumns(QVector<ColumnSpec> columns);
    const QVector<ColumnSpec> &columns() const { return m_columns; }
    const ColumnSpec &column(int index) const { return m_columns.at(index); }
    int columnOf(const QString &field) const { return m_fieldIndex.value(field, -1); }
    // Changes a column's spec in place (title, pick list, footer...); the view is told.
    void updateColumn(int index, const ColumnSpec &spec);

    void setRows(QVector<QVariantMap> rows);
    const QVector<QVariantMap> &rows() const { return m_rows; }
    const QVariantMap &row(int r) const { return m_rows.at(r); }
    QVariant value(int row, const QString &field) const;
    // Writes a value without counting as a user edit (no cellEdited).
    void setValue(int row, const QString &field, const QVariant &value);
    void insertRow(int at, const QVariantMap &row);
    void insertRows(int at, QVector<QVariantMap> rows); // one insertion for a whole page
    void removeRowAt(int row);

    // Sum of a field over all rows as numbers; empty and non-numeric values count 0.
    double sum(const QString &field) const;

    // Stable sort of the rows held, numbers by value, texts as names (core::compareNames:
    // Chinese by pinyin), empty first.
    void sortRows(const QString &field, Qt::SortOrder order);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setRowBackground(RowColour colour);
    void setRowForeground(RowColour colour);
    void setEvenRowColour(const QColor &colour); // rows 2, 4, ... counted from 1
    QColor rowBackground(int row) const;
    QColor rowForeground(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A user edit: refused on read-only columns, and on numeric columns for text that
    // is not a number (editRefused). An accepted change emits cellEdited after the value
    // is stored.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // Edits of the column are stored as numbers (by its spec, or because it holds one).
    bool isNumericColumn(int column, const QVariant &current) const;

  Q_SIGNALS:
    void cellEdited(int row, const QString &field, const QVariant &oldValue, const QVariant &newValue);
    void columnsChanged();
    // A user edit of a numeric column that is not a number: nothing was stored.
    void editRefused(int row, const QString &field, const QString &text);

  private:
    QVector<ColumnSpec> m_columns;
    QHash<QString, int> m_fieldIndex;
    QVector<QVariantMap> m_rows;
    bool m_readOnly = false;
    RowColour m_background;
    RowColour m_foreground;
    QColor m_evenRows;
};

} // namespace velmora::ui
