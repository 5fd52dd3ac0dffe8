#pragma once

#include <QString>
#include <stdexcept>

namespace velmora::data {

// A database failure with a Chinese message naming the problem and the file or
// server. Shown to the user as the data layer's error box.
class DbError : public std::runtime_error {
  public:
    explicit DbError(QString message)
        : std::runtime_error(message.toStdString()), m_message(std::move(message))
    {
    }
    const QString &message() const { return m_message; }

  private:
    QString m_message;
};

} // namespace velmora::data
