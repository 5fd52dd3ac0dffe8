#pragma once

// The real print queue of the printing tests: a cups-pdf printer that .ci/run adds for the run
// (VELMORA_TEST_PRINTER, writing its PDFs into VELMORA_TEST_PRINTER_OUT) and a stopped one
// (VELMORA_TEST_STOPPED_PRINTER). Tests that print skip when they are not set.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <optional>

namespace velmora::test {

class PrintQueue {
  public:
    static QString printer() { return qEnvironmentVariable("VELMORA_TEST_PRINTER"); }
    static QString stoppedPrinter() { return qEnvironmentVariable("VELMORA_TEST_STOPPED_PRINTER"); }
    static QString outDir() { return qEnvironmentVariable("VELMORA_TEST_PRINTER_OUT"); }
    static bool available() { return !printer().isEmpty() && QDir(outDir()).exists(); }
    static const char *skipReason()
    {
        return "no print queue: .ci/run sets VELMORA_TEST_PRINTER and VELMORA_TEST_PRINTER_OUT "
               "after adding a cups-pdf printer";
    }

    // The PDFs in the queue's folder now, to tell a new job's file from older ones.
    static QSet<QString> files()
    {
        const QStringList names = QDir(outDir()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        return QSet<QString>(names.begin(), names.end());
    }

    // How cups-pdf writes a job title into its file name: bytes outside ASCII as octal numbers
    // joined by "_" ("三联" becomes "344_270_211_350_201_224").
    static QString fileNameOf(const QString &title)
    {
        QStringList parts;
        QString ascii;
        for (const unsigned char c : title.toUtf8()) {
            if (c < 0x80) {
                ascii += QChar(char16_t(c));
                continue;
            }
            if (!ascii.isEmpty()) {
                parts << ascii;
                ascii.clear();
            }
            parts << QString::number(c, 8);
        }
        if (!ascii.isEmpty())
            parts << ascii;
        return parts.join(QChar(u'_'));
    }

    // Waits for a PDF that was not in `before` and has stopped growing; its full path, or
    // nothing after `timeoutMs`. cups-pdf names the file after the job's title, so `title`
    // picks this test's job when other tests print at the same time.
    static std::optional<QString> waitForNew(const QSet<QString> &before, const QString &title,
                                             int timeoutMs = 60000)
    {
        const QString titlePart = fileNameOf(title);
        QElapsedTimer timer;
        timer.start();
        QString found;
        qint64 lastSize = -1;
        while (timer.elapsed() < timeoutMs) {
            if (found.isEmpty()) {
                for (const QString &name : files())
                    if (!before.contains(name) && name.contains(titlePart))
                        found = QDir(outDir()).filePath(name);
            }
            if (!found.isEmpty()) {
                const qint64 size = QFileInfo(found).size();
                if (size > 0 && size == lastSize)
                    return found;
                lastSize = size;
            }
            QThread::msleep(300);
        }
        return std::nullopt;
    }

    // The bounding box of the dark pixels of an image rendered at `dpi`, in mm from its top-left.
    static QRectF inkBox(const QImage &image, int dpi)
    {
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0)
            return {};
        const double mm = 25.4 / dpi;
        return QRectF(left * mm, top * mm, (right + 1 - left) * mm, (bottom + 1 - top) * mm);
    }

    // The same for the first page of a PDF as a viewer shows it (pdftoppm applies the page's
    // rotation); a null rectangle when it cannot be rasterised.
    static QRectF inkBoxOfPdf(const QString &pdf, int dpi = 100)
    {
        QTemporaryDir dir;
        const QString prefix = dir.filePath(QStringLiteral("page"));
        QProcess p;
        p.start(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
                 QStringLiteral("-singlefile"), pdf, prefix});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return inkBox(QImage(prefix + QStringLiteral(".png")), dpi);
    }

    // pdfinfo's "Page size" (points) and "Page rot" of the first page.
    struct PageInfo {
        double widthPt = 0;
        double heightPt = 0;
        int rotation = 0;
    };
    static std::optional<PageInfo> pageInfo(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return std::nullopt;
        PageInfo info;
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("Page size:"))) {
                const QStringList parts = line.mid(10).simplified().split(u' ');
                if (parts.size() >= 3) {
                    info.widthPt = parts[0].toDouble();
                    info.heightPt = parts[2].toDouble();
                }
            } else if (line.startsWith(QStringLiteral("Page rot:"))) {
                info.rotation = line.mid(9).trimmed().toInt();
            }
        }
        return info;
    }
};

} // namespace velmora::test
