/*
 * Unpacks streams from a compound file held in memory. The constructor checks the header, then
 * loads the sector table, the directory, the mini sector table and the mini stream; this order
 * matters, because the later parts are read through the sector table. stream() finds a name in the
 * directory and follows its chain through the normal or the mini table, depending on the stream's
 * size. Failed checks end in damaged(), which throws WorkbookError.
 */
#include "office/CompoundFile.h"

#include "office/WorkbookError.h"

#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace velmora::office {

namespace {

// Marks that stand in the tables in place of a sector number. chain() ends only at EndOfChain; a
// FreeSector met there lies outside the table and counts as damage.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr int DirEntrySize = 128;

[[noreturn]] void damaged(const QString &what)
{
    throw WorkbookError(u"damaged .xls container: %1"_s.arg(what));
}

quint32 u32(const QByteArray &d, qint64 offset)
{
    if (offset < 0 || offset + 4 > d.size())
        damaged(u"read beyond the end"_s);
    // The bytes may lie unaligned in the array, which qFromLittleEndian allows on any host byte
    // order.
    return qFromLittleEndian<quint32>(d.constData() + offset);
}

quint16 u16(const QByteArray &d, qint64 offset)
{
    if (offset < 0 || offset + 2 > d.size())
        damaged(u"read beyond the end"_s);
    return qFromLittleEndian<quint16>(d.constData() + offset);
}

} // namespace

// m_data is a reference, not a copy: the caller's array must outlive this object, since stream()
// still reads from it.
CompoundFile::CompoundFile(const QByteArray &data) : m_data(data)
{
    static const QByteArray magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (data.size() < 512 || !data.startsWith(magic))
        damaged(u"no header"_s);
    const quint16 major = u16(data, 0x1A);
    m_sectorShift = u16(data, 0x1E);
    if (!((major == 3 && m_sectorShift == 9) || (major == 4 && m_sectorShift == 12)))
        damaged(u"sector size"_s);
    m_miniShift = u16(data, 0x20);
    // stream() steps through the mini stream in fixed pieces of 64 bytes, so no other shift than 6
    // may pass.
    if (m_miniShift != 6)
        damaged(u"mini sector size"_s);
    m_miniCutoff = u32(data, 0x38);

    const quint64 sectorSize = quint64(1) << m_sectorShift;
    // An upper bound, as the header is counted too: 5120 bytes at shift 9 give 10, but only
    // sectors 0 to 8 follow the header. Sector 9 passes this bound and is stopped by the range
    // check in u32().
    const quint64 maxSectors = quint64(data.size()) / sectorSize;
    const quint32 fatCount = u32(data, 0x2C);
    if (fatCount > maxSectors)
        damaged(u"sector table count"_s);

    // Where the sector table lives: 109 places in the header, the rest in a chain.
    std::vector<quint32> fatSectors;
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(u32(data, 0x4C + 4 * i));
    quint32 next = u32(data, 0x44);
    for (quint64 steps = 0; fatSectors.size() < fatCount && next != EndOfChain && next != FreeSector;
         ++steps) {
        if (steps > maxSectors || next >= maxSectors)
            damaged(u"sector table chain"_s);
        // The header takes the place of one sector, so sector 0 starts behind it: at shift 9,
        // sector 3 begins at 4 << 9 = 2048.
        const qint64 base = qint64(next + 1) << m_sectorShift;
        // The last four bytes of such a sector link to the next one, which leaves 512 / 4 - 1 =
        // 127 table places in a 512-byte sector.
        const quint64 perSector = sectorSize / 4 - 1;
        for (quint64 i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(data, base + qint64(4 * i)));
        next = u32(data, base + qint64(4 * perSector));
    }

    m_fat.reserve(fatSectors.size() * (sectorSize / 4));
    for (const quint32 sector : fatSectors) {
        if (sector >= maxSectors)
            damaged(u"sector table place"_s);
        const qint64 base = qint64(sector + 1) << m_sectorShift;
        for (quint64 i = 0; i < sectorSize / 4; ++i)
            m_fat.push_back(u32(data, base + qint64(4 * i)));
    }

    m_directory = readSectors(u32(data, 0x30), quint64(data.size()));
    // The root entry is the first one, and its start and size are read below, so at least one
    // whole entry must be there.
    if (m_directory.size() < DirEntrySize)
        damaged(u"no directory"_s);

    const quint32 miniFatStart = u32(data, 0x3C);
    // Either mark means there is no mini table. m_miniFat then stays empty, and a small stream
    // that names a sector fails in chain().
    if (miniFatStart != EndOfChain && miniFatStart != FreeSector) {
        const QByteArray miniFat = readSectors(miniFatStart, quint64(data.size()));
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
            m_miniFat.push_back(qFromLittleEndian<quint32>(miniFat.constData() + i));
    }
    // The root entry's stream holds all small streams.
    const quint32 rootStart = u32(m_directory, 0x74);
    const quint64 rootSize = u32(m_directory, 0x78);
    if (rootSize > 0 && rootStart != EndOfChain)
        m_miniStream = readSectors(rootStart, rootSize);
}

// Lists the sectors of a chain in order, where table[s] names the sector after s. With table {2,
// EndOfChain, 1} and start 0 the result is 0, 2, 1; a start of EndOfChain gives an empty list.
std::vector<quint32> CompoundFile::chain(const std::vector<quint32> &table, quint32 start,
                                         quint64 maxSteps) const
{
    std::vector<quint32> sectors;
    quint32 s = start;
    while (s != EndOfChain) {
        // Tested before the step bound, so a stray number right behind the last wanted sector
        // throws as well.
        if (s >= table.size())
            damaged(u"sector chain leaves the table"_s);
        if (sectors.size() >= maxSteps)
            break; // all that was asked for; a looping chain ends here too
        sectors.push_back(s);
        s = table[s];
    }
    return sectors;
}

QByteArray CompoundFile::readSectors(quint32 start, quint64 size) const
{
    const quint64 sectorSize = quint64(1) << m_sectorShift;
    if (size > quint64(m_data.size()))
        damaged(u"stream larger than the file"_s);
    // A stream may end early (size is an upper bound for the directory), never loop.
    const quint64 maxSteps = std::min<quint64>(m_fat.size(), size / sectorSize + 1);
    QByteArray out;
    for (const quint32 s : chain(m_fat, start, maxSteps)) {
        const qint64 offset = qint64(s + 1) << m_sectorShift;
        if (offset + qint64(sectorSize) > m_data.size())
            damaged(u"sector beyond the end"_s);
        out.append(m_data.constData() + offset, qsizetype(sectorSize));
        // 1000 bytes in 512-byte sectors allow 1000 / 512 + 1 = 2 steps, just enough. 1024 bytes
        // allow 3, and this break leaves the third sector out.
        if (quint64(out.size()) >= size)
            break;
    }
    // Cuts the padding of the last sector. A chain that ended early stays shorter than size and
    // raises no error.
    if (quint64(out.size()) > size)
        out.truncate(qsizetype(size));
    return out;
}

QByteArray CompoundFile::stream(const QString &name, bool *found) const
{
    if (found)
        *found = false;
    for (qsizetype entry = 0; entry + DirEntrySize <= m_directory.size(); entry += DirEntrySize) {
        const char *p = m_directory.constData() + entry;
        if (p[0x42] != 2) // a stream
            continue;
        const quint16 nameBytes = qFromLittleEndian<quint16>(p + 0x40);
        // The length is in bytes and includes the closing null: "Workbook" has 18, and 18 / 2 - 1
        // = 8 characters. A length of 0 would pass -1 below, which makes fromUtf16 search for a
        // null by itself.
        if (nameBytes < 2 || nameBytes > 64)
            continue;
        const QString entryName =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(p), nameBytes / 2 - 1);
        if (entryName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const quint32 start = qFromLittleEndian<quint32>(p + 0x74);
        const quint64 size = qFromLittleEndian<quint32>(p + 0x78);
        if (found)
            *found = true;
        // A stream of exactly m_miniCutoff bytes already lies in normal sectors.
        if (size >= m_miniCutoff)
            return readSectors(start, size);
        // Small streams live in 64-byte pieces of the mini stream.
        QByteArray out;
        for (const quint32 s : chain(m_miniFat, start, size / 64 + 1)) {
            const qint64 offset = qint64(s) << m_miniShift;
            if (offset + 64 > m_miniStream.size())
                damaged(u"mini sector beyond the mini stream"_s);
            out.append(m_miniStream.constData() + offset, 64);
        }
        // Whole pieces were appended: 100 bytes took two, 128 bytes up to three if the chain goes
        // on. The surplus goes here.
        out.truncate(qsizetype(std::min<quint64>(size, quint64(out.size()))));
        return out;
    }
    return {};
}

} // namespace velmora::office
