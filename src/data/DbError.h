#pragma once

#include <QString>
#include <stdexcept>

namespace velmora::data {

// A database failure with a Chinese message naming the problem and the file or
// server. Shown to the user as the data layer's error box.
class DbError : public std::runtime_error {
  public:
    // What the engine said beyond the message, for callers that answer it themselves.
    enum class Kind {
        Other,
        // A deadlock or serialization failure the server resolved by aborting this
        // transaction: the whole transaction may be run again (retryOnConflict).
        Conflict,
        // A unique index refused a second row with the same value.
        Duplicate,
    };

    explicit DbError(QString message, Kind kind = Kind::Other)
        : std::runtime_error(message.toStdString()), m_message(std::move(message)), m_kind(kind)
    {
    }
    const QString &message() const { return m_message; }
    Kind kind() const { return m_kind; }
    bool isConflict() const { return m_kind == Kind::Conflict; }
    bool isDuplicate() const { return m_kind == Kind::Duplicate; }

  private:
    QString m_message;
    Kind m_kind;
};

} // namespace velmora::data
