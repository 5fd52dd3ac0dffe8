/*
 * Fixed display labels for template kinds and choices, plus the names given to new objects and
 * bands. The list functions are lookup tables addressed by enum value, and bandKind reads its
 * label from the same list that fills the band choices. The namePrefix overloads supply the stem
 * that freeName can number.
 */
#include "print/designer/DesignerNames.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

QString DesignerNames::bandKind(BandKind kind)
{
    // A kind outside the list gives an empty string, because value() checks the index.
    return bandKinds().value(int(kind));
}

QString DesignerNames::objectKind(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return u"文本"_s;
    case ObjectKind::Picture:
        return u"图片"_s;
    case ObjectKind::Barcode:
        return u"条码"_s;
    case ObjectKind::Line:
        return u"直线"_s;
    case ObjectKind::Rect:
        return u"矩形"_s;
    }
    return {};
}

QStringList DesignerNames::bandKinds()
{
    // Position is meaning here: entry i must be the label of enum value i, so a new kind has to be
    // inserted at the same place in both.
    return {u"报表标题"_s, u"页眉"_s, u"主数据"_s, u"页脚"_s, u"报表汇总"_s};
}

QStringList DesignerNames::hAligns()
{
    return {u"左对齐"_s, u"居中"_s, u"右对齐"_s, u"两端对齐"_s};
}

QStringList DesignerNames::vAligns()
{
    return {u"顶端"_s, u"居中"_s, u"底端"_s};
}

QStringList DesignerNames::barcodeTypes()
{
    return {u"Code 128"_s, u"EAN-13"_s, u"QR 码"_s, u"Code 39"_s};
}

QStringList DesignerNames::formatKinds()
{
    return {u"无"_s, u"数字"_s, u"日期"_s};
}

QStringList DesignerNames::paperSizes()
{
    return {u"A4"_s, u"A5"_s, u"A3"_s, u"B5"_s, u"Letter"_s, u"自定义"_s};
}

QString DesignerNames::freeName(const QString &prefix, const QStringList &taken)
{
    // Ends because `taken` is finite. Gaps are reused: with Memo1 and Memo3 taken, prefix "Memo"
    // gives Memo2.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!taken.contains(name))
            return name;
    }
}

QString DesignerNames::namePrefix(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return u"Memo"_s;
    case ObjectKind::Picture:
        return u"Picture"_s;
    case ObjectKind::Barcode:
        return u"Barcode"_s;
    case ObjectKind::Line:
        return u"Line"_s;
    case ObjectKind::Rect:
        return u"Rect"_s;
    }
    return u"Object"_s;
}

QString DesignerNames::namePrefix(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle:
        return u"ReportTitle"_s;
    case BandKind::PageHeader:
        return u"PageHeader"_s;
    case BandKind::MasterData:
        return u"MasterData"_s;
    case BandKind::PageFooter:
        return u"PageFooter"_s;
    case BandKind::ReportSummary:
        return u"ReportSummary"_s;
    }
    return u"Band"_s;
}

} // namespace velmora::print
