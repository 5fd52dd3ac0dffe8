/*
 * Looks up paper sizes, template objects and the names of enum values for the template model.
 * Object searches walk pages, bands and objects in their stored order, with no index, so they see
 * edits at once. The name functions read the tables in TemplateNames.h, so their results are the
 * words saved in template files, and each passes a fallback for a value its table lacks.
 */
#include "print/ReportTemplate.h"

#include "core/Lookup.h"
#include "print/TemplateNames.h"

namespace velmora::print {

QSizeF ReportPage::paperSizeMm(PaperSize paper)
{
    switch (paper) {
    case PaperSize::A4:
        return {210.0, 297.0};
    case PaperSize::A5:
        return {148.0, 210.0};
    case PaperSize::A3:
        return {297.0, 420.0};
    case PaperSize::B5:
        return {176.0, 250.0};
    case PaperSize::Letter:
        return {215.9, 279.4};
    case PaperSize::Custom:
        break;
    }
    return {210.0, 297.0};
}

QSizeF ReportPage::pageSize() const
{
    // Custom sizes are turned too: a 100 x 200 custom page in landscape gives 200 x 100.
    const QSizeF s = paper == PaperSize::Custom ? customSize : paperSizeMm(paper);
    return landscape ? s.transposed() : s;
}

ReportObject *ReportTemplate::findObject(const QString &name)
{
    return const_cast<ReportObject *>(std::as_const(*this).findObject(name));
}

const ReportObject *ReportTemplate::findObject(const QString &name) const
{
    // Objects may be unnamed; without this an empty name would match the first of them.
    if (name.isEmpty())
        return nullptr;
    for (const ReportPage &page : pages)
        for (const Band &band : page.bands)
            for (const ReportObject &object : band.objects)
                if (object.name == name)
                    return &object;
    return nullptr;
}

QStringList ReportTemplate::objectNames() const
{
    QStringList names;
    for (const ReportPage &page : pages)
        for (const Band &band : page.bands)
            for (const ReportObject &object : band.objects)
                names << object.name;
    return names;
}

QString objectKindName(ObjectKind kind)
{
    return core::textOf(names::objectKinds, kind, u"text");
}

QString bandKindName(BandKind kind)
{
    return core::textOf(names::bandKinds, kind, u"masterData");
}

QString barcodeTypeName(BarcodeType type)
{
    return core::textOf(names::barcodeTypes, type, u"code128");
}

QString paperSizeName(PaperSize paper)
{
    return core::textOf(names::paperSizes, paper, u"A4");
}

} // namespace velmora::print
