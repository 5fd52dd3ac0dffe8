// Runs every folder under cases/ through the render command and compares the page texts.
// A case folder without a template names a shipped one in its file "shipped".
// With VELMORA_PRINT_UPDATE set, rewrites each expected.txt from the output instead.
// With VELMORA_PRINT_PNG=DIR set, also writes each case's pages as PNG and PDF into DIR/NAME
// for a look by eye.
#include "print/RenderCommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using velmora::print::runRenderCommand;

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const QString &n :
         QDir(QStringLiteral(PRINT_CASES_DIR)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(n.toStdString());
    return names;
}

// The case's own template, or the shipped one its "shipped" file names (the layouts the
// program prints through, checked as they ship).
QString templateOf(const QDir &dir)
{
    const QStringList files = dir.entryList({u"*.fr3"_s, u"*.prt"_s}, QDir::Files, QDir::Name);
    if (!files.isEmpty())
        return dir.filePath(files.first());
    const QString shipped = readText(dir.filePath(u"shipped"_s)).trimmed();
    return shipped.isEmpty() ? QString() : QStringLiteral(VELMORA_SOURCE_DIR "/templates/") + shipped;
}

class PrintCase : public ::testing::TestWithParam<std::string> {};

TEST_P(PrintCase, PageTextsMatch)
{
    const QString name = QString::fromStdString(GetParam());
    const QDir dir(QStringLiteral(PRINT_CASES_DIR) + u'/' + name);
    const QString tmpl = templateOf(dir);
    ASSERT_FALSE(tmpl.isEmpty()) << "no template in " << qPrintable(dir.path());

    QStringList args{u"render"_s, tmpl, u"--texts"_s, u"--date"_s, u"2024-05-03"_s};
    if (dir.exists(u"data.json"_s))
        args << u"--data"_s << dir.filePath(u"data.json"_s);
    // Extra options, one per line: "--text gsmc=..." keeps everything after the first blank.
    for (const QString &line : readText(dir.filePath(u"args"_s)).split(u'\n', Qt::SkipEmptyParts)) {
        const QString l = line.trimmed();
        const qsizetype blank = l.indexOf(u' ');
        if (blank < 0) {
            args << l;
        } else {
            QString value = l.mid(blank + 1).trimmed();
            value.replace(u"$CASE"_s, dir.path());
            args << l.left(blank) << value;
        }
    }
    const QByteArray pngRoot = qgetenv("VELMORA_PRINT_PNG");
    if (!pngRoot.isEmpty()) {
        const QString out = QString::fromLocal8Bit(pngRoot) + u'/' + name;
        args << u"--png"_s << out << u"--pdf"_s << out + u"/report.pdf"_s << u"--background"_s;
        QDir().mkpath(out);
    }

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const int rc = runRenderCommand(args, out, err);

    if (dir.exists(u"error.txt"_s)) {
        EXPECT_EQ(rc, 1) << qPrintable(errText);
        const QString expected = readText(dir.filePath(u"error.txt"_s)).trimmed();
        EXPECT_TRUE(errText.contains(expected)) << "error was: " << qPrintable(errText);
        return;
    }
    ASSERT_EQ(rc, 0) << qPrintable(errText);
    if (qEnvironmentVariableIsSet("VELMORA_PRINT_UPDATE")) {
        // Rewrites the expectation; review the diff before committing it.
        QFile f(dir.filePath(u"expected.txt"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(outText.toUtf8());
        return;
    }
    const QString expected = readText(dir.filePath(u"expected.txt"_s));
    EXPECT_EQ(outText.toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintCase, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string> &param) {
                             std::string n = param.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

} // namespace
