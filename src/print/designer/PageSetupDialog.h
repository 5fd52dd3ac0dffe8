#pragma once

#include "print/ReportTemplate.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

namespace velmora::print {

// "页面设置": paper size (or a custom size in mm), orientation, how the paper is fed and the
// margins of one page.
class PageSetupDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PageSetupDialog(const ReportPage &page, QWidget *parent = nullptr);

    // The page with the dialog's values applied (bands and background untouched).
    ReportPage result() const;

    // Why these values cannot be used, or an empty string when they can.
    static QString check(const ReportPage &page);

    void accept() override;

  private:
    void updateCustomBoxes();

    ReportPage m_page;
    QComboBox *m_paper = nullptr;
    QDoubleSpinBox *m_paperWidth = nullptr;
    QDoubleSpinBox *m_paperHeight = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QComboBox *m_feed = nullptr;
    QDoubleSpinBox *m_marginLeft = nullptr;
    QDoubleSpinBox *m_marginTop = nullptr;
    QDoubleSpinBox *m_marginRight = nullptr;
    QDoubleSpinBox *m_marginBottom = nullptr;
};

} // namespace velmora::print
