#pragma once

#include "print/ReportTemplate.h"

#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace velmora::print {

// The designer's "属性" panel: the properties of the one selected object, or of the selected
// band. It edits nothing itself: every change goes out as a signal carrying a function that
// applies it, which the designer wraps into one undoable edit. `property` names the property,
// so that several changes of one property in a row can merge into one undo step.
class PropertyPanel : public QWidget {
    Q_OBJECT
  public:
    using ObjectChange = std::function<void(ReportObject &)>;
    using BandChange = std::function<void(Band &)>;

    explicit PropertyPanel(QWidget *parent = nullptr);

    // Shows a note instead of properties ("未选择对象", "已选择 3 个对象").
    void showNote(const QString &note);
    void showObject(const ReportObject &object);
    void showBand(const Band &band);

  Q_SIGNALS:
    void objectChanged(const QString &undoText, const QString &property, const ObjectChange &change);
    // Names must stay unique: the designer checks before it renames.
    void objectRenamed(const QString &name);
    void bandChanged(const QString &undoText, const QString &property, const BandChange &change);
    void choosePictureRequested();
    void clearPictureRequested();

  private:
    // The edits a control makes to the shown object, each change one signal.
    using ObjectFlag = void (*)(ReportObject &, bool);
    using ObjectLength = void (*)(ReportObject &, double);
    using ObjectChoice = void (*)(ReportObject &, int);
    void editsObject(QCheckBox *box, const QString &label, const QString &property, ObjectFlag apply);
    void editsObject(QDoubleSpinBox *box, const QString &label, const QString &property, ObjectLength apply);
    void editsObject(QComboBox *box, const QString &label, const QString &property, ObjectChoice apply);
    // A page whose rows stay at the top; `*form` gets its form.
    static QWidget *formPage(const QString &objectName, QFormLayout **form);
    void buildObjectPage();
    void buildBandPage();
    void emitObject(const QString &label, const QString &property, ObjectChange change);
    void emitBand(const QString &label, const QString &property, BandChange change);
    QDoubleSpinBox *mmBox(const QString &objectName, double min, double max);
    QCheckBox *checkBox(const QString &objectName, const QString &text);
    void setRowsFor(ObjectKind kind);
    void showPage(QWidget *page);

    bool m_updating = false;
    QString m_shownName;
    QString m_shownBandName;
    QString m_shownDataset;

    QStackedWidget *m_pages = nullptr;
    QLabel *m_note = nullptr;

    QWidget *m_objectPage = nullptr;
    QFormLayout *m_objectForm = nullptr;
    QLabel *m_kindLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QPlainTextEdit *m_textEdit = nullptr;
    QComboBox *m_barcodeType = nullptr;
    QCheckBox *m_showText = nullptr;
    QWidget *m_pictureRow = nullptr;
    QPushButton *m_pictureButton = nullptr;
    QPushButton *m_clearPictureButton = nullptr;
    QCheckBox *m_keepAspect = nullptr;
    QComboBox *m_fontFamily = nullptr;
    QDoubleSpinBox *m_fontSize = nullptr;
    QWidget *m_styleRow = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_italic = nullptr;
    QCheckBox *m_underline = nullptr;
    QComboBox *m_hAlign = nullptr;
    QComboBox *m_vAlign = nullptr;
    QCheckBox *m_wordWrap = nullptr;
    QDoubleSpinBox *m_charSpacing = nullptr;
    QWidget *m_frameRow = nullptr;
    QCheckBox *m_frameLeft = nullptr;
    QCheckBox *m_frameTop = nullptr;
    QCheckBox *m_frameRight = nullptr;
    QCheckBox *m_frameBottom = nullptr;
    QDoubleSpinBox *m_frameWidth = nullptr;
    QComboBox *m_formatKind = nullptr;
    QSpinBox *m_formatDecimals = nullptr;
    QCheckBox *m_formatThousands = nullptr;
    QCheckBox *m_formatHideZeros = nullptr;
    QLineEdit *m_formatPattern = nullptr;
    QDoubleSpinBox *m_lineWidth = nullptr;
    QCheckBox *m_visible = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;

    QWidget *m_bandPage = nullptr;
    QFormLayout *m_bandForm = nullptr;
    QComboBox *m_bandKind = nullptr;
    QLineEdit *m_bandName = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QLineEdit *m_bandDataset = nullptr;
    QCheckBox *m_bandVisible = nullptr;
    QCheckBox *m_bandStretch = nullptr;
    QCheckBox *m_bandFirstPage = nullptr;
    QCheckBox *m_bandLastPage = nullptr;
    QCheckBox *m_bandNewPage = nullptr;
    QCheckBox *m_bandKeepWithData = nullptr;
};

} // namespace velmora::print
