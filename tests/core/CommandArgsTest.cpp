// The words of the printing commands of velmora-admin.
#include "core/CommandArgs.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::core;

namespace {

// Runs word lists for one command through the parser and compares the value, two options, the
// problem text and the help flag. Bad input is reported in the problem text, and what was read
// before it is kept.
TEST(CommandArgs, WordsAndRefusals)
{
    // Option names the parser may accept; --colour is not among them and is refused by name.
    const QStringList options{u"--home"_s, u"--pdf"_s, u"--count"_s};
    struct Case {
        QStringList args;
        QString value;
        QString pdf;
        QString count;
        QString problem;
        bool help;
    };
    // The word after an option is its value even if it starts with a dash, so --count takes -1. An
    // option may also carry its value after an equals sign. In the --colour row the problem names
    // only that word, and red is not taken as the value. After -h the unknown --colour raises no
    // problem.
    const Case cases[] = {
        {{u"print-labels"_s, u"SP1"_s, u"--count"_s, u"-1"_s, u"--pdf"_s, u"a.pdf"_s},
         u"SP1"_s,
         u"a.pdf"_s,
         u"-1"_s,
         {},
         false},
        {{u"--home=/x"_s, u"print-labels"_s, u"--pdf=b.pdf"_s, u"SP2"_s},
         u"SP2"_s,
         u"b.pdf"_s,
         {},
         {},
         false},
        // The command word itself may also be a value once it has been seen.
        {{u"print-labels"_s, u"print-labels"_s}, u"print-labels"_s, {}, {}, {}, false},
        {{u"print-labels"_s, u"SP1"_s, u"SP2"_s}, u"SP1"_s, {}, {}, u"无法识别的参数：SP2"_s, false},
        {{u"print-labels"_s, u"--colour"_s, u"red"_s}, {}, {}, {}, u"无法识别的参数：--colour"_s, false},
        {{u"print-labels"_s, u"SP1"_s, u"--pdf"_s}, u"SP1"_s, {}, {}, u"参数 --pdf 缺少值"_s, false},
        {{u"print-labels"_s, u"-h"_s, u"--colour"_s}, {}, {}, {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CommandArgs w = parseCommandArgs(c.args, u"print-labels"_s, options);
        EXPECT_EQ(w.value, c.value);
        // An option that was not given reads as empty text.
        EXPECT_EQ(w.option(u"--pdf"_s), c.pdf);
        EXPECT_EQ(w.option(u"--count"_s), c.count);
        EXPECT_EQ(w.problem, c.problem);
        EXPECT_EQ(w.help, c.help);
    }
    // The table has no column for --home, so its value is checked here, with the option after the
    // command word.
    EXPECT_EQ(parseCommandArgs({u"x"_s, u"--home=/shop"_s}, u"x"_s, options).option(u"--home"_s), u"/shop"_s);
}

} // namespace
