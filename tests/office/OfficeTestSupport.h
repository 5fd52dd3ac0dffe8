/*
 * Builds the input files for the office tests: named parts are packed into a zip container with
 * minizip, and a one-sheet workbook is assembled on top of that from raw sheet XML. A test
 * typically wraps its rows in the worksheet envelope and passes them to the workbook builder,
 * which hands a finished part list to the zip writer. Nothing is kept between calls. A failed
 * write is reported by a fatal assertion, which returns from the helper but not from the test that
 * called it.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>
#include <zip.h>

// Readable QString and QVariant values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the global
// namespace, where QString and QVariant live.
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    // A null variant also converts to an empty string, so without this branch a null and "" would
    // look the same in a failure message.
    if (v.isNull())
        *os << "null";
    else
        *os << '"' << v.toString().toStdString() << '"';
}

namespace officetest {

inline QString fixture(const QString &name)
{
    // The macro must expand to a plain string literal, because the compiler joins it with the
    // literal that follows it.
    return QStringLiteral(VELMORA_SOURCE_DIR "/tests/office/fixtures/") + name;
}

// Writes a zip container with the given parts, deflated at `level`.
inline void writeZip(const QString &path, const QList<std::pair<QString, QByteArray>> &parts, int level = 6)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto &[name, data] : parts) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, level),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the central directory, the index by which a zip reader finds the parts, so
    // the file is no usable archive before this call.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// The smallest workbook a spreadsheet program would accept: one sheet named
// `sheetName` whose part is `sheetXml`, plus optional shared strings and styles.
inline void writeXlsx(const QString &path, const QString &sheetName, const QByteArray &sheetXml,
                      const QByteArray &sharedStrings = {}, const QByteArray &styles = {})
{
    // Serves twice: as the namespace of r:id, and as the prefix of the relationship types,
    // completed by endings such as "/worksheet".
    const QByteArray ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QList<std::pair<QString, QByteArray>> parts;
    parts.append(
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "relationships\"><Relationship Id=\"rId1\" Type=\"" +
             ns +
             "/officeDocument\" "
             "Target=\"xl/workbook.xml\"/></Relationships>"});
    // The r:id here has to equal the Id of the worksheet relationship below. The sheet name is
    // inserted unescaped, so callers pass names without XML special characters.
    parts.append({QStringLiteral("xl/workbook.xml"),
                  "<?xml version=\"1.0\"?><workbook "
                  "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"" +
                      ns + "\"><sheets><sheet name=\"" + sheetName.toUtf8() +
                      "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"});
    QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "relationships\"><Relationship Id=\"rId1\" Type=\"" +
        ns +
        "/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>";
    // The same two conditions decide below whether the parts are added, so a relationship is
    // declared exactly when its target is in the container.
    if (!sharedStrings.isEmpty())
        rels += "<Relationship Id=\"rId2\" Type=\"" + ns + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!styles.isEmpty())
        rels += "<Relationship Id=\"rId3\" Type=\"" + ns + "/styles\" Target=\"styles.xml\"/>";
    rels += "</Relationships>";
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml});
    if (!sharedStrings.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"), sharedStrings});
    if (!styles.isEmpty())
        parts.append({QStringLiteral("xl/styles.xml"), styles});
    writeZip(path, parts);
}

// A worksheet part around the given <sheetData> content.
inline QByteArray sheetXml(const QByteArray &sheetData)
{
    // The content goes in unescaped and unchecked, which lets a test place malformed XML inside an
    // otherwise well-formed part.
    return "<?xml version=\"1.0\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

} // namespace officetest
