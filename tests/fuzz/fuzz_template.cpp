// Feeds arbitrary bytes to the template reader, then lays out and paints whatever it accepts.
// Properties checked: no crash, no hang, and a template read back from its own XML is equal.
#include "print/Report.h"
#include "print/TemplateXml.h"

#include <QGuiApplication>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::print;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts need a GUI application
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const ReportTemplate t = TemplateXml::fromXml(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)), &error);
    if (t.isEmpty())
        return 0;

    const QByteArray xml = TemplateXml::toXml(t);
    QString again;
    if (!(TemplateXml::fromXml(xml, &again) == t))
        std::abort(); // the writer and the reader disagree

    Report report;
    report.setTemplate(t);
    // A few rows for every data set a band names, so data bands and sums run too.
    for (const ReportPage &page : t.pages)
        for (const Band &band : page.bands)
            if (!band.dataset.isEmpty())
                report.bindDataset(band.dataset,
                                   QVector<QVariantMap>(3, QVariantMap{{u"a"_s, 1.5}, {u"名称"_s, u"甲"_s}}));
    if (report.prepare() && !report.pages().isEmpty())
        report.renderPage(0, 10);
    return 0;
}
