// The import of an old shop's Access database. Goal: a ten-year shop (2,000,000 note lines)
// in under a minute on SQLite, with memory bounded by the largest row, not the file.
//
//   BM_ReadTestFile      libmdb reading every row of the three-year test file (rows per second)
//   BM_ImportTestFile    the whole import of that file into a new SQLite store
//   BM_ImportTenYearShop the whole import of a five- and a ten-year shop whose old tables are
//                        generated row by row (libmdb writes no Access files); add the rows at
//                        the reading rate of BM_ReadTestFile for the time of the same shop from
//                        a file. copy_s, index_s and check_s say where the time goes.
#include "data/Database.h"
#include "data/Schema.h"
#include "legacy/LegacyImport.h"
#include "legacy/LegacySource.h"
#include "legacy/MdbFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;
using legacy::LegacyTable;

namespace {

const QString TestFile = QStringLiteral(VELMORA_SOURCE_DIR "/tests/legacy/fixtures/shop-a.mdb");

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

std::unique_ptr<data::Database> newStore(const QTemporaryDir &dir)
{
    data::DbSettings settings;
    settings.path = dir.filePath(u"trfp.db"_s);
    return data::Database::open(settings);
}

void BM_ReadTestFile(benchmark::State &state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        legacy::MdbFile file(TestFile, u"auto"_s, {});
        for (const QString &name : file.tableNames()) {
            std::unique_ptr<LegacyTable> table = file.table(name);
            QVariantList values;
            while (table->next(values))
                ++rows;
        }
    }
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_ReadTestFile)->Unit(benchmark::kMillisecond);

void BM_ImportTestFile(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = newStore(dir);
        state.ResumeTiming();
        const legacy::ImportReport report = legacy::LegacyImport(*db).run(TestFile);
        if (!report.succeeded)
            state.SkipWithError(report.failure.toStdString().c_str());
    }
}
BENCHMARK(BM_ImportTestFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- a ten-year shop of old tables, made row by row ----------------------------------------

// The old program's fields as the store names them, in the old file's types (shd.日期 a
// Date/Time there).
QList<LegacyTable::Column> oldColumns(const data::Schema::Table &t)
{
    using D = data::Dialect::Type;
    QList<LegacyTable::Column> cols;
    for (const data::Schema::Column &c : t.columns) {
        if (c.name == u"rid"_s)
            continue;
        LegacyTable::Column o;
        o.name = c.name;
        o.width = c.width;
        switch (c.type) {
        case D::AutoNumber:
            o.type = LegacyTable::Type::Long;
            o.autoNumber = true;
            break;
        case D::Long:
            o.type = LegacyTable::Type::Long;
            break;
        case D::Double:
            o.type = LegacyTable::Type::Double;
            break;
        case D::Currency:
            o.type = LegacyTable::Type::Currency;
            break;
        case D::Text:
            o.type = t.name == u"shd"_s && c.name == u"日期"_s ? LegacyTable::Type::DateTime
                                                               : LegacyTable::Type::Text;
            break;
        case D::Memo:
            o.type = LegacyTable::Type::Memo;
            break;
        case D::Picture:
            o.type = LegacyTable::Type::Picture;
            break;
        case D::YesNo:
            o.type = LegacyTable::Type::YesNo;
            break;
        case D::DateTime:
            o.type = LegacyTable::Type::DateTime;
            break;
        }
        cols << o;
    }
    return cols;
}

// Values of the size and kind a shop's rows hold, from the row's number alone.
class GeneratedTable : public LegacyTable {
  public:
    GeneratedTable(const data::Schema::Table &t, qint64 rows)
        : m_name(t.name), m_columns(oldColumns(t)), m_rows(rows)
    {
    }
    const QString &name() const override { return m_name; }
    const QList<Column> &columns() const override { return m_columns; }
    qint64 rowCount() const override { return m_rows; }
    qint64 lastAutoNumber() const override { return m_rows; }
    void setWanted(const QList<bool> &) override {}
    bool next(QVariantList &values) override
    {
        if (m_next >= m_rows)
            return false;
        const qint64 i = m_next++;
        values.resize(m_columns.size());
        // Fifty thousand notes a year, those of a day together; four lines to a note.
        const bool lines = m_name == u"shdsp"_s;
        const qint64 note = lines ? i / 4 : i;
        const double day = double(QDate(1899, 12, 30).daysTo(QDate(2015, 1, 1)) + note * 365 / 50000);
        for (int c = 0; c < m_columns.size(); ++c) {
            const Column &col = m_columns.at(c);
            QVariant &v = values[c];
            if (col.name == u"送货单号"_s || (col.name == u"单据编号"_s && m_name == u"purM"_s)) {
                v = u"N%1"_s.arg(note, 9, 10, QChar(u'0'));
                continue;
            }
            switch (col.type) {
            case Type::Long:
                v = col.autoNumber ? i + 1 : qint64(i % 5000);
                break;
            case Type::Double:
                v = double(i % 997) * 1.25 + 0.3;
                break;
            case Type::Currency:
                v = qint64((i * 7919) % 10000000);
                break;
            case Type::DateTime:
                v = day;
                break;
            case Type::YesNo:
                v = (i & 1) != 0;
                break;
            case Type::Text:
                // Most header texts filled, remarks mostly empty.
                if (col.name == u"备注"_s && i % 5 != 0)
                    v = QVariant();
                else
                    v = QString(col.name + u"甲乙丙丁%1"_s.arg(i % 10007)).left(col.width);
                break;
            case Type::Memo:
                v = i % 10 == 0 ? QVariant(u"说明文字"_s.repeated(20)) : QVariant();
                break;
            default:
                v = QVariant();
                break;
            }
        }
        return true;
    }

  private:
    QString m_name;
    QList<Column> m_columns;
    qint64 m_rows;
    qint64 m_next = 0;
};

// A shop of `years` years; ten is the ten-year shop of the speed goals.
class TenYearShop : public legacy::LegacySource {
  public:
    explicit TenYearShop(int years) : m_years(years) {}
    QString path() const override { return u"generated-ten-year-shop.mdb"_s; }
    QString formatName() const override { return u"generated"_s; }
    QString codePage() const override { return {}; }
    QStringList tableNames() const override
    {
        return {u"cust"_s,     u"cust_sp"_s,   u"shd"_s,   u"shdsp"_s,  u"sp"_s,
                u"purM"_s,     u"purD"_s,      u"title"_s, u"detail"_s, u"购货单位"_s,
                u"销货单位"_s, u"usertable"_s, u"djno"_s,  u"setlm"_s};
    }
    std::unique_ptr<LegacyTable> table(const QString &name) override
    {
        static const QHash<QString, qint64> rows = {
            {u"cust"_s, 5000},    {u"cust_sp"_s, 20000}, {u"shd"_s, 500000},  {u"shdsp"_s, 2000000},
            {u"sp"_s, 20000},     {u"purM"_s, 50000},    {u"purD"_s, 150000}, {u"title"_s, 5000},
            {u"detail"_s, 15000}, {u"购货单位"_s, 500},  {u"销货单位"_s, 1},  {u"usertable"_s, 0},
            {u"djno"_s, 1},       {u"setlm"_s, 1},
        };
        // The one-row tables stay one row; the others grow with the years.
        const qint64 n = rows.value(name) <= 1 ? rows.value(name) : rows.value(name) * m_years / 10;
        for (const data::Schema::Table &t : data::Schema::tables())
            if (t.name == name)
                return std::make_unique<GeneratedTable>(t, n);
        return nullptr;
    }

  private:
    int m_years;
};

void BM_ImportTenYearShop(benchmark::State &state)
{
    const double before = peakRssMb();
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto db = newStore(dir);
        TenYearShop shop(int(state.range(0)));
        legacy::LegacyImport import(*db);
        // Where the time goes: the copy, the indexes, the check against the old figures.
        QElapsedTimer clock;
        QHash<QString, qint64> started;
        import.setProgress([&](const legacy::LegacyImport::Progress &p) {
            if (!started.contains(p.table))
                started.insert(p.table, clock.elapsed());
    });
    state.ResumeTiming();
    clock.start();
    const legacy::ImportReport report = import.run(shop);
    const double total = double(clock.elapsed());
    state.counters["copy_s"] = double(started.value(u"建立索引"_s)) / 1000.0;
    state.counters["index_s"] = double(started.value(u"核对"_s) - started.value(u"建立索引"_s)) / 1000.0;
    state.counters["check_s"] = (total - double(started.value(u"核对"_s))) / 1000.0;
    if (!report.succeeded) {
        state.SkipWithError(report.failure.toStdString().c_str());
        break;
    }
    for (const legacy::ImportReport::Table &t : report.tables)
        rows += t.rowsRead;
}
state.SetItemsProcessed(rows);
state.counters["peak_rss_MB"] = peakRssMb();
state.counters["rss_growth_MB"] = peakRssMb() - before;
} // namespace
// Five years first: the peak memory of the process stays where it was for twice the rows.
BENCHMARK(BM_ImportTenYearShop)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
