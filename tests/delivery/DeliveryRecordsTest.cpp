// The note records service: the record query and its filters, the state commands under
// the role gates, deleting notes, the line commands and the reprint with its deduction.
#include "delivery/DeliveryRecords.h"
#include "core/DateText.h"
#include "core/QStringPrinter.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/Session.h"
#include "delivery/RecordsTestData.h"
#include "support/TestDatabase.h"

using namespace Qt::Literals::StringLiterals;
using velmora::core::UserError;
using velmora::delivery::DeliveryRecords;
using velmora::delivery::LineCommand;
using velmora::delivery::NoteLine;
using velmora::delivery::NoteRow;
using velmora::delivery::RecordFilters;
using velmora::delivery::RecordOrder;
using velmora::delivery::StateCommand;
using velmora::test::sessionFor;
namespace rec = velmora::test::records;

namespace {

// Value-parameterized fixture: the tests below are TEST_P bodies, so they run once per engine
// named at instantiation. Rows are mostly written and read back through the rec helpers and plain
// SQL, so a test compares what the service did with the table itself, not with the service's own
// answer.
class DeliveryRecordsTest : public velmora::test::DbEngineTest {
  protected:
    DeliveryRecords &records()
    {
        // Built on first use and kept for the rest of the test, so successive calls in one test go
        // through the same service object.
        if (!m_records)
            m_records = std::make_unique<DeliveryRecords>(db());
        return *m_records;
    }
    // Adds a note and returns its rid. The defaults give an unprinted note of 客户 saved on
    // 2024-05-03; further columns such as 总金额 or 业务员 go into more, keyed by column name.
    qint64 note(const QString &number, const QString &customer = u"客户"_s,
                const QString &state = u"未打印"_s, const QVariantMap &more = {},
                const QDate &saved = QDate(2024, 5, 3))
    {
        return rec::addNote(db(), number, customer, state, more, saved);
    }
    // Reduces a query to its note numbers in result order, so comparing with a list checks the
    // filter and the sorting at once. Tests that expect several numbers must therefore list them
    // in the order asked for.
    QStringList numbers(const RecordFilters &filters, const RecordOrder &order = {})
    {
        QStringList out;
        for (const NoteRow &row : records().queryDeliveryRecords(filters, order))
            out << row.value(u"送货单号"_s).toString();
        return out;
    }
    // Reads the column from the shd table, so a check sees what was stored even where the command
    // also returned a row.
    QVariant noteValue(qint64 rid, const QString &field) { return rec::valueOf(db(), u"shd"_s, field, rid); }
    QString stateOf(qint64 rid) { return noteValue(rid, u"状态"_s).toString(); }

  private:
    std::unique_ptr<DeliveryRecords> m_records;
};

// ---- record query ---------------------------------------------------------------------------------

TEST_P(DeliveryRecordsTest, EmptySmartQueryListsNotesWithAnyValueNewestNumberFirst)
{
    // Added out of order, so that neither insertion order nor ascending order could pass for the
    // expected one.
    note(u"0002"_s);
    note(u"0010"_s);
    note(u"0001"_s);
    // A note whose twelve searched fields are all empty matches no pattern.
    rec::insertRow(db(), u"shd"_s, {{u"总金额"_s, 5.0}, {u"收款方式"_s, u"现金"_s}});
    EXPECT_EQ(numbers({}), (QStringList{u"0010"_s, u"0002"_s, u"0001"_s}));
}

TEST_P(DeliveryRecordsTest, SmartQueryFindsItsTextInAnyOfTheTwelveFields)
{
    // These twelve columns are the reach of the smart query. 收款方式 is left out on purpose: it has a
    // filter of its own, and the test uses it to mark its rows.
    const QStringList fields = {u"日期"_s,     u"送货单号"_s, u"客户名称"_s, u"状态"_s,
                                u"签回人员"_s, u"送货车牌"_s, u"送货地址"_s, u"联系电话"_s,
                                u"开单人员"_s, u"业务员"_s,   u"录入人员"_s, u"备注"_s};
    // One note per field holding the text there, inside other characters.
    QList<qint64> keys;
    for (const QString &field : fields)
        keys << rec::insertRow(db(), u"shd"_s, {{u"收款方式"_s, u"现金"_s}, {field, u"前Zq9后"_s}});
    // A near miss: 备注 holds Zq without the 9, and the note has no 现金 mark, so neither query for
    // the full text may return it.
    note(u"无关"_s, u"别人"_s, u"已打印"_s, {{u"备注"_s, u"Zq"_s}});

    // Latin letters match in either case.
    QList<qint64> found;
    // The smart text and the payment filter are combined with AND: the twelve marked rows hold
    // both 前Zq9后 and 现金.
    for (const NoteRow &row : records().queryDeliveryRecords({.smart = u"zQ9"_s, .payment = u"现金"_s}))
        found << row.value(u"rid"_s).toLongLong();
    // The query returns its own order, while keys follows insertion; sorting by rid makes the two
    // lists comparable.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, keys);
    EXPECT_EQ(records().queryDeliveryRecords({.smart = u"Zq9"_s}).size(), 12);
    EXPECT_EQ(numbers({.smart = u"无关"_s}), QStringList{u"无关"_s});
    // Containment goes one way: the stored 前Zq9后 does not contain the longer Zq9后缀, so there is no
    // hit.
    EXPECT_TRUE(numbers({.smart = u"Zq9后缀"_s}).isEmpty());
}

TEST_P(DeliveryRecordsTest, EachFieldFilterNarrowsBySubstringAndTheyCombine)
{
    struct Case {
        // A pointer to member lets one loop fill a different filter box for each case, next to the
        // column that box must search.
        QString RecordFilters::*box;
        QString field;
    };
    const QList<Case> cases = {
        {&RecordFilters::customer, u"客户名称"_s}, {&RecordFilters::plate, u"送货车牌"_s},
        {&RecordFilters::state, u"状态"_s},        {&RecordFilters::signer, u"签回人员"_s},
        {&RecordFilters::writer, u"开单人员"_s},   {&RecordFilters::salesman, u"业务员"_s},
        {&RecordFilters::payment, u"收款方式"_s},
    };
    for (const Case &c : cases) {
        // Each column gets a pair of notes, xAy and xy. Searching for A must find the first, which
        // shows that the match may lie in the middle of the value, and must leave out the second.
        rec::insertRow(db(), u"shd"_s, {{u"送货单号"_s, QString(u"with-"_s + c.field)}, {c.field, u"xAy"_s}});
        rec::insertRow(db(), u"shd"_s,
                       {{u"送货单号"_s, QString(u"without-"_s + c.field)}, {c.field, u"xy"_s}});
    }
    for (const Case &c : cases) {
        RecordFilters f;
        f.*(c.box) = u"A"_s;
        EXPECT_EQ(numbers(f), QStringList{u"with-"_s + c.field}) << c.field.toStdString();
    }
    // Two filters: both must hold.
    note(u"both"_s, u"甲A"_s, u"未打印"_s, {{u"业务员"_s, u"王B"_s}});
    // Shares the customer with the note above but not the salesman. If the two filters were joined
    // by OR, this note would be listed as well.
    note(u"one"_s, u"甲A"_s, u"未打印"_s, {{u"业务员"_s, u"李C"_s}});
    EXPECT_EQ(numbers({.customer = u"甲"_s, .salesman = u"王"_s}), QStringList{u"both"_s});
}

TEST_P(DeliveryRecordsTest, DateRangeOnTheSaveDateWithBothEndsInclusive)
{
    // Three consecutive save dates, with the number naming the day, so a bound that is off by one
    // shows up as a missing or an extra number.
    note(u"0502"_s, u"客户"_s, u"未打印"_s, {}, QDate(2024, 5, 2));
    note(u"0503"_s, u"客户"_s, u"未打印"_s, {}, QDate(2024, 5, 3));
    note(u"0504"_s, u"客户"_s, u"未打印"_s, {}, QDate(2024, 5, 4));
    // The delivery date text says another day: the range reads 日期2 only.
    note(u"text"_s, u"客户"_s, u"未打印"_s, {{u"日期"_s, u"2024年05月03日"_s}}, QDate(2024, 6, 1));

    struct Case {
        QString from, to;
        QStringList expected;
    };
    // The ends may be written with dashes, slashes, dots or 年月日, without leading zeros and with
    // blanks around them. A range whose start lies after its end is empty; the ends are not
    // swapped. In the expected lists text stands first because the order is descending by number
    // and a letter sorts after the digits.
    const QList<Case> cases = {
        {u"2024-05-03"_s, u"2024-05-03"_s, {u"0503"_s}},
        {u"2024-05-02"_s, u"2024-05-03"_s, {u"0503"_s, u"0502"_s}},
        {u"2024/5/3"_s, u"2024.5.4"_s, {u"0504"_s, u"0503"_s}},
        {u"2024年5月4日"_s, u" 2024-06-01 "_s, {u"text"_s, u"0504"_s}},
        {u"2024-05-05"_s, u"2024-05-04"_s, {}},
        // One end alone sets no range, whatever it holds.
        {u"2024-05-03"_s, {}, {u"text"_s, u"0504"_s, u"0503"_s, u"0502"_s}},
        {{}, u"不是日期"_s, {u"text"_s, u"0504"_s, u"0503"_s, u"0502"_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numbers({.dateFrom = c.from, .dateTo = c.to}), c.expected)
            << c.from.toStdString() << " .. " << c.to.toStdString();
}

TEST_P(DeliveryRecordsTest, AnUnreadableDateIsRefusedBeforeAnythingRuns)
{
    note(u"0001"_s);
    for (const auto &[from, to] :
         {std::pair(u"2024-13-01"_s, u"2024-05-03"_s), std::pair(u"2024-05-03"_s, u"5/3"_s),
          std::pair(u"2023-02-29"_s, u"2024-05-03"_s),
          std::pair(u"2024-05-03"_s, u"'; drop table shd; --"_s)}) {
        // One date of each pair can be read and the other cannot; the message must name the
        // unreadable one. For example, 2024-13-01 fails as the start, so bad is the start, whereas
        // 2024-05-03 parses and bad becomes 5/3, which has no year.
        const QString bad = velmora::core::parseDateText(from) ? to : from;
        try {
            records().queryDeliveryRecords({.dateFrom = from, .dateTo = to});
            // Reached if the query accepted the date, since a refusal leaves the block by
            // exception.
            ADD_FAILURE() << "accepted " << bad.toStdString();
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), u"日期格式不正确: "_s + bad);
            EXPECT_EQ(e.caption(), u"信息"_s);
        }
        // The total takes the same filters and must refuse the same texts, or the list and its sum
        // could disagree about what is valid.
        EXPECT_THROW(records().recordsTotal({.dateFrom = from, .dateTo = to}), UserError);
    }
    // The table and its single note are still there, so the statement text typed as a date was not
    // executed.
    EXPECT_EQ(rec::countOf(db(), u"SELECT count(*) FROM shd"_s), 1);
}

TEST_P(DeliveryRecordsTest, TypedWildcardsQuotesAndBackslashesMatchThemselves)
{
    // Values come in pairs: the even index holds the special character and the odd index after it
    // has the same text with that character replaced or left out. A typed % that worked as a
    // wildcard would match 50X折 and the rest too, and a typed _ would match axb.
    const QStringList values = {u"50%折"_s,  u"50X折"_s, u"a_b"_s, u"axb"_s,      u"O'Brien"_s,
                                u"OBrien"_s, u"C:\\x"_s, u"C:x"_s, u"\"引号\""_s, u"引号"_s};
    // Runs parallel to fields below: the box at index b is tried against values stored in the
    // column at index b. The smart box stands first, paired with 备注.
    const QList<QString RecordFilters::*> boxes = {
        &RecordFilters::smart,  &RecordFilters::customer, &RecordFilters::plate,    &RecordFilters::state,
        &RecordFilters::signer, &RecordFilters::writer,   &RecordFilters::salesman, &RecordFilters::payment};
    const QStringList fields = {u"备注"_s,     u"客户名称"_s, u"送货车牌"_s, u"状态"_s,
                                u"签回人员"_s, u"开单人员"_s, u"业务员"_s,   u"收款方式"_s};
    // Writes 8 × 10 = 80 notes numbered box-value, so 3-4 is O'Brien stored in the state column.
    // The numbers contain none of the characters typed below, which matters because the smart
    // query searches 送货单号 as well.
    for (int b = 0; b < boxes.size(); ++b)
        for (int v = 0; v < values.size(); ++v)
            rec::insertRow(db(), u"shd"_s,
                           {{u"送货单号"_s, u"%1-%2"_s.arg(b).arg(v)}, {fields.at(b), values.at(v)}});

    for (int b = 0; b < boxes.size(); ++b) {
        // Each typed text is paired with the index in values of the one entry that contains it
        // literally.
        for (const auto &[typed, index] : {std::pair(u"%"_s, 0), std::pair(u"_"_s, 2), std::pair(u"'"_s, 4),
                                           std::pair(u"\\"_s, 6), std::pair(u"\"引"_s, 8)}) {
            RecordFilters f;
            f.*(boxes.at(b)) = typed;
            // The smart query searches the fields of the other boxes too, but 收款方式.
            QStringList expected{u"%1-%2"_s.arg(b).arg(index)};
            // Boxes 1 to 6 store into columns the smart query reads; box 7 is 收款方式, which it does
            // not read. Prepending builds the descending order of the list: for % the result is
            // 6-0, 5-0, and so on down to 0-0.
            if (b == 0)
                for (int other = 1; other < 7; ++other)
                    expected.prepend(u"%1-%2"_s.arg(other).arg(index));
            EXPECT_EQ(numbers(f), expected) << fields.at(b).toStdString() << " " << typed.toStdString();
        }
    }
    // A long text full of statement characters is just a text that matches nothing.
    const QString hostile = u"'); DELETE FROM shd; --"_s.repeated(15);
    EXPECT_TRUE(numbers({.smart = hostile, .customer = hostile}).isEmpty());
    // Still 80 notes: the statement text was compared as a value and deleted nothing.
    EXPECT_EQ(rec::countOf(db(), u"SELECT count(*) FROM shd"_s), int(boxes.size() * values.size()));
}

TEST_P(DeliveryRecordsTest, PagesFollowTheOrderWithoutGapsAndTheTotalCoversAll)
{
    // A store from before the unique numbers may repeat one: the key keeps the two apart.
    db().exec(velmora::data::SqlText(u"DROP INDEX \"ux_shd_送货单号\""_s));
    // Numbers 0000 to 0024, customers dealt out in turn (客户0, 客户1, 客户2) and totals rising by 1.25,
    // so there are long runs of equal customers for the paging to cross.
    for (int i = 0; i < 25; ++i)
        note(u"%1"_s.arg(i, 4, 10, QChar(u'0')), u"客户%1"_s.arg(i % 3), u"未打印"_s,
             {{u"总金额"_s, 1.25 * i}});
    // The 26th note repeats number 0005 under another customer and adds nothing to the totals
    // checked below.
    note(u"0005"_s, u"客户0"_s);

    const RecordOrder byCustomer = {{u"客户名称"_s, Qt::AscendingOrder}};
    const QVector<NoteRow> all = records().queryDeliveryRecords({}, byCustomer);
    ASSERT_EQ(all.size(), 26);
    QVector<NoteRow> paged;
    // Pages of seven take 26 notes as 7, 7, 7 and 5. The last row received is passed as the place
    // to go on from; a null pointer asks for the first page.
    for (int page = 0; page < 4; ++page)
        paged += records().queryDeliveryRecords({}, byCustomer, paged.isEmpty() ? nullptr : &paged.last(), 7);
    // Joined together, the pages must equal the single unpaged query row for row, which rules out
    // gaps, repeats and a different order at a page border.
    EXPECT_EQ(paged, all);
    for (int i = 1; i < all.size(); ++i) {
        const QString a = all.at(i - 1).value(u"客户名称"_s).toString();
        const QString b = all.at(i).value(u"客户名称"_s).toString();
        ASSERT_LE(a, b);
        // Within one customer the list's own order holds: newest number first.
        if (a == b) {
            EXPECT_GE(all.at(i - 1).value(u"送货单号"_s).toString(),
                      all.at(i).value(u"送货单号"_s).toString());
        }
    }
    const QVector<NoteRow> down = records().queryDeliveryRecords({}, {{u"客户名称"_s, Qt::DescendingOrder}});
    EXPECT_EQ(down.first().value(u"客户名称"_s).toString(), u"客户2"_s);

    double sum = 0;
    for (int i = 0; i < 25; ++i)
        sum += 1.25 * i;
    EXPECT_DOUBLE_EQ(records().recordsTotal({}), sum);
    // 客户1 has the notes whose index leaves 1 when divided by 3; the indexes add up to 92, so its
    // total is 115.
    EXPECT_DOUBLE_EQ(records().recordsTotal({.customer = u"客户1"_s}),
                     1.25 * (1 + 4 + 7 + 10 + 13 + 16 + 19 + 22));
    EXPECT_DOUBLE_EQ(records().allNotesTotal(), sum);
}

TEST_P(DeliveryRecordsTest, NextPagesNeitherSkipNorRepeatWhenNotesChangeMeanwhile)
{
    // Pages of three: after the first page a shown note leaves the filter (paid), and a note
    // arrives from another workstation; the rest still comes exactly once. Orders with
    // empty values (null 业务员) and with ties take the same path.
    struct Case {
        const char *name;
        RecordOrder order;
    };
    const Case cases[] = {
        {"the list's own order", {}},
        {"by a field with ties and empty values", {{u"业务员"_s, Qt::AscendingOrder}}},
        {"by a field going down", {{u"业务员"_s, Qt::DescendingOrder}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each order starts from an empty table, otherwise the notes of the previous case would be
        // counted again.
        db().exec(velmora::data::SqlText(u"DELETE FROM shd"_s));
        QVector<qint64> rids;
        // Every third note (3, 6, 9) has a null 业务员 and the others share 员1 and 员0, three notes
        // each. Pages of three therefore meet both ties and nulls whichever way the field is
        // sorted.
        for (int i = 1; i <= 9; ++i)
            rids << note(u"%1"_s.arg(i, 4, 10, QChar(u'0')), u"客户"_s, u"未打印"_s,
                         i % 3 ? QVariantMap{{u"业务员"_s, u"员%1"_s.arg(i % 2)}} : QVariantMap{});
        const RecordFilters unpaid{.state = u"未打印"_s};
        const QVector<NoteRow> before = records().queryDeliveryRecords(unpaid, c.order);
        ASSERT_EQ(before.size(), 9);

        // Going on from the last row shown is what this test protects. With paging by row count,
        // the second page would skip three rows after one of the shown notes had left the filter,
        // and the fourth note would never be listed.
        QVector<NoteRow> shown = records().queryDeliveryRecords(unpaid, c.order, nullptr, 3);
        ASSERT_EQ(shown.size(), 3);
        // One shown note is paid meanwhile, and one comes in from elsewhere.
        db().exec(velmora::data::SqlText(u"UPDATE shd SET \"状态\" = '已收款' WHERE rid = :r"_s)
                      .bind(u"r"_s, shown.at(1).value(u"rid"_s)));
        // Matches the filter and may turn up on a later page; the checks below allow it but do not
        // demand it.
        note(u"0000"_s, u"客户"_s, u"未打印"_s, {{u"业务员"_s, u"员0"_s}});
        // The end is recognised by an empty page, not by a short one, since the number of matching
        // notes changed after the first page.
        while (true) {
            const QVector<NoteRow> next = records().queryDeliveryRecords(unpaid, c.order, &shown.last(), 3);
            if (next.isEmpty())
                break;
            shown += next;
        }
        QSet<qint64> seen;
        for (const NoteRow &row : shown) {
            const qint64 rid = row.value(u"rid"_s).toLongLong();
            EXPECT_FALSE(seen.contains(rid)) << "repeated " << rid;
            seen.insert(rid);
        }
        // The reference is the list from before the change. The note paid meanwhile is in it too
        // and still counts as seen, because it came with the first page.
        for (const NoteRow &row : before)
            EXPECT_TRUE(seen.contains(row.value(u"rid"_s).toLongLong())) << "skipped";
    }
}

TEST_P(DeliveryRecordsTest, TreeListsExactlyThatCustomerNewestDeliveryFirst)
{
    note(u"0001"_s, u"甲"_s, u"未打印"_s, {{u"总金额"_s, 3.0}}, QDate(2024, 5, 1));
    // 甲乙 contains 甲, so a substring match like that of the customer filter would list this note
    // and raise the total from 8 to 12.
    note(u"0002"_s, u"甲乙"_s, u"未打印"_s, {{u"总金额"_s, 4.0}}, QDate(2024, 5, 2));
    note(u"0003"_s, u"甲"_s, u"未打印"_s, {{u"总金额"_s, 5.0}}, QDate(2024, 5, 3));
    QStringList shown;
    for (const NoteRow &row : records().customerNotes(u"甲"_s))
        shown << row.value(u"送货单号"_s).toString();
    EXPECT_EQ(shown, (QStringList{u"0003"_s, u"0001"_s}));
    EXPECT_DOUBLE_EQ(records().customerNotesTotal(u"甲"_s), 8.0);
    EXPECT_EQ(records().allNotes().size(), 3);
}

TEST_P(DeliveryRecordsTest, DropDownValuesAreDistinctSortedAndNonEmpty)
{
    note(u"1"_s, u"乙"_s, u"已打印"_s, {{u"业务员"_s, u"王"_s}});
    note(u"2"_s, u"甲"_s, u"未打印"_s, {{u"业务员"_s, u"王"_s}});
    note(u"3"_s, u"乙"_s, u"未打印"_s);
    // Two notes share 王 and the third has no 业务员: the name is offered once and the missing value
    // gives no blank entry.
    EXPECT_EQ(records().distinctValues(u"业务员"_s), QStringList{u"王"_s});
    // The order is by pronunciation. By code point 已 (U+5DF2) would come before 未 (U+672A).
    EXPECT_EQ(records().distinctValues(u"状态"_s), (QStringList{u"未打印"_s, u"已打印"_s})); // wei, yi
    EXPECT_EQ(records().distinctValues(u"客户名称"_s).size(), 2);
    // A text that names no column gives an empty list instead of an exception.
    EXPECT_TRUE(records().distinctValues(u"rid; drop table shd"_s).isEmpty());
}

// ---- state commands -------------------------------------------------------------------------------

TEST_P(DeliveryRecordsTest, StateCommandsUnderEachRole)
{
    const QString managerOnly = u"管理权限才能将送货单改为%1状态,!"_s;
    const QString managerOrFinance = u"管理或财务权限才能将送货单改为%1状态,!"_s;
    // One state command with the state it writes, the message shown to a role that may not use it,
    // and whether 财务 is let through besides 管理.
    struct Command {
        StateCommand command;
        QString state;
        QString refusal; // empty: not gated
        bool finance;    // 财务 passes too
    };
    const QList<Command> commands = {
        {StateCommand::Unprinted, u"未打印"_s, managerOnly.arg(u"未打印"_s), false},
        {StateCommand::Printed, u"已打印"_s, managerOnly.arg(u"已打印"_s), false},
        {StateCommand::SignedBack, u"已签回"_s, {}, true},
        {StateCommand::Posted, u"已过账"_s, managerOrFinance.arg(u"已过账"_s), true},
        {StateCommand::Paid, u"已收款"_s, managerOrFinance.arg(u"已收款"_s), true},
        {StateCommand::Void, u"已作废"_s, managerOnly.arg(u"已作废"_s), false},
    };
    int notes = 0;
    // Besides the three roles, an empty one and 管理 with a trailing blank are tried. Both must be
    // treated as having no rights, so the role is compared exactly and not trimmed.
    for (const QString &role : {u"管理"_s, u"财务"_s, u"操作"_s, QString(), u"管理 "_s}) {
        for (const Command &c : commands) {
            // A state other than the target, so a change shows.
            const QString before = c.state == u"已收款"_s ? u"未打印"_s : u"已收款"_s;
            const qint64 rid = note(u"S"_s + QString::number(++notes), u"客户"_s, before);
            // Repeats the gate rule independently of the service: a command without a refusal text
            // is open to everyone, 管理 passes everywhere, and 财务 passes for posting and payment. 操作
            // can therefore only sign back.
            const bool passes = c.refusal.isEmpty() || role == u"管理"_s || (c.finance && role == u"财务"_s);
            try {
                const NoteRow row = records().applyState(sessionFor(role), c.command, rid);
                EXPECT_TRUE(passes) << role.toStdString() << " " << c.state.toStdString();
                EXPECT_EQ(row.value(u"状态"_s).toString(), c.state);
            } catch (const UserError &e) {
                EXPECT_FALSE(passes) << role.toStdString() << " " << c.state.toStdString();
                EXPECT_EQ(e.message(), c.refusal);
                EXPECT_EQ(e.caption(), u"信息"_s);
                EXPECT_EQ(e.icon(), UserError::Icon::Warning);
            }
            // Read from the table in both outcomes: a refused command must leave the old state in
            // place, not merely raise the message.
            EXPECT_EQ(stateOf(rid), passes ? c.state : before)
                << role.toStdString() << " " << c.state.toStdString();
        }
    }
}

TEST_P(DeliveryRecordsTest, SigningBackStampsTheStoredUserAndTimeFromAnyState)
{
    const qint64 rid = note(u"Q"_s, u"客户"_s, u"已作废"_s);
    velmora::data::Session session = sessionFor(u"操作"_s, u"b"_s);
    session.userName = u"B"_s; // the stored name, not the one typed at login
    // The time is passed in so that the stamp can be compared exactly; it is stored as text with
    // leading zeros, 08:05:09.
    const NoteRow row = records().applyState(session, StateCommand::SignedBack, rid,
                                             QDateTime(QDate(2024, 5, 6), QTime(8, 5, 9)));
    EXPECT_EQ(row.value(u"签回人员"_s).toString(), u"B"_s);
    EXPECT_EQ(row.value(u"签回时间"_s).toString(), u"2024-05-06 08:05:09"_s);
    EXPECT_EQ(stateOf(rid), u"已签回"_s);
    // Setting the state it already has saves it again.
    EXPECT_EQ(records()
                  .applyState(sessionFor(u"管理"_s), StateCommand::SignedBack, rid)
                  .value(u"状态"_s)
                  .toString(),
              u"已签回"_s);
}

TEST_P(DeliveryRecordsTest, ANoteDeletedMeanwhileIsReportedNotChanged)
{
    const qint64 rid = note(u"G"_s);
    db().exec(velmora::data::SqlText(u"DELETE FROM shd"_s));
    // The rid still looks valid to the caller, but its row is gone. Both commands must report that
    // instead of ending quietly with nothing updated.
    EXPECT_THROW(records().applyState(sessionFor(u"管理"_s), StateCommand::Paid, rid), UserError);
    EXPECT_THROW(records().prepareReprint(sessionFor(u"管理"_s), rid, true), UserError);
    EXPECT_EQ(rec::countOf(db(), u"SELECT count(*) FROM shd"_s), 0);
}

// ---- deleting notes -------------------------------------------------------------------------------

TEST_P(DeliveryRecordsTest, OnlyAnUnprintedNoteIsDeletedWithAllItsLines)
{
    const qint64 printed = note(u"P1"_s, u"客户"_s, u"已打印"_s);
    rec::addLine(db(), u"P1"_s, 1, 2, 3);
    try {
        records().deleteNote(printed);
        ADD_FAILURE() << "deleted a printed note";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), u"送货单不是未打印状态，不能删除送货单!"_s);
        EXPECT_EQ(e.caption(), u"信息"_s);
    }
    const qint64 unprinted = note(u"U1"_s);
    rec::addLine(db(), u"U1"_s, 1, 2, 3);
    rec::addLine(db(), u"U1"_s, 2, 1, 1);
    // The check can be made on its own, for instance before asking the user, and changes nothing;
    // the note is still there for the deletion that follows.
    EXPECT_NO_THROW(records().checkDeletable(unprinted));
    records().deleteNote(unprinted);
    EXPECT_FALSE(records().note(unprinted));
    EXPECT_EQ(rec::countOf(db(), u"SELECT count(*) FROM shdsp WHERE \"送货单号\" = 'U1'"_s), 0);
    EXPECT_TRUE(records().note(printed));
    // The one line left belongs to the printed note P1: the refused deletion kept it, and deleting
    // U1 removed no lines but its own.
    EXPECT_EQ(rec::countOf(db(), u"SELECT count(*) FROM shdsp"_s), 1);
}

// ---- lines --------------------------------------------------------------------------------------------

TEST_P(DeliveryRecordsTest, LineCommandsOnlyOnAnUnprintedNote)
{
    // The rule is the same for the three commands; what differs is the message, which names the
    // action refused.
    const struct {
        LineCommand command;
        QString refusal;
    } cases[] = {
        {LineCommand::Add, u"送货单不是未打印状态，不能增加商品!"_s},
        {LineCommand::Change, u"送货单不是未打印状态，不能再修改!"_s},
        {LineCommand::Remove, u"送货单不是未打印状态，不能删除商品!"_s},
    };
    const qint64 open = note(u"O"_s);
    // 其它 is not a state that any command sets. It is refused as well, so lines are open for 未打印
    // alone rather than closed for a list of known states.
    for (const QString &state :
         {u"已打印"_s, u"已签回"_s, u"已过账"_s, u"已收款"_s, u"已作废"_s, u"其它"_s}) {
        const qint64 closed = note(state, u"客户"_s, state);
        for (const auto &c : cases) {
            EXPECT_NO_THROW(records().checkLinesEditable(open, c.command));
            try {
                records().checkLinesEditable(closed, c.command);
                ADD_FAILURE() << state.toStdString();
            } catch (const UserError &e) {
                EXPECT_EQ(e.message(), c.refusal);
            }
        }
    }
    // Writing checks again: a note printed meanwhile keeps its lines.
    const qint64 printedLater = note(u"L"_s);
    const qint64 line = rec::addLine(db(), u"L"_s, 1, 1, 10);
    // Changes the state by plain SQL, as another workstation would between the check and the
    // write.
    db().exec(velmora::data::SqlText(u"UPDATE shd SET \"状态\" = '已打印' WHERE rid = :r"_s)
                  .bind(u"r"_s, printedLater));
    NoteLine changed = records().lines(u"L"_s).first();
    changed.insert(u"数量"_s, 5.0);
    // Changing, adding and deleting each have to look at the stored state again; an earlier
    // successful check does not carry over.
    EXPECT_THROW(records().storeLine(printedLater, changed), UserError);
    EXPECT_THROW(records().storeLine(printedLater, records().newLine(printedLater)), UserError);
    EXPECT_THROW(records().deleteLine(printedLater, line), UserError);
    EXPECT_EQ(rec::valueOf(db(), u"shdsp"_s, u"数量"_s, line).toDouble(), 1.0);
}

TEST_P(DeliveryRecordsTest, AnAddedLineJoinsTheNoteAndTheTotalsFollow)
{
    // The total of 20 is set to agree with the one line that follows, 2 × 10, so the later totals
    // can be traced from it.
    const qint64 rid = note(u"T1"_s, u"甲"_s, u"未打印"_s, {{u"总金额"_s, 20.0}});
    rec::addLine(db(), u"T1"_s, 7, 2, 10); // 20
    // A line of another note with a higher id. The new line of T1 must get 8, one after its own 7,
    // and not 10.
    rec::addLine(db(), u"OTHER"_s, 9, 1, 99);

    NoteLine line = records().newLine(rid);
    EXPECT_EQ(line.value(u"送货单号"_s).toString(), u"T1"_s);
    line.insert(u"规格型号"_s, u"写真"_s);
    line.insert(u"数量"_s, u"3"_s); // as typed
    line.insert(u"散数"_s, 1.5);
    line.insert(u"售价"_s, 2.0);
    line.insert(u"散数单价"_s, 0.25);
    // The amount is the quantity times the sum of the three fees: 3 × (1.5 + 2.0 + 0.25) = 11.25,
    // with the quantity given as text. The note's total becomes 20 + 11.25 = 31.25 and the amount
    // in words is rewritten with it.
    const NoteLine stored = records().storeLine(rid, line);
    EXPECT_EQ(stored.value(u"送货单号"_s).toString(), u"T1"_s);
    EXPECT_EQ(stored.value(u"客户名称"_s).toString(), u"甲"_s);
    EXPECT_EQ(stored.value(u"id"_s).toLongLong(), 8); // after the note's last line
    EXPECT_DOUBLE_EQ(stored.value(u"金额"_s).toDouble(), 11.25);
    EXPECT_DOUBLE_EQ(noteValue(rid, u"总金额"_s).toDouble(), 31.25);
    EXPECT_EQ(noteValue(rid, u"大写金额"_s).toString(), u"人民币叁拾壹圆贰角伍分"_s);

    // A change: the amount keeps the fees; 0.333 × 1 rounds to the fen.
    NoteLine changed = stored;
    // With the two other fees null, which count as zero, the amount is 0.333 × 1.0, stored as
    // 0.33; the note's total is then 20.33.
    changed.insert(u"数量"_s, 0.333);
    changed.insert(u"散数"_s, QVariant());
    changed.insert(u"售价"_s, 1.0);
    changed.insert(u"散数单价"_s, QVariant());
    records().storeLine(rid, changed);
    EXPECT_DOUBLE_EQ(records().lines(u"T1"_s).last().value(u"金额"_s).toDouble(), 0.33);
    EXPECT_DOUBLE_EQ(noteValue(rid, u"总金额"_s).toDouble(), 20.33);
    // Still two lines: the row came back from the first storing with its rid, so storing it again
    // updates that line instead of adding another.
    EXPECT_EQ(records().lines(u"T1"_s).size(), 2);

    // Deleting a line: the totals follow too.
    records().deleteLine(rid, stored.value(u"rid"_s).toLongLong());
    EXPECT_DOUBLE_EQ(noteValue(rid, u"总金额"_s).toDouble(), 20.0);
    EXPECT_EQ(noteValue(rid, u"大写金额"_s).toString(), u"人民币贰拾圆整"_s);
    // What remains is the first line of T1 and the line of OTHER.
    EXPECT_EQ(rec::countOf(db(), u"SELECT count(*) FROM shdsp"_s), 2);
}

TEST_P(DeliveryRecordsTest, LinesThatCannotBeStoredAreRefusedAndNothingChanges)
{
    // The total of 1.0 belongs to no line. If a refused line still caused a recalculation, this
    // value would change and the last check would notice.
    const qint64 rid = note(u"B1"_s, u"甲"_s, u"未打印"_s, {{u"总金额"_s, 1.0}});
    struct Case {
        QString field;
        QVariant value;
        QString message;
    };
    const QList<Case> cases = {
        {u"备注"_s, u"长"_s.repeated(300), u"备注最多只能输入200个字符,现在是300个字符。"_s},
        {u"规格型号"_s, u"x"_s.repeated(51), u"规格型号最多只能输入50个字符,现在是51个字符。"_s},
        {u"数量"_s, u"三个"_s, u"数量必须是数字!"_s},
        {u"售价"_s, 1e300, u"输入的数值超出范围!"_s},
        {u"数量"_s, 1e11, u"输入的数值超出范围!"_s}, // fits alone, not times the fee
    };
    for (const Case &c : cases) {
        NoteLine line = records().newLine(rid);
        // Starts from a valid line, fee 20 and quantity 1, and lets the case overwrite one field,
        // so a refusal can come from that field alone. With quantity 1e11 the product is 2e12,
        // which is out of range.
        line.insert(u"售价"_s, 20.0);
        line.insert(u"数量"_s, 1.0);
        line.insert(c.field, c.value);
        try {
            records().storeLine(rid, line);
            ADD_FAILURE() << c.field.toStdString();
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(rec::countOf(db(), u"SELECT count(*) FROM shdsp"_s), 0);
    EXPECT_DOUBLE_EQ(noteValue(rid, u"总金额"_s).toDouble(), 1.0);
}

// ---- reprint --------------------------------------------------------------------------------------------

TEST_P(DeliveryRecordsTest, ReprintDrawsOnTheBalanceOnlyForAnUnprintedNote)
{
    // One reprint: the note's state and the customer's balance beforehand, the user's answer on
    // deducting, whether the question is due at all, and the balance expected afterwards.
    struct Case {
        QString state;
        QVariant balance; // invalid: Null
        bool deduct;
        bool asks;
        QVariant after;
    };
    // A null balance counts as zero when drawn on, giving 0 − 31.25 = −31.25, so a balance may go
    // negative; 100 gives 68.75. For a note in another state the answer yes has no effect, and a
    // null balance stays null.
    const QList<Case> cases = {
        {u"未打印"_s, QVariant(), true, true, -31.25},      {u"未打印"_s, 100.0, true, true, 68.75},
        {u"未打印"_s, 100.0, false, true, 100.0},           {u"已收款"_s, 100.0, true, false, 100.0},
        {u"已打印"_s, QVariant(), true, false, QVariant()},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The counter goes up on the next line, so customer and note of a case share an index, and
        // no customer's balance is touched by two cases.
        const QString customer = u"客户%1"_s.arg(n);
        const QString number = u"R%1"_s.arg(n++);
        const qint64 psid = rec::addCustomer(db(), customer, c.balance);
        const qint64 rid = note(number, customer, c.state);
        rec::addLine(db(), number, 1, 2, 10);   // 20
        rec::addLine(db(), number, 2, 3, 3.75); // 11.25
        EXPECT_EQ(records().asksDeduction(rid), c.asks) << number.toStdString();
        const auto reprint = records().prepareReprint(sessionFor(u"管理"_s), rid, c.deduct);
        // The reprint sets 已打印 from the other states too, so a paid note comes out as printed.
        EXPECT_EQ(reprint.note.value(u"状态"_s).toString(), u"已打印"_s);
        EXPECT_EQ(stateOf(rid), u"已打印"_s);
        EXPECT_EQ(reprint.lines.size(), 2);
        const QVariant balance = rec::valueOf(db(), u"cust"_s, u"预存金额"_s, psid, u"psid"_s);
        if (c.after.isValid()) {
            EXPECT_DOUBLE_EQ(balance.toDouble(), c.after.toDouble()) << number.toStdString();
        } else {
            EXPECT_TRUE(balance.isNull()) << number.toStdString();
        }
        // Printed now: a second reprint never draws again.
        EXPECT_FALSE(records().asksDeduction(rid));
        // Asks for the deduction again on purpose: the state written by the first reprint is what
        // keeps the balance from being drawn on twice.
        records().prepareReprint(sessionFor(u"管理"_s), rid, true);
        EXPECT_EQ(rec::valueOf(db(), u"cust"_s, u"预存金额"_s, psid, u"psid"_s), balance);
    }
}

TEST_P(DeliveryRecordsTest, ReprintGivesEveryCustomerOfTheNameTheFirstBalanceLessTheTotal)
{
    const qint64 first = rec::addCustomer(db(), u"同名"_s, 50.0);
    const qint64 second = rec::addCustomer(db(), u"同名"_s, 7.0);
    const qint64 rid = note(u"D1"_s, u"同名"_s);
    rec::addLine(db(), u"D1"_s, 1, 1, 20);
    const auto reprint = records().prepareReprint(sessionFor(u"管理"_s), rid, true);
    EXPECT_TRUE(reprint.deducted);
    const double firstAfter = rec::valueOf(db(), u"cust"_s, u"预存金额"_s, first, u"psid"_s).toDouble();
    // The note is worth 20: starting from 50 leaves 30, starting from 7 leaves −13.
    EXPECT_TRUE(firstAfter == 30.0 || firstAfter == -13.0); // whichever row the database returns first
    EXPECT_EQ(rec::valueOf(db(), u"cust"_s, u"预存金额"_s, second, u"psid"_s).toDouble(), firstAfter);

    // No customer of that name: nothing to change, the note is printed all the same.
    const qint64 orphan = note(u"D2"_s, u"无此客户"_s);
    EXPECT_NO_THROW(records().prepareReprint(sessionFor(u"管理"_s), orphan, true));
    EXPECT_EQ(stateOf(orphan), u"已打印"_s);
}

// TEST_P only defines the test bodies; this line supplies the engines they run on. It has to name
// the fixture used above.
VELMORA_INSTANTIATE_ENGINES(DeliveryRecordsTest);

} // namespace
