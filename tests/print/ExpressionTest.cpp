// Text expressions and display formats.
#include "print/Expression.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;

namespace {

// A compiled text written out compactly: L(literal) F(ds.field) S(ds.field) C(ds) P T D V(name) N
QString describe(const CompiledText &c)
{
    // Writing kinds, names and order into one string lets a single comparison check the whole
    // compiled text, and a failure shows both forms side by side.
    QString out;
    for (const ExprPart &p : c.parts) {
        // There is no default case: a kind without its own letter adds nothing to the result, so a
        // new kind has to be added here before it can be tested.
        switch (p.kind) {
        case ExprPart::Kind::Literal:
            out += u"L(" + p.text + u')';
            break;
        case ExprPart::Kind::Field:
            out += u"F(" + p.dataset + u'.' + p.field + u')';
            break;
        case ExprPart::Kind::Sum:
            out += u"S(" + p.dataset + u'.' + p.field + u')';
            break;
        case ExprPart::Kind::Count:
            out += u"C(" + p.dataset + u')';
            break;
        case ExprPart::Kind::Page:
            out += u"P"_s;
            break;
        case ExprPart::Kind::TotalPages:
            out += u"T"_s;
            break;
        case ExprPart::Kind::Date:
            out += u"D"_s;
            break;
        case ExprPart::Kind::Time:
            // H for the time, because T already stands for the total of pages.
            out += u"H"_s;
            break;
        case ExprPart::Kind::Line:
            out += u"N"_s;
            break;
        case ExprPart::Kind::Variable:
            out += u"V(" + p.text + u')';
            break;
        }
    }
    return out;
}

TEST(Expression, CompilesTheTemplateLanguage)
{
    // Quotes allow spaces and even a closing bracket in a field name, so "a]b" doesn't end the
    // expression early. Function names are found in either case, and PAGE and TOTALPAGES with or
    // without the #. A bracket that opens no valid expression stays as text: in "[[x]]" the first
    // one is literal, [x] is a variable, and the last bracket is literal again.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"[sdbst.\"金额\"]"_s, u"F(sdbst.金额)"_s},
        {u"[sdbst.名称]"_s, u"F(sdbst.名称)"_s},
        {u"[ sdbst . \"规格 型号\" ]"_s, u"F(sdbst.规格 型号)"_s},
        {u"[xhbdbst.\"a]b\"]"_s, u"F(xhbdbst.a]b)"_s},
        {u"合计：[SUM(dzdbdst.\"金额\")]元"_s, u"L(合计：)S(dzdbdst.金额)L(元)"_s},
        {u"[sum( ds.f )][COUNT(细表)]"_s, u"S(ds.f)C(细表)"_s},
        {u"第[PAGE#]页 共[TOTALPAGES#]页"_s, u"L(第)PL(页 共)TL(页)"_s},
        {u"[page]/[TotalPages] [DATE] [TIME] [LINE]"_s, u"PL(/)TL( )DL( )HL( )N"_s},
        {u"[FD] 至 [<TD>]"_s, u"V(FD)L( 至 )V(TD)"_s},
        // Not expressions: stay as written.
        {u"[a b]"_s, u"L([a b])"_s},
        {u"[]"_s, u"L([])"_s},
        {u"[unclosed"_s, u"L([unclosed)"_s},
        {u"[[x]]"_s, u"L([)V(x)L(])"_s},
        {u"[SUM(x)]"_s, u"L([SUM(x)])"_s},
        {u"[ds.\"\"]"_s, u"L([ds.\"\"])"_s},
        {u"plain"_s, u"L(plain)"_s},
        {QString(), QString()},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(describe(Expression::compile(text)).toStdString(), expected.toStdString())
            << text.toStdString();
}

TEST(Expression, FormatsValues)
{
    const DisplayFormat none;
    // The members are, in order, the kind, the decimals, the thousands separator, the date pattern
    // and whether a zero is left blank.
    const DisplayFormat money{DisplayFormat::Kind::Number, 2, true, {}, false};
    const DisplayFormat moneyHide{DisplayFormat::Kind::Number, 2, true, {}, true};
    const DisplayFormat plain2{DisplayFormat::Kind::Number, 2, false, {}, false};
    const DisplayFormat int0{DisplayFormat::Kind::Number, 0, true, {}, false};
    // Blanking zeros works without a number format, so this one hides 0 but would not add
    // decimals.
    const DisplayFormat hide{DisplayFormat::Kind::None, 2, false, {}, true};
    const DisplayFormat date{DisplayFormat::Kind::Date, 2, false, u"yyyy年MM月dd日"_s, false};
    struct Case {
        QVariant value;
        DisplayFormat format;
        QString expected;
    };
    // Grouping has to follow rounding: 999.995 becomes 1000.00 first and only then gets its comma.
    // 2.675 is stored slightly below its written value and must still give 2.68. Without a format,
    // 0.1 + 0.2 prints as 0.3 and not with its binary tail. Text that is no number passes through
    // unchanged, a null value gives an empty text rather than 0.00, and an ISO date given as text
    // is formatted like a real date.
    const std::vector<Case> cases = {
        {1234567.5, money, u"1,234,567.50"_s},
        {-1234.5, money, u"-1,234.50"_s},
        {999.995, money, u"1,000.00"_s},
        {2.675, plain2, u"2.68"_s},  // the system's fen rounding, not binary truncation
        {0.125, plain2, u"0.12"_s},  // exact half goes to even
        {-0.001, plain2, u"0.00"_s}, // never "-0.00"
        {0.0, money, u"0.00"_s},
        {0.0, moneyHide, QString()},
        {0, hide, QString()},
        {u"0.00"_s, hide, QString()}, // number texts from the database count as numbers
        {u"1234.5"_s, money, u"1,234.50"_s},
        {u"abc"_s, money, u"abc"_s},
        {12.0, none, u"12"_s},
        {0.1 + 0.2, none, u"0.3"_s},
        {1234567.0, int0, u"1,234,567"_s},
        {123, money, u"123.00"_s},
        {QVariant(), money, QString()},
        {QDate(2024, 5, 3), date, u"2024年05月03日"_s},
        {u"2024-05-03"_s, date, u"2024年05月03日"_s},
        {QDate(2024, 5, 3), none, u"2024-05-03"_s},
        {u"S2024050001"_s, none, u"S2024050001"_s},
    };
    // Compared as UTF-8 strings so that a failure prints readable Chinese.
    for (const Case &c : cases)
        EXPECT_EQ(Expression::formatValue(c.value, c.format).toStdString(), c.expected.toStdString())
            << c.value.toString().toStdString();
}

} // namespace
