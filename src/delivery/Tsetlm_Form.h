#pragma once

#include "delivery/ColumnSettings.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;

namespace velmora::ui {
class DataGrid;
}

namespace velmora::delivery {

// "设置送货清单表格显示栏目": which line fields the delivery grids show. The check
// boxes edit the settings row in place; "确定 &T" stores it and applies it to the
// registered grids, "关闭 &X" leaves without storing (the change stays pending here
// and is stored by the next "确定 &T"). Modal, centred on the screen.
class Tsetlm_Form : public QDialog {
    Q_OBJECT
  public:
    // db must outlive the dialog. Reads the settings row once, as the program starts.
    explicit Tsetlm_Form(data::Database &db, QWidget *parent = nullptr);

    // A grid the stored choice applies to (hgrid, cpgrid). Not owned; a grid destroyed
    // later is skipped.
    void addGrid(ui::DataGrid *grid);
    QList<ui::DataGrid *> grids() const;

    // The check box of a field, nullptr for a field not listed.
    QCheckBox *checkBoxFor(const QString &field) const;
    // The flags as the check boxes stand.
    ColumnSettings::Flags flags() const;

    QLabel *Label1 = nullptr;       // the note at the top
    QList<QCheckBox *> checkBoxes;  // DBCheckBox1 .. DBCheckBox17, in ColumnSettings::fields() order
    QPushButton *BitBtn1 = nullptr; // 确定 &T
    QPushButton *BitBtn2 = nullptr; // 关闭 &X

  public Q_SLOTS:
    void BitBtn1Click(); // store, apply to the grids, "设置已经保存！"
    void BitBtn2Click(); // close without storing

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void loadRow();

    ColumnSettings m_settings;
    QList<QPointer<ui::DataGrid>> m_grids;
};

} // namespace velmora::delivery
