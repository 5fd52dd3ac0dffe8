#pragma once

#include "ui/Dialogs.h"

namespace velmora::ui {

// The real message boxes, input box and file dialogs. Button texts are set
// explicitly (是 / 否, 确定 / 取消) so they read Chinese even without Qt's
// translations installed.
class QtDialogs final : public Dialogs {
  public:
    void information(QWidget *parent, const QString &caption, const QString &text) override;
    void warning(QWidget *parent, const QString &caption, const QString &text) override;
    void error(QWidget *parent, const QString &caption, const QString &text) override;
    bool question(QWidget *parent, const QString &caption, const QString &text) override;
    std::optional<QString> inputText(QWidget *parent, const QString &caption, const QString &prompt,
                                     const QString &initial) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    bool printSetup(QWidget *parent, QPrinter &printer) override;
};

} // namespace velmora::ui
