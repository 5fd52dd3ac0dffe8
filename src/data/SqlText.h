#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace velmora::data {

// A statement built line by line with values bound by ASCII names (":kh").
// User text only ever travels as a bound value, never inside the text.
class SqlText {
  public:
    SqlText() = default;
    explicit SqlText(const QString &firstLine) { add(firstLine); }

    SqlText &clear()
    {
        m_lines.clear();
        m_params.clear();
        return *this;
    }
    SqlText &add(const QString &line)
    {
        m_lines << line;
        return *this;
    }
    SqlText &bind(const QString &name, const QVariant &value)
    {
        m_params.insert(name.startsWith(u':') ? name : QStringLiteral(":") + name, value);
        return *this;
    }

    QString text() const { return m_lines.join(u'\n'); }
    const QVariantMap &params() const { return m_params; }
    const QStringList &lines() const { return m_lines; }

  private:
    QStringList m_lines;
    QVariantMap m_params;
};

} // namespace velmora::data
