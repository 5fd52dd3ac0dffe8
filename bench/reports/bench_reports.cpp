// The reports as the user meets them, on shops of 1, 10 and 20 years (VELMORA_BENCH_YEARS, for
// example "1,10,20"; SQLite, and PostgreSQL too when VELMORA_BENCH_PG names a server): each
// window's command as the windows run it (the first page of 1,000 rows, the footer sums and the
// chart shown by default), the busiest customer's statement printed to PDF, the reconciliation
// written to .xlsx, the whole statement to .xlsx (refused: too many rows) and the records'
// footer sum after a one- or two-character text. Beside each, the statements it sent, captured
// with their values and replayed on the same warm connection, every row stepped through and
// nothing built ("sql_ms"), and our time over it ("ratio"). Medians of five runs. At the end
// one table: the figure and ratio of each at every age, and the goal.
#include "data/Database.h"
#include "data/DemoData.h"
#include "data/StatementReplay.h"
#include "data/SyntheticShop.h"
#include "delivery/DeliveryRecords.h"
#include "reports/ReportCommand.h"
#include "reports/TjhdzForm.h"
#include "reports/Tlrform.h"
#include "reports/Ttj_Form.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

constexpr int Runs = 5;

struct Shop {
    QString engine;
    double years = 10;
    std::unique_ptr<data::Database> db;
    QString busiest;
    QString last; // the last delivery date, yyyy-MM-dd
    QTemporaryDir scratch;
};

QList<double> ages()
{
    QList<double> out;
    for (const QString &part : qEnvironmentVariable("VELMORA_BENCH_YEARS", u"1,10,20"_s).split(u','))
        if (const double y = part.trimmed().toDouble(); y > 0)
            out << y;
    return out;
}

Shop &shop(const QString &engine, double years)
{
    static QMap<QString, Shop *> shops;
    const QString key = engine + QString::number(years);
    if (Shop *s = shops.value(key))
        return *s;
    auto *s = new Shop;
    s->engine = engine;
    s->years = years;
    const data::SyntheticSize size = data::SyntheticSize::forYears(years);
    s->db = engine == u"PostgreSQL"_s ? bench::openPostgresShop(size) : bench::openSyntheticShop(size);
    s->busiest = s->db
                     ->scalar(data::SqlText(
                         u"SELECT \"客户名称\" FROM shd GROUP BY \"客户名称\" ORDER BY count(*) DESC, "
                         u"\"客户名称\" LIMIT 1"_s))
                     .toString();
    const QVariant last = s->db->scalar(data::SqlText(u"SELECT max(\"日期2\") FROM shd"_s));
    s->last =
        last.typeId() == QMetaType::QDate ? last.toDate().toString(Qt::ISODate) : last.toString().left(10);
    shops.insert(key, s);
    return *s;
}

using Statement = data::RecordedStatement;

// Every statement sent on the shop's connection and on the connections the windows read on.
class Capture {
  public:
    explicit Capture(data::Database &db) : m_db(db)
    {
        const data::Database::StatementObserver observe = [this](const QString &text,
                                                                 const QVariantMap &bound) {
            statements.append({text, bound});
        };
        m_db.setStatementObserver(observe);
    }
    ~Capture() { m_db.setStatementObserver({}); }
    QVector<Statement> statements;

  private:
    data::Database &m_db;
};

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

struct Figure {
    double ms = 0;
    double sqlMs = 0;
};

struct Operation {
    const char *id;
    QString name;
    QString goal;
    // Builds what the user has open (the window, created once as the program does) and gives
    // the command that is timed.
    std::function<std::function<void()>(Shop &)> prepare;
};

// results[engine][operation id][years]
QMap<QString, QMap<QString, QMap<double, Figure>>> &results()
{
    static QMap<QString, QMap<QString, QMap<double, Figure>>> r;
    return r;
}

const QVector<Operation> &operations();

void measure(benchmark::State &state, const Operation &op, const QString &engine, double years)
{
    Shop &s = shop(engine, years);
    if (!s.db) {
        state.SkipWithError("no shop");
        return;
    }
    const std::function<void()> run = op.prepare(s);
    QVector<Statement> statements;
    {
        // The first run records the statements and warms the caches for both columns.
        Capture capture(*s.db);
        run();
        statements = capture.statements;
    }
    QVector<double> program;
    QVector<double> sql;
    for (auto _ : state) {
        program.clear();
        sql.clear();
        // Taken in turns, so a busy moment of the machine weighs on both columns alike.
        for (int i = 0; i < Runs; ++i) {
            QElapsedTimer t;
            t.start();
            run();
            program << t.nsecsElapsed() / 1e6;
            t.start();
            data::replayStatements(*s.db, statements);
            sql << t.nsecsElapsed() / 1e6;
        }
        state.SetIterationTime(median(program) / 1000);
    }
    const Figure f{median(program), median(sql)};
    results()[engine][QString::fromLatin1(op.id)][years] = f;
    state.counters["sql_ms"] = f.sqlMs;
    state.counters["ratio"] = f.sqlMs > 0 ? f.ms / f.sqlMs : 0;
    state.SetLabel(op.name.toStdString());
}

// A kind of the statistics window run over every date, with "%" for its name.
Operation statisticsKind(const char *id, const QString &kind, QLineEdit *reports::Ttj_Form::*nameBox)
{
    return {id, kind, u"< 300 ms（十年），< 500 ms（二十年）"_s,
            [kind, nameBox](Shop &s) -> std::function<void()> {
                auto window = std::make_shared<reports::Ttj_Form>(*s.db);
                window->show();
                const bool byMonth = kind.contains(u"月份"_s);
                window->fedit->setText(byMonth ? u"2000-01-01"_s : QString());
                window->tedit->setText(byMonth ? s.last : QString());
                if (nameBox)
                    (window.get()->*nameBox)->setText(u"%"_s);
                window->setKind(kind);
                return [window] { window->RunReport(); };
            }};
}

QString run(Shop &s, const QStringList &args)
{
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    reports::runReportCommand(args, o, e, *s.db, QStringLiteral(VELMORA_TEMPLATES_DIR));
    return err;
}

const QVector<Operation> &operations()
{
    using reports::Ttj_Form;
    static const QVector<Operation> ops = {
        statisticsKind("CustomerMonth", u"送货统计报表(客户、月份)"_s, &Ttj_Form::khedit),
        statisticsKind("Customer", u"送货统计报表(客户)"_s, &Ttj_Form::khedit),
        statisticsKind("PlateMonth", u"送货统计报表(车牌、月份)"_s, &Ttj_Form::cpEdit),
        statisticsKind("Plate", u"送货统计报表(车牌)"_s, &Ttj_Form::cpEdit),
        statisticsKind("SalespersonMonth", u"送货统计报表(业务员、月份)"_s, &Ttj_Form::ywEdit),
        statisticsKind("Salesperson", u"送货统计报表(业务员)"_s, &Ttj_Form::ywEdit),
        statisticsKind("Month", u"送货统计报表(月份)"_s, nullptr),
        statisticsKind("Statement", u"送货对账单"_s, nullptr),
        {"StatementBusiest", u"送货对账单（送货最多的客户）"_s, u"< 300 ms"_s,
         [](Shop &s) -> std::function<void()> {
             auto window = std::make_shared<Ttj_Form>(*s.db);
             window->show();
             window->khedit->setText(s.busiest);
             window->setKind(u"送货对账单"_s);
             return [window] { window->RunReport(); };
         }},
        {"Profit", u"利润统计（含图表）"_s, u"< 300 ms（十年），< 500 ms（二十年）"_s,
         [](Shop &s) -> std::function<void()> {
             auto window = std::make_shared<reports::Tlrform>(*s.db);
             window->show();
             return [window] { window->BitBtn1Click(); };
         }},
        {"Reconciliation", u"进货对账表"_s, u"< 300 ms（十年），< 500 ms（二十年）"_s,
         [](Shop &s) -> std::function<void()> {
             auto window = std::make_shared<reports::TjhdzForm>(*s.db);
             window->show();
             return [window] { window->tbtnClick(); };
         }},
        {"StatementPdf", u"送货最多的客户的对账单打印到PDF（全部日期）"_s, u"≤ 3 × SQL"_s,
         [](Shop &s) -> std::function<void()> {
             const QString path = QDir(s.scratch.path()).filePath(u"dzd.pdf"_s);
             return [&s, path] {
                 run(s, {u"送货对账单"_s, u"--customer"_s, s.busiest, u"--pdf"_s, path});
                 QFile::remove(path);
             };
         }},
        {"ReconciliationXlsx", u"进货对账表导出.xlsx"_s, u"≤ 1.5 × SQL"_s,
         [](Shop &s) -> std::function<void()> {
             const QString path = QDir(s.scratch.path()).filePath(u"jhdz.xlsx"_s);
             return [&s, path] {
                 run(s, {u"进货对账表"_s, u"--xlsx"_s, path});
                 QFile::remove(path);
             };
         }},
        {"StatementXlsxAll", u"全部送货对账单导出.xlsx（超过最大行数）"_s, u"立即拒绝"_s,
         [](Shop &s) -> std::function<void()> {
             const QString path = QDir(s.scratch.path()).filePath(u"dzd.xlsx"_s);
             return [&s, path] {
                 run(s, {u"送货对账单"_s, u"--xlsx"_s, path});
                 QFile::remove(path);
             };
         }},
        {"RecordsTotalOne", u"记录页合计：一个字「西」"_s, u"下一个键即取消"_s,
         [](Shop &s) -> std::function<void()> {
             return [&s] {
                 delivery::DeliveryRecords(*s.db).queryTotal(
                     {.source = delivery::RecordSource::Filters, .filters = {.smart = u"西"_s}});
             };
         }},
        {"RecordsTotalPercent", u"记录页合计：「%」"_s, u"下一个键即取消"_s,
         [](Shop &s) -> std::function<void()> {
             return [&s] {
                 delivery::DeliveryRecords(*s.db).queryTotal(
                     {.source = delivery::RecordSource::Filters, .filters = {.smart = u"%"_s}});
             };
         }},
    };
    return ops;
}

QString cell(const QMap<double, Figure> &byAge, double years)
{
    if (!byAge.contains(years))
        return u"-"_s;
    const Figure f = byAge.value(years);
    return u"%1 ms（%2×）"_s.arg(QString::number(f.ms, 'f', f.ms < 10 ? 1 : 0))
        .arg(QString::number(f.sqlMs > 0 ? f.ms / f.sqlMs : 0, 'f', 1));
}

void printSummary()
{
    const QList<double> years = ages();
    for (auto engine = results().cbegin(); engine != results().cend(); ++engine) {
        std::printf("\n%s: 程序时间（与同样SQL之比）\n", qPrintable(engine.key()));
        QString head = u"| 操作 |"_s;
        for (double y : years)
            head += u" %1年 |"_s.arg(y);
        head += u" 目标 |"_s;
        std::printf("%s\n", qPrintable(head));
        for (const Operation &op : operations()) {
            const QMap<double, Figure> byAge = engine.value().value(QString::fromLatin1(op.id));
            QString line = u"| "_s + op.name + u" |"_s;
            for (double y : years)
                line += u' ' + cell(byAge, y) + u" |"_s;
            line += u' ' + op.goal + u" |"_s;
            std::printf("%s\n", qPrintable(line));
        }
    }
}

int registered = [] {
    QStringList engines{u"SQLite"_s};
    if (!qEnvironmentVariableIsEmpty("VELMORA_BENCH_PG"))
        engines << u"PostgreSQL"_s;
    for (const QString &engine : engines)
        for (double years : ages())
            for (const Operation &op : operations()) {
                const std::string name =
                    QString(engine + u'/' + QString::fromLatin1(op.id) + u'/' + QString::number(years) + u'y')
                        .toStdString();
                benchmark::RegisterBenchmark(
                    name.c_str(),
                    [&op, engine, years](benchmark::State &st) { measure(st, op, engine, years); })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->UseManualTime();
            }
    return 0;
}();

} // namespace

namespace velmora::bench {
void printReportSummary()
{
    printSummary();
}
} // namespace velmora::bench
