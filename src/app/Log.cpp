#include "app/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

namespace {

struct LogState {
    QMutex mutex;
    QString path;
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

void append(const QString &path, const QByteArray &line)
{
    if (QFileInfo(path).size() + line.size() > Log::MaxBytes) {
        QFile::remove(path + u".1"_s);
        QFile::rename(path, path + u".1"_s);
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line);
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    LogState &s = state();
    {
        const QMutexLocker lock(&s.mutex);
        if (!s.path.isEmpty() && type != QtDebugMsg) {
            const QByteArray line = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toUtf8() +
                                    ' ' + kindOf(type) + ' ' + QString(text).replace(u'\n', u' ').toUtf8() +
                                    '\n';
            append(s.path, line);
        }
    }
    if (s.previous)
        s.previous(type, context, text);
}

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
    }
}

QString Log::path()
{
    const QMutexLocker lock(&state().mutex);
    return state().path;
}

} // namespace velmora::app
