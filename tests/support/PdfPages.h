#pragma once

// What a written PDF holds, read back with poppler's tools as a reader or printer would: its
// words with their boxes (pdftotext -bbox) and its pages as pictures (pdftoppm). Tests skip when
// the tools are missing (available()).

#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

namespace velmora::test {

struct PdfWord {
    int page = 0; // 1-based
    QString text;
    QRectF rectMm; // from the page's top-left corner
};

class PdfPages {
  public:
    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
    }

    static QVector<PdfWord> words(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                              QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression tag(QStringLiteral(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        QVector<PdfWord> out;
        int page = 0;
        const double mm = 25.4 / 72.0;
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(0).startsWith(QStringLiteral("<page"))) {
                ++page;
                continue;
            }
            const QRectF r(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                           QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm));
            QString text = m.captured(5);
            text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
            out.append({page, text, r});
        }
        return out;
    }

    // Page `page` (1-based) as printed, at `dpi`, in greyscale, or the part of it `cropMm`
    // covers; null when it cannot be read.
    static QImage image(const QString &pdf, int page, int dpi, const QRectF &cropMm = {})
    {
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("page"));
        QStringList args{QStringLiteral("-png"), QStringLiteral("-gray"), QStringLiteral("-r"),
                         QString::number(dpi),   QStringLiteral("-f"),    QString::number(page),
                         QStringLiteral("-l"),   QString::number(page)};
        if (!cropMm.isEmpty()) {
            const double px = dpi / 25.4;
            args << QStringLiteral("-x") << QString::number(int(cropMm.x() * px)) << QStringLiteral("-y")
                 << QString::number(int(cropMm.y() * px)) << QStringLiteral("-W")
                 << QString::number(int(cropMm.width() * px)) << QStringLiteral("-H")
                 << QString::number(int(cropMm.height() * px));
        }
        args << QStringLiteral("-singlefile") << pdf << base;
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), args);
        p.waitForFinished(60000);
        return QImage(base + QStringLiteral(".png"));
    }

    // The horizontal extents (mm) of the ink in a band of the picture: runs of columns holding a
    // pixel darker than `threshold` between `topMm` and `bottomMm`, left to right. `originMm` is
    // where the picture's top-left lies on the page (a cropped image).
    static QVector<std::pair<double, double>> inkRuns(const QImage &image, int dpi, double topMm,
                                                      double bottomMm, QPointF originMm = {},
                                                      int threshold = 128)
    {
        const double px = dpi / 25.4;
        const int y0 = std::max(0, int((topMm - originMm.y()) * px));
        const int y1 = std::min(image.height() - 1, int((bottomMm - originMm.y()) * px));
        QVector<std::pair<double, double>> runs;
        int start = -1;
        for (int x = 0; x <= image.width(); ++x) {
            bool ink = false;
            for (int y = y0; x < image.width() && y <= y1 && !ink; ++y)
                ink = qGray(image.pixel(x, y)) < threshold;
            if (ink && start < 0)
                start = x;
            if (!ink && start >= 0) {
                runs.append({originMm.x() + start / px, originMm.x() + x / px});
                start = -1;
            }
        }
        return runs;
    }
};

} // namespace velmora::test
