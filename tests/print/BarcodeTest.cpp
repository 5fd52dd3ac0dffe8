// Barcodes the engine prints must scan back to their data (decoded with zbarimg).
#include "print/Barcode.h"
#include "print/Renderer.h"
#include "print/Report.h"
#include "print/TemplateXml.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;

namespace {

// Checks barcodes at three levels: a prepared report page rendered and read by an outside scanner,
// the encoder's refusal of bad data, and the colours of single objects painted in design or print
// mode. This helper builds the page for the first two: one barcode in a title band, its data drawn
// from a one-row dataset that must be bound before prepare() runs. Only the scan test needs
// zbarimg, and it is skipped where that is not installed. The painting tests use no report and
// take red pixels as the sign of an error note or a mark.
Report barcodeReport(const QString &type, const QString &data, double w, double h)
{
    Report report;
    QString error;
    report.setTemplate(TemplateXml::fromXml(
        u"<report><page paper=\"custom\" width=\"%1\" height=\"%2\" margins=\"5 5 5 5\">"
        "<band kind=\"reportTitle\" height=\"%4\"><barcode name=\"barcode1\" w=\"%3\" h=\"%4\" type=\"%5\">"
        "[tmbdst.\"条码\"]</barcode></band></page></report>"_s.arg(w + 10)
            .arg(h + 10)
            .arg(w)
            .arg(h)
            .arg(type)
            .toUtf8(),
        &error));
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    report.bindDataset(u"tmbdst"_s, QVector<QVariantMap>{{{u"条码"_s, data}}});
    EXPECT_TRUE(report.prepare());
    return report;
}

TEST(Barcode, PrintedSymbolsScanBack)
{
    const QString zbarimg = QStandardPaths::findExecutable(u"zbarimg"_s);
    if (zbarimg.isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    struct Case {
        QString type, data, decoded;
        double w, h;
    };
    // The first ean13 row has 12 digits. Weighted 1, 3, 1, 3 and so on they sum to 128, and 2 more
    // reach the next multiple of ten, so the scanner reads a final 2.
    const std::vector<Case> cases = {
        {u"code128"_s, u"VM-2024-0001"_s, u"VM-2024-0001"_s, 60, 15},
        {u"ean13"_s, u"690123456789"_s, u"6901234567892"_s, 40, 20}, // check digit added
        {u"ean13"_s, u"6901234567892"_s, u"6901234567892"_s, 40, 20},
        {u"code39"_s, u"ABC-123"_s, u"ABC-123"_s, 60, 15},
        {u"qr"_s, u"送货单 S2024050001"_s, u"送货单 S2024050001"_s, 25, 25},
        {u"qr"_s, u"https://example.com/?a=1&b=2"_s, u"https://example.com/?a=1&b=2"_s, 25, 25},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        Report report = barcodeReport(c.type, c.data, c.w, c.h);
        ASSERT_EQ(report.pages().size(), 1);
        const auto placed = report.pages()[0].ofKind(ObjectKind::Barcode);
        ASSERT_EQ(placed.size(), 1);
        EXPECT_FALSE(placed[0]->barcodeError) << c.data.toStdString();
        // Named by type, so a second case of the same type overwrites the first; each image is
        // scanned before the next is written.
        const QString file = dir.filePath(u"%1.png"_s.arg(c.type));
        ASSERT_TRUE(report.renderPage(0, 300).save(file));
        QProcess zbar;
        // With --raw the output is the data alone, without the symbol type in front; the line end
        // is trimmed below.
        zbar.start(zbarimg, {u"--raw"_s, u"-q"_s, file});
        ASSERT_TRUE(zbar.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed().toStdString(),
                  c.decoded.toStdString())
            << c.type.toStdString();
    }
}

TEST(Barcode, RefusedDataIsFlaggedNotFatal)
{
    const std::vector<std::pair<BarcodeType, QString>> bad = {
        {BarcodeType::Ean13, u"69012345678X"_s},    {BarcodeType::Ean13, u"123"_s},
        {BarcodeType::Ean13, u"6901234567890"_s}, // wrong check digit
        {BarcodeType::Code128, u"送货单"_s},        {BarcodeType::Code128, QString()},
        {BarcodeType::QrCode, QString(5000, u'9')},
    };
    // Only the first 20 characters go into the failure text, as one case is 5000 long.
    for (const auto &[type, data] : bad)
        EXPECT_FALSE(Barcode::encode(type, data).ok()) << data.left(20).toStdString();

    // Letters cannot be EAN-13, yet prepare() succeeds and the page is still made; the failure
    // shows only as a flag on the placed object.
    Report report = barcodeReport(u"ean13"_s, u"12AB"_s, 40, 20);
    const auto placed = report.pages()[0].ofKind(ObjectKind::Barcode);
    ASSERT_EQ(placed.size(), 1);
    EXPECT_TRUE(placed[0]->barcodeError);
    EXPECT_FALSE(report.renderPage(0, 96).isNull()); // paints the error note instead of bars
}

// How many pixels of a painting are red, and how many black.
std::pair<int, int> redAndBlack(const QImage &image)
{
    int red = 0, black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each comparison adds 0 or 1. The limits leave a gap between them, so white and the
            // grey of smoothed edges count as neither colour.
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            black += c.red() < 60 && c.green() < 60 && c.blue() < 60;
        }
    return {red, black};
}

QImage painted(const ReportObject &o, bool designMode)
{
    // At 8 pixels a millimetre this is 50 by 25 mm, enough for the boxes below, which start at 1
    // mm and reach at most 46 by 21.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(8, 8); // 8 pixels a millimetre
    PaintOptions options;
    options.designMode = designMode;
    Renderer::paintObject(painter, o, {}, options);
    return image;
}

// The designer shows a sample symbol where the data comes from the report, and marks a number
// box too narrow for its widest figure in its corner.
TEST(Barcode, TheDesignerShowsASampleForDataFromTheReportAndMarksNarrowNumberBoxes)
{
    ReportObject barcode;
    barcode.kind = ObjectKind::Barcode;
    barcode.rect = QRectF(1, 1, 45, 20);
    barcode.text = u"[tmbdst.\"商品编号\"]"_s;
    const auto [designRed, designBlack] = redAndBlack(painted(barcode, true));
    EXPECT_EQ(designRed, 0) << "an error note in the designer";
    // The box covers 360 by 160 pixels, so 1000 black ones is under 2% of it: far less than bars
    // would fill, but more than a stray outline dot or two.
    EXPECT_GT(designBlack, 1000) << "no sample bars";
    EXPECT_GT(redAndBlack(painted(barcode, false)).first, 0) << "printed, the raw text is refused";

    ReportObject amount;
    amount.rect = QRectF(1, 1, 10, 6);
    amount.text = u"[ds.\"金额\"]"_s;
    amount.format.kind = DisplayFormat::Kind::Number;
    amount.format.thousands = true;
    EXPECT_GT(redAndBlack(painted(amount, true)).first, 0) << "too narrow for 999,999,999.99";
    // The one object is widened to clear the mark, then set back to 10 mm, so the last check
    // differs from the first only in the mode.
    amount.rect.setWidth(30);
    EXPECT_EQ(redAndBlack(painted(amount, true)).first, 0);
    amount.rect.setWidth(10);
    EXPECT_EQ(redAndBlack(painted(amount, false)).first, 0) << "the mark is the designer's only";
}

} // namespace
