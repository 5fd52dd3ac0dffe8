#include "print/designer/DesignerNames.h"

#include "core/Lookup.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

QString DesignerNames::bandKind(BandKind kind)
{
    return bandKinds().value(int(kind));
}

QString DesignerNames::objectKind(ObjectKind kind)
{
    static constexpr std::pair<ObjectKind, QStringView> words[] = {{ObjectKind::Text, u"文本"},
                                                                   {ObjectKind::Picture, u"图片"},
                                                                   {ObjectKind::Barcode, u"条码"},
                                                                   {ObjectKind::Line, u"直线"},
                                                                   {ObjectKind::Rect, u"矩形"}};
    return core::textOf(words, kind);
}

QStringList DesignerNames::bandKinds()
{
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
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!taken.contains(name))
            return name;
    }
}

QString DesignerNames::namePrefix(ObjectKind kind)
{
    static constexpr std::pair<ObjectKind, QStringView> prefixes[] = {{ObjectKind::Text, u"Memo"},
                                                                      {ObjectKind::Picture, u"Picture"},
                                                                      {ObjectKind::Barcode, u"Barcode"},
                                                                      {ObjectKind::Line, u"Line"},
                                                                      {ObjectKind::Rect, u"Rect"}};
    return core::textOf(prefixes, kind, u"Object");
}

QString DesignerNames::namePrefix(BandKind kind)
{
    static constexpr std::pair<BandKind, QStringView> prefixes[] = {
        {BandKind::ReportTitle, u"ReportTitle"},
        {BandKind::PageHeader, u"PageHeader"},
        {BandKind::MasterData, u"MasterData"},
        {BandKind::PageFooter, u"PageFooter"},
        {BandKind::ReportSummary, u"ReportSummary"}};
    return core::textOf(prefixes, kind, u"Band");
}

} // namespace velmora::print
