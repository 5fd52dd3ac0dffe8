/*
 * Resolves the sheet size of a template page, looks objects up by name and turns the model's enums
 * into text. The names are part of the XML format: TemplateXml writes them and compares them with
 * its own tables when reading, so a change here must be made there too.
 */
#include "print/ReportTemplate.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

// Sizes are in portrait sense. Custom has no fixed size and ends up with A4 here, so pageSize()
// tests for it first.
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

// The swap comes after the choice of size, so it applies to custom sizes too: A5 landscape gives
// 210 x 148.
QSizeF ReportPage::pageSize() const
{
    const QSizeF s = paper == PaperSize::Custom ? customSize : paperSizeMm(paper);
    return landscape ? s.transposed() : s;
}

// as_const selects the const overload; without it this would call itself forever. Casting const
// away is valid because this object is not const.
ReportObject *ReportTemplate::findObject(const QString &name)
{
    return const_cast<ReportObject *>(std::as_const(*this).findObject(name));
}

const ReportObject *ReportTemplate::findObject(const QString &name) const
{
    // Objects may be unnamed, and an empty search name would otherwise match the first of those.
    if (name.isEmpty())
        return nullptr;
    for (const ReportPage &page : pages)
        for (const Band &band : page.bands)
            for (const ReportObject &object : band.objects)
                if (object.name == name)
                    return &object;
    return nullptr;
}

// Unnamed objects add empty strings and duplicates are kept, so the list has one entry per object.
QStringList ReportTemplate::objectNames() const
{
    QStringList names;
    for (const ReportPage &page : pages)
        for (const Band &band : page.bands)
            for (const ReportObject &object : band.objects)
                names << object.name;
    return names;
}

// Doubles as the XML element name, which the reader compares case-sensitively.
QString objectKindName(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return u"text"_s;
    case ObjectKind::Picture:
        return u"picture"_s;
    case ObjectKind::Barcode:
        return u"barcode"_s;
    case ObjectKind::Line:
        return u"line"_s;
    case ObjectKind::Rect:
        return u"rect"_s;
    }
    return u"text"_s;
}

QString bandKindName(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return u"reportTitle"_s;
    case BandKind::PageHeader:
        return u"pageHeader"_s;
    case BandKind::MasterData:
        return u"masterData"_s;
    case BandKind::PageFooter:
        return u"pageFooter"_s;
    case BandKind::ReportSummary:
        return u"reportSummary"_s;
    }
    return u"masterData"_s;
}

// QrCode is written as "qr", not after its enumerator.
QString barcodeTypeName(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Code128:
        return u"code128"_s;
    case BarcodeType::Ean13:
        return u"ean13"_s;
    case BarcodeType::QrCode:
        return u"qr"_s;
    case BarcodeType::Code39:
        return u"code39"_s;
    }
    return u"code128"_s;
}

QString paperSizeName(PaperSize paper)
{
    switch (paper) {
    case PaperSize::A4:
        return u"A4"_s;
    case PaperSize::A5:
        return u"A5"_s;
    case PaperSize::A3:
        return u"A3"_s;
    case PaperSize::B5:
        return u"B5"_s;
    case PaperSize::Letter:
        return u"Letter"_s;
    case PaperSize::Custom:
        return u"custom"_s;
    }
    return u"A4"_s;
}

} // namespace velmora::print
