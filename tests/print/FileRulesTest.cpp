// The rules for every file the program writes or reads: an output is complete or not there, a
// target that is no regular file is refused and left alone, a full disk is said as such; an
// input that is a device or a pipe is refused at once.
#include "core/InputFile.h"
#include "core/OutputFile.h"
#include "core/UserError.h"
#include "print/RenderCommand.h"
#include "print/Report.h"
#include "print/TemplateXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using velmora::core::InputFile;
using velmora::core::OutputFile;
using velmora::core::UserError;

namespace {

// A file that cannot be opened reads as an empty array, so a missing file and an empty one look
// alike. The callers compare with non-empty text, so either one fails the comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates a file that is already there. ASSERT_TRUE needs a void function and leaves
// only this helper: after a failed open the calling test goes on, with the failure recorded.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Turns a refusal into text: the message of a UserError, or an empty string when f returns
// normally. An exception of another type passes through and fails the test.
template <typename F> QString refusalOf(F &&f)
{
    try {
        f();
    } catch (const UserError &e) {
        return e.message();
    }
    return {};
}

// A template of one page with a long table, for outputs of some size.
QString writeTemplate(const QString &dir)
{
    const QString path = QDir(dir).filePath(u"t.fr3"_s);
    QFile f(path);
    // EXPECT_TRUE, because the return statement inside ASSERT_TRUE does not compile in a function
    // that returns a value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<report><page paper="A4"><band kind="reportTitle" height="20">
      <text name="t" w="180" h="10" size="16">送货单</text></band></page></report>)");
    // The destructor of f flushes and closes the file on return, so the caller finds the whole
    // template on disk.
    return path;
}

// The text for standard output is dropped; the tests judge the exit code and err. Messages are
// appended to err, so a test that reuses the string clears it before it looks for a new message.
int render(const QStringList &args, QString *err)
{
    QString outText;
    QTextStream out(&outText), errStream(err);
    const int code = velmora::print::runRenderCommand(args, out, errStream);
    errStream.flush();
    return code;
}

TEST(FileRules, ATargetThatIsNoRegularFileIsRefusedAndLeftAlone)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"pipe.pdf"_s);
    // Opening a FIFO write-only blocks until something opens the other end for reading, so a
    // command that opened its target before checking it would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(u"folder.pdf"_s);
    QDir().mkpath(folder);
    const QString tmpl = writeTemplate(dir.path());
    // A FIFO, a folder, two character devices, and a plain name whose parent folders do not exist.
    // The check asked directly and the whole command must both refuse each of them, and the
    // command must name the path.
    for (const QString &target :
         {fifo, folder, u"/dev/full"_s, u"/dev/null"_s, dir.filePath(u"no/such/x.pdf"_s)}) {
        EXPECT_FALSE(OutputFile::refusal(target).isEmpty()) << target.toStdString();
        QString err;
        EXPECT_NE(render({tmpl, u"--pdf"_s, target}, &err), 0) << target.toStdString();
        EXPECT_TRUE(err.contains(QDir::toNativeSeparators(target))) << err.toStdString();
    }
    // Output that is written to a temporary file and then renamed over its target would, given the
    // rights, put a regular file in place of the device or the FIFO. The file types are therefore
    // read again after the runs.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is still there";
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The two entries are t.fr3 and pipe.pdf. The FIFO is listed only because of QDir::System, and
    // folder.pdf is not counted because QDir::Dirs is not asked for.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Hidden | QDir::Files | QDir::System | QDir::NoDotAndDotDot).size(),
        2)
        << "no temporary file is left: "
        << QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).join(u' ').toStdString();
}

TEST(FileRules, AnUnfinishedOutputLeavesTheOlderFileAsItWas)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"报表.csv"_s);
    writeAll(target, "older");
    {
        // The scope ends without commit(), so the destructor meets an unfinished output. What was
        // written must not show up under the target name.
        OutputFile output(target);
        output.device().write("newer, but never finished");
    }
    EXPECT_EQ(readAll(target), QByteArray("older"));
    {
        // The same steps with commit() replace the older content, which shows that commit() is
        // what makes the difference.
        OutputFile output(target);
        output.device().write("newer");
        output.commit();
    }
    EXPECT_EQ(readAll(target), QByteArray("newer"));
    // Nothing written is no output.
    EXPECT_TRUE(refusalOf([&] { OutputFile(target).commit(); }).contains(u"没有写入任何内容"_s));
    EXPECT_EQ(readAll(target), QByteArray("newer"));
    // Only the target remains after three outputs, one of them dropped and one refused. The Hidden
    // filter makes a left-over temporary file with a leading dot count too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 1);
}

// Run inside a mount namespace of its own on a tmpfs of 256 KB (started by the test below).
TEST(FullDiskWorker, Writes)
{
    // The variable is set by the parent test alone, so a normal run of the whole test program
    // skips this test instead of filling a real disk.
    const QString folder = qEnvironmentVariable("VELMORA_FULL_DISK");
    if (folder.isEmpty())
        GTEST_SKIP() << "started only by FileRules.AFullDiskIsSaidAsSuchAndNothingIsLost";
    const QString older = QDir(folder).filePath(u"older.csv"_s);
    writeAll(older, "an older export");
    // Fill the disk but for a little.
    writeAll(QDir(folder).filePath(u"ballast"_s), QByteArray(200 * 1024, 'x'));
    // The ballast leaves less than 56 KB of the 256 KB, and 512 KB would not fit even on the empty
    // disk. The write and the commit are both inside the lambda, so it does not matter which of
    // them notices the shortage.
    const QString message = refusalOf([&] {
        OutputFile output(older);
        output.device().write(QByteArray(512 * 1024, 'y'));
        output.commit();
    });
    EXPECT_TRUE(message.contains(u"磁盘空间不足"_s) && message.contains(older)) << message.toStdString();
    EXPECT_EQ(readAll(older), QByteArray("an older export"));

    // The same for a PDF made by the command line: it says so and exits non-zero.
    QString err;
    QFile::remove(QDir(folder).filePath(u"ballast"_s));
    // With pages of 4 KB the disk has 64. The ballast of 250 KB takes 63 and the short older.csv
    // the last one, so even a small PDF finds no room.
    writeAll(QDir(folder).filePath(u"ballast"_s), QByteArray(250 * 1024, 'x'));
    const QString pdf = QDir(folder).filePath(u"note.pdf"_s);
    // The template lies beside the mounted folder, not in it, so it takes no space on the small
    // disk and can still be read.
    EXPECT_NE(render({qEnvironmentVariable("VELMORA_FULL_DISK_TEMPLATE"), u"--pdf"_s, pdf}, &err), 0);
    EXPECT_TRUE(err.contains(u"磁盘空间不足"_s)) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    QStringList left = QDir(folder).entryList(QDir::Hidden | QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{u"ballast"_s, u"older.csv"_s})) << "no temporary file is left";
}

TEST(FileRules, AFullDiskIsSaidAsSuchAndNothingIsLost)
{
    QTemporaryDir dir;
    const QString disk = dir.filePath(u"disk"_s);
    QDir().mkpath(disk);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"VELMORA_FULL_DISK"_s, disk);
    env.insert(u"VELMORA_FULL_DISK_TEMPLATE"_s, writeTemplate(dir.path()));
    p.setProcessEnvironment(env);
    // The first argument after the script becomes $0, so the folder is $1 and the test program $2.
    // Exit code 77 marks a failed mount, and exec lets the worker's own exit code through.
    const QString script = u"mount -t tmpfs -o size=256k velmora-full \"$1\" || exit 77; "
                           u"exec \"$2\" --gtest_filter=FullDiskWorker.Writes"_s;
    // With -m the mount exists only in the child's namespace. It goes away with the child, so
    // nothing has to be unmounted before the temporary folder is removed.
    p.start(u"unshare"_s,
            {u"-m"_s, u"sh"_s, u"-c"_s, script, u"sh"_s, disk, QCoreApplication::applicationFilePath()});
    if (!p.waitForStarted())
        GTEST_SKIP() << "unshare is not available";
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // Missing rights show up either as 77 from the script or as a message from unshare itself.
    // Both describe the machine and not the program, so the test is skipped.
    if (p.exitCode() == 77 || output.contains(u"unshare: "_s))
        GTEST_SKIP() << "a small disk cannot be mounted here: " << output.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    // Exit code 0 is not enough: a worker that was skipped, or a filter that matches no test, also
    // ends with 0 but reports 0 tests passed.
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
}

TEST(FileRules, AnInputThatIsADeviceOrAPipeIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"data.json"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = dir.filePath(u"big.json"_s);
    writeAll(big, QByteArray(2048, ' '));
    // Each path would harm a plain read in its own way: the FIFO waits for a writer, /dev/zero
    // never ends, a folder has no content to read, and big.json has 2048 bytes against a limit of
    // 1024.
    for (const QString &path : {fifo, u"/dev/zero"_s, dir.path(), big}) {
        QString error;
        EXPECT_FALSE(InputFile::read(path, 1024, u"数据文件"_s, &error)) << path.toStdString();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    }
    const QString tmpl = writeTemplate(dir.path());
    QString err;
    EXPECT_EQ(render({tmpl, u"--texts"_s, u"--data"_s, u"/dev/zero"_s}, &err), 1);
    EXPECT_TRUE(err.contains(u"/dev/zero"_s)) << err.toStdString();
    err.clear();
    // Nothing ever writes to this FIFO, so a command that opened it for reading would wait instead
    // of returning 1.
    EXPECT_EQ(render({tmpl, u"--texts"_s, u"--data"_s, fifo}, &err), 1);
    // A template that is a FIFO is refused, not waited on.
    const QString fifoTemplate = dir.filePath(u"pipe.fr3"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoTemplate).constData(), 0600), 0);
    err.clear();
    EXPECT_NE(render({fifoTemplate, u"--texts"_s}, &err), 0);
}

} // namespace
