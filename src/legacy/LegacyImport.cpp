/*
 * Copies an old Access database into this program's store in one transaction and fills an
 * ImportReport on the way. Starting from a path, run opens the file and hands it to the run that
 * takes a source, where Copy pairs old tables with the schema's. For each pair it plans the
 * fields, converts row by row and writes in batches. Afterwards it rebuilds the indexes, reads the
 * figures back and commits if they agree. A refused value, a mismatch or a cancel leaves by
 * exception before the commit, while the report keeps what was gathered up to then.
 */
#include "legacy/LegacyImport.h"

#include "data/History.h"

#include "core/DateText.h"
#include "core/Lookup.h"
#include "core/Money.h"
#include "core/OutputFile.h"
#include "core/PasswordHash.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/RowWriter.h"
#include "data/Schema.h"
#include "legacy/JetDate.h"
#include "legacy/JetText.h"
#include "legacy/LegacySource.h"
#include "legacy/MdbFile.h"
#include "legacy/OlePicture.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::legacy {

using data::Database;
using data::Schema;
using data::SqlText;
using StoreType = data::Dialect::Type;
using OldType = LegacyTable::Type;

namespace {

// Thrown out of the copy when the cancel flag is set; the transaction rolls back on the way.
struct Cancelled {};

// The hidden key of the tables the old program keeps without one: the store numbers their
// rows itself.
const QString HiddenKey = u"rid"_s;

// The tables of the old program's database, as this program names them; the store's own
// additions (the documents' history) are not the old file's to fill.
const QStringList &oldProgramTables()
{
    // The copy and knownNames both go by this list. A schema table that is not in it gets no
    // report entry, is not emptied, and its names are not handed to MdbFile; if the old file has
    // such a table, it ends up among the unknown ones.
    static const QStringList names = {
        u"cust"_s,   u"cust_sp"_s, u"shd"_s,    u"shdsp"_s,    u"sp"_s,       u"purM"_s,
        u"purD"_s,   u"title"_s,   u"detail"_s, u"购货单位"_s, u"销货单位"_s, u"usertable"_s,
        u"djno"_s,   u"bbmc"_s,    u"setlm"_s,  u"zp"_s,       u"qry1"_s,     u"qry3"_s,
        u"fpset1"_s, u"fpset2"_s,  u"fpset3"_s, u"fpdz"_s,
    };
    return names;
}

// The natural values that name a row of a table in the report, after its AutoNumber key.
const QHash<QString, QStringList> &rowNames()
{
    // copyTable uses just those names whose fields it really copies, so one that the old file
    // lacks drops out. A table without an entry here is named by its row number and, if copied,
    // its AutoNumber key.
    static const QHash<QString, QStringList> names = {
        {u"shd"_s, {u"送货单号"_s}},      {u"shdsp"_s, {u"送货单号"_s, u"id"_s}},
        {u"sp"_s, {u"商品编号"_s}},       {u"purM"_s, {u"单据编号"_s}},
        {u"purD"_s, {u"单据编号"_s}},     {u"title"_s, {u"发票号码"_s}},
        {u"detail"_s, {u"cid"_s}},        {u"购货单位"_s, {u"单位名称"_s}},
        {u"销货单位"_s, {u"中文简称"_s}}, {u"usertable"_s, {u"用户"_s}},
        {u"cust"_s, {u"客户名称"_s}},
    };
    return names;
}

// Numbers the old program did not keep unique: imported as they are and named.
struct NumberField {
    QString table;
    QString field;
    // The word put before the table name in the report's list of repeats, as in "送货单 shd".
    QString documents;
};
const QList<NumberField> &numberFields()
{
    static const QList<NumberField> fields = {{u"shd"_s, u"送货单号"_s, u"送货单"_s},
                                              {u"purM"_s, u"单据编号"_s, u"进货单"_s}};
    return fields;
}

QString oldTypeName(OldType t)
{
    static constexpr std::pair<OldType, QStringView> names[] = {
        {OldType::YesNo, u"是/否"},      {OldType::Byte, u"字节"},          {OldType::Integer, u"整型"},
        {OldType::Long, u"长整型"},      {OldType::Currency, u"货币"},      {OldType::Single, u"单精度型"},
        {OldType::Double, u"双精度型"},  {OldType::DateTime, u"日期/时间"}, {OldType::Binary, u"二进制"},
        {OldType::Text, u"文本"},        {OldType::Picture, u"OLE 对象"},   {OldType::Memo, u"备注"},
        {OldType::Guid, u"同步复制 ID"}, {OldType::Decimal, u"小数"}};
    return core::textOf(names, t, u"其他类型");
}

QString storeTypeName(StoreType t)
{
    static constexpr std::pair<StoreType, QStringView> names[] = {
        {StoreType::AutoNumber, u"自动编号"}, {StoreType::Long, u"长整型"}, {StoreType::Double, u"双精度型"},
        {StoreType::Currency, u"货币"},       {StoreType::Text, u"文本"},   {StoreType::Memo, u"备注"},
        {StoreType::Picture, u"图片"},        {StoreType::YesNo, u"是/否"}, {StoreType::DateTime, u"日期"}};
    return core::textOf(names, t);
}

// Yes/No and Date/Time are left out on purpose of the numeric conversions: conversionFor gives
// None for such a field when the store wants a number.
bool isNumber(OldType t)
{
    return t == OldType::Byte || t == OldType::Integer || t == OldType::Long || t == OldType::Currency ||
           t == OldType::Single || t == OldType::Double || t == OldType::Decimal;
}

bool isText(OldType t)
{
    return t == OldType::Text || t == OldType::Memo;
}

// How a value of the old field becomes one of the store's.
enum class Conversion { Text, DeliveryDate, Password, Real, Money, Whole, Truth, Day, Image, None };

// Chosen once per field, from the two types and the field's name, before a value is read. None
// drops the whole field, whereas a permitted conversion can still refuse single values later: an
// old Date/Time field never enters a Double one, but a text field does, and "abc" in it is then
// refused by convert.
Conversion conversionFor(const QString &table, const Schema::Column &column, OldType old)
{
    switch (column.type) {
    case StoreType::Text:
    case StoreType::Memo:
        if (old == OldType::Picture || old == OldType::Binary || old == OldType::Other)
            return Conversion::None;
        if (table == u"shd"_s && column.name == u"日期"_s)
            return Conversion::DeliveryDate;
        if (table == u"usertable"_s && column.name == u"密码"_s)
            return isText(old) ? Conversion::Password : Conversion::None;
        return Conversion::Text;
    case StoreType::Double:
        return isNumber(old) || isText(old) ? Conversion::Real : Conversion::None;
    case StoreType::Currency:
        return isNumber(old) || isText(old) ? Conversion::Money : Conversion::None;
    case StoreType::Long:
    case StoreType::AutoNumber:
        return isNumber(old) || isText(old) ? Conversion::Whole : Conversion::None;
    case StoreType::YesNo:
        return old == OldType::YesNo || old == OldType::Byte || old == OldType::Integer ||
                       old == OldType::Long || isText(old)
                   ? Conversion::Truth
                   : Conversion::None;
    case StoreType::DateTime:
        return old == OldType::DateTime || isText(old) ? Conversion::Day : Conversion::None;
    case StoreType::Picture:
        return old == OldType::Picture || old == OldType::Binary ? Conversion::Image : Conversion::None;
    }
    return Conversion::None;
}

// Characters as the store counts them (PostgreSQL's VARCHAR counts code points).
qsizetype characters(const QString &s)
{
    // A character outside the basic plane takes two QChars. Taking one off for each high surrogate
    // counts it once: three ordinary characters and one such character have size 5 and count as 4.
    qsizetype n = s.size();
    for (const QChar c : s)
        if (c.isHighSurrogate())
            --n;
    return n;
}

// Writes the amount without needless zeros, so that 12.5000 becomes 12.5 and 3.0000 becomes 3. The
// trimming relies on exact() writing decimals; without a decimal point the zero of 30 would go
// too.
QString currencyText(qint64 tenThousandths)
{
    ExactSum s(ExactSum::Kind::Currency);
    s.addTenThousandths(tenThousandths);
    QString t = s.exact();
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

// The fewest digits that read back as the same double, so 0.1 stays 0.1 instead of growing to
// seventeen digits.
QString shortest(double d)
{
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// A date or date and time typed as text in the old file ("2006-1-4", "2006年01月04日",
// "2006-01-04 10:29:20").
std::optional<QDate> dateOfText(const QString &text)
{
    const QString t = text.trimmed();
    if (const std::optional<QDate> d = core::parseDateText(t))
        return d;
    // Tried after the plain date has failed. The first group takes the date and the time is
    // dropped: "2006-01-04 10:29:20" gives "2006-01-04". The date part may hold no spaces, and the
    // hours and minutes are not checked for range because they are thrown away.
    static const QRegularExpression withTime(u"^(\\S+)\\s+\\d{1,2}:\\d{2}(:\\d{2})?$"_s);
    const QRegularExpressionMatch m = withTime.match(t);
    if (m.hasMatch())
        return core::parseDateText(m.captured(1));
    return std::nullopt;
}

// One field of a store table and where its values come from.
struct Field {
    // Points into the schema table that plan was given. moveCounter compares this address to find
    // out whether a column was copied.
    const Schema::Column *column = nullptr;
    int old = -1; // index among the old table's columns
    OldType oldType = OldType::Other;
    Conversion how = Conversion::None;
    // Stays -1 unless the field is converted as Real or Money; those are the ones summed on both
    // sides.
    int sum = -1; // index into the report table's sums
    // What the copy met, for the notes.
    qint64 timesDropped = 0;
    qint64 datesAsTyped = 0;
    QStringList datesAsTypedExamples;
    qint64 earlyDates = 0; // before 1900: an empty date box (1899-12-30) or a mistyped year
    QStringList earlyDateExamples;
    qint64 hashed = 0;
    // Never more than the pictures counted below, which take in every value that is not null,
    // wrapped or not.
    qint64 unwrapped = 0;
    qint64 pictures = 0;
    QStringList unknownPictures;
};

} // namespace

// The work of one run: the plan of each table, the copy, the checks afterwards.
class LegacyImport::Copy {
  public:
    Copy(LegacyImport &owner, LegacySource &source, ImportReport &report)
        : m_owner(owner), m_db(owner.m_db), m_source(source), m_report(report)
    {
    }

    void run();

  private:
    void copyTable(LegacyTable &table, const Schema::Table &into, ImportReport::Table &out);
    QList<Field> plan(const LegacyTable &table, const Schema::Table &into, ImportReport::Table &out);
    QVariant convert(Field &f, const QVariant &v, const QString &table,
                     const std::function<QString()> &rowName);
    void refuse(const QString &table, const std::function<QString()> &rowName, const Field &f,
                const QString &why);
    void noteFields(const QString &table, const QList<Field> &fields);
    void moveCounter(const Schema::Table &into, const QList<Field> &fields, const LegacyTable &table,
                     qint64 highest);
    void findRepeats();
    void checkFigures();
    void checkLayouts();
    void startHistories();
    void progress(const QString &table, qint64 row, qint64 rows, bool force);
    void checkCancel() const
    {
        // A relaxed load is enough, since the flag guards no other data. The test runs before each
        // row, between the later steps and a last time just before the commit; a cancel set after
        // that has no effect.
        if (m_owner.m_cancel && m_owner.m_cancel->load(std::memory_order_relaxed))
            throw Cancelled{};
    }

    LegacyImport &m_owner;
    Database &m_db;
    LegacySource &m_source;
    ImportReport &m_report;
    // Rows read so far over all tables, against m_total, the sum of the row counts of the paired
    // tables. Both go out with each progress call, beside the figures of the current table.
    qint64 m_done = 0;
    qint64 m_total = 0;
    QElapsedTimer m_sinceProgress;
    // Once a value is refused nothing more is written; the rest is still read, so the report
    // names every value that does not fit.
    bool m_writing = true;
};

// Calls closer than 50 ms after the last one delivered are dropped, so a quick table does not
// flood the receiver. The start and end of a table and the later steps pass force, so they are
// shown regardless.
void LegacyImport::Copy::progress(const QString &table, qint64 row, qint64 rows, bool force)
{
    if (!m_owner.m_progress)
        return;
    if (!force && m_sinceProgress.isValid() && m_sinceProgress.elapsed() < 50)
        return;
    m_sinceProgress.start();
    m_owner.m_progress(Progress{table, row, rows, m_done, m_total});
}

// Pairs the tables before touching the store, so m_total is complete at the first progress call.
// All writing then happens inside one transaction, and each way of giving up is a throw that
// passes the commit by. m_report belongs to the caller and is not rolled back.
void LegacyImport::Copy::run()
{
    // Every table of this program, in its order; the old file's names matched as Jet matches
    // them, without case.
    const QStringList oldNames = m_source.tableNames();
    // Each paired name is taken out; what remains is reported as unknown.
    QStringList unused = oldNames;
    std::vector<std::pair<const Schema::Table *, std::unique_ptr<LegacyTable>>> work;
    for (const Schema::Table &t : Schema::tables()) {
        if (!oldProgramTables().contains(t.name))
            continue;
        ImportReport::Table entry;
        entry.name = t.name;
        QString old;
        for (const QString &n : oldNames)
            if (n == t.name)
                old = n;
        // The exact name goes first; "CUST" is taken for "cust" just when the file has no "cust".
        if (old.isEmpty())
            for (const QString &n : oldNames)
                if (n.compare(t.name, Qt::CaseInsensitive) == 0)
                    old = n;
        if (!old.isEmpty()) {
            entry.oldName = old;
            unused.removeOne(old);
            std::unique_ptr<LegacyTable> table = m_source.table(old);
            m_total += table->rowCount();
            work.emplace_back(&t, std::move(table));
        }
        // Added even when the old file lacks the table, so the report can show it as absent. Such
        // a table never enters the work list, and the rows the store already holds in it stay.
        m_report.tables << entry;
    }
    m_report.unknownTables = unused;

    // Opened before the indexes are dropped: both SQLite and PostgreSQL undo schema changes on
    // rollback, so a failed import gets its indexes back together with its rows.
    Database::Transaction tx(m_db);
    // Loaded without indexes, which are built once at the end: far quicker than keeping
    // each one up to date row by row.
    Schema::dropIndexes(m_db);
    for (auto &[into, table] : work) {
        // Looked up only now because appending to the list above may have moved its elements. Each
        // work item was given an entry of the same name, so the search finds one.
        ImportReport::Table *out = nullptr;
        for (ImportReport::Table &t : m_report.tables)
            if (t.name == into->name)
                out = &t;
        copyTable(*table, *into, *out);
    }
    // Tested after the last table rather than at the first bad value, so that one run names the
    // values to be mended in all of them.
    if (!m_report.refused.isEmpty())
        throw core::UserError(
            u"旧文件中有 %1 个值放不进新数据库的字段（见报告中“不能导入的值”），请在旧版程序中改短后再导入。"_s
                .arg(m_report.refused.size()));

    progress(u"建立索引"_s, 0, 0, true);
    Schema::createIndexes(m_db);
    checkCancel();
    findRepeats();
    progress(u"核对"_s, 0, 0, true);
    checkFigures();
    // Still before the commit, so a mismatch undoes the copy, while the report keeps the old and
    // the stored figures side by side.
    if (!m_report.figuresAgree())
        throw core::UserError(
            u"导入后核对，新数据库中的行数或金额合计与旧文件不符（见报告中标着“不符”的表）。"_s);
    // Needs the copied rows, because it reads the layout names from the store. What it finds
    // becomes notes and does not stop the import.
    checkLayouts();
    startHistories();
    checkCancel();
    tx.commit();
}

void LegacyImport::Copy::startHistories()
{
    // Each imported document's history starts with where it came from: one statement a kind.
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    // With no actor set on the database, the entry is signed 命令行, the command line.
    const QString user = m_db.actor().isEmpty() ? u"命令行"_s : m_db.actor();
    // Table and number go into the SQL text as they stand, so they must stay fixed literals; the
    // values are bound. The number of zp is cast so that it arrives as text.
    const struct {
        const QString &kind;
        const char16_t *table;
        const char16_t *number;
    } kinds[] = {{data::History::Note, u"shd", u"\"送货单号\""},
                 {data::History::Purchase, u"purM", u"\"单据编号\""},
                 {data::History::Invoice, u"title", u"\"发票号码\""},
                 {data::History::Cheque, u"zp", u"CAST(\"编号\" AS VARCHAR(50))"}};
    // The database writes the entries itself with INSERT ... SELECT, without fetching the
    // documents. One without a number gets no entry, as there would be nothing to find it by; two
    // that share a number give two entries.
    for (const auto &k : kinds)
        m_db.exec(
            SqlText(u"INSERT INTO \"单据历史\" (\"单据类型\", \"单据编号\", \"项目\", \"原值\", \"新值\", "
                    u"\"用户\", \"电脑\", \"时间\") SELECT :k, "_s +
                    QString::fromUtf16(k.number) + u", '从旧版数据库导入', '', '', :u, :w, :t FROM "_s +
                    QString::fromUtf16(k.table) + u" WHERE "_s + QString::fromUtf16(k.number) +
                    u" IS NOT NULL"_s)
                .bind(u"k"_s, k.kind)
                .bind(u"u"_s, user)
                .bind(u"w"_s, data::History::workstation())
                .bind(u"t"_s, now));
}

// Matches each store column with an old one, first by exact name and then without case, and
// returns the matches in the store's column order. It also appends the sums and the skipped and
// missing fields to the report entry, so it must run once per table.
QList<Field> LegacyImport::Copy::plan(const LegacyTable &table, const Schema::Table &into,
                                      ImportReport::Table &out)
{
    const QList<LegacyTable::Column> &oldColumns = table.columns();
    QList<bool> used(oldColumns.size(), false);
    QList<Field> fields;
    for (const Schema::Column &c : into.columns) {
        // Neither matched nor reported as missing: the store fills this key on its own.
        if (c.name == HiddenKey)
            continue;
        int at = -1;
        for (int i = 0; i < oldColumns.size() && at < 0; ++i)
            if (!used.at(i) && oldColumns.at(i).name == c.name)
                at = i;
        for (int i = 0; i < oldColumns.size() && at < 0; ++i)
            if (!used.at(i) && oldColumns.at(i).name.compare(c.name, Qt::CaseInsensitive) == 0)
                at = i;
        if (at < 0) {
            // A key of this program's own is numbered by the store.
            if (c.type != StoreType::AutoNumber)
                out.missingFields << c.name;
            continue;
        }
        // Marked before the conversion is known. Otherwise a field of an unsuitable type would be
        // listed a second time by the last loop, as one this program does not know.
        used[at] = true;
        Field f;
        f.column = &c;
        f.old = at;
        f.oldType = oldColumns.at(at).type;
        f.how = conversionFor(into.name, c, f.oldType);
        // Goes on both lists: the old values are skipped, and the store's field is left empty.
        if (f.how == Conversion::None) {
            out.skippedFields << u"%1（旧文件为%2，本程序为%3）"_s.arg(c.name, oldTypeName(f.oldType),
                                                                       storeTypeName(c.type));
            out.missingFields << c.name;
            continue;
        }
        if (f.how == Conversion::Real || f.how == Conversion::Money) {
            // Takes the index the next entry will get, so it must come before the append: the
            // first summed field gets 0, the second 1.
            f.sum = int(out.sums.size());
            // The kind follows the conversion and not the old type, so an amount typed as text is
            // summed in ten-thousandths too. checkFigures reads the same kind to decide how to
            // query the column.
            const ExactSum::Kind kind =
                f.how == Conversion::Money ? ExactSum::Kind::Currency : ExactSum::Kind::Double;
            out.sums << ImportReport::Sum{c.name, ExactSum(kind), ExactSum(kind)};
        }
        fields << f;
    }
    for (int i = 0; i < oldColumns.size(); ++i)
        if (!used.at(i))
            out.skippedFields << u"%1（%2）"_s.arg(oldColumns.at(i).name, oldTypeName(oldColumns.at(i).type));
    return fields;
}

// Records why a value does not fit and turns writing off for the rest of the run. It does not
// throw: convert goes on with the following values, and run gives up once the tables are read.
// rowName is a function so that the text is built just for entries that are listed.
void LegacyImport::Copy::refuse(const QString &table, const std::function<QString()> &rowName, const Field &f,
                                const QString &why)
{
    // Enough to mend them; a file with thousands is refused the same.
    constexpr int Listed = 200;
    m_writing = false;
    // The list grows to 200 entries and one closing line. At 201 neither branch applies and it
    // stays as it is.
    if (m_report.refused.size() < Listed)
        m_report.refused << u"表 %1 %2 的字段 %3：%4"_s.arg(table, rowName(), f.column->name, why);
    else if (m_report.refused.size() == Listed)
        m_report.refused << u"……（还有更多，没有列出）"_s;
}

namespace {

// Counts a date before 1900 and keeps the first ten as examples. The stored number 0 is 1899-12-30
// and is caught here. Dates typed as text do not pass through this.
void noteEarly(Field &f, const QDate &date, const std::function<QString()> &rowName)
{
    if (date.year() >= 1900)
        return;
    ++f.earlyDates;
    if (f.earlyDateExamples.size() < 10)
        f.earlyDateExamples << rowName() + u' ' + core::shortDate(date);
}

} // namespace

// Turns one old value into what the store's column takes: f.how says what to make, f.oldType how
// to read v. Currency arrives as a whole number of ten-thousandths, Date/Time as Access's day
// number. A value that does not fit goes to refuse and mostly yields a null, so later ones are
// still examined. The counters in f change along the way, so each value must be converted just
// once.
QVariant LegacyImport::Copy::convert(Field &f, const QVariant &v, const QString &table,
                                     const std::function<QString()> &rowName)
{
    const data::Dialect &d = m_db.dialect();
    // The null keeps the type of the target field, so an empty value reaches the writer with the
    // same kind of variant as a filled one.
    const auto nullOf = [&]() -> QVariant {
        switch (f.how) {
        case Conversion::Real:
        case Conversion::Money:
            return QVariant(QMetaType::fromType<double>());
        case Conversion::Whole:
            return QVariant(QMetaType::fromType<qint64>());
        case Conversion::Truth:
            return QVariant(QMetaType::fromType<bool>());
        case Conversion::Day:
            return d.dateValue(QDate());
        case Conversion::Image:
            return QVariant(QMetaType::fromType<QByteArray>());
        default:
            return QVariant(QMetaType::fromType<QString>());
        }
    };
    // An empty value is never refused, whatever the conversion, and copyTable leaves it out of the
    // sums.
    if (v.isNull())
        return nullOf();

    // A number of the old field, for the numeric conversions.
    const auto number = [&]() -> std::optional<double> {
        // These arrive as text and are parsed; the result is empty when the text is no number,
        // which the callers must test.
        if (isText(f.oldType) || f.oldType == OldType::Decimal)
            return core::parseNumber(v.toString());
        // 125000 stands for 12.5.
        if (f.oldType == OldType::Currency)
            return double(v.toLongLong()) / 10000.0;
        if (f.oldType == OldType::Single || f.oldType == OldType::Double)
            return v.toDouble();
        return double(v.toLongLong());
    };

    switch (f.how) {
    case Conversion::Text:
    case Conversion::DeliveryDate:
    case Conversion::Password: {
        QString text;
        switch (f.oldType) {
        case OldType::Byte:
        case OldType::Integer:
        case OldType::Long:
            text = QString::number(v.toLongLong());
            break;
        case OldType::Single:
        case OldType::Double:
            text = shortest(v.toDouble());
            break;
        case OldType::Currency:
            text = currencyText(v.toLongLong());
            break;
        case OldType::YesNo:
            text = v.toBool() ? u"True"_s : u"False"_s;
            break;
        case OldType::DateTime: {
            const std::optional<JetDateTime> dt = jetDateTime(v.toDouble());
            if (!dt) {
                refuse(table, rowName, f, u"日期 %1 不是有效的日期"_s.arg(shortest(v.toDouble())));
                return nullOf();
            }
            noteEarly(f, dt->date, rowName);
            // A delivery date loses its time of day. Any other text field keeps it, except at
            // midnight, which is how Access stores a date entered without a time.
            if (f.how == Conversion::DeliveryDate)
                text = core::deliveryDateText(dt->date);
            else if (dt->time == QTime(0, 0))
                text = core::shortDate(dt->date);
            else
                text = core::shortDateTime(QDateTime(dt->date, dt->time));
            break;
        }
        default:
            text = v.toString();
            break;
        }
        // "2006-1-4" and "2006年01月04日" both end up in the one form. A text that cannot be read is
        // kept as typed and noted instead of refused, since the field is text and can hold it; a
        // blank one passes without a note.
        if (f.how == Conversion::DeliveryDate && isText(f.oldType)) {
            // Written as the header's date text; the notes are ordered and numbered by it.
            if (const std::optional<QDate> date = dateOfText(text)) {
                text = core::deliveryDateText(*date);
            } else if (!text.trimmed().isEmpty()) {
                ++f.datesAsTyped;
                if (f.datesAsTypedExamples.size() < 10)
                    f.datesAsTypedExamples << u"%1 “%2”"_s.arg(rowName(), text);
            }
        }
        // A value that already is a hash must not be hashed again, or its password would stop
        // working. This comes before the width check, so it is the hash that has to fit the field.
        // An empty password stays empty.
        if (f.how == Conversion::Password && !text.isEmpty() && !core::isPasswordHash(text)) {
            text = core::hashPassword(text.trimmed());
            ++f.hashed;
        }
        // An empty text is stored as null, so the two are not told apart after the import.
        if (text.isEmpty())
            return nullOf();
        // Width 0 means no limit, as for a memo field.
        const int width = f.column->type == StoreType::Text ? f.column->width : 0;
        // Here the text itself is still returned after the refusal; it does no harm, because
        // refuse has already stopped the writing.
        if (width > 0 && characters(text) > width)
            refuse(table, rowName, f,
                   u"有 %1 个字符，超过了本程序的宽度 %2 个字符（“%3……”）"_s.arg(characters(text))
                       .arg(width)
                       .arg(text.left(20)));
        return text;
    }
    case Conversion::Real: {
        const std::optional<double> n = number();
        if (!n || !std::isfinite(*n)) {
            refuse(table, rowName, f, u"“%1”不是数字"_s.arg(v.toString()));
            return nullOf();
        }
        return *n;
    }
    case Conversion::Money: {
        qint64 k = 0;
        // Currency is taken over as the whole number it is. Other types are rounded to four
        // decimals first: 12.34567 becomes 12.3457 and k is 123457.
        if (f.oldType == OldType::Currency) {
            k = v.toLongLong();
        } else {
            const std::optional<double> n = number();
            if (!n || !std::isfinite(*n) || std::fabs(*n) >= core::AmountLimit) {
                refuse(table, rowName, f, u"“%1”不是金额"_s.arg(v.toString()));
                return nullOf();
            }
            k = std::llround(core::round4(*n) * 10000.0);
        }
        return double(k) / 10000.0;
    }
    case Conversion::Whole: {
        const std::optional<double> n = number();
        // 3.0 passes while 3.5 and 2147483648 do not. NaN is refused as well, since it differs
        // from its own truncation, and infinity fails the range test.
        if (!n || *n != std::trunc(*n) || *n < std::numeric_limits<qint32>::min() ||
            *n > std::numeric_limits<qint32>::max()) {
            refuse(table, rowName, f, u"“%1”不是本程序能保存的整数"_s.arg(v.toString()));
            return nullOf();
        }
        return qint64(*n);
    }
    case Conversion::Truth: {
        if (f.oldType == OldType::YesNo)
            return d.boolValue(v.toBool());
        // Any number but zero counts as true, so both -1, Access's own True, and 1 are accepted.
        if (!isText(f.oldType))
            return d.boolValue(v.toLongLong() != 0);
        // Texts are taken from a fixed list of spellings. Anything else is refused rather than
        // guessed.
        const QString t = v.toString().trimmed();
        if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t == u"是"_s || t == u"-1"_s || t == u"1"_s)
            return d.boolValue(true);
        if (t.compare(u"false"_s, Qt::CaseInsensitive) == 0 || t == u"否"_s || t == u"0"_s)
            return d.boolValue(false);
        refuse(table, rowName, f, u"“%1”不是“是”或“否”"_s.arg(t));
        return nullOf();
    }
    case Conversion::Day: {
        QDate date;
        if (f.oldType == OldType::DateTime) {
            const std::optional<JetDateTime> dt = jetDateTime(v.toDouble());
            if (!dt) {
                refuse(table, rowName, f, u"日期 %1 不是有效的日期"_s.arg(shortest(v.toDouble())));
                return nullOf();
            }
            date = dt->date;
            noteEarly(f, date, rowName);
            // The store keeps dates only.
            if (dt->time != QTime(0, 0))
                ++f.timesDropped;
        } else {
            // Unlike a delivery date, an unreadable text is refused here: a date field has no way
            // to keep it as typed.
            const std::optional<QDate> typed = dateOfText(v.toString());
            if (!typed) {
                refuse(table, rowName, f, u"“%1”不是日期"_s.arg(v.toString()));
                return nullOf();
            }
            date = *typed;
        }
        return d.dateValue(date);
    }
    case Conversion::Image: {
        const OlePicture p = unwrapOlePicture(v.toByteArray());
        ++f.pictures;
        // Only the two wrappings that were taken off are counted. Content of unknown form is
        // stored as well, and the first 20 such rows are named for the note.
        if (p.wrapping == OlePicture::Wrapping::Ole || p.wrapping == OlePicture::Wrapping::Package)
            ++f.unwrapped;
        if (p.wrapping == OlePicture::Wrapping::Unknown && f.unknownPictures.size() < 20)
            f.unknownPictures << rowName();
        return p.image;
    }
    case Conversion::None:
        break;
    }
    return nullOf();
}

// Moves one table in a fixed order: plan the fields, tell the reader which columns are needed,
// empty the store's table, pass each row through convert into the batch, flush, then set the key
// counter and write the notes. After a refusal, in this table or an earlier one, the rows are
// still read and converted but no longer written.
void LegacyImport::Copy::copyTable(LegacyTable &table, const Schema::Table &into, ImportReport::Table &out)
{
    QList<Field> fields = plan(table, into, out);
    // Indexed like the old table's columns, not like fields. The reader learns from it which
    // columns matter before the first row is fetched.
    QList<bool> wanted(table.columns().size(), false);
    QStringList columns;
    int autoNumber = -1;
    for (int i = 0; i < fields.size(); ++i) {
        wanted[fields.at(i).old] = true;
        columns << fields.at(i).column->name;
        if (fields.at(i).column->type == StoreType::AutoNumber)
            autoNumber = i;
    }
    // The values that name a row in the report.
    QList<std::pair<QString, int>> naming;
    if (autoNumber >= 0)
        naming.append({fields.at(autoNumber).column->name, fields.at(autoNumber).old});
    // Natural names follow the key. If the key itself is on the list it is not added twice.
    for (const QString &name : rowNames().value(into.name))
        for (const Field &f : std::as_const(fields))
            if (f.column->name == name && (autoNumber < 0 || f.old != fields.at(autoNumber).old))
                naming.append({name, f.old});
    for (const auto &n : std::as_const(naming))
        wanted[n.second] = true;
    table.setWanted(wanted);

    const QString sqlTable = Schema::sqlName(into.name);
    // Counted before the delete, for the report. The initial rows have to go: they could clash
    // with old keys, and checkFigures compares the whole table with the rows read.
    out.rowsReplaced = m_db.scalar(SqlText(u"SELECT count(*) FROM "_s + sqlTable)).toLongLong();
    if (out.rowsReplaced > 0)
        m_db.exec(u"DELETE FROM "_s + sqlTable);

    // Batches are cut by row count and by the bytes they hold, so a table of large pictures keeps
    // few rows in memory.
    std::optional<data::RowWriter::Batch> batch;
    // Aims at no more than 2000 values a batch, within 1 to 200 rows: 30 columns give 66 rows, 5
    // columns would give 400 and are held to 200. The inner max avoids a division by zero when no
    // column is copied. The second limit is 8 MiB.
    batch.emplace(m_db, into.name, columns,
                  data::RowWriter::Batch::Options{std::clamp(2000 / std::max(1, int(columns.size())), 1, 200),
                                                  8 * 1024 * 1024, [this](const QString &engine) {
                                                      return u"写入数据库失败（%1）：%2"_s.arg(
                                                          m_db.displayName(), engine);
                                                  }});
    progress(into.name, 0, table.rowCount(), true);
    QVariantList values;
    QVariantList row;
    qint64 highest = 0;
    qint64 ordinal = 0;
    // Reads values and ordinal by reference, so it names whichever row is being converted at the
    // moment of the call, with the values as the old file has them, such as "第 3 行（商品编号 A01）".
    const std::function<QString()> rowName = [&] {
        QStringList parts;
        for (const auto &[name, at] : std::as_const(naming)) {
            const QVariant &v = values.at(at);
            parts << name + u' ' + (v.isNull() ? u"（空）"_s : v.toString());
        }
        return parts.isEmpty() ? u"第 %1 行"_s.arg(ordinal)
                               : u"第 %1 行（%2）"_s.arg(ordinal).arg(parts.join(u"，"_s));
    };
    while (true) {
        checkCancel();
        if (!table.next(values))
            break;
        // Raised before the conversion, so that messages count rows from 1.
        ++ordinal;
        row.resize(fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            Field &f = fields[i];
            row[i] = convert(f, values.at(f.old), into.name, rowName);
            if (f.sum >= 0 && !row.at(i).isNull()) {
                // The old value as the store holds it, beside what the store gives back later.
                ExactSum &s = out.sums[f.sum].old;
                // The converted amount is a multiple of 0.0001 held in a double; rounding brings
                // back the whole number, 12.5 to 125000, and the sum adds whole numbers without
                // drift.
                if (f.how == Conversion::Money)
                    s.addTenThousandths(std::llround(row.at(i).toDouble() * 10000.0));
                else
                    s.add(row.at(i).toDouble());
            }
        }
        if (autoNumber >= 0 && !row.at(autoNumber).isNull())
            highest = std::max(highest, row.at(autoNumber).toLongLong());
        // Tested after the whole row is converted, so a row with a refused value is itself not
        // written.
        if (m_writing && batch)
            batch->add(row);
        ++out.rowsRead;
        ++m_done;
        if ((ordinal & 0xff) == 0)
            progress(into.name, ordinal, table.rowCount(), false);
    }
    // Writes the rows of the last, partly filled batch; without it they would be missing from the
    // store.
    if (m_writing && batch)
        batch->flush();
    progress(into.name, ordinal, table.rowCount(), true);
    if (m_writing)
        moveCounter(into, fields, table, highest);
    noteFields(into.name, fields);
}

// Sets the store's counter after keys were copied as they were, so that new rows do not collide
// with them. A key column the old table lacked is passed over, since the store numbered those rows
// itself.
void LegacyImport::Copy::moveCounter(const Schema::Table &into, const QList<Field> &fields,
                                     const LegacyTable &table, qint64 highest)
{
    for (const Schema::Column &c : into.columns) {
        if (c.type != StoreType::AutoNumber || c.name == HiddenKey)
            continue;
        bool copied = false;
        for (const Field &f : fields)
            copied = copied || f.column == &c;
        if (!copied)
            continue;
        // Past the old file's own counter too: keys of its deleted rows are not handed out
        // again (working-list rows still point at a deleted customer's key).
        const qint64 floor = std::max(highest, table.lastAutoNumber());
        // With a highest key of 120 and an old counter of 150, the statements get 150.
        for (const QString &sql : m_db.dialect().autoNumberFloorSql(into.name, c.name))
            m_db.exec(SqlText(sql).bind(u"t"_s, into.name).bind(u"n"_s, floor));
    }
}

// Turns the counters that convert left in each field into sentences. It has to run after the
// table's last row, when the counts are final.
void LegacyImport::Copy::noteFields(const QString &table, const QList<Field> &fields)
{
    for (const Field &f : fields) {
        const QString name = table + u'.' + f.column->name;
        if (f.timesDropped > 0)
            m_report.notes << u"%1：%2 行的日期带有时间，导入后只保留日期（本程序的日期字段不保存时间）。"_s
                                  .arg(name)
                                  .arg(f.timesDropped);
        if (f.earlyDates > 0)
            m_report.notes
                << u"%1：%2 行的日期在 1900 年以前（1899-12-30 是旧程序中没有填的日期），按原样导入，"
                   u"请核对：%3"_s.arg(name)
                       .arg(f.earlyDates)
                       .arg(f.earlyDateExamples.join(u"；"_s));
        if (f.datesAsTyped > 0)
            m_report.notes << u"%1：%2 行的日期读不懂，按原文保存：%3"_s.arg(name)
                                  .arg(f.datesAsTyped)
                                  .arg(f.datesAsTypedExamples.join(u"；"_s));
        if (f.hashed > 0)
            m_report.notes << u"%1：%2 个密码改为本程序的加密形式保存（原来的密码照样能登录）。"_s.arg(name)
                                  .arg(f.hashed);
        if (f.unwrapped > 0)
            m_report.notes << u"%1：%2 张图片，其中 %3 张去掉了 Access 图片控件加上的 OLE 包装。"_s.arg(name)
                                  .arg(f.pictures)
                                  .arg(f.unwrapped);
        if (!f.unknownPictures.isEmpty())
            m_report.notes << u"%1：%2 的内容不是能识别的图片，按原样保存。"_s.arg(
                name, f.unknownPictures.join(u"、"_s));
        // Names changes of type that alter how a value is held: a Long written as text, a text
        // read as a number, a Double rounded to money. An Integer in a Double field or a Guid
        // written as text is not mentioned.
        const bool converted =
            (f.how == Conversion::Text && !isText(f.oldType) && f.oldType != OldType::Guid) ||
            ((f.how == Conversion::Real || f.how == Conversion::Money || f.how == Conversion::Whole) &&
             isText(f.oldType)) ||
            (f.how == Conversion::Money && f.oldType != OldType::Currency) ||
            (f.how == Conversion::Real && f.oldType == OldType::Currency);
        if (converted)
            m_report.notes << u"%1：旧文件为%2，本程序为%3，按值转换。"_s.arg(name, oldTypeName(f.oldType),
                                                                              storeTypeName(f.column->type));
    }
}

// Asks the store, after the copy, for document numbers that occur more than once. They are
// reported and do not stop the import.
void LegacyImport::Copy::findRepeats()
{
    constexpr int Listed = 20;
    for (const NumberField &n : numberFields()) {
        // A table the old file did not have is not searched; its rows, if any, are not from this
        // import.
        bool imported = false;
        for (const ImportReport::Table &t : std::as_const(m_report.tables))
            imported = imported || (t.name == n.table && t.found());
        if (!imported)
            continue;
        const QString col = Schema::sqlName(n.field);
        QSqlQuery q = m_db.execForwardOnly(
            SqlText(u"SELECT "_s + col + u", count(*) FROM "_s + Schema::sqlName(n.table) + u" WHERE "_s +
                    col + u" IS NOT NULL GROUP BY "_s + col + u" HAVING count(*) > 1 ORDER BY "_s + col));
        ImportReport::Repeat r;
        r.table = n.documents + u' ' + n.table;
        r.field = n.field;
        while (q.next()) {
            // Counting goes on after the list is full: with 35 repeated numbers count is 35 and
            // values holds the first 20, in the order of the query.
            if (++r.count <= Listed)
                r.values << u"%1（%2 张）"_s.arg(q.value(0).toString()).arg(q.value(1).toLongLong());
        }
        if (r.count > 0)
            m_report.repeats << r;
    }
}

// Reads the written tables back and builds the stored sums independently of the copy, which filled
// the old ones. figuresAgree then has both sides to compare.
void LegacyImport::Copy::checkFigures()
{
    for (ImportReport::Table &t : m_report.tables) {
        if (!t.found())
            continue;
        checkCancel();
        const QString sqlTable = Schema::sqlName(t.name);
        t.rowsWritten = m_db.scalar(SqlText(u"SELECT count(*) FROM "_s + sqlTable)).toLongLong();
        if (t.sums.isEmpty())
            continue;
        QStringList cols;
        // The columns are selected in the order of the sums, so result column i belongs to sum i
        // below.
        for (const ImportReport::Sum &s : std::as_const(t.sums)) {
            const QString col = Schema::sqlName(s.field);
            // Money comes back in ten-thousandths, whole on both engines.
            cols << (s.old.kind() == ExactSum::Kind::Currency ? u"round("_s + col + u" * 10000)"_s : col);
        }
        QSqlQuery q =
            m_db.execForwardOnly(SqlText(u"SELECT "_s + cols.join(u", "_s) + u" FROM "_s + sqlTable));
        qint64 n = 0;
        while (q.next()) {
            for (int i = 0; i < t.sums.size(); ++i) {
                const QVariant v = q.value(i);
                if (v.isNull())
                    continue;
                ExactSum &s = t.sums[i].stored;
                if (s.kind() == ExactSum::Kind::Currency)
                    s.addTenThousandths(std::llround(v.toDouble()));
                else
                    s.add(v.toDouble());
            }
            // Looks at the cancel flag once in 4096 rows.
            if ((++n & 0xfff) == 0)
                checkCancel();
        }
    }
}

// Notes each delivery note layout for which the template folder has no .fr3 file. Without a
// template folder set, nothing is checked.
void LegacyImport::Copy::checkLayouts()
{
    if (m_owner.m_templates.isEmpty())
        return;
    QStringList layouts;
    {
        QSqlQuery q = m_db.exec(SqlText(u"SELECT \"报表名称\" FROM bbmc ORDER BY \"编号\""_s));
        while (q.next())
            layouts << q.value(0).toString();
    }
    // The default layout is a text in the seller's row and need not be among the names in bbmc, so
    // it is added if absent. With several sellers the first in the sort order counts.
    const QString chosen = m_db.scalar(SqlText(u"SELECT \"默认格式\" FROM \"销货单位\" ORDER BY "_s +
                                               data::Dialect::orderBy(u"\"中文简称\""_s)))
                               .toString();
    if (!chosen.isEmpty() && !layouts.contains(chosen))
        layouts << chosen;
    const QDir folder(m_owner.m_templates);
    for (const QString &layout : std::as_const(layouts)) {
        if (layout.isEmpty() || QFileInfo::exists(folder.filePath(layout + u".fr3"_s)))
            continue;
        m_report.notes << u"送货单格式“%1”在 %2 中没有模板文件 %1.fr3（旧版的模板不能沿用）：用它打印前，请在"
                          u"“选择送货单打印格式”窗口中用“报表设置”设计它，或者改用有模板的格式。"_s.arg(
                              layout, QDir::toNativeSeparators(folder.path()));
    }
}

LegacyImport::LegacyImport(data::Database &db) : m_db(db) {}

// Brings the typed option into one spelling, so that " Auto " becomes "auto" and "gbk" becomes
// "GBK". An empty result means the option is unknown, and callers must test for it.
QString LegacyImport::charsetOption(const QString &typed)
{
    if (typed.trimmed().compare(u"auto"_s, Qt::CaseInsensitive) == 0)
        return u"auto"_s;
    return codePageChoice(typed);
}

bool LegacyImport::storeHasNotes(data::Database &db)
{
    // One row is enough to answer, so nothing is counted. An empty table yields no value at all,
    // which isValid tells apart.
    return db.scalar(SqlText(u"SELECT 1 FROM shd LIMIT 1"_s)).isValid();
}

namespace {

// Table and field names go into one set, because the raw names of a file are compared with it
// without regard to which of the two they are.
QSet<QString> knownNames()
{
    QSet<QString> names;
    for (const Schema::Table &t : Schema::tables()) {
        if (!oldProgramTables().contains(t.name))
            continue;
        names.insert(t.name);
        for (const Schema::Column &c : t.columns)
            names.insert(c.name);
    }
    return names;
}

} // namespace

// Refuses a store with delivery notes and an unknown option before the file is opened. Whatever
// goes wrong up to there comes back as a report with its failure set, not as an exception. The
// copying itself is left to the other run, which looks at the store again because it can also be
// called alone.
ImportReport LegacyImport::run(const QString &mdbPath, const QString &charset)
{
    std::unique_ptr<MdbFile> file;
    try {
        if (storeHasNotes(m_db))
            throw core::UserError(u"数据库 %1 里已经有送货单，旧版数据只能导入到还没有送货单的数据库。"_s.arg(
                m_db.displayName()));
        const QString option = charsetOption(charset);
        if (option.isEmpty())
            throw core::UserError(u"不认识的文字编码：%1（可以是 auto、GBK、BIG5 或 CP1252）"_s.arg(charset));
        file = std::make_unique<MdbFile>(mdbPath, option, knownNames());
    } catch (const std::exception &e) {
        ImportReport report;
        report.file = QFileInfo(mdbPath).absoluteFilePath();
        report.store = m_db.displayName();
        if (const auto *user = dynamic_cast<const core::UserError *>(&e))
            report.failure = user->message();
        else if (const auto *db = dynamic_cast<const data::DbError *>(&e))
            report.failure = db->message();
        else
            report.failure = QString::fromLocal8Bit(e.what());
        qInfo("%s", qUtf8Printable(u"旧版数据库没有导入：%1"_s.arg(report.failure)));
        return report;
    }
    ImportReport report = run(*file);
    // An empty code page means a Unicode file, where nothing had to be chosen.
    report.codePageChosen = !file->codePage().isEmpty() && charsetOption(charset) == u"auto"_s;
    if (file->codePage().isEmpty() && charsetOption(charset) != u"auto"_s)
        report.notes
            << u"文字编码 %1 没有用上：这个文件以 Unicode 保存文字（文字编码只用于 Access 97 的文件）。"_s
                   .arg(charsetOption(charset));
    return report;
}

// Runs the copy and turns a cancel, a UserError or a DbError into the report's failure. Copy works
// on this same report by reference, so the tables and refusals gathered before the throw are still
// in it.
ImportReport LegacyImport::run(LegacySource &source)
{
    ImportReport report;
    report.file = QFileInfo(source.path()).absoluteFilePath();
    report.format = source.formatName();
    report.codePage = source.codePage();
    report.store = m_db.displayName();
    report.started = core::shortDateTime(QDateTime::currentDateTime());
    QElapsedTimer timer;
    timer.start();
    qInfo("%s", qUtf8Printable(u"开始导入旧版数据库 %1 到 %2"_s.arg(QDir::toNativeSeparators(report.file),
                                                                    report.store)));
    try {
        if (storeHasNotes(m_db))
            throw core::UserError(u"数据库 %1 里已经有送货单，旧版数据只能导入到还没有送货单的数据库。"_s.arg(
                m_db.displayName()));
        Copy(*this, source, report).run();
        // Reached only after the commit.
        report.succeeded = true;
    } catch (const Cancelled &) {
        report.cancelled = true;
        report.failure = u"导入已取消。"_s;
    } catch (const core::UserError &e) {
        report.failure = e.message();
    } catch (const data::DbError &e) {
        report.failure = e.message();
    }
    report.elapsedMs = timer.elapsed();
    // A failure is told by the caller's message box or output, which the log keeps too.
    qInfo("%s", qUtf8Printable(report.succeeded ? u"旧版数据库导入完成，用时 %1 秒"_s.arg(
                                                      double(report.elapsedMs) / 1000.0, 0, 'f', 1)
                                                : u"旧版数据库没有导入：%1"_s.arg(report.failure)));
    return report;
}

// An SQLite store gets the report beside its database file. A server database has no folder here,
// so the program's own is used.
QString LegacyImport::reportFolder(const data::Database &db, const QString &appFolder)
{
    if (db.settings().driver == data::DbSettings::Driver::Sqlite)
        return QFileInfo(db.settings().path).absolutePath();
    return appFolder;
}

QString LegacyImport::writeReport(const ImportReport &report, const QString &folder)
{
    QString name =
        u"旧版数据导入报告-%1.txt"_s.arg(QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s));
    // Two imports within a second keep both reports.
    for (int n = 2; QFileInfo::exists(QDir(folder).filePath(name)); ++n)
        name =
            u"旧版数据导入报告-%1-%2.txt"_s.arg(QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s))
                .arg(n);
    const QString path = QDir(folder).filePath(name);
    QByteArray text = report.text().toUtf8();
    // The editors of the shop's old Windows machines read it too: a byte order mark, CR LF.
    text.replace("\n", "\r\n");
    core::OutputFile file(path);
    file.device().write(QByteArray("\xef\xbb\xbf") + text);
    file.commit();
    return path;
}

} // namespace velmora::legacy
