/*
 * Puts a QTextBrowser that fills a dialog in front of one local HTML file. The caller loads the
 * file with showDocument() and then shows the window itself.
 */
#include "app/HelpViewer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

HelpViewer::HelpViewer(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"helpViewer"_s);
    setWindowTitle(u"帮助"_s);
    setAccessibleName(windowTitle());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    browser = new QTextBrowser(this);
    browser->setObjectName(u"helpText"_s);
    browser->setAccessibleName(u"帮助内容"_s);
    browser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    // Fits a 1024 × 768 screen with room for the taskbar.
    resize(820, 640);
}

bool HelpViewer::showDocument(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return false;
    // The document's own folder is set before loading, because pictures named by relative paths
    // are looked up while the text is laid out.
    browser->setSearchPaths({file.absolutePath()});
    browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()), QTextDocument::HtmlResource);
    // A readable file that gives an empty document is reported like a missing one.
    return !browser->document()->isEmpty();
}

} // namespace velmora::app
