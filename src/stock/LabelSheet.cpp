/*
 * Prepares a product's barcode labels and judges whether they can be printed and scanned. A
 * product read by its code becomes one label row, which is bound to a template once per copy, and
 * the slots beyond the wanted count are hidden. Once the report has been prepared, its placed
 * barcodes are examined: content that cannot be encoded throws, while bars too narrow for the
 * printer only yield a warning text. Apart from the fixed layout list and slot pattern nothing is
 * kept between calls; the report carries the state.
 */
#include "stock/LabelSheet.h"

#include "core/Money.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "print/Barcode.h"
#include "print/PrinterMemory.h"
#include "print/Report.h"
#include "print/TemplateFile.h"
#include "stock/StockTexts.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

const QString LabelSheet::Dataset = u"tmbdst"_s;
const QString LabelSheet::DefaultLayout = u"sptm"_s;
const QString LabelSheet::EmptyCount = u"请先输入打印条码数量!"_s;

namespace {

// "barcode12" and "mc12": the two objects of slot 12.
const QRegularExpression &slotName()
{
    // Nine digits at most keep the number within an int (999999999 is below 2147483647), so toInt
    // on the capture cannot overflow. The anchors reject names such as "barcode12a".
    static const QRegularExpression re(u"^(?:barcode|mc)([0-9]{1,9})$"_s);
    return re;
}

// A blank name falls back to the code, so that messages can still identify the product.
QString productName(const Product &product)
{
    const QString name = product.value(u"名称"_s).toString().trimmed();
    return name.isEmpty() ? product.value(Catalogue::Code).toString() : name;
}

QString symbologyName(print::BarcodeType type)
{
    switch (type) {
    case print::BarcodeType::Code128:
        return u"Code 128"_s;
    case print::BarcodeType::Ean13:
        return u"EAN-13"_s;
    case print::BarcodeType::QrCode:
        return u"QR"_s;
    case print::BarcodeType::Code39:
        return u"Code 39"_s;
    }
    return {};
}

// The barcodes the labels print, each data once. The pages kept are enough: every label of a
// print carries the same product.
QVector<const print::PlacedObject *> placedBarcodes(const print::Report &report)
{
    // The pointers lead into the report's pages, so they must not be used after the report changes
    // or goes away.
    QVector<const print::PlacedObject *> out;
    QSet<QString> seen;
    for (const print::PreparedPage &page : report.pages())
        for (const print::PlacedObject *o : page.ofKind(print::ObjectKind::Barcode)) {
            // The width is part of the key because the module width depends on it: the same data
            // at 30 mm and 50 mm is checked twice. The text comes last, so a "|" inside it cannot
            // be mistaken for a separator.
            const QString key = QString::number(int(o->source->barcodeType)) + u'|' +
                                QString::number(o->rect().width()) + u'|' + o->text();
            if (!seen.contains(key)) {
                seen.insert(key);
                out << o;
            }
        }
    return out;
}

} // namespace

// Stops at the first barcode that failed and picks the most specific reason: empty content, then a
// character the symbology refuses, then the encoder's own error.
void LabelSheet::checkBarcodes(const print::Report &prepared, const Product &product)
{
    for (const print::PlacedObject *o : placedBarcodes(prepared)) {
        if (!o->barcodeError)
            continue;
        const print::BarcodeType type = o->source->barcodeType;
        const QString data = o->text();
        if (data.trimmed().isEmpty())
            throw core::UserError(
                u"商品“%1”的条码内容为空，无法打印条码。请先填写商品编号。"_s.arg(productName(product)));
        const QString bad = print::Barcode::refusedCharacter(type, data);
        if (!bad.isEmpty())
            throw core::UserError(
                u"商品“%1”的条码内容“%2”含有 %3 条码不能表示的字符“%4”，无法打印条码。请修改商品编号后再打印。"_s
                    .arg(productName(product), data, symbologyName(type), bad));
        // Encodes once more only to get the error text. One arg call fills all four places, so a
        // "%1" inside a product name is not taken for a placeholder.
        throw core::UserError(u"商品“%1”的条码内容“%2”不能印成 %3 条码：%4"_s.arg(
            productName(product), data, symbologyName(type), print::Barcode::encode(type, data).error));
    }
}

// Returns one paragraph per barcode that is too fine for the given dpi, or an empty string when
// there is nothing to warn about.
QString LabelSheet::scanWarning(const print::Report &prepared, const Product &product, int dpi)
{
    QStringList out;
    const double least = print::Barcode::minimumModuleMm(dpi);
    for (const print::PlacedObject *o : placedBarcodes(prepared)) {
        if (o->barcodeError)
            continue;
        const double module =
            print::Barcode::moduleWidthMm(o->source->barcodeType, o->text(), o->rect().width());
        // A width of zero or less gives nothing to compare; a module exactly at the minimum
        // passes.
        if (module <= 0 || module >= least)
            continue;
        out << u"商品“%1”的条码“%2”有 %3 个字符，印在 %4 毫米宽的条码上每根细条只有 %5 毫米，%6 dpi "
               u"的打印机至少要 "
               "%7 毫米才能可靠扫描，印出的条码可能扫不出来。请缩短商品编号，或换用更宽的标签。"_s
                   .arg(productName(product), o->text())
                   .arg(o->text().size())
                   .arg(QString::number(o->rect().width(), 'f', 1), QString::number(module, 'f', 3))
                   .arg(dpi)
                   .arg(QString::number(least, 'f', 3));
    }
    return out.join(u"\n\n"_s);
}

// Judged by the first page alone: form feed gives 203, any other feed or a template without pages
// gives 300.
int LabelSheet::defaultDpi(const print::Report &report)
{
    const bool roll =
        !report.templ().pages.isEmpty() && report.templ().pages.first().feed == print::PaperFeed::Form;
    return roll ? 203 : 300;
}

// Tries the printer remembered for this template, then the system default; 0 means that neither
// exists, so callers must handle it before using the value as a dpi.
int LabelSheet::printerDpi(const QString &templatePath)
{
    QString name = print::PrinterMemory::remembered(print::PrinterMemory::templateName(templatePath));
    QPrinterInfo info = name.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(name);
    if (info.isNull())
        info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return 0;
    // HighResolution makes QPrinter report the printer's resolution; its default mode would use
    // the screen's.
    QPrinter printer(info, QPrinter::HighResolution);
    return printer.resolution();
}

const QVector<LabelLayout> &LabelSheet::layouts()
{
    static const QVector<LabelLayout> l{
        {DefaultLayout, u"A4 标签纸（每页 60 个，4×15）"_s,
         u"   先选择要打印的商品，每页最多打印 60 个条码,\r\r 根据需要输入 1~60 数字打印条码。\r\r   "_s},
        {u"sptm40x30"_s, u"热敏标签 40×30mm（每张 1 个）"_s,
         u"   热敏标签每张打印 1 个条码，每个条码一页,\r\r 根据需要输入 1~%1 数字打印条码。\r\r   "_s.arg(
             MaxCount)},
    };
    return l;
}

QString LabelSheet::templatePath(const QString &templatesDir, const QString &layoutName)
{
    if (const std::optional<QString> path = print::templateFile(templatesDir, layoutName))
        return *path;
    throw core::UserError(u"条码格式名称“%1”不能用作文件名!"_s.arg(layoutName));
}

// Blanks around the number are dropped, so " 12 " gives 12. "0", "2.5" and numbers too large for
// an int are refused with the same message as those above MaxCount.
int LabelSheet::parseCount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw core::UserError(EmptyCount);
    bool ok = false;
    const int n = t.toInt(&ok, 10);
    if (!ok || n < 1 || n > MaxCount)
        throw core::UserError(u"“%1”不是有效的打印条码数量，请输入 1~%2 的整数!"_s.arg(t).arg(MaxCount));
    return n;
}

// Works on a copy, so the caller's product keeps its picture and its numeric price. The price
// becomes text here; a value numberOf cannot read is left as it is.
QVariantMap LabelSheet::labelRow(const Product &product)
{
    QVariantMap row = product;
    row.remove(Catalogue::Picture);
    // Prices on a label read as money: "12.50", not "12.5".
    if (const std::optional<double> price = core::numberOf(product.value(u"售价"_s)))
        row.insert(u"售价"_s, QString::number(core::round2(*price), 'f', 2));
    return row;
}

// Gives the highest slot number, not how many slots there are: barcode1 and barcode60 alone give
// 60. 0 means the template has no numbered slots.
int LabelSheet::slotCount(const print::Report &report)
{
    int most = 0;
    for (const QString &name : report.templ().objectNames()) {
        const QRegularExpressionMatch m = slotName().match(name);
        if (m.hasMatch())
            most = std::max(most, m.captured(1).toInt());
    }
    return most;
}

// With a count of 3, barcode4 and mc4 are hidden and both are counted, so the result is objects,
// not slots. Nothing is shown again here; a larger count needs the template loaded anew.
int LabelSheet::hideSlotsAbove(print::Report &report, int count)
{
    int hidden = 0;
    for (const QString &name : report.templ().objectNames()) {
        const QRegularExpressionMatch m = slotName().match(name);
        if (m.hasMatch() && m.captured(1).toLongLong() > count && report.setVisible(name, false))
            ++hidden;
    }
    return hidden;
}

void LabelSheet::load(print::Report &report, const QString &templatePath, const Product &product, int copies)
{
    if (!report.load(templatePath))
        throw core::UserError(report.errorString(), texts::info(), core::UserError::Icon::Error);
    // Naming the columns explicitly covers fields the product leaves empty, which are absent from
    // its row. The four listed ones come first and are not repeated.
    QStringList columns{Catalogue::Code, u"名称"_s, u"规格型号"_s, u"售价"_s};
    for (const QString &f : Catalogue::fields())
        if (!columns.contains(f))
            columns << f;
    // One identical row per copy; a count of 0 or less still binds one row.
    report.bindDataset(Dataset, QVector<QVariantMap>(std::max(copies, 1), labelRow(product)), columns);
}

void LabelSheet::fill(print::Report &report, const QString &templatePath, const Product &product, int count)
{
    // Loading comes first because the slots to hide are found among the loaded template's objects.
    load(report, templatePath, product, count);
    hideSlotsAbove(report, count);
}

Product LabelSheet::productByCode(data::Database &db, const QString &code)
{
    QStringList cols;
    for (const QString &f : Catalogue::fields())
        cols << data::Schema::sqlName(f);
    data::SqlText sql(u"select "_s + cols.join(u", "_s) + u" from sp"_s);
    // Should several products share the code, the one with the lowest key is taken.
    sql.add(u"where "_s + data::Schema::sqlName(Catalogue::Code) + u" = :code order by "_s +
            data::Schema::sqlName(Catalogue::Key));
    // The code is bound as a value, so quotes in it cannot alter the statement.
    sql.bind(u"code"_s, code);
    QSqlQuery result = db.exec(sql);
    if (!result.next())
        throw core::UserError(u"没有商品编号为“%1”的商品!"_s.arg(code));
    Product p;
    const QSqlRecord rec = result.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QVariant v = result.value(i);
        // Empty fields are left out, as in products the catalogue reads, so they come back as
        // null.
        if (v.isNull())
            continue;
        const QString field = rec.fieldName(i);
        // The key is tested before the number fields so that it stays an integer instead of
        // becoming a double.
        if (field == Catalogue::Key)
            p.insert(field, v.toLongLong());
        else if (Catalogue::isNumberField(field))
            p.insert(field, v.toDouble());
        else
            p.insert(field, v.toString());
    }
    return p;
}

} // namespace velmora::stock
