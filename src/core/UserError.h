#pragma once

#include "core/Texts.h"

#include <QString>
#include <stdexcept>

namespace velmora::core {

// A refusal the user must read: carries the exact message text, the box caption
// and the icon. Services throw it; windows show it through Dialogs.
class UserError : public std::runtime_error {
  public:
    enum class Icon { Information, Warning, Error };

    explicit UserError(QString message, QString caption = texts::info(), Icon icon = Icon::Warning)
        : std::runtime_error(message.toStdString()), m_message(std::move(message)),
          m_caption(std::move(caption)), m_icon(icon)
    {
    }

    const QString &message() const { return m_message; }
    const QString &caption() const { return m_caption; }
    Icon icon() const { return m_icon; }

  private:
    QString m_message;
    QString m_caption;
    Icon m_icon;
};

} // namespace velmora::core
