#pragma once

#include <QDialog>

class QTextBrowser;

namespace velmora::app {

// The help document shown in the program's own window, so it opens the same on every
// desktop, whether or not a browser or word processor is installed. Links inside the
// document move within it; links to web pages go to the desktop's browser.
class HelpViewer : public QDialog {
    Q_OBJECT
  public:
    explicit HelpViewer(QWidget *parent = nullptr);

    // Loads the document (an HTML file). False, showing nothing new, when the file
    // does not exist or cannot be read.
    bool showDocument(const QString &path);

    QTextBrowser *browser = nullptr;
};

} // namespace velmora::app
