#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace velmora::print {

class Report;
class PreviewPageView;

// The modal preview of a prepared report: page navigation, zoom, print through the print
// dialog, export to PDF. Paints through Report::paintPage, background picture included.
// Every box it shows goes through ui::Dialogs.
class ReportPreview : public QDialog {
    Q_OBJECT
  public:
    // The report must be prepared and outlive the dialog.
    explicit ReportPreview(Report &report, QWidget *parent = nullptr);
    ~ReportPreview() override;

    int pageIndex() const { return m_page; }
    int pageCount() const;
    double zoom() const { return m_zoom; }
    void setPage(int index);
    void setZoom(double zoom); // 1.0 = actual size

    // Handlers of the buttons, public for tests.
    void printClick();
    void pdfClick();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    void updateControls();
    void zoomChosen(int index);
    // The zoom that shows the page's whole width (choice 0) or the whole page (-1) in the view.
    double fitZoom(double choice) const;

    Report &m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_opened = false;

    QToolButton *m_first = nullptr;
    QToolButton *m_prev = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_pdf = nullptr;
    QPushButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    PreviewPageView *m_view = nullptr;
};

} // namespace velmora::print
