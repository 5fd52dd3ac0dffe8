#pragma once

#include "core/Texts.h"
#include "core/UserError.h"
#include "data/Session.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::data {

// The role gates of the gated commands. A command checks its gate before doing
// anything else; a refusal is a warning box with the caption "信息" after which
// the command does nothing. The gates test only the role kept at login.
enum class Gate {
    Reports,         // "统计报表 &R": the reports menu
    ProductData,     // "产品资料": the product catalogue from the system menu
    StateUnprinted,  // "未打印 &W" of the note records
    StatePrinted,    // "已打印 &Y"
    StatePosted,     // "已过账 &G"
    StatePaid,       // "已收款 &S"
    StateVoid,       // "已作废 &F"
    CompanyIdentity, // the company window's edit of the own company's identity
};

struct GateRule {
    QStringList roles; // the role passes when it equals one of these exactly
    QString refusal;   // the warning text shown on refusal
};

class Gates {
  public:
    static GateRule rule(Gate gate)
    {
        const QString manager = QStringLiteral("管理");
        const QString finance = QStringLiteral("财务");
        switch (gate) {
        case Gate::Reports:
        case Gate::ProductData:
            return {{manager, finance}, core::texts::noRight()};
        case Gate::CompanyIdentity:
            return {{manager}, core::texts::noRight()};
        case Gate::StateUnprinted:
            return {{manager}, QStringLiteral("管理权限才能将送货单改为未打印状态,!")};
        case Gate::StatePrinted:
            return {{manager}, QStringLiteral("管理权限才能将送货单改为已打印状态,!")};
        case Gate::StatePosted:
            return {{manager, finance}, QStringLiteral("管理或财务权限才能将送货单改为已过账状态,!")};
        case Gate::StatePaid:
            return {{manager, finance}, QStringLiteral("管理或财务权限才能将送货单改为已收款状态,!")};
        case Gate::StateVoid:
            return {{manager}, QStringLiteral("管理权限才能将送货单改为已作废状态,!")};
        }
        return {{}, core::texts::noRight()};
    }

    // The refusal to show, or std::nullopt when the session's role passes.
    static std::optional<core::UserError> check(const Session &session, Gate gate)
    {
        GateRule r = rule(gate);
        if (session.passes(r.roles))
            return std::nullopt;
        return core::UserError(r.refusal, core::texts::info(), core::UserError::Icon::Warning);
    }

    // Throws the refusal as core::UserError when the session's role does not pass.
    static void require(const Session &session, Gate gate)
    {
        if (auto refusal = check(session, gate))
            throw *refusal;
    }
};

} // namespace velmora::data
