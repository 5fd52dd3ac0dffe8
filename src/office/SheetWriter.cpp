/*
 * Writes one table as an .xlsx file while its rows are still arriving, so the whole sheet is never
 * held in memory. add() gathers rows into batches, the writing thread in Workbook::run() turns
 * them into XML, and a compressing thread takes that XML from Chunks and deflates it into the zip.
 * Both queues are bounded, so a slow disk holds back the caller instead of filling memory.
 * finish() drains the queues, writes the remaining package parts and commits the output file;
 * discard() stops the threads and drops the unfinished copy. Either one ends the writer, and a
 * later add() or finish() throws.
 */
#include "office/SheetWriter.h"

#include "core/Money.h"
#include "core/OutputFile.h"
#include "core/UserError.h"
#include "office/CellText.h"
#include "office/WorkbookExport.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <zip.h>
#include <zlib.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384;
constexpr qsizetype MaxCellChars = 32767;
// Rows handed to the writing thread at a time, and how many such batches may wait.
constexpr int BatchRows = 256;
// With 256 rows a batch, 4096 rows can wait here, besides those the caller is gathering and those
// being written.
constexpr size_t WaitingBatches = 16;
// The sheet is handed to the zip in pieces of about this size.
constexpr qsizetype FlushBytes = 256 * 1024;

// After a write failed: errno holds what the system said last (a full disk, no rights).
core::UserError writeFailed(const QString &path, int error = 0)
{
    // An error of 0 means the system gave no reason, and the message then only says that the file
    // was not completed.
    return core::UserError(core::OutputFile::failure(path, error != 0 ? core::OutputFile::reason(error)
                                                                      : u"Excel文件没有写完"_s));
}

// Excel holds at most 32,767 characters in a cell; cut there, never inside a pair.
QByteArray cellBytes(const QString &text)
{
    if (text.size() <= MaxCellChars)
        return text.toUtf8();
    // If the 32,767th character is the first half of a surrogate pair, the cut moves back to
    // 32,766, as half a pair has no valid UTF-8 form.
    qsizetype cut = MaxCellChars;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut).toUtf8();
}

// A sheet name the spreadsheet accepts: none of []:*?/\, not starting or ending with an
// apostrophe, at most 31 characters.
QString sheetNameOf(const QString &name)
{
    QString out;
    for (const QChar ch : name)
        if (ch.unicode() >= 32 && !QStringView(u"[]:*?/\\").contains(ch))
            out += ch;
    // Cutting comes before trimming, because the cut can leave an apostrophe at the end.
    out = out.left(31);
    while (out.startsWith(u'\''))
        out.remove(0, 1);
    while (out.endsWith(u'\''))
        out.chop(1);
    // The cut may also have split a surrogate pair; its lone first half is dropped.
    if (!out.isEmpty() && out.at(out.size() - 1).isHighSurrogate())
        out.chop(1);
    return out.isEmpty() ? u"Sheet1"_s : out;
}

// NaN and the infinities fail this test, as a number cell cannot hold them; run() then writes them
// as text.
bool isNumber(const QVariant &v)
{
    return core::isNumberType(v.typeId()) && !v.isNull() && std::isfinite(v.toDouble());
}

// UTF-8 text as XML character data: the markup characters escaped, and the control
// characters XML cannot hold written as Excel writes them (_x0001_).
void appendEscaped(QByteArray &out, const QByteArray &text)
{
    // Going byte by byte is enough for UTF-8, because every byte of a multi-byte character is 0x80
    // or above and matches none of the cases.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            // The cast matters where char is signed: without it, the bytes of Chinese text would
            // count as negative and be written as control codes.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                // Exactly fits "_x0001_", seven characters and the terminator.
                char code[8];
                std::snprintf(code, sizeof code, "_x%04X_", static_cast<unsigned char>(c));
                out += code;
            } else {
                out += c;
            }
        }
    }
}

QByteArray xmlText(const QString &text)
{
    QByteArray out;
    appendEscaped(out, text.toUtf8());
    return out;
}

// "A" ... "XFD".
void appendColumn(QByteArray &out, int column)
{
    char name[4];
    int n = 0;
    // Column letters count from 1 and have no zero, hence the c - 1 at each step. Column 27 starts
    // with c = 28: 27 % 26 = 1 gives B, then c = 1 gives A. The letters come out last first, and
    // the loop below reverses them to "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name[n++] = char('A' + (c - 1) % 26);
    while (n > 0)
        out += name[--n];
}

// The text stands in the cell itself, not in a shared string table, which would have to be
// collected over all rows before it could be written. row and column count from 0, the cell
// reference from 1.
void appendTextCell(QByteArray &out, qint64 row, int column, const QByteArray &text)
{
    out += "<c r=\"";
    appendColumn(out, column);
    out += QByteArray::number(row + 1);
    out += "\" t=\"inlineStr\"><is><t";
    // Blanks at either end would be dropped when read.
    if (!text.isEmpty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                            std::isspace(static_cast<unsigned char>(text.back()))))
        out += " xml:space=\"preserve\"";
    out += '>';
    appendEscaped(out, text);
    out += "</t></is></c>";
}

void appendNumberCell(QByteArray &out, qint64 row, int column, double value)
{
    out += "<c r=\"";
    appendColumn(out, column);
    out += QByteArray::number(row + 1);
    out += "\"><v>";
    // The shortest digits that read back as the same double, with a point whatever the locale: 0.1
    // is written as 0.1, not as 0.10000000000000001.
    out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    out += "</v></c>";
}

// Leaves the sheetData element open for the rows; SheetTail closes it, so the XML is complete only
// once run() has added the tail.
const char *const SheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetViews><sheetView "
    "tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews><sheetFormatPr "
    "defaultRowHeight=\"15\"/><sheetData>";
const char *const SheetTail =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
    "header=\"0.3\" footer=\"0.3\"/></worksheet>";

// The part names listed here must match those that run() gives to part(); a part added there needs
// its entry here as well.
const char *const ContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
    "Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
    "ContentType=\"application/xml\"/><Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/><Override "
    "PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/><Override "
    "PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
    "PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";
const char *const PackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
    "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/><Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/><Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
    "Target=\"docProps/app.xml\"/></Relationships>";
// workbookXml() refers to the sheet by the id rId1, so the two must change together.
const char *const WorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
    "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
const char *const Styles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts "
    "count=\"1\"><font><sz "
    "val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts><fills "
    "count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
    "patternType=\"gray125\"/></fill></fills><borders "
    "count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs "
    "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs "
    "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
    "xfId=\"0\"/></cellXfs><cellStyles "
    "count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles><dxfs "
    "count=\"0\"/><tableStyles "
    "count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
    "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";

QByteArray workbookXml(const QString &sheetName)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><fileVersion "
           "appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/><workbookPr "
           "defaultThemeVersion=\"124226\"/><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" "
           "windowWidth=\"16095\" windowHeight=\"9660\"/></bookViews><sheets><sheet name=\"" +
           xmlText(sheetName) +
           "\" sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr calcId=\"124519\" "
           "fullCalcOnLoad=\"1\"/></workbook>";
}

QByteArray appXml(const QString &sheetName)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/"
           "docPropsVTypes\"><Application>Microsoft "
           "Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</"
           "ScaleCrop><HeadingPairs><vt:vector "
           "size=\"2\" "
           "baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>"
           "1</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"1\" "
           "baseType=\"lpstr\"><vt:lpstr>" +
           xmlText(sheetName) +
           "</vt:lpstr></vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate>"
           "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</"
           "AppVersion>"
           "</Properties>";
}

QByteArray coreXml()
{
    // UTC in ISO form ends in Z, as the W3CDTF type declared below allows. One string serves both
    // dates, so they are equal.
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<cp:coreProperties "
           "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:creator></"
           "dc:creator><cp:lastModifiedBy>"
           "</cp:lastModifiedBy><dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
           now + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now +
           "</dcterms:modified></cp:coreProperties>";
}

} // namespace

const QString SheetWriter::TooManyRowsMessage = u"导出的记录超过了Excel工作表的最大行数。"_s;

// Pieces of the sheet's XML on their way from the thread that writes them to the thread that
// compresses them into the zip, a few at a time.
class Chunks {
  public:
    // Waits while four pieces are queued. False means the queue was stopped and the piece is lost,
    // so the producer should give up.
    bool push(QByteArray chunk)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_stopped || m_chunks.size() < Waiting; });
        if (m_stopped)
            return false;
        m_chunks.push_back(std::move(chunk));
        m_ready.notify_all();
        return true;
    }
    // The next piece; nothing once the queue is closed and empty, or stopped.
    std::optional<QByteArray> pop()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_stopped || m_closed || !m_chunks.empty(); });
        // After close() the remaining pieces are still handed out and the end comes when none is
        // left; after stop() they are abandoned.
        if (m_stopped || m_chunks.empty())
            return std::nullopt;
        QByteArray chunk = std::move(m_chunks.front());
        m_chunks.pop_front();
        m_room.notify_all();
        return chunk;
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ready.notify_all();
    }
    // Wakes both sides, since the producer may be waiting for room while the consumer waits for a
    // piece.
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_ready.notify_all();
        m_room.notify_all();
    }

  private:
    static constexpr size_t Waiting = 4;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<QByteArray> m_chunks;
    bool m_closed = false;
    bool m_stopped = false;
};

// The package is a zip written in one pass: the sheet first, compressed as its rows arrive
// (deflate at its fastest: the file is a little larger, written several times faster), the
// few small parts after it. While the caller reads the next rows, one thread of the writer's
// own turns rows into the sheet's XML and another compresses it.
struct SheetWriter::Workbook {
    // Used by one thread at a time: the constructor until the threads start, the compressor for
    // the sheet, the writing thread once it has joined the compressor, and the caller after
    // joining the writing thread. No lock guards it, so this order must be kept.
    zipFile zip = nullptr;
    QStringList titles;
    QString sheetName;

    std::thread thread;
    // Guards the batches, the spent list and the flags below. The titles and the sheet name are
    // set before the thread starts and need no lock.
    std::mutex mutex;
    std::condition_variable wake; // a batch came, or the end
    std::condition_variable room; // a batch was taken
    std::deque<QVector<QVariantList>> batches;
    bool ending = false;   // no more rows: close the sheet
    bool stopping = false; // dropped: stop at once
    bool failed = false;
    int error = 0;
    QVector<QVariantList> filling; // the caller's batch being gathered
    CellMaker makeCells;           // run on the writing thread, when set
    // Batches written, handed back so that the caller's thread frees what it allocated: freeing
    // another thread's memory contends for its allocator's lock on every value.
    std::vector<QVector<QVariantList>> spent;

    bool open(const QString &file)
    {
        zip = zipOpen64(QFile::encodeName(file).constData(), APPEND_STATUS_CREATE);
        return zip != nullptr;
    }
    bool beginPart(const char *name)
    {
        zip_fileinfo info{};
        // Each part gets the same fixed date, 1 January 1980, the earliest a zip entry can carry.
        info.tmz_date.tm_year = 1980;
        info.tmz_date.tm_mday = 1;
        // The final 1 asks for zip64 fields, so the sheet may grow past 4 GB; its size is not
        // known when the entry is opened.
        return zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_BEST_SPEED, 1) == ZIP_OK;
    }
    bool write(const QByteArray &bytes)
    {
        return bytes.isEmpty() ||
               zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
    }
    bool part(const char *name, const QByteArray &bytes)
    {
        return beginPart(name) && write(bytes) && zipCloseFileInZip(zip) == ZIP_OK;
    }

    // The writing thread: each batch into the sheet, then its end and the other parts.
    void run()
    {
        bool ok = true;
        // Records the failure for the caller, who sees it in hand() or end(). The first error is
        // kept, so a later one does not hide the cause.
        const auto fail = [&] {
            {
                std::lock_guard lock(mutex);
                failed = true;
                if (!error)
                    error = errno;
                ok = false;
            }
            room.notify_all(); // a caller waiting to hand rows learns of it
        };
        // The compressing thread: every piece of the sheet into the zip, in order.
        Chunks chunks;
        // Both are written by the compressor and read here only after the join, so they need no
        // lock.
        bool compressed = true;
        int compressError = 0;
        std::thread compressor([&] {
            while (const std::optional<QByteArray> chunk = chunks.pop()) {
                if (!write(*chunk)) {
                    compressed = false;
                    compressError = errno;
                    // Makes the next push() fail, which is how the writing thread learns that the
                    // zip can take no more.
                    chunks.stop();
                    return;
                }
            }
        });
        const auto hand = [&](QByteArray &out) {
            if (!chunks.push(std::move(out)))
                ok = false;
            // The moved-from array is replaced by a fresh one with space reserved beyond the flush
            // mark, because a piece is handed on only after the row that crosses it.
            out = QByteArray();
            out.reserve(FlushBytes + 64 * 1024);
        };
        QByteArray out;
        out.reserve(FlushBytes + 64 * 1024);
        // Counted from 0: the title stands in row 0 and the column titles in row 1, so the first
        // record goes to index 2, worksheet row 3.
        qint64 row = 2;
        QVector<QVariantList> batch;
        while (ok) {
            {
                std::unique_lock lock(mutex);
                if (!batch.isEmpty())
                    spent.push_back(std::move(batch));
                batch = {};
                wake.wait(lock, [this] { return stopping || ending || !batches.empty(); });
                // Stopping is tested first, so a dropped workbook leaves its waiting batches
                // unwritten. Ending counts only once the queue is empty, so finish() loses no
                // rows.
                if (stopping)
                    break;
                if (batches.empty())
                    break; // ending
                batch = std::move(batches.front());
                batches.pop_front();
            }
            // The lock is released by now: the caller can queue more rows while this batch is
            // turned into XML.
            room.notify_all();
            for (QVariantList &cells : batch) {
                if (makeCells)
                    cells = makeCells(cells);
                if (row == 2) {
                    // The titles go in with the first record: an empty list leaves the title alone.
                    out += "<row r=\"2\">";
                    for (qsizetype c = 0; c < titles.size(); ++c) {
                        const QString text = WorkbookExport::columnTitle(titles.at(c));
                        if (!text.isEmpty())
                            appendTextCell(out, 1, int(c), cellBytes(text));
                    }
                    out += "</row>";
                }
                out += "<row r=\"" + QByteArray::number(row + 1) + "\">";
                // Cells beyond the column titles are left out, and a row shorter than the titles
                // just ends early.
                const qsizetype width = std::min(cells.size(), titles.size());
                for (qsizetype c = 0; c < width; ++c) {
                    const QVariant &value = cells.at(c);
                    if (isNumber(value)) {
                        appendNumberCell(out, row, int(c), value.toDouble());
                        continue;
                    }
                    // A null or empty value writes no cell at all; the references in the other
                    // cells keep them in their columns.
                    const QString text =
                        value.typeId() == QMetaType::QString ? value.toString() : plainText(value);
                    if (!text.isEmpty())
                        appendTextCell(out, row, int(c), cellBytes(text));
                }
                out += "</row>";
                ++row;
                if (out.size() >= FlushBytes)
                    hand(out);
            }
        }
        bool stopped = false;
        {
            std::lock_guard lock(mutex);
            stopped = stopping;
        }
        // After a drop or a failure the tail would be wasted work; stopping the queue also frees a
        // compressor waiting for the next piece.
        if (stopped || !ok) {
            chunks.stop();
        } else {
            out += SheetTail;
            hand(out);
            // Closed rather than stopped, so the compressor still takes the pieces in the queue,
            // the tail among them, before it ends.
            chunks.close();
        }
        // Needed on every path, as destroying a joinable std::thread terminates the program. It
        // also hands the zip back to this thread.
        compressor.join();
        if (stopped)
            return;
        // A write can fail after the last push() succeeded, so ok alone does not show that the
        // whole sheet reached the zip.
        if (!compressed || !ok) {
            // errno is separate for each thread, so the compressor's value is carried over for
            // fail() to store.
            errno = compressError;
            fail();
            return;
        }
        // Cleared so that a value left by an earlier, harmless call is not reported as the reason.
        errno = 0;
        // A zip has one open entry at a time, so the sheet's is closed before the other parts
        // begin. The chain stops at the first part that fails.
        if (zipCloseFileInZip(zip) != ZIP_OK || !part("[Content_Types].xml", ContentTypes) ||
            !part("_rels/.rels", PackageRels) || !part("docProps/app.xml", appXml(sheetName)) ||
            !part("docProps/core.xml", coreXml()) || !part("xl/workbook.xml", workbookXml(sheetName)) ||
            !part("xl/_rels/workbook.xml.rels", WorkbookRels) || !part("xl/styles.xml", Styles))
            fail();
    }

    // Hands the caller's rows to the thread; waits while many are waiting already.
    bool hand()
    {
        if (filling.isEmpty())
            return true;
        std::vector<QVector<QVariantList>> written;
        std::unique_lock lock(mutex);
        // Testing failed as well keeps the caller from waiting for ever on a thread that has given
        // up and takes no more batches.
        room.wait(lock, [this] { return failed || batches.size() < WaitingBatches; });
        if (failed)
            return false;
        batches.push_back(std::move(filling));
        // Collects every batch written since the last call; only the swap happens under the lock,
        // and the freeing after it is released.
        written.swap(spent);
        filling = {};
        filling.reserve(BatchRows);
        lock.unlock();
        wake.notify_all();
        return true; // `written` is freed here, on the caller's thread
    }
    // Ends the thread: the sheet closed and the parts written (or stopped when dropped);
    // true when everything was written. Closes the zip.
    bool end(bool drop)
    {
        // The last, partly filled batch has to be queued before ending is set, or the thread could
        // finish without it. A drop skips it.
        const bool handed = drop || hand();
        {
            std::lock_guard lock(mutex);
            (drop || !handed ? stopping : ending) = true;
        }
        wake.notify_all();
        // The thread does not exist yet when the constructor fails while writing the sheet's head.
        if (thread.joinable())
            thread.join();
        errno = 0;
        // zipClose writes the zip's directory and can itself fail on a full disk, so its result
        // counts towards success. It runs only after the join, when no other thread uses the zip.
        const bool closed = zip && zipClose(zip, nullptr) == ZIP_OK;
        zip = nullptr;
        std::lock_guard lock(mutex);
        if (!error)
            error = errno;
        return handed && !failed && closed;
    }
};

SheetWriter::SheetWriter(const QString &path, const QString &title, const QStringList &columnTitles,
                         const QString &sheetName)
    : m_path(path), m_titles(columnTitles), m_book(std::make_unique<Workbook>())
{
    // Checked before the output file is set up, so a refusal leaves nothing to clean up.
    if (columnTitles.size() > MaxSheetColumns)
        throw core::UserError(u"导出的栏目超过了Excel工作表的最大列数。"_s);
    // The workbook is written beside the target and takes its name only when complete.
    m_output = std::make_unique<core::OutputFile>(path);
    m_book->titles = columnTitles;
    m_book->sheetName = sheetNameOf(sheetName);
    m_book->filling.reserve(BatchRows);
    errno = 0;
    if (!m_book->open(m_output->temporaryPath()))
        throw writeFailed(path, errno);
    QByteArray head = SheetHead;
    if (!title.isEmpty()) {
        head += "<row r=\"1\">";
        // Row 0, column 2 is cell C1, where Sheet::isExportLayout expects the title.
        appendTextCell(head, 0, 2, cellBytes(title));
        head += "</row>";
    }
    if (!m_book->beginPart("xl/worksheets/sheet1.xml") || !m_book->write(head)) {
        // Saved first, because discard() closes the zip and sets errno anew. The call is needed
        // because a constructor that throws does not run its own destructor.
        const int error = errno;
        discard();
        throw writeFailed(path, error);
    }
    // The thread works on the Workbook, not on the SheetWriter. The pointer stays valid because
    // m_book is reset only after end() has joined the thread.
    Workbook *book = m_book.get();
    m_book->thread = std::thread([book] { book->run(); });
}

SheetWriter::~SheetWriter()
{
    if (m_book)
        discard();
}

void SheetWriter::setCellMaker(CellMaker make)
{
    // Ignored once a row has been added. Before that, the thread has no batch and does not look at
    // makeCells; the mutex taken to queue the first batch makes the new value visible to it.
    if (m_book && m_records == 0)
        m_book->makeCells = std::move(make);
}

void SheetWriter::add(const QVariantList &row)
{
    if (!m_book)
        throw writeFailed(m_path);
    // The title and the column titles take two rows, so 1,048,574 records fit: with that many
    // added the sum is 1,048,576 and the next one is refused. The export is dropped rather than
    // cut short.
    if (m_records + 2 >= qint64(MaxSheetRows)) {
        discard();
        throw core::UserError(TooManyRowsMessage);
    }
    m_book->filling.append(row);
    ++m_records;
    // A write error shows up here, at a full batch, and so possibly many rows after the one that
    // caused it.
    if (m_book->filling.size() >= BatchRows && !m_book->hand()) {
        const int error = m_book->error;
        discard();
        throw writeFailed(m_path, error);
    }
}

qint64 SheetWriter::finish()
{
    if (!m_book)
        throw writeFailed(m_path);
    const bool written = m_book->end(false);
    // Read without the lock, as end() has joined the thread, and before the reset destroys it.
    const int error = m_book->error;
    m_book.reset();
    if (!written) {
        m_output.reset();
        throw writeFailed(m_path, error);
    }
    // Reached only when the rows, the parts and the zip's directory were all written; on failure
    // the output is dropped without a commit.
    m_output->commit();
    m_output.reset();
    // Counts the records only, not the title or the column titles.
    return m_records;
}

void SheetWriter::discard()
{
    if (m_book) {
        // Waits for both threads to stop, so nothing writes to the temporary file when m_output
        // goes.
        m_book->end(true);
        m_book.reset();
    }
    // Only the unfinished copy goes: whatever stands at the target stays as it was.
    m_output.reset();
}

// Gives callers the same test by which run() chooses between a number cell and a text cell.
bool SheetWriter::isNumberCell(const QVariant &value)
{
    return isNumber(value);
}

} // namespace velmora::office
