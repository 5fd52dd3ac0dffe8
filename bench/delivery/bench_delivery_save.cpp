// Saving a note of 100 lines must take under 50 ms on a ten-year shop: header, lines,
// counter and after-save maintenance in one transaction, committed to disk.
//
// Runs on the cached synthetic shop of bench/data. What a run adds (one customer, its list,
// the saved notes) is removed again afterwards, and the counter and settings it touches are
// put back, so the cache stays the shop it was generated as.
#include "core/DateText.h"
#include "data/Database.h"
#include "data/Session.h"
#include "data/SyntheticShop.h"
#include "delivery/DeliveryList.h"
#include "delivery/DeliveryNotes.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

constexpr int LinesPerNote = 100;
const QString BenchCustomer = u"基准测试客户（保存）"_s;

struct SaveShop {
    std::unique_ptr<data::Database> db;
    QVariantMap djno;    // the counter row as it was
    QVariantMap company; // the two after-save settings as they were

    SaveShop() : db(bench::openSyntheticShop()) {}

    // Before each run: the bench customer and its list of 100 rows, the settings noted.
    void prepare()
    {
        djno.clear();
        company.clear();
        QSqlQuery q = db->exec(data::SqlText(u"SELECT * FROM djno"_s));
        if (q.next())
            for (const QString &f : {u"送货单日期"_s, u"送货单号"_s})
                djno.insert(f, q.value(f));
        q.finish();
        QSqlQuery c = db->exec(data::SqlText(u"SELECT \"是否自动追加\", \"是否删除\" FROM \"销货单位\""_s));
        if (c.next()) {
            company.insert(u"是否自动追加"_s, c.value(0));
            company.insert(u"是否删除"_s, c.value(1));
        }
        c.finish();
        clean();
        data::Database::Transaction t(*db);
        db->exec(data::SqlText(u"INSERT INTO cust (FatherId, \"客户名称\", \"预存金额\") VALUES (0, :n, 0)"_s)
                     .bind(u"n"_s, BenchCustomer));
        delivery::DeliveryList list(*db);
        for (int i = 0; i < LinesPerNote; ++i)
            list.add(
                delivery::DeliveryList::withAmount({{u"客户名称"_s, BenchCustomer},
                                                    {u"商品编号"_s, u"BS%1"_s.arg(i, 4, 10, QChar(u'0'))},
                                                    {u"规格型号"_s, u"相纸%1"_s.arg(i % 25)},
                                                    {u"类别"_s, u"%1寸"_s.arg(5 + i % 4)},
                                                    {u"数量"_s, double(1 + i % 5)},
                                                    {u"散数"_s, 1.5},
                                                    {u"售价"_s, 2.0},
                                                    {u"散数单价"_s, 0.5}}));
        t.commit();
    }

    // After each run, while the application (and its database driver) is still there.
    void restore()
    {
        clean();
        data::Database::Transaction t(*db);
        db->exec(data::SqlText(u"UPDATE djno SET \"送货单日期\" = :k, \"送货单号\" = :n"_s)
                     .bind(u"k"_s, djno.value(u"送货单日期"_s))
                     .bind(u"n"_s, djno.value(u"送货单号"_s)));
        setFlags(company.value(u"是否自动追加"_s), company.value(u"是否删除"_s));
        t.commit();
    }

    void setFlags(const QVariant &autoAdd, const QVariant &clearList)
    {
        db->exec(data::SqlText(u"UPDATE \"销货单位\" SET \"是否自动追加\" = :a, \"是否删除\" = :d"_s)
                     .bind(u"a"_s, autoAdd)
                     .bind(u"d"_s, clearList));
    }

    void dropNotes()
    {
        data::Database::Transaction t(*db);
        db->exec(data::SqlText(u"DELETE FROM shdsp WHERE \"客户名称\" = :n"_s).bind(u"n"_s, BenchCustomer));
        db->exec(data::SqlText(u"DELETE FROM shd WHERE \"客户名称\" = :n"_s).bind(u"n"_s, BenchCustomer));
        t.commit();
    }

    // Whatever an earlier, interrupted run left behind.
    void clean()
    {
        dropNotes();
        data::Database::Transaction t(*db);
        for (const QString &table : {u"cust_sp"_s, u"cust"_s})
            db->exec(data::SqlText(u"DELETE FROM "_s + table + u" WHERE \"客户名称\" = :n"_s)
                         .bind(u"n"_s, BenchCustomer));
        db->exec(data::SqlText(u"DELETE FROM sp WHERE \"名称\" = :n"_s).bind(u"n"_s, BenchCustomer));
        t.commit();
    }
};

SaveShop &shop()
{
    static SaveShop s;
    return s;
}

void saveNotes(benchmark::State &state, bool autoAdd)
{
    SaveShop &s = shop();
    s.prepare();
    s.setFlags(QVariant(autoAdd), QVariant(false));
    delivery::DeliveryNotes notes(*s.db);
    const data::Session session{u"A"_s, u"A"_s, u"管理"_s};
    delivery::DeliveryListHeader header;
    header.name = BenchCustomer;
    header.address = u"人民路8号"_s;
    header.dateText = core::deliveryDateText(QDate::currentDate());
    int n = 0;
    for (auto _ : state) {
        // Numbers of their own, so the shop's notes are never in the way.
        header.noteNumber = u"BENCH%1"_s.arg(++n, 6, 10, QChar(u'0'));
        benchmark::DoNotOptimize(
            notes.save(header, BenchCustomer, true, session, QDateTime::currentDateTime()));
        if (n % 50 == 0) {
            state.PauseTiming();
            s.dropNotes();
            state.ResumeTiming();
        }
    }
    s.restore();
    state.SetItemsProcessed(state.iterations() * LinesPerNote);
}

void BM_SaveNoteOf100Lines(benchmark::State &state)
{
    saveNotes(state, false);
}
BENCHMARK(BM_SaveNoteOf100Lines)->Unit(benchmark::kMillisecond);

// With 是否自动追加 every line is looked up in the catalogue (added the first time only).
void BM_SaveNoteOf100LinesLearningTheCatalogue(benchmark::State &state)
{
    saveNotes(state, true);
}
BENCHMARK(BM_SaveNoteOf100LinesLearningTheCatalogue)->Unit(benchmark::kMillisecond);

} // namespace
