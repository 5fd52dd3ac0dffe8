#include "app/Log.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QWidget>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

namespace {

struct LogState {
    QMutex mutex;
    QString path;
    QString user;
    QString window;
    QtMessageHandler previous = nullptr;
};

LogState &state()
{
    static LogState s;
    return s;
}

const char *kindOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "调试";
    case QtInfoMsg:
        return "信息";
    case QtWarningMsg:
        return "警告";
    case QtCriticalMsg:
        return "错误";
    case QtFatalMsg:
        return "严重错误";
    }
    return "";
}

QString numbered(const QString &path, int n)
{
    return path + u'.' + QString::number(n);
}

// velmora.log.2 becomes velmora.log.3 and so on; the oldest goes.
void rotate(const QString &path)
{
    QFile::remove(numbered(path, Log::KeptFiles));
    for (int n = Log::KeptFiles - 1; n >= 1; --n)
        QFile::rename(numbered(path, n), numbered(path, n + 1));
    QFile::rename(path, numbered(path, 1));
}

void append(const QString &path, const QByteArray &line)
{
    if (QFileInfo(path).size() + line.size() > Log::MaxBytes)
        rotate(path);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line);
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? u"-"_s : text;
}

void write(QtMsgType type, const QString &text)
{
    LogState &s = state();
    const QMutexLocker lock(&s.mutex);
    if (s.path.isEmpty() || type == QtDebugMsg)
        return;
    const QString line = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) + u" [用户 "_s +
                         orDash(s.user) + u"] [窗口 "_s + orDash(s.window) + u"] "_s +
                         QString::fromUtf8(kindOf(type)) + u' ' +
                         Log::withoutSecrets(QString(text).replace(u'\n', u' ').replace(u'\r', u' '));
    append(s.path, line.toUtf8() + '\n');
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    write(type, text);
    if (state().previous)
        state().previous(type, context, text);
}

// Names the window that was activated last, for the lines that follow: its objectName (or
// class) and its title.
class WindowTracker : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            const auto *w = static_cast<const QWidget *>(watched);
            if (w->isWindow()) {
                QString name = w->objectName();
                if (name.isEmpty())
                    name = QString::fromLatin1(w->metaObject()->className());
                const QString title = w->windowTitle().simplified();
                if (!title.isEmpty())
                    name += u' ' + title;
                const QMutexLocker lock(&state().mutex);
                state().window = name;
            }
        }
        return false;
    }
};

} // namespace

void Log::install(const QString &homeDir)
{
    LogState &s = state();
    {
        const QMutexLocker lock(&s.mutex);
        s.path = QDir(homeDir).filePath(u"velmora.log"_s);
        QFile probe(s.path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "velmora: 日志文件 %s 不能写入，没有日志。\n",
                         qUtf8Printable(QDir::toNativeSeparators(s.path)));
            s.path.clear();
            return;
        }
    }
    static bool installed = false;
    if (!installed) {
        installed = true;
        // Qt hands back its default handler, which writes to standard error.
        s.previous = qInstallMessageHandler(handler);
        if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
            application->installEventFilter(new WindowTracker(application));
    }
}

QString Log::path()
{
    const QMutexLocker lock(&state().mutex);
    return state().path;
}

QStringList Log::files(const QString &homeDir)
{
    const QString base = QDir(homeDir).filePath(u"velmora.log"_s);
    QStringList found;
    for (int n = 0; n <= KeptFiles; ++n) {
        const QString file = n == 0 ? base : numbered(base, n);
        if (QFileInfo(file).isFile())
            found << file;
    }
    return found;
}

void Log::note(QtMsgType type, const QString &text)
{
    write(type, text);
}

void Log::setUser(const QString &name)
{
    const QMutexLocker lock(&state().mutex);
    state().user = name;
}

void Log::setWindow(const QString &name)
{
    const QMutexLocker lock(&state().mutex);
    state().window = name;
}

QString Log::systemUser()
{
#ifdef Q_OS_UNIX
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    QString name = qEnvironmentVariable("USER");
    return name.isEmpty() ? qEnvironmentVariable("USERNAME") : name;
}

QString Log::withoutSecrets(const QString &text)
{
    // key=value (libpq options, an ini line) or key: value, in any spelling: the value up to a
    // blank, ";", "," or "&", or a quoted one whole.
    static const QRegularExpression option(
        u"(password|passwd|pwd|secret|token)(\\s*[=:]\\s*)('(?:[^'\\\\]|\\\\.)*'?|\"[^\"]*\"?|[^\\s;,&]+)"_s,
        QRegularExpression::CaseInsensitiveOption);
    // A URL's user information: scheme://user:secret@host.
    static const QRegularExpression url(u"([a-z][a-z0-9+.-]*://[^/\\s:@]*):[^@\\s/]*@"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    QString s = text;
    s.replace(option, u"\\1\\2***"_s);
    s.replace(url, u"\\1:***@"_s);
    return s;
}

} // namespace velmora::app
