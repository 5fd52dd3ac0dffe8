/*
 * Pulls one worksheet out of an .xlsx package by streaming its XML parts instead of building
 * document trees. The constructor follows the package's relationships to the workbook part and
 * records the sheet list, the date system and where styles and shared strings lie. read then makes
 * up to three passes: styles into number kinds, shared strings into texts, and the sheet's cells
 * into a SheetGrid, using the first two to turn cells into text. Both lists are rebuilt on each
 * read. XmlPart carries each pass, and finish must follow its loop, since damaged input merely
 * ends the loop.
 */
#include "office/XlsxReader.h"

#include "office/CellText.h"
#include "office/SheetGrid.h"
#include "office/WorkbookError.h"
#include "office/ZipArchive.h"
#include "office/ZipEntryDevice.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

struct Relationship {
    // The full type URI; typeIs looks only at its last segment.
    QString type;
    // Already resolved by readRelationships to a name counted from the package root, so it can be
    // looked up in the archive as it stands.
    QString target;
};

// A part name relative to the folder of the part that refers to it, with "." and
// ".." resolved; a leading "/" means the package root.
QString resolvePart(const QString &sourcePart, const QString &target)
{
    QString path;
    if (target.startsWith(u'/')) {
        path = target.mid(1);
    } else {
        // A part in the root has no slash and adds no folder. From xl/workbook.xml, the target
        // ../custom/a.xml becomes xl/../custom/a.xml here and custom/a.xml below.
        const qsizetype slash = sourcePart.lastIndexOf(u'/');
        path = (slash >= 0 ? sourcePart.left(slash + 1) : QString()) + target;
    }
    QStringList out;
    for (const QString &segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u".")
            continue;
        if (segment == u"..") {
            // A ".." at the root is dropped, so the result cannot climb out of the package.
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(segment);
    }
    return out.join(u'/');
}

QString relsPartOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s;
}

// Text in an XML string may carry characters XML cannot hold as _xHHHH_.
QString unescapeXString(const QString &text)
{
    if (!text.contains(u"_x"_s))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is 7 characters long, so its closing underscore sits at i + 6 and must still
        // be inside the text.
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            // a_x0041_b becomes aAb: the code is appended and i moves on 6, with the loop's own
            // step making 7. If the four characters are no hex number, the underscore is copied as
            // ordinary text.
            if (ok) {
                out.append(QChar(char16_t(code)));
                i += 6;
                continue;
            }
        }
        out.append(text.at(i));
    }
    return out;
}

// One part being streamed through an XML reader. Documents with a DTD are refused:
// no spreadsheet program writes one, and entity tricks live there.
class XmlPart {
  public:
    XmlPart(ZipArchive &zip, const QString &name)
        : m_name(name), m_device(zip.open(name)), m_xml(m_device.get())
    {
    }

    QXmlStreamReader &xml() { return m_xml; }

    // Next token; throws on a DTD.
    QXmlStreamReader::TokenType next()
    {
        const auto token = m_xml.readNext();
        // The predefined XML entities arrive as plain characters, so ordinary escaped text passes
        // this test.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            throw WorkbookError(u"part %1 declares a DTD or entities"_s.arg(m_name));
        return token;
    }

    // Also turns false on an XML error, so a loop over a damaged part ends quietly and the error
    // shows only in finish.
    bool more() const { return !m_xml.atEnd(); }

    // After the loop: a damaged stream or malformed XML is an error.
    void finish()
    {
        // The device is asked first because a stream that breaks off also looks like malformed
        // XML, which would hide the real cause.
        if (!m_device->failure().isEmpty())
            throw WorkbookError(m_device->failure());
        if (m_xml.hasError())
            throw WorkbookError(
                u"part %1: %2 (line %3)"_s.arg(m_name, m_xml.errorString()).arg(m_xml.lineNumber()));
    }

  private:
    QString m_name;
    // Declared before m_xml, which reads from it: members are built in this order and destroyed in
    // reverse, so the device outlives its reader.
    std::unique_ptr<ZipEntryDevice> m_device;
    QXmlStreamReader m_xml;
};

// Maps relationship ids to their targets. An empty source part stands for the package itself. A
// part without a relationships part gives an empty map, not an error, and the callers cope with
// that.
QHash<QString, Relationship> readRelationships(ZipArchive &zip, const QString &sourcePart)
{
    QHash<QString, Relationship> rels;
    const QString relsPart = sourcePart.isEmpty() ? u"_rels/.rels"_s : relsPartOf(sourcePart);
    if (!zip.contains(relsPart))
        return rels;
    XmlPart part(zip, relsPart);
    while (part.more()) {
        if (part.next() != QXmlStreamReader::StartElement || part.xml().name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attrs = part.xml().attributes();
        // An external target is no part of the package and must not be resolved as one.
        if (attrs.value(u"TargetMode"_s) == u"External")
            continue;
        const QString id = attrs.value(u"Id"_s).toString();
        // The first of several entries with the same id is kept.
        if (!rels.contains(id))
            rels.insert(id, {attrs.value(u"Type"_s).toString(),
                             resolvePart(sourcePart, attrs.value(u"Target"_s).toString())});
    }
    part.finish();
    return rels;
}

// Compares only the last segment because the transitional and strict forms of the format use
// different URI prefixes. The slash in front keeps a longer word with the same ending from
// matching.
bool typeIs(const QString &type, QStringView kind)
{
    return type.endsWith(u'/' + kind.toString());
}

// "BC12" as column 54, row 11 (both from 0); false when it is no cell reference.
bool parseCellRef(QStringView ref, qint64 &row, qint64 &column)
{
    qsizetype i = 0;
    qint64 col = 0;
    // Lets a fourth letter through so that the test after the loop can refuse it; columns have at
    // most three.
    while (i < ref.size() && i < 4 && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        // Base 26 with A as 1: BC is 2 * 26 + 3 = 55, and taking off 1 below gives column 54.
        col = col * 26 + (ref.at(i).toUpper().unicode() - u'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size() || i > 3)
        return false;
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1)
        return false;
    // The outputs are written only on success, so a refused reference leaves the caller's position
    // as it was.
    row = r - 1;
    column = col - 1;
    return true;
}

} // namespace

XlsxReader::XlsxReader(QIODevice *device, const ReadLimits &limits)
    : m_limits(limits), m_zip(std::make_unique<ZipArchive>(device, limits))
{
    readWorkbook();
}

XlsxReader::~XlsxReader() = default;

QStringList XlsxReader::sheetNames() const
{
    QStringList names;
    for (const SheetRef &s : m_sheets)
        names.append(s.name);
    return names;
}

void XlsxReader::readWorkbook()
{
    QString workbookPart;
    const auto rootRels = readRelationships(*m_zip, QString());
    for (const Relationship &rel : rootRels) {
        if (typeIs(rel.type, u"officeDocument")) {
            workbookPart = rel.target;
            break;
        }
    }
    // Without a usable root relationship the customary location is tried.
    if (workbookPart.isEmpty())
        workbookPart = u"xl/workbook.xml"_s;
    if (!m_zip->contains(workbookPart))
        throw WorkbookError(u"no workbook part"_s);

    // Kept for the whole function: the sheet elements below name their parts by these ids.
    const auto rels = readRelationships(*m_zip, workbookPart);
    for (const Relationship &rel : rels) {
        if (typeIs(rel.type, u"sharedStrings"))
            m_sharedStringsPart = rel.target;
        else if (typeIs(rel.type, u"styles"))
            m_stylesPart = rel.target;
    }

    XmlPart part(*m_zip, workbookPart);
    while (part.more()) {
        if (part.next() != QXmlStreamReader::StartElement)
            continue;
        QXmlStreamReader &xml = part.xml();
        if (xml.name() == u"workbookPr") {
            // With this flag set, day numbers count from 1904 instead of 1900; serialText gets it
            // along with each number.
            const auto value = xml.attributes().value(u"date1904"_s);
            m_date1904 = value == u"1" || value == u"true";
        } else if (xml.name() == u"sheet") {
            SheetRef sheet;
            sheet.name = xml.attributes().value(u"name"_s).toString();
            for (const QXmlStreamAttribute &attr : xml.attributes()) {
                // The relationship id is told by its local name plus having a namespace, not by
                // its prefix, which a file may choose freely.
                if (attr.name() == u"id" && !attr.namespaceUri().isEmpty()) {
                    const auto rel = rels.constFind(attr.value().toString());
                    // A sheet of another kind, such as a chart sheet, keeps an empty part. It is
                    // still listed, and read refuses it.
                    if (rel != rels.cend() && typeIs(rel->type, u"worksheet"))
                        sheet.part = rel->target;
                }
            }
            m_sheets.append(sheet);
        }
    }
    part.finish();
}

Sheet XlsxReader::read(const QString &sheetName)
{
    const SheetRef *found = nullptr;
    for (const SheetRef &s : m_sheets) {
        if (s.name == sheetName) {
            found = &s;
            break;
        }
        // Remembers the first match ignoring case but goes on looking, since an exact match later
        // in the list takes precedence.
        if (!found && s.name.compare(sheetName, Qt::CaseInsensitive) == 0)
            found = &s;
    }
    if (!found)
        throw WorkbookError(u"no sheet named %1"_s.arg(sheetName));
    if (found->part.isEmpty() || !m_zip->contains(found->part))
        throw WorkbookError(u"sheet %1 is not a worksheet"_s.arg(found->name));

    // Styles: which cell formats show their number as a date or a time.
    std::vector<NumberKind> xfKinds;
    // A package without styles leaves the list empty, and its numbers are then shown as plain
    // ones.
    if (!m_stylesPart.isEmpty() && m_zip->contains(m_stylesPart)) {
        QHash<int, NumberKind> custom;
        XmlPart part(*m_zip, m_stylesPart);
        bool inCellXfs = false;
        while (part.more()) {
            const auto token = part.next();
            QXmlStreamReader &xml = part.xml();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                inCellXfs = false;
            } else if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"numFmt") {
                    const int id = xml.attributes().value(u"numFmtId"_s).toInt();
                    custom.insert(id, formatCodeKind(xml.attributes().value(u"formatCode"_s).toString()));
                } else if (xml.name() == u"cellXfs") {
                    // Only the xf elements inside cellXfs count. Others, such as those in
                    // cellStyleXfs, would shift the positions that the cells' style numbers refer
                    // to.
                    inCellXfs = true;
                } else if (inCellXfs && xml.name() == u"xf") {
                    if (qint64(xfKinds.size()) >= m_limits.maxCells)
                        throw WorkbookError(u"too many cell formats"_s);
                    const int id = xml.attributes().value(u"numFmtId"_s).toInt();
                    // A format defined in the file overrides the built-in one of the same id. This
                    // works in one pass because the numFmt elements come before cellXfs in the
                    // schema's order.
                    xfKinds.push_back(custom.contains(id) ? custom.value(id) : builtinFormatKind(id));
                }
            }
        }
        part.finish();
    }

    QStringList shared;
    if (!m_sharedStringsPart.isEmpty() && m_zip->contains(m_sharedStringsPart)) {
        XmlPart part(*m_zip, m_sharedStringsPart);
        bool inT = false;
        bool inPhonetic = false;
        QString current;
        while (part.more()) {
            const auto token = part.next();
            QXmlStreamReader &xml = part.xml();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == u"si") {
                    // One entry may hold several runs, each with its own t element; their texts
                    // are joined until the entry ends.
                    current.clear();
                } else if (xml.name() == u"rPh") {
                    inPhonetic = true; // reading aids above the text, not the text
                } else if (xml.name() == u"t") {
                    inT = !inPhonetic;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (xml.name() == u"si") {
                    if (shared.size() >= m_limits.maxCells)
                        throw WorkbookError(u"too many shared strings"_s);
                    // Cells refer to entries by position, so an entry without text is added too.
                    // Unescaping waits for the joined text, as the reader may deliver it in
                    // several pieces.
                    shared.append(unescapeXString(current));
                } else if (xml.name() == u"rPh") {
                    inPhonetic = false;
                } else if (xml.name() == u"t") {
                    inT = false;
                }
            } else if (token == QXmlStreamReader::Characters && inT) {
                current += xml.text();
            }
        }
        part.finish();
    }

    SheetGrid grid(m_limits);
    XmlPart part(*m_zip, found->part);
    // Both positions count from 0, and -1 means before the first, so that the increments below
    // land on 0.
    qint64 row = -1;
    qint64 column = -1;
    // The cell being read.
    bool inCell = false;
    QString type;
    int style = 0;
    QString value;
    QString inlineText;
    bool inV = false;
    bool inT = false;
    bool inPhonetic = false;

    while (part.more()) {
        const auto token = part.next();
        QXmlStreamReader &xml = part.xml();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"row") {
                const auto r = xml.attributes().value(u"r"_s);
                // The row number is optional, and a row without one follows the row before. A
                // stated number counts from 1, so 5 becomes 4.
                if (r.isEmpty()) {
                    ++row;
                } else {
                    bool ok = false;
                    row = r.toLongLong(&ok) - 1;
                    if (!ok || row < 0)
                        throw WorkbookError(u"bad row number %1"_s.arg(r.toString()));
                }
                column = -1;
            } else if (name == u"c") {
                const QXmlStreamAttributes attrs = xml.attributes();
                const auto ref = attrs.value(u"r"_s);
                // A cell without a reference goes right of the previous one. A reference sets both
                // row and column, overruling the row element, so after C5 such a cell lands in D5.
                if (ref.isEmpty()) {
                    ++column;
                    // Covers a cell that comes before any row element.
                    if (row < 0)
                        row = 0;
                } else if (!parseCellRef(ref, row, column)) {
                    throw WorkbookError(u"bad cell reference %1"_s.arg(ref.toString()));
                }
                inCell = true;
                type = attrs.value(u"t"_s).toString();
                // A missing style attribute reads as 0, the first cell format.
                style = attrs.value(u"s"_s).toInt();
                value.clear();
                inlineText.clear();
            } else if (inCell && name == u"v") {
                inV = true;
            } else if (inCell && name == u"rPh") {
                inPhonetic = true;
            } else if (inCell && name == u"t") {
                inT = !inPhonetic;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == u"v") {
                inV = false;
            } else if (name == u"t") {
                inT = false;
            } else if (name == u"rPh") {
                inPhonetic = false;
            } else if (name == u"c" && inCell) {
                // The cell is stored at its end tag, because only then are its value and inline
                // text complete.
                inCell = false;
                QString text;
                if (type == u"s") {
                    bool ok = false;
                    const qsizetype index = value.trimmed().toLongLong(&ok);
                    // A shared string cell with no value stays empty. Otherwise the index must lie
                    // inside the list, since it comes straight from the file.
                    if (!value.isEmpty()) {
                        if (!ok || index < 0 || index >= shared.size())
                            throw WorkbookError(u"shared string %1 does not exist"_s.arg(value));
                        text = shared.at(index);
                    }
                } else if (type == u"inlineStr") {
                    text = unescapeXString(inlineText);
                } else if (type == u"str") {
                    text = unescapeXString(value);
                } else if (type == u"b") {
                    if (!value.isEmpty())
                        text = value.trimmed() == u"1" ? u"TRUE"_s : u"FALSE"_s;
                } else if (type == u"e") {
                    text = value;
                } else if (type == u"d") {
                    // Type d holds an ISO 8601 date instead of a day number; text that does not
                    // parse is kept as it is.
                    const QDateTime dt = QDateTime::fromString(value.trimmed(), Qt::ISODate);
                    text = dt.isValid() ? plainText(dt) : value;
                } else if (!value.isEmpty()) {
                    bool ok = false;
                    // Cells of the remaining types, including those without a type, are taken as
                    // numbers; text that is no number is passed on unchanged.
                    const double number = value.toDouble(&ok);
                    if (!ok) {
                        text = value;
                    } else {
                        // A style beyond the list falls back to a plain number. With a date kind,
                        // the same number is written out as a date or time by serialText.
                        const NumberKind kind = style >= 0 && size_t(style) < xfKinds.size()
                                                    ? xfKinds[size_t(style)]
                                                    : NumberKind::Plain;
                        text = serialText(number, kind, m_date1904);
                    }
                }
                grid.setCell(row, column, text);
            }
        } else if (token == QXmlStreamReader::Characters) {
            // Text can arrive in several tokens and is therefore appended. The flags keep formulas
            // and the white space between elements out of the cell.
            if (inV)
                value += xml.text();
            else if (inT && type == u"inlineStr")
                inlineText += xml.text();
        }
    }
    // Runs before the grid is handed out, so a part that breaks off gives an error and not a table
    // with rows missing.
    part.finish();
    return grid.toSheet(found->name);
}

} // namespace velmora::office
