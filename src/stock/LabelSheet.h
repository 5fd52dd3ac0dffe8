#pragma once

#include "stock/Catalogue.h"

#include <QString>
#include <QVariantMap>
#include <QVector>

namespace velmora::data {
class Database;
}
namespace velmora::print {
class Report;
}

namespace velmora::stock {

// One shipped layout of barcode labels: its name (the template file's name without
// ".fr3"), the text the label dialog offers it under, and what one printed sheet holds.
struct LabelLayout {
    QString name;
    QString title;
    QString note; // the label dialog's note for it: how many labels it prints, and how
};

// Barcode labels of a product through a label template (templatesDir/NAME.fr3). The
// template holds label slots k = 1, 2, ...: a barcode object "barcode" + k and a text
// object "mc" + k, reading the product from the data set "tmbdst". A print of n labels
// hides every slot above n that the template holds and hands the product over n times,
// so a sheet layout fills its first n slots (a full sheet from its number of slots on)
// and a layout of one label a page, repeating its data band, prints n pages.
//
// Refusals throw core::UserError with the text to show.
class LabelSheet {
  public:
    static const QString Dataset;       // "tmbdst"
    static const QString DefaultLayout; // "sptm": the A4 sheet of 60 labels
    static const QString EmptyCount;    // "请先输入打印条码数量!"
    // Most labels one print makes: a roll layout prints one page per label.
    static constexpr int MaxCount = 1000;

    // The shipped layouts, the default first.
    static const QVector<LabelLayout> &layouts();
    // templatesDir/NAME.fr3; refuses a name that is not a plain file name.
    static QString templatePath(const QString &templatesDir, const QString &layoutName);

    // The count typed into the dialog: an empty text is refused with EmptyCount; anything
    // but a whole number from 1 to MaxCount with a message naming the accepted range.
    static int parseCount(const QString &text);

    // The product as the labels read it: its fields, with 售价 as a text of two decimals.
    static QVariantMap labelRow(const Product &product);

    // Loads the layout's template into the report (a missing file leaves it empty; a
    // damaged one is refused with the engine's message, caption "信息") and binds the
    // product `copies` times as tmbdst.
    static void load(print::Report &report, const QString &templatePath, const Product &product,
                     int copies = 1);
    // load with count copies, then hides the slots above count.
    static void fill(print::Report &report, const QString &templatePath, const Product &product, int count);
    // Hides the barcode and text objects of every slot above count; returns how many
    // objects were hidden.
    static int hideSlotsAbove(print::Report &report, int count);
    // The highest slot number the loaded template holds (0 when it holds none).
    static int slotCount(const print::Report &report);

    // Refuses labels whose barcodes cannot be printed, naming the product and what is wrong: an
    // empty code, or the first character the symbology cannot carry. Call after prepare().
    static void checkBarcodes(const print::Report &prepared, const Product &product);
    // Codes too long to scan on the label at a printer of `dpi`: their bars are narrower than
    // Barcode::minimumModuleMm. The text to show (one paragraph a code); empty when all scan.
    static QString scanWarning(const print::Report &prepared, const Product &product, int dpi);
    // The resolution labels are checked for when the printer is not known: a label roll goes to a
    // thermal printer (203 dpi), a sheet to a laser printer (300 dpi).
    static int defaultDpi(const print::Report &report);
    // The resolution of the printer the layout was last printed on, or of the default printer;
    // 0 when there is none.
    static int printerDpi(const QString &templatePath);

    // The first product (by key) whose 商品编号 is exactly code; refuses an unknown code.
    static Product productByCode(data::Database &db, const QString &code);
};

} // namespace velmora::stock
