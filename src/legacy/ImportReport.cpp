/*
 * Holds the outcome of importing an old data file against the new database and writes it out as a
 * Chinese text report. figuresAgree compares row counts and sums table by table, and text() lays
 * out the heading, the result, the figures and then the lists of what was left out, missing,
 * replaced, repeated or refused. Tables not found in the old file are passed over in the figures
 * and named in a list of their own. Both only read the report's fields, so these have to be filled
 * in beforehand.
 */
#include "legacy/ImportReport.h"

#include "core/TerminalCells.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace velmora::legacy {

// Returns the first table of that name, or null when there is none. The pointer leads into tables,
// so it must not be kept across changes to that list.
const ImportReport::Table *ImportReport::table(const QString &name) const
{
    for (const Table &t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Row counts are compared as well as sums, because equal sums do not show that every row arrived.
// With no table found, there is nothing to disagree and the answer is true.
bool ImportReport::figuresAgree() const
{
    for (const Table &t : tables) {
        if (!t.found())
            continue;
        if (t.rowsWritten != t.rowsRead)
            return false;
        for (const Sum &s : t.sums)
            if (!s.equal())
                return false;
    }
    return true;
}

namespace {

void section(QString &out, const QString &title, const QStringList &lines)
{
    // A list with nothing in it leaves no heading behind.
    if (lines.isEmpty())
        return;
    out += u'\n' + title + u'\n';
    for (const QString &l : lines)
        out += u"  "_s + l + u'\n';
}

} // namespace

QString ImportReport::text() const
{
    QString out = u"旧版数据导入报告\n\n"_s;
    out += u"旧文件：%1"_s.arg(QDir::toNativeSeparators(file));
    if (!format.isEmpty())
        out += u"（%1）"_s.arg(format);
    out += u'\n';
    if (!codePage.isEmpty())
        out += u"文字编码：%1%2\n"_s.arg(codePage, codePageChosen ? u"（按字段名自动选择）"_s : QString());
    out += u"数据库：%1\n"_s.arg(store);
    if (!started.isEmpty())
        out +=
            u"开始时间：%1，用时 %2 秒\n"_s.arg(started, QString::number(double(elapsedMs) / 1000.0, 'f', 1));
    // This wording promises that rows and sums agree, yet figuresAgree is not called here:
    // succeeded has to be set with that already settled.
    if (succeeded)
        out += u"结果：导入成功，各表的行数和金额合计都与旧文件一致。\n"_s;
    else
        out += u"结果：导入没有完成，数据库没有改变。%1\n"_s.arg(failure);

    bool anyTable = false;
    QString figures;
    for (const Table &t : tables) {
        if (!t.found())
            continue;
        anyTable = true;
        // A negative rowsWritten means no count of written rows: the new figures are then shown as
        // a dash and no mismatch is marked.
        const QString written = t.rowsWritten < 0 ? u"—"_s : QString::number(t.rowsWritten);
        figures += u"  "_s + core::paddedToCells(t.name, 12) +
                   core::paddedToCells(QString::number(t.rowsRead), 12) + core::paddedToCells(written, 10) +
                   (t.rowsWritten >= 0 && t.rowsWritten != t.rowsRead ? u"不符"_s : QString()) + u'\n';
        for (const Sum &s : t.sums) {
            const bool same = s.equal();
            QString oldText = s.old.shown();
            QString newText = t.rowsWritten < 0 ? u"—"_s : s.stored.shown();
            // Figures that differ beyond what is shown are shown exactly.
            if (t.rowsWritten >= 0 && !same && oldText == newText) {
                // Sums holding just the doubles 0.3 and 0.30000000000000004 both show as 0.3 at 15
                // digits; without the exact text the line would report a mismatch between two
                // equal-looking figures.
                oldText = s.old.exact();
                newText = s.stored.exact();
            }
            figures += u"      "_s + core::paddedToCells(s.field, 14) + core::paddedToCells(oldText, 20) +
                       core::paddedToCells(newText, 20) +
                       (t.rowsWritten >= 0 && !same ? u"不符"_s : QString()) + u'\n';
        }
    }
    // The figures were collected first so that this heading appears only when at least one table
    // was found.
    if (anyTable) {
        out += u"\n各表的行数（旧文件 / 新数据库）和金额字段的合计（旧文件 / 新数据库）：\n"_s;
        out += figures;
    }

    section(out, u"旧文件中有、本程序不认识的表（没有导入）："_s, unknownTables);
    QStringList missing;
    QStringList skipped;
    QStringList empty;
    QStringList replaced;
    for (const Table &t : tables) {
        if (!t.found()) {
            missing << t.name;
            // A table absent from the old file is listed once by name, without its fields as well.
            continue;
        }
        for (const QString &f : t.skippedFields)
            skipped << t.name + u'.' + f;
        for (const QString &f : t.missingFields)
            empty << t.name + u'.' + f;
        if (t.rowsReplaced > 0)
            replaced << u"%1：原有的 %2 行"_s.arg(t.name).arg(t.rowsReplaced);
    }
    section(out, u"旧文件中没有的表（新数据库中的这些表保持原样）："_s, missing);
    section(out, u"旧文件中有、本程序不认识的字段（没有导入）："_s, skipped);
    section(out, u"旧文件中没有的字段（导入后为空）："_s, empty);
    section(out, u"由旧文件的记录代替的新数据库初始内容："_s, replaced);
    QStringList repeated;
    for (const Repeat &r : repeats) {
        // The values are put in last, so a percent sign followed by a digit inside one of them is
        // not taken for a placeholder.
        QString line =
            u"%1 的 %2 有 %3 个重复：%4"_s.arg(r.table, r.field).arg(r.count).arg(r.values.join(u'、'));
        // The list may hold fewer values than were counted: with a count of 12 and 5 values
        // listed, the line ends in 等.
        if (r.count > r.values.size())
            line += u" 等"_s;
        repeated << line + u"（按原样导入）"_s;
    }
    section(out, u"旧程序没有保持唯一的单号："_s, repeated);
    section(out, u"不能导入的值（导入因此停止）："_s, refused);
    section(out, u"说明："_s, notes);
    return out;
}

} // namespace velmora::legacy
