#pragma once

#include "delivery/DeliveryRecords.h"

#include <QWidget>

class QAction;
class QMenu;

namespace velmora::ui {
class DataGrid;
}

namespace velmora::delivery {

// The lines of the current saved note on the records page: the grid `cpgrid` with its
// line menu `mxxgpop`. The grid is read-only until a line command opens it; a line being
// edited or added is written when the user moves to another line or agrees on leaving
// the grid (or on a page command that reads the note), and the note's totals follow. Only
// an unprinted note's lines change.
//
// The page says which note to show (showNoteLines) and hears of the note's new totals
// (noteChanged). Refusals and failures are shown through ui::Dialogs; nothing here throws.
class RecordsLinesPanel : public QWidget {
    Q_OBJECT
  public:
    // records must outlive the panel.
    explicit RecordsLinesPanel(DeliveryRecords &records, QWidget *parent = nullptr);
    ~RecordsLinesPanel() override;

    // Shows the lines of the note `rid` (number `noteNumber`); 0 shows none. A line being
    // edited is dropped, not written.
    void showNoteLines(qint64 rid, const QString &noteNumber);
    // Reads the shown note's lines again.
    void reload();
    // Forgets the line being edited without writing it (the list is read again).
    void dropPendingLine() { m_pendingLine = -1; }
    // Closes the grid for editing (entering the note list).
    void closeForEditing();
    // As leaving the grid does: an open cell edit is stored, and a line being edited or
    // added is written or dropped as the user answers. False when a value was refused or
    // the line could not be written (the message has been shown).
    bool settlePendingLine();

    ui::DataGrid *cpgrid = nullptr;
    QMenu *mxxgpop = nullptr;
    QAction *N27 = nullptr; // 增加
    QAction *N25 = nullptr; // 修改
    QAction *N26 = nullptr; // 删除

  Q_SIGNALS:
    // A line was written or deleted: the note as stored now, with its new totals.
    void noteChanged(const velmora::delivery::NoteRow &note);

  public Q_SLOTS:
    void cpgridExit();
    void N27Click();
    void N25Click();
    void N26Click();

  private:
    void buildGrid();
    void buildMenu();
    bool refuseLines(LineCommand command);
    bool storePendingLine();
    void markPending(int row);
    void cpgridCellEdited(int row, const QString &field);
    void cpgridCurrentRowChanged(int row);
    void noteTotalsChanged();

    DeliveryRecords &m_records;
    qint64 m_note = 0;      // the note whose lines cpgrid shows
    QString m_noteNumber;   // its 送货单号
    int m_pendingLine = -1; // the cpgrid row being edited or inserted
    bool m_storing = false;
};

} // namespace velmora::delivery
