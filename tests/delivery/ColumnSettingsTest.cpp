// Which line fields the delivery grids show: the one row of setlm.
#include "delivery/ColumnSettings.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

using namespace Qt::Literals::StringLiterals;
using velmora::data::SqlText;
using velmora::delivery::ColumnSettings;

namespace {

class ColumnSettingsTest : public velmora::test::DbEngineTest {};

TEST_P(ColumnSettingsTest, StoredFlagsAMissingRowAndADeletedRow)
{
    ColumnSettings settings(db());
    // The seeded row shows every field.
    for (const QString &f : ColumnSettings::fields())
        EXPECT_TRUE(settings.load().value(f)) << f.toStdString();

    settings.store({{u"数量"_s, false}, {u"税率"_s, false}});
    ColumnSettings::Flags flags = settings.load();
    EXPECT_FALSE(flags.value(u"数量"_s));
    EXPECT_FALSE(flags.value(u"税率"_s));
    EXPECT_TRUE(flags.value(u"金额"_s)) << "fields not given keep their value";

    // No row at all: everything is shown; storing creates the row again.
    db().exec(SqlText(u"DELETE FROM setlm"_s));
    flags = settings.load();
    EXPECT_EQ(flags.size(), ColumnSettings::fields().size());
    for (auto it = flags.cbegin(); it != flags.cend(); ++it)
        EXPECT_TRUE(it.value()) << it.key().toStdString();
    settings.store({{u"备注"_s, false}});
    EXPECT_EQ(db().scalar(SqlText(u"SELECT count(*) FROM setlm"_s)).toInt(), 1);
    EXPECT_FALSE(settings.load().value(u"备注"_s));

    // An empty flag hides its field.
    db().exec(SqlText(u"UPDATE setlm SET \"单位\" = NULL"_s));
    EXPECT_FALSE(settings.load().value(u"单位"_s));
}

VELMORA_INSTANTIATE_ENGINES(ColumnSettingsTest);

} // namespace
