/*
 * Checks how a document number is built and how its sequence is read back. The date and a format
 * text give the prefix, and a padded sequence text follows it. Two readers undo this: one looks at
 * the last four characters alone, the other is given the prefix and reads everything after it. The
 * last test joins both directions, so padding and reading have to change together.
 */
#include "core/NumberRules.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>
#include <optional>
#include <tuple>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::core;

namespace {

TEST(NumberRules, NotePrefixPerFormat)
{
    const QDate day(2024, 5, 3);
    EXPECT_EQ(notePrefix(day, u"每月从1开始"_s, u"A-"_s), u"202405"_s);
    EXPECT_EQ(notePrefix(day, u"每天从1开始"_s, u"A-"_s), u"20240503"_s);
    EXPECT_EQ(notePrefix(day, u"自定格式"_s, u"A-"_s), u"A-"_s);
    EXPECT_EQ(notePrefix(day, QString(), u"B-"_s), u"B-"_s);
    // A format text that is neither of the two date formats hands the third argument back
    // unchanged, even when it is empty.
    EXPECT_EQ(notePrefix(day, u"anything"_s, QString()), QString());
    EXPECT_EQ(notePrefix(QDate(2025, 12, 31), u"每天从1开始"_s, QString()), u"20251231"_s);
    EXPECT_EQ(purchasePrefix(QDate(2024, 1, 9)), u"202401"_s);
}

TEST(NumberRules, SequenceText)
{
    // Four digits are a minimum width, so 10000 keeps all five. The sign is not counted in the
    // width: -3 becomes -0003.
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, u"0000"_s},    {1, u"0001"_s},      {9, u"0009"_s},        {10, u"0010"_s},
        {99, u"0099"_s},   {100, u"0100"_s},    {999, u"0999"_s},      {1000, u"1000"_s},
        {9999, u"9999"_s}, {10000, u"10000"_s}, {123456, u"123456"_s}, {-3, u"-0003"_s},
    };
    for (const auto &[n, text] : cases)
        EXPECT_EQ(sequenceText(n), text) << n;
}

TEST(NumberRules, SequenceFromNumber)
{
    EXPECT_EQ(sequenceFromNumber(u"2024050012"_s), 12);
    EXPECT_EQ(sequenceFromNumber(u"JH2024050003"_s), 3);
    EXPECT_EQ(sequenceFromNumber(u"A-0999"_s), 999);
    EXPECT_EQ(sequenceFromNumber(u"0005"_s), 5);
    // A five-digit sequence is read by its last four digits only.
    EXPECT_EQ(sequenceFromNumber(u"20240510000"_s), 0);
    EXPECT_EQ(sequenceFromNumber(u"20240512345"_s), 2345);

    EXPECT_EQ(sequenceFromNumber(u"123"_s), std::nullopt);
    EXPECT_EQ(sequenceFromNumber(QString()), std::nullopt);
    EXPECT_EQ(sequenceFromNumber(u"2024050A12"_s), std::nullopt);
    EXPECT_EQ(sequenceFromNumber(u"202405001 "_s), std::nullopt);
    // The last four characters here are "-001", which must not pass as a signed number.
    EXPECT_EQ(sequenceFromNumber(u"20240-001"_s), std::nullopt);
    EXPECT_EQ(sequenceFromNumber(u"2024０５００１２"_s), std::nullopt);
}

TEST(NumberRules, SequenceInSeriesReadsTheWholeRest)
{
    // Knowing the prefix settles long sequences: 20240510000 behind 202405 gives 10000, where the
    // last four digits alone give 0.
    const QList<std::tuple<QString, QString, std::optional<qint64>>> cases = {
        {u"2024050012"_s, u"202405"_s, 12},
        {u"20240510000"_s, u"202405"_s, 10000},
        {u"JH202405123456"_s, u"JH202405"_s, 123456},
        {u"A-0001"_s, u"A-"_s, 1},
        {u"0007"_s, QString(), 7},
        {u"2024060012"_s, u"202405"_s, std::nullopt}, // another prefix
        {u"A-00X3"_s, u"A-"_s, std::nullopt},
        {u"A-012"_s, u"A-"_s, std::nullopt},   // shorter than four digits
        {u"A-00012"_s, u"A-"_s, std::nullopt}, // not as the sequence is written
        {u"A--0003"_s, u"A-"_s, std::nullopt},
        {u"A-0001 "_s, u"A-"_s, std::nullopt},
        {u"A-１２３４"_s, u"A-"_s, std::nullopt},
        {u"A-1234567890123456789"_s, u"A-"_s, std::nullopt}, // beyond a qint64
    };
    for (const auto &[number, prefix, sequence] : cases)
        EXPECT_EQ(sequenceInSeries(number, prefix), sequence) << number.toStdString();
}

TEST(NumberRules, OfferedNumberReadsBackToItsSequence)
{
    // The values stop at 9999 because 10000 would read back as 0.
    for (const qint64 n : {1, 42, 999, 1000, 9999})
        EXPECT_EQ(sequenceFromNumber(notePrefix(QDate(2024, 5, 3), u"每月从1开始"_s, {}) + sequenceText(n)),
                  n);
}

} // namespace
