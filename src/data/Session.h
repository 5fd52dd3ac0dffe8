#pragma once

#include <QString>
#include <QStringList>

namespace velmora::data {

// The logged-in user, fixed at login until the program ends.
struct Session {
    QString loginName; // the name as typed in the login box
    QString userName;  // the matched record's stored 用户
    QString role;      // the matched record's stored 权限: "管理", "财务", "操作" or other

    // A gate passes when the role equals one of its roles exactly.
    bool passes(const QStringList &roles) const { return roles.contains(role); }
    bool isManager() const { return role == QStringLiteral("管理"); }
};

} // namespace velmora::data
