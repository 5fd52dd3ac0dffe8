#pragma once

#include <QObject>
#include <QString>

class QApplication;
class QWidget;

namespace velmora::ui {

// Puts every dialog of the program inside the screen it opens on: at its first showing a size
// the user gave it in an earlier run is restored (from the [windows] group of the settings file),
// the dialog is made no larger than the screen's free area and centred on it when it would reach
// past an edge. A size the user changes is stored when the dialog closes. Maximised dialogs are
// left to the window system.
class DialogPlacement : public QObject {
  public:
    static void install(QApplication &app, const QString &settingsFile);

    // What install() does at a dialog's showing and hiding; public for the tests.
    static void place(QWidget *dialog, const QString &settingsFile);
    static void remember(QWidget *dialog, const QString &settingsFile);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    explicit DialogPlacement(const QString &settingsFile, QObject *parent);
    QString m_settingsFile;
};

} // namespace velmora::ui
