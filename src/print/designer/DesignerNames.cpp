/*
 * Turns the model's kinds and choices into the Chinese words the designer shows, and makes up
 * names for new objects and bands. The two tables pair a kind with its word and its name prefix,
 * so the label and the prefix come from the same row. The plain lists carry no enum values: the
 * dialogs and panels that fill combo boxes from them cast the chosen index straight to an enum, so
 * the order of the entries matters.
 */
#include "print/designer/DesignerNames.h"

#include "core/Lookup.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// What the designer calls a kind, and the prefix of the names it gives new ones ("Memo1").
struct KindWords {
    QStringView word;
    QStringView prefix;
};

constexpr std::pair<ObjectKind, KindWords> objectKindWords[] = {{ObjectKind::Text, {u"文本", u"Memo"}},
                                                                {ObjectKind::Picture, {u"图片", u"Picture"}},
                                                                {ObjectKind::Barcode, {u"条码", u"Barcode"}},
                                                                {ObjectKind::Line, {u"直线", u"Line"}},
                                                                {ObjectKind::Rect, {u"矩形", u"Rect"}}};

// In enum order: the band kind combo box lists them so.
constexpr std::pair<BandKind, KindWords> bandKindWords[] = {
    {BandKind::ReportTitle, {u"报表标题", u"ReportTitle"}},
    {BandKind::PageHeader, {u"页眉", u"PageHeader"}},
    {BandKind::MasterData, {u"主数据", u"MasterData"}},
    {BandKind::PageFooter, {u"页脚", u"PageFooter"}},
    {BandKind::ReportSummary, {u"报表汇总", u"ReportSummary"}}};

} // namespace

QString DesignerNames::bandKind(BandKind kind)
{
    return core::lookup(bandKindWords, kind, KindWords{}).word.toString();
}

QString DesignerNames::objectKind(ObjectKind kind)
{
    return core::lookup(objectKindWords, kind, KindWords{}).word.toString();
}

QStringList DesignerNames::bandKinds()
{
    // A row's place in the table becomes its index in the combo box, which PropertyPanel casts to
    // BandKind, so a new row belongs where its enum value stands.
    QStringList words;
    for (const auto &[kind, names] : bandKindWords)
        words << names.word.toString();
    return words;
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

// Gaps are filled: with "Memo1" and "Memo3" taken, n = 1 is refused and n = 2 gives "Memo2". The
// comparison is case-sensitive, so "memo1" does not block "Memo1".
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
    return core::lookup(objectKindWords, kind, KindWords{{}, u"Object"}).prefix.toString();
}

QString DesignerNames::namePrefix(BandKind kind)
{
    return core::lookup(bandKindWords, kind, KindWords{{}, u"Band"}).prefix.toString();
}

} // namespace velmora::print
