#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

// The template model of the report engine: plain value types, copied freely.
// All lengths are millimetres; font sizes are points. Object rectangles are relative to the
// top-left corner of their band; band positions follow from their order and heights.
// The XML form of this model is described in docs/templates.md (TemplateXml reads and writes it).
namespace velmora::print {

enum class ObjectKind { Text, Picture, Barcode, Line, Rect };

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

enum class BarcodeType { Code128, Ean13, QrCode, Code39 };

// How a text object's height follows its content when its band is prepared.
enum class StretchMode {
    None,  // fixed height, text clipped
    Fit,   // grows to fit its (word-wrapped) text, never shrinks
    ToBand // reaches the bottom of its band after the band has stretched
};

// What a text object does with a text too long for its box. Whatever the setting, a number is
// never cut: it shrinks down to the minimum size and past that shows the overflow mark "###".
enum class TextOverflow {
    Shrink,  // the font shrinks to fit, down to the minimum size; past that as Ellipsis
    Ellipsis // keeps its size; the text stops at the box's edge with "…"
};

// Which sides of an object's rectangle get a frame line.
struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
    bool operator==(const Frame &) const = default;
};

// Display format applied to every value an expression yields inside a text object.
struct DisplayFormat {
    enum class Kind {
        None,   // values as they come (numbers in shortest form)
        Number, // fixed decimals, optional thousands separators
        Date    // QDate/QDateTime values (and ISO date texts) with a Qt date pattern
    };
    Kind kind = Kind::None;
    int decimals = 2;       // Number: digits after the point (0..10)
    bool thousands = false; // Number: "1,234,567.00"
    QString pattern;        // Date: e.g. "yyyy-MM-dd"
    bool hideZeros = false; // any kind: a numeric value of zero prints as nothing
    bool operator==(const DisplayFormat &) const = default;
};

struct FontSpec {
    QString family = QStringLiteral("宋体"); // substituted by an installed CJK font when missing
    double size = 10.0;                      // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

// One object of a band. Fields that do not apply to the object's kind are ignored.
struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name; // unique within the template; the program finds objects by it
    QRectF rect;  // mm, relative to the band's top-left; a Line runs from topLeft to bottomRight
    bool visible = true;

    // Text (and the human-readable line of a barcode)
    QString text; // may hold [expressions], see docs/templates.md
    FontSpec font;
    QColor color = Qt::black;
    QColor fill; // invalid = transparent
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = false;
    double charSpacing = 0.0; // mm added after each character
    double pitch = 0.0;       // mm: each character centred in a cell this wide (digit boxes); 0: none
    double padding = 0.5;     // mm between frame and text on each side
    StretchMode stretch = StretchMode::None;
    DisplayFormat format;
    Frame frame;
    TextOverflow overflow = TextOverflow::Shrink;
    double minFontSize = 5.0;    // points: the smallest a text shrinks to
    bool blankWhenEmpty = false; // the whole text prints nothing when none of its expressions has a value

    // Picture
    QString pictureFile; // relative paths resolve against the template's folder
    QImage image;        // embedded (base64 PNG in XML) or set by the program; wins over the file
    bool keepAspect = true;

    // Barcode: `text` holds the data (expressions allowed)
    BarcodeType barcodeType = BarcodeType::Code128;
    bool showText = true; // human-readable line under 1D symbols

    // Line and rectangle
    double lineWidth = 0.3; // mm
    QColor lineColor = Qt::black;

    bool operator==(const ReportObject &) const = default;
};

enum class BandKind {
    ReportTitle,  // once, at the top of the first page
    PageHeader,   // at the top of every page
    MasterData,   // once per row of its data set (once when it has none)
    PageFooter,   // at the bottom of every page
    ReportSummary // once, after the last data row
};

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 10.0;         // mm, before stretching
    QString dataset;              // MasterData: the data set whose rows it repeats
    bool stretch = false;         // grows to its tallest Fit object
    bool printOnFirstPage = true; // PageHeader and PageFooter
    bool printOnLastPage = true;  // PageHeader and PageFooter
    bool startNewPage = false;    // begin this band on a fresh page
    bool keepWithData = false;    // ReportSummary: moves to the next page together with the last row
    bool visible = true;
    QVector<ReportObject> objects;

    bool operator==(const Band &) const = default;
};

enum class PaperSize { A4, A5, A3, B5, Letter, Custom };

// How the paper goes through the printer. A sheet is fed short edge first, so a wide page is
// sent as a portrait sheet turned to landscape (A5 or A4 landscape in a laser printer). A form
// (continuous tractor paper, a label roll, a pre-printed form in a custom tray) is fed as it is
// drawn: the printer gets a page of exactly the drawn size, upright, whatever its proportions.
enum class PaperFeed { Sheet, Form };

struct ReportPage {
    QString name;
    PaperSize paper = PaperSize::A4;
    QSizeF customSize{210.0, 297.0}; // mm, portrait sense (width x height); used when paper is Custom
    bool landscape = false;
    QMarginsF margins{10.0, 10.0, 10.0, 10.0}; // mm: left, top, right, bottom

    // Non-printing background picture, drawn in the preview and the designer only, stretched over
    // the whole sheet; used to line objects up with pre-printed forms.
    QString backgroundFile;
    QImage background;

    QVector<Band> bands;
    PaperFeed feed = PaperFeed::Sheet;

    // Sheet size in mm with the orientation applied.
    QSizeF pageSize() const;
    static QSizeF paperSizeMm(PaperSize paper);

    bool operator==(const ReportPage &) const = default;
};

// A data set the template expects, by name; `alias` is a second name expressions may use
// (table-report files call their rows "细表"). Columns are informative (designer field lists).
struct DatasetDecl {
    QString name;
    QString alias;
    QStringList columns;
    bool operator==(const DatasetDecl &) const = default;
};

// A report variable with its default value; the program overrides it with Report::setVariable.
struct VariableDecl {
    QString name;
    QString value;
    bool operator==(const VariableDecl &) const = default;
};

struct ReportTemplate {
    QString title;
    QVector<DatasetDecl> datasets;
    QVector<VariableDecl> variables;
    QVector<ReportPage> pages;
    // Folder the template was read from; relative picture files resolve against it. Not saved.
    QString baseDir;

    bool isEmpty() const { return pages.isEmpty(); }

    // The first object of that name on any page or band; nullptr when there is none.
    // The pointer stays valid until the template's pages or bands are changed.
    ReportObject *findObject(const QString &name);
    const ReportObject *findObject(const QString &name) const;

    // Every object name, in page, band and object order.
    QStringList objectNames() const;

    bool operator==(const ReportTemplate &) const = default;
};

// Built-in names, used by the XML format and the designer's property panel.
QString objectKindName(ObjectKind kind);
QString bandKindName(BandKind kind);
QString barcodeTypeName(BarcodeType type);
QString paperSizeName(PaperSize paper);

} // namespace velmora::print
