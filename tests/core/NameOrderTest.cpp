/*
 * Checks the three-way comparison that orders names: negative, zero or positive as the first name
 * comes before, equals or follows the second. Chinese names follow their pinyin, and differing
 * texts must not tie.
 */
#include "core/NameOrder.h"
#include "QStringPrinter.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::core::compareNames;

TEST(NameOrder, ChineseNamesSortByPinyin)
{
    // By code point this would be 北京, 大华, 宏图, 张三, 星光, 阿里.
    QStringList names{u"张三影楼"_s, u"星光影楼"_s, u"阿里广告"_s,
                      u"宏图装饰"_s, u"北京图文"_s, u"大华影楼"_s};
    // std::sort needs a strict order, so equal names must answer false; hence the test for below
    // zero.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return compareNames(a, b) < 0; });
    EXPECT_EQ(names, (QStringList{u"阿里广告"_s, u"北京图文"_s, u"大华影楼"_s, u"宏图装饰"_s, u"星光影楼"_s,
                                  u"张三影楼"_s}));
}

TEST(NameOrder, EqualOnlyForTheSameText)
{
    const struct {
        QString a, b;
    } pairs[] = {
        {u"abc"_s, u"ABC"_s},    // the collation's tie is broken by the characters
        {u"ａｂｃ"_s, u"abc"_s}, // full-width letters
        {u"张三"_s, u"张三 "_s},
    };
    for (const auto &p : pairs) {
        EXPECT_NE(compareNames(p.a, p.b), 0) << p.a.toStdString();
        // Swapping the arguments must flip the sign. If both orders claimed to be smaller, sorting
        // with this comparison would be undefined.
        EXPECT_EQ(compareNames(p.a, p.b) < 0, compareNames(p.b, p.a) > 0) << p.a.toStdString();
    }
    EXPECT_EQ(compareNames(u"张三"_s, u"张三"_s), 0);
    EXPECT_EQ(compareNames(QString(), QString()), 0);
}
