// The gate table: which role passes which gated command, and the exact refusal.
#include "data/Gates.h"
#include "Printers.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::data::Gate;
using velmora::data::Gates;
using velmora::data::Session;

// Runs each gate against six role texts and asks both entry points, check() and require(), so that
// the two cannot drift apart.
TEST(Gates, RoleByCommand)
{
    const QString noRight = u"您没有权限使用此功能！"_s;
    // The four flags say whether 管理, 财务, 操作 and an empty role pass. The refusal is compared as a
    // whole, so a changed wording fails as well.
    struct Row {
        Gate gate;
        const char *name;
        bool manager, finance, operatorRole, empty;
        QString refusal;
    };
    const Row rows[] = {
        {Gate::Reports, "统计报表", true, true, false, false, noRight},
        {Gate::ProductData, "产品资料", true, true, false, false, noRight},
        {Gate::StateUnprinted, "未打印", true, false, false, false,
         u"管理权限才能将送货单改为未打印状态,!"_s},
        {Gate::StatePrinted, "已打印", true, false, false, false, u"管理权限才能将送货单改为已打印状态,!"_s},
        {Gate::StatePosted, "已过账", true, true, false, false,
         u"管理或财务权限才能将送货单改为已过账状态,!"_s},
        {Gate::StatePaid, "已收款", true, true, false, false,
         u"管理或财务权限才能将送货单改为已收款状态,!"_s},
        {Gate::StateVoid, "已作废", true, false, false, false, u"管理权限才能将送货单改为已作废状态,!"_s},
        {Gate::CompanyIdentity, "编辑资料", true, false, false, false, noRight},
    };
    // The names stay "X" for each role, so a different outcome can come from the role alone.
    auto session = [](const QString &role) {
        Session s;
        s.loginName = s.userName = u"X"_s;
        s.role = role;
        return s;
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::pair<QString, bool> roles[] = {
            {u"管理"_s, r.manager},
            {u"财务"_s, r.finance},
            {u"操作"_s, r.operatorRole},
            {QString(), r.empty},
            // The role must equal a gate's role exactly.
            {u"管理 "_s, false},
            {u"经理"_s, false},
        };
        for (const auto &[role, passes] : roles) {
            SCOPED_TRACE(role.toStdString());
            const auto refusal = Gates::check(session(role), r.gate);
            // check() returns the error when it refuses and an empty optional when the role
            // passes, hence the negation. 财务 at StateVoid: an error is present, so both sides are
            // false.
            EXPECT_EQ(!refusal.has_value(), passes);
            if (refusal) {
                EXPECT_EQ(refusal->message(), r.refusal);
                EXPECT_EQ(refusal->caption(), u"信息"_s);
                EXPECT_EQ(refusal->icon(), velmora::core::UserError::Icon::Warning);
                // require() is the throwing form of the same decision: it must throw just where
                // check() returned an error.
                EXPECT_THROW(Gates::require(session(role), r.gate), velmora::core::UserError);
            } else {
                EXPECT_NO_THROW(Gates::require(session(role), r.gate));
            }
        }
    }
}
