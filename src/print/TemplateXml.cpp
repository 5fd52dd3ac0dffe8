/*
 * Converts report templates to XML and back, in memory or through files. Reading goes from
 * readFile through a size check to fromXml, where Reader descends through the elements and builds
 * the model; a fault is thrown from whatever depth it is found at, and fromXml turns it into an
 * error text and an empty template. Writing goes from writeFile through toXml to Writer, which
 * leaves out many attributes that hold their default, so the two sides must agree on names and
 * defaults. Reader's methods share one forward-only stream and take an element's attributes before
 * moving on to its content.
 */
#include "print/TemplateXml.h"

#include "core/InputFile.h"
#include "core/Lookup.h"
#include "print/TemplateNames.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// Thrown inside the reader only; fromXml turns it into the caller's error text.
struct XmlFault {
    // Holds the bare reason; fromXml puts the line number in front.
    QString message;
};

QString num(double v)
{
    // Gives the shortest text that reads back as the same double, so 215.9 is written as "215.9"
    // and repeated saving does not drift. The decimal point does not depend on the locale.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString colorName(const QColor &c)
{
    // Alpha is written only when it matters: opaque red gives "#ff0000", half-transparent red
    // "#80ff0000" with alpha first, the order QColor::fromString reads.
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// Each method that reads an element starts with the stream on its start tag and must leave it on
// its end tag, or the parent's loop would take the wrong elements for its children. One Reader
// reads one document.
class Reader {
  public:
    explicit Reader(const QByteArray &xml) : m_xml(xml) {}

    ReportTemplate read()
    {
        ReportTemplate t;
        if (!m_xml.readNextStartElement())
            fail(m_xml.hasError() ? m_xml.errorString() : u"文件是空的"_s);
        if (m_xml.name() != "report"_L1)
            fail(u"这不是报表模板文件（根元素应为 report）"_s);
        const auto a = m_xml.attributes();
        t.title = a.value("title"_L1).toString();
        // An element with an unknown name is skipped with its content, so a file with additions
        // still loads.
        while (nextChild()) {
            // The name is a view of the stream's current token, so it is compared before a branch
            // moves the stream on.
            const auto n = m_xml.name();
            if (n == "datasets"_L1)
                readDatasets(t);
            else if (n == "variables"_L1)
                readVariables(t);
            else if (n == "page"_L1) {
                // Checked before the page is read: page number MaxPages is still taken and the
                // next one is refused unread.
                if (t.pages.size() >= TemplateXml::MaxPages)
                    fail(u"页面太多（最多 %1 页）"_s.arg(TemplateXml::MaxPages));
                t.pages.append(readPage());
            } else
                m_xml.skipCurrentElement();
        }
        // Anything after the root element must be well-formed too.
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return t;
    }

    // Where the stream stands, which after a fault is where reading stopped. A picture that cannot
    // be decoded is therefore reported at the end of its element.
    int line() const { return int(m_xml.lineNumber()); }

  private:
    [[noreturn]] void fail(const QString &what) const { throw XmlFault{what}; }

    // Advances to the next child element of the current one; false at its end tag.
    bool nextChild()
    {
        // readNextStartElement() returns false both at the parent's end tag and on malformed XML;
        // the error check keeps a broken file from passing as one that simply ended. It also
        // catches an error met by skipCurrentElement(), which does not report it itself.
        const bool ok = m_xml.readNextStartElement();
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return ok;
    }

    QString attr(QLatin1StringView name) const { return m_xml.attributes().value(name).toString(); }
    bool has(QLatin1StringView name) const { return m_xml.attributes().hasAttribute(name); }

    // An absent attribute gives the default without a range check; a present one must be a finite
    // number from lo to hi, both included. An attribute that is present but empty is refused, not
    // taken as absent.
    double number(QLatin1StringView name, double def, double lo, double hi) const
    {
        if (!has(name))
            return def;
        const QString s = attr(name).trimmed();
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(u"%1 的属性 %2 应为数字，实为“%3”"_s.arg(m_xml.name().toString(), name, s.left(40)));
        // The texts go into one arg() call, which replaces the markers in a single pass, so a "%4"
        // inside the file's own value is not filled in.
        if (v < lo || v > hi)
            fail(u"%1 的属性 %2 = %3 超出范围（%4 至 %5）"_s.arg(m_xml.name().toString(), name, s.left(40),
                                                                 num(lo), num(hi)));
        return v;
    }

    bool boolean(QLatin1StringView name, bool def) const
    {
        if (!has(name))
            return def;
        const QString s = attr(name).trimmed().toLower();
        if (s == "true"_L1 || s == "1"_L1 || s == "yes"_L1)
            return true;
        if (s == "false"_L1 || s == "0"_L1 || s == "no"_L1)
            return false;
        // Other words and an empty value end here. fail() does not return, so no value is needed
        // after it.
        fail(u"%1 的属性 %2 应为 true 或 false，实为“%3”"_s.arg(m_xml.name().toString(), name, s.left(40)));
    }

    QColor color(QLatin1StringView name, const QColor &def) const
    {
        if (!has(name))
            return def;
        const QString s = attr(name).trimmed();
        // An empty value or "none" gives an invalid colour, which for a fill means transparent,
        // whereas a missing attribute keeps the caller's default.
        if (s.isEmpty() || s == "none"_L1)
            return {};
        const QColor c = QColor::fromString(s);
        if (!c.isValid())
            fail(u"%1 的属性 %2 不是颜色：“%3”"_s.arg(m_xml.name().toString(), name, s.left(40)));
        return c;
    }

    // E is deduced from both the default and the table, so passing the table of another enum does
    // not compile.
    template <typename E, size_t N>
    E choice(QLatin1StringView name, E def, const std::pair<E, QStringView> (&table)[N]) const
    {
        if (!has(name))
            return def;
        const QString s = attr(name).trimmed();
        // Case is ignored: paper="a4" selects PaperSize::A4.
        if (const std::optional<E> value = core::keyOf(table, s, Qt::CaseInsensitive))
            return *value;
        fail(u"%1 的属性 %2 的值“%3”无效"_s.arg(m_xml.name().toString(), name, s.left(40)));
    }

    QString elementText()
    {
        // Leaves the stream on the element's end tag. Text inside child elements is dropped; the
        // element's own text is kept untrimmed.
        const QString s = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return s;
    }

    QImage decodeImage(const QString &base64)
    {
        // By default fromBase64() passes over characters outside its alphabet, so line breaks
        // within the data do no harm.
        const QByteArray data = QByteArray::fromBase64(base64.trimmed().toLatin1());
        // No data is not a fault: a picture that just names a file has an empty element and gets a
        // null image.
        if (data.isEmpty())
            return {};
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Asked for before decoding, so a picture whose header states too long a side is refused
        // before its pixels are decoded.
        const QSize size = reader.size();
        if (size.isValid() &&
            (size.width() > TemplateXml::MaxImageSide || size.height() > TemplateXml::MaxImageSide))
            fail(u"图片太大（%1×%2 像素）"_s.arg(size.width()).arg(size.height()));
        QImage image = reader.read();
        if (image.isNull())
            fail(u"嵌入的图片无法解码"_s);
        return image;
    }

    // Calls read() at each child element named `element`, skipping any other. Once `list`, which
    // read() fills, holds 1000 entries (from all such sections of the file), one more is refused.
    template <typename List, typename Read>
    void readList(QLatin1StringView element, const List &list, const QString &tooMany, Read read)
    {
        while (nextChild()) {
            if (m_xml.name() != element) {
                m_xml.skipCurrentElement();
                continue;
            }
            // The list is a reference to the one read() appends to, so its size rises as the loop
            // runs: the thousandth entry finds 999 in it and is taken, the next finds 1000 and is
            // refused.
            if (list.size() >= 1000)
                fail(tooMany);
            read();
        }
    }

    void readDatasets(ReportTemplate &t)
    {
        readList("dataset"_L1, t.datasets, u"数据集太多"_s, [&] {
            DatasetDecl d;
            d.name = attr("name"_L1);
            d.alias = attr("alias"_L1);
            while (nextChild()) {
                // A column past the thousandth is skipped in silence, while a data set past the
                // limit is a fault.
                if (m_xml.name() == "column"_L1 && d.columns.size() < 1000)
                    d.columns << elementText();
                else
                    m_xml.skipCurrentElement();
            }
            t.datasets.append(d);
        });
    }

    void readVariables(ReportTemplate &t)
    {
        readList("variable"_L1, t.variables, u"变量太多"_s, [&] {
            // Both attributes are taken before the skip, which moves the stream to the end tag.
            // The skip is needed even for an empty element: without it nextChild() would meet this
            // variable's own end tag, return false and end the list after one entry.
            t.variables.append({attr("name"_L1), attr("value"_L1)});
            m_xml.skipCurrentElement();
        });
    }

    ReportPage readPage()
    {
        const double maxLen = TemplateXml::MaxLengthMm;
        ReportPage p;
        p.name = attr("name"_L1);
        p.paper = choice("paper"_L1, PaperSize::A4, names::paperSizes);
        // A fixed paper size ignores width and height. For a custom one they are in the portrait
        // sense, and pageSize() applies the orientation later.
        if (p.paper == PaperSize::Custom)
            p.customSize = QSizeF(number("width"_L1, 210, 10, maxLen), number("height"_L1, 297, 10, maxLen));
        p.landscape = choice("orientation"_L1, false, names::orientations);
        p.feed = choice("feed"_L1, PaperFeed::Sheet, names::feeds);
        if (has("margins"_L1)) {
            // simplified() trims and folds runs of blanks, so " 5  5 10 10 " gives four parts. An
            // empty attribute gives one empty part and is refused.
            const QStringList parts = attr("margins"_L1).simplified().split(u' ');
            if (parts.size() != 4)
                fail(u"page 的属性 margins 应为四个数字（左 上 右 下）"_s);
            double m[4];
            for (int i = 0; i < 4; ++i) {
                bool ok = false;
                m[i] = parts[i].toDouble(&ok);
                if (!ok || !std::isfinite(m[i]) || m[i] < 0 || m[i] > 1000)
                    fail(u"page 的属性 margins 中“%1”无效"_s.arg(parts[i].left(40)));
            }
            p.margins = QMarginsF(m[0], m[1], m[2], m[3]);
        }
        // Needs the paper, orientation and margins, so it follows them. A5 in landscape is 148 mm
        // high, so top 80 and bottom 70 are refused there, though they fit the 210 mm of portrait.
        // Default margins count as well: a custom page 20 mm wide without a margins attribute
        // fails, as 10 + 10 is not less than 20.
        const QSizeF sheet = p.pageSize();
        if (p.margins.left() + p.margins.right() >= sheet.width() ||
            p.margins.top() + p.margins.bottom() >= sheet.height())
            fail(u"页边距大于纸张"_s);
        while (nextChild()) {
            const auto n = m_xml.name();
            if (n == "background"_L1) {
                // A second background element replaces both the file and the picture of the first.
                p.backgroundFile = attr("file"_L1);
                p.background = decodeImage(elementText());
            } else if (n == "band"_L1) {
                if (p.bands.size() >= TemplateXml::MaxBandsPerPage)
                    fail(u"栏太多（每页最多 %1 个）"_s.arg(TemplateXml::MaxBandsPerPage));
                p.bands.append(readBand());
            } else
                m_xml.skipCurrentElement();
        }
        return p;
    }

    Band readBand()
    {
        Band b;
        if (!has("kind"_L1))
            fail(u"band 缺少属性 kind"_s);
        // With the attribute required above, the MasterData passed as default never comes into
        // play.
        b.kind = choice("kind"_L1, BandKind::MasterData, names::bandKinds);
        b.name = attr("name"_L1);
        b.height = number("height"_L1, 10, 0, TemplateXml::MaxLengthMm);
        b.dataset = attr("dataset"_L1);
        b.stretch = boolean("stretch"_L1, false);
        b.printOnFirstPage = boolean("printOnFirstPage"_L1, true);
        b.printOnLastPage = boolean("printOnLastPage"_L1, true);
        b.startNewPage = boolean("startNewPage"_L1, false);
        b.keepWithData = boolean("keepWithData"_L1, false);
        b.visible = boolean("visible"_L1, true);
        while (nextChild()) {
            const std::optional<ObjectKind> kind = core::keyOf(names::objectKinds, m_xml.name());
            if (!kind) {
                m_xml.skipCurrentElement();
                continue;
            }
            // Counts over the whole file, not per band or page; skipped elements do not count.
            if (++m_objects > TemplateXml::MaxObjects)
                fail(u"对象太多（最多 %1 个）"_s.arg(TemplateXml::MaxObjects));
            b.objects.append(readObject(*kind));
        }
        return b;
    }

    // The attributes after the position are read and checked whatever the kind, so a bad lineWidth
    // on a text object refuses the file although a text has no use for it. A missing one takes
    // ReportObject's default or the literal given here, and the writer relies on that when it
    // leaves attributes out.
    ReportObject readObject(ObjectKind kind)
    {
        const double maxLen = TemplateXml::MaxLengthMm;

        ReportObject o;
        o.kind = kind;
        o.name = attr("name"_L1);
        if (kind == ObjectKind::Line) {
            const QPointF p1(number("x"_L1, 0, -maxLen, maxLen), number("y"_L1, 0, -maxLen, maxLen));
            // A missing x2 or y2 repeats the start, so a horizontal line can do without y2. The
            // end may lie left of or above the start: from x 10 to x2 5 the rectangle gets width
            // -5, and its right() still gives 5 when it is written.
            const QPointF p2(number("x2"_L1, p1.x(), -maxLen, maxLen),
                             number("y2"_L1, p1.y(), -maxLen, maxLen));
            o.rect = QRectF(p1, p2);
        } else {
            o.rect = QRectF(number("x"_L1, 0, -maxLen, maxLen), number("y"_L1, 0, -maxLen, maxLen),
                            number("w"_L1, 20, 0, maxLen), number("h"_L1, 5, 0, maxLen));
        }
        o.visible = boolean("visible"_L1, true);

        // Text look, shared by text and barcode objects.
        o.font.family = has("font"_L1) ? attr("font"_L1) : o.font.family;
        o.font.size = number("size"_L1, o.font.size, 1, 500);
        o.font.bold = boolean("bold"_L1, false);
        o.font.italic = boolean("italic"_L1, false);
        o.font.underline = boolean("underline"_L1, false);
        o.color = color("color"_L1, o.color);
        o.fill = color("fill"_L1, QColor());
        o.hAlign = choice("align"_L1, HAlign::Left, names::hAligns);
        o.vAlign = choice("valign"_L1, VAlign::Top, names::vAligns);
        o.wordWrap = boolean("wrap"_L1, false);
        o.charSpacing = number("spacing"_L1, 0, -50, 100);
        o.pitch = number("pitch"_L1, 0, 0, 100);
        o.padding = number("padding"_L1, o.padding, 0, 100);
        o.overflow = choice("overflow"_L1, TextOverflow::Shrink, names::overflows);
        o.minFontSize = number("minSize"_L1, o.minFontSize, 1, 500);
        o.blankWhenEmpty = boolean("blankWhenEmpty"_L1, false);
        o.stretch = choice("stretch"_L1, StretchMode::None, names::stretches);
        o.format.kind = choice("format"_L1, DisplayFormat::Kind::None, names::formats);
        // The cast drops a fraction: "2.7" gives 2 decimals.
        o.format.decimals = int(number("decimals"_L1, 2, 0, 10));
        o.format.thousands = boolean("thousands"_L1, false);
        o.format.pattern = attr("pattern"_L1);
        o.format.hideZeros = boolean("hideZeros"_L1, false);
        if (has("frame"_L1)) {
            // An empty attribute gives no sides. Sides add up, and "none" neither adds nor clears,
            // so "left none" still has the left side. Unlike the choices, these words are matched
            // with case.
            const QStringList sides = attr("frame"_L1).simplified().split(u' ', Qt::SkipEmptyParts);
            for (const QString &side : sides) {
                if (side == "all"_L1)
                    o.frame.setAll(true);
                else if (side == "left"_L1)
                    o.frame.left = true;
                else if (side == "top"_L1)
                    o.frame.top = true;
                else if (side == "right"_L1)
                    o.frame.right = true;
                else if (side == "bottom"_L1)
                    o.frame.bottom = true;
                else if (side != "none"_L1)
                    fail(u"frame 的值“%1”无效（left top right bottom all none）"_s.arg(side.left(40)));
            }
        }
        o.frame.width = number("frameWidth"_L1, o.frame.width, 0, 20);
        o.frame.color = color("frameColor"_L1, o.frame.color);

        o.pictureFile = attr("file"_L1);
        o.keepAspect = boolean("keepAspect"_L1, true);
        o.barcodeType = choice("type"_L1, BarcodeType::Code128, names::barcodeTypes);
        o.showText = boolean("showText"_L1, true);
        o.lineWidth = number("lineWidth"_L1, o.lineWidth, 0, 50);
        o.lineColor = color("lineColor"_L1, o.lineColor);

        // Comes last because it leaves the start tag and its attributes behind. It runs for lines
        // and rectangles too, whose text is discarded, because it is what brings the stream to the
        // end tag.
        const QString content = elementText();
        if (kind == ObjectKind::Picture)
            o.image = decodeImage(content);
        else if (kind == ObjectKind::Text || kind == ObjectKind::Barcode)
            o.text = content;
        return o;
    }

    QXmlStreamReader m_xml;
    int m_objects = 0;
};

// Encodes as PNG whatever format the picture came from. Callers leave out null images.
QString pngBase64(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// Attributes can be added only between an element's start and its first child or text, which sets
// the order inside the write methods: attributes, then content, then the end tag. The buffer
// belongs to the caller and must outlive the Writer.
class Writer {
  public:
    explicit Writer(QByteArray *out) : m_xml(out)
    {
        // Line breaks and indents go between elements, so they do not change the text an object
        // holds.
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    void write(const ReportTemplate &t)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(u"report"_s);
        m_xml.writeAttribute(u"version"_s, u"1"_s);
        if (!t.title.isEmpty())
            m_xml.writeAttribute(u"title"_s, t.title);
        if (!t.datasets.isEmpty()) {
            m_xml.writeStartElement(u"datasets"_s);
            for (const DatasetDecl &d : t.datasets) {
                m_xml.writeStartElement(u"dataset"_s);
                m_xml.writeAttribute(u"name"_s, d.name);
                if (!d.alias.isEmpty())
                    m_xml.writeAttribute(u"alias"_s, d.alias);
                for (const QString &c : d.columns)
                    m_xml.writeTextElement(u"column"_s, c);
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        if (!t.variables.isEmpty()) {
            m_xml.writeStartElement(u"variables"_s);
            for (const VariableDecl &v : t.variables) {
                // An empty element still takes the attributes that follow and needs no
                // writeEndElement().
                m_xml.writeEmptyElement(u"variable"_s);
                m_xml.writeAttribute(u"name"_s, v.name);
                m_xml.writeAttribute(u"value"_s, v.value);
            }
            m_xml.writeEndElement();
        }
        for (const ReportPage &p : t.pages)
            writePage(p);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

  private:
    void attr(const QString &name, const QString &value) { m_xml.writeAttribute(name, value); }
    void attr(const QString &name, double value) { m_xml.writeAttribute(name, num(value)); }
    // A choice by its name in the format; a value outside the table writes the table's first.
    template <typename E, size_t N>
    void choice(const QString &name, const std::pair<E, QStringView> (&table)[N], E value)
    {
        attr(name, core::textOf(table, value, table[0].second));
    }
    void flag(const QString &name, bool value, bool def)
    {
        // The default given here must equal the one the reader passes to boolean() for the same
        // name; otherwise a value left out would come back as its opposite.
        if (value != def)
            m_xml.writeAttribute(name, value ? u"true"_s : u"false"_s);
    }

    void writePage(const ReportPage &p)
    {
        m_xml.writeStartElement(u"page"_s);
        if (!p.name.isEmpty())
            attr(u"name"_s, p.name);
        attr(u"paper"_s, paperSizeName(p.paper));
        if (p.paper == PaperSize::Custom) {
            // Writes the stored size, not pageSize(): the orientation is saved on its own, and a
            // size already turned would be turned again on reading. A 100 x 200 custom page in
            // landscape is written as width 100, height 200.
            attr(u"width"_s, p.customSize.width());
            attr(u"height"_s, p.customSize.height());
        }
        choice(u"orientation"_s, names::orientations, p.landscape);
        if (p.feed != PaperFeed::Sheet)
            choice(u"feed"_s, names::feeds, p.feed);
        attr(u"margins"_s, u"%1 %2 %3 %4"_s.arg(num(p.margins.left()), num(p.margins.top()),
                                                num(p.margins.right()), num(p.margins.bottom())));
        if (!p.backgroundFile.isEmpty() || !p.background.isNull()) {
            m_xml.writeStartElement(u"background"_s);
            if (!p.backgroundFile.isEmpty())
                attr(u"file"_s, p.backgroundFile);
            if (!p.background.isNull())
                m_xml.writeCharacters(pngBase64(p.background));
            m_xml.writeEndElement();
        }
        for (const Band &b : p.bands)
            writeBand(b);
        m_xml.writeEndElement();
    }

    void writeBand(const Band &b)
    {
        m_xml.writeStartElement(u"band"_s);
        attr(u"kind"_s, bandKindName(b.kind));
        if (!b.name.isEmpty())
            attr(u"name"_s, b.name);
        attr(u"height"_s, b.height);
        if (!b.dataset.isEmpty())
            attr(u"dataset"_s, b.dataset);
        flag(u"stretch"_s, b.stretch, false);
        flag(u"printOnFirstPage"_s, b.printOnFirstPage, true);
        flag(u"printOnLastPage"_s, b.printOnLastPage, true);
        flag(u"startNewPage"_s, b.startNewPage, false);
        flag(u"keepWithData"_s, b.keepWithData, false);
        flag(u"visible"_s, b.visible, true);
        for (const ReportObject &o : b.objects)
            writeObject(o);
        m_xml.writeEndElement();
    }

    void writeTextLook(const ReportObject &o)
    {
        // A default object supplies the values to compare with, the same ones the reader starts
        // from. Changing a default in ReportObject therefore changes what saved files mean: a font
        // size of 10 is not written, so it would read back as the new default.
        const ReportObject def;
        if (o.font.family != def.font.family)
            attr(u"font"_s, o.font.family);
        if (o.font.size != def.font.size)
            attr(u"size"_s, o.font.size);
        flag(u"bold"_s, o.font.bold, false);
        flag(u"italic"_s, o.font.italic, false);
        flag(u"underline"_s, o.font.underline, false);
        // An invalid colour is written as "none", since leaving it out would bring back black.
        if (o.color != def.color)
            attr(u"color"_s, o.color.isValid() ? colorName(o.color) : u"none"_s);
        // An invalid fill can be left out, because the reader's default for it is invalid too.
        if (o.fill.isValid())
            attr(u"fill"_s, colorName(o.fill));
        if (o.hAlign != def.hAlign)
            choice(u"align"_s, names::hAligns, o.hAlign);
        if (o.vAlign != def.vAlign)
            choice(u"valign"_s, names::vAligns, o.vAlign);
        flag(u"wrap"_s, o.wordWrap, false);
        if (o.charSpacing != 0)
            attr(u"spacing"_s, o.charSpacing);
        if (o.pitch != 0)
            attr(u"pitch"_s, o.pitch);
        if (o.padding != def.padding)
            attr(u"padding"_s, o.padding);
    }

    // Saves the fields that apply to the object's kind and drops the others, so a lineWidth set on
    // a text object does not survive a save and reload.
    void writeObject(const ReportObject &o)
    {
        const ReportObject def;
        const QString element = objectKindName(o.kind);
        m_xml.writeStartElement(element);
        if (!o.name.isEmpty())
            attr(u"name"_s, o.name);
        if (o.kind == ObjectKind::Line) {
            attr(u"x"_s, o.rect.left());
            attr(u"y"_s, o.rect.top());
            attr(u"x2"_s, o.rect.right());
            attr(u"y2"_s, o.rect.bottom());
        } else {
            attr(u"x"_s, o.rect.x());
            attr(u"y"_s, o.rect.y());
            attr(u"w"_s, o.rect.width());
            attr(u"h"_s, o.rect.height());
        }
        flag(u"visible"_s, o.visible, true);
        switch (o.kind) {
        case ObjectKind::Text:
            writeTextLook(o);
            if (o.stretch != StretchMode::None)
                choice(u"stretch"_s, names::stretches, o.stretch);
            if (o.format.kind != DisplayFormat::Kind::None)
                choice(u"format"_s, names::formats, o.format.kind);
            if (o.format.decimals != def.format.decimals)
                attr(u"decimals"_s, double(o.format.decimals));
            flag(u"thousands"_s, o.format.thousands, false);
            if (!o.format.pattern.isEmpty())
                attr(u"pattern"_s, o.format.pattern);
            flag(u"hideZeros"_s, o.format.hideZeros, false);
            if (o.overflow != def.overflow)
                choice(u"overflow"_s, names::overflows, o.overflow);
            if (o.minFontSize != def.minFontSize)
                attr(u"minSize"_s, o.minFontSize);
            flag(u"blankWhenEmpty"_s, o.blankWhenEmpty, false);
            writeFrame(o.frame);
            m_xml.writeCharacters(o.text);
            break;
        case ObjectKind::Barcode:
            // A barcode shares the text look but not stretch, display format, overflow, minimum
            // size or blankWhenEmpty, which are not saved for it.
            attr(u"type"_s, barcodeTypeName(o.barcodeType));
            flag(u"showText"_s, o.showText, true);
            writeTextLook(o);
            writeFrame(o.frame);
            m_xml.writeCharacters(o.text);
            break;
        case ObjectKind::Picture:
            if (!o.pictureFile.isEmpty())
                attr(u"file"_s, o.pictureFile);
            flag(u"keepAspect"_s, o.keepAspect, true);
            writeFrame(o.frame);
            if (!o.image.isNull())
                m_xml.writeCharacters(pngBase64(o.image));
            break;
        // Neither kind saves its frame, and a line's fill is dropped as well.
        case ObjectKind::Line:
        case ObjectKind::Rect:
            if (o.lineWidth != def.lineWidth)
                attr(u"lineWidth"_s, o.lineWidth);
            if (o.lineColor != def.lineColor)
                attr(u"lineColor"_s, o.lineColor.isValid() ? colorName(o.lineColor) : u"none"_s);
            if (o.kind == ObjectKind::Rect && o.fill.isValid())
                attr(u"fill"_s, colorName(o.fill));
            break;
        }
        m_xml.writeEndElement();
    }

    // Width and colour are written even when no side is on, so they survive while the frame is
    // off. Four sides shrink to "all"; top and bottom alone give "top bottom".
    void writeFrame(const Frame &f)
    {
        const Frame def;
        if (f.any()) {
            QStringList sides;
            if (f.left && f.top && f.right && f.bottom)
                sides << u"all"_s;
            else {
                if (f.left)
                    sides << u"left"_s;
                if (f.top)
                    sides << u"top"_s;
                if (f.right)
                    sides << u"right"_s;
                if (f.bottom)
                    sides << u"bottom"_s;
            }
            attr(u"frame"_s, sides.join(u' '));
        }
        if (f.width != def.width)
            attr(u"frameWidth"_s, f.width);
        if (f.color != def.color)
            attr(u"frameColor"_s, colorName(f.color));
    }

    QXmlStreamWriter m_xml;
};

} // namespace

ReportTemplate TemplateXml::fromXml(const QByteArray &xml, QString *error, const QString &baseDir)
{
    // Cleared first, so an empty error text after the call means success. The result alone cannot
    // tell, because a valid file without pages gives an empty template too.
    if (error)
        error->clear();
    if (xml.size() > MaxFileBytes) {
        if (error)
            *error = u"报表模板文件太大（超过 %1 MB）"_s.arg(MaxFileBytes / (1024 * 1024));
        return {};
    }
    // Declared outside the try block so that the handler can still ask it for the line.
    Reader reader(xml);
    try {
        ReportTemplate t = reader.read();
        // The folder is not part of the XML, so it is set from the caller's argument.
        t.baseDir = baseDir;
        return t;
    } catch (const XmlFault &fault) {
        // The message is filled in last, so a marker such as "%1" that it quotes from the file is
        // not replaced.
        if (error)
            *error = u"第 %1 行：%2"_s.arg(reader.line()).arg(fault.message);
    } catch (const std::bad_alloc &) {
        if (error)
            *error = u"报表模板文件太大，内存不足"_s;
    }
    return {};
}

QByteArray TemplateXml::toXml(const ReportTemplate &tmpl)
{
    QByteArray out;
    Writer(&out).write(tmpl);
    return out;
}

ReportTemplate TemplateXml::readFile(const QString &path, QString *error, bool *missing)
{
    if (error)
        error->clear();
    if (missing)
        *missing = false;
    QFileInfo info(path);
    // A file that does not exist sets missing and leaves the error empty, so a caller that passes
    // no missing cannot tell it from a template without pages.
    if (!info.exists()) {
        if (missing)
            *missing = true;
        return {};
    }
    if (!info.isFile()) {
        if (error)
            *error = u"不是文件"_s;
        return {};
    }
    // Refuses a large file before opening it. The same limit goes to InputFile::read() below, as
    // the file may grow in between.
    if (info.size() > MaxFileBytes) {
        if (error)
            *error = u"报表模板文件太大（超过 %1 MB）"_s.arg(MaxFileBytes / (1024 * 1024));
        return {};
    }
    // Read by the one rule for input files (a FIFO put in its place since is refused, not waited on).
    QString problem;
    const std::optional<QByteArray> data =
        core::InputFile::read(path, MaxFileBytes, u"报表模板文件"_s, &problem);
    if (!data) {
        if (error)
            *error = problem;
        return {};
    }
    // The file's own folder becomes baseDir, so relative picture files resolve beside the
    // template.
    return fromXml(*data, error, info.absolutePath());
}

bool TemplateXml::writeFile(const QString &path, const ReportTemplate &tmpl, QString *error)
{
    // QSaveFile writes to a temporary file and puts it in place of the target on commit(), so a
    // failed save leaves an existing template as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    // QSaveFile remembers a failed write and makes commit() return false, so the result is not
    // tested here.
    file.write(toXml(tmpl));
    if (!file.commit()) {
        if (error)
            *error = u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace velmora::print
