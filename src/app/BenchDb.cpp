#include "app/BenchDb.h"

#include "core/DateText.h"
#include "core/TerminalCells.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/DemoData.h"
#include "data/Numbering.h"
#include "data/Session.h"
#include "delivery/ColumnSettings.h"
#include "delivery/CustomerTree.h"
#include "delivery/DeliveryList.h"
#include "delivery/DeliveryNotes.h"
#include "delivery/DeliveryRecords.h"
#include "delivery/RecordsPage.h"
#include "stock/Catalogue.h"
#include "stock/CatalogueQuery.h"
#include "stock/TSpForm.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

namespace {

constexpr int LinesPerNote = 100;

// Columns line up in a terminal, where a Chinese character takes two cells.
QString padRight(const QString &text, int width)
{
    return text + QString(std::max(0, width - core::terminalCells(text)), u' ');
}

QString padLeft(const QString &text, int width)
{
    return QString(std::max(0, width - core::terminalCells(text)), u' ') + text;
}

constexpr int OperationCells = 40;
constexpr int NumberCells = 10;

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

} // namespace

data::SyntheticSize syntheticSizeForYears(double years)
{
    return data::SyntheticSize::forYears(years);
}

// One user operation: what the program calls, and for the operations that write, what is
// put in place (untimed) inside the transaction that is rolled back after each run. An
// operation that commits (the save, whose commit is its slowest step) writes for real: what it
// needs is put in place and committed first, and `undo` takes it all away again after each run,
// both untimed.
struct BenchDb::Operation {
    QString name;
    std::function<void()> program;
    bool writes = false;
    std::function<void()> prepare = {};
    std::function<void()> undo = {};
};

BenchDb::BenchDb(data::Database &db) : m_db(db) {}

QVector<BenchDb::Operation> BenchDb::operations()
{
    using delivery::RecordFilters;
    using delivery::RecordSource;
    using delivery::RecordsQuery;

    // The first two values of a row the measurements need: without it the store holds nothing
    // to measure.
    const auto needed = [this](const data::SqlText &sql, const QString &what) {
        QSqlQuery query = m_db.exec(sql);
        if (!query.next())
            throw core::UserError(
                u"数据库 %1 里没有%2，无法测量。可以先用 init --synthetic 年数 生成合成数据。"_s.arg(
                    m_db.displayName(), what));
        const std::pair<QVariant, QVariant> values{query.value(0), query.value(1)};
        query.finish();
        return values;
    };
    // The shop's busiest customer (most notes) that is still in the customer tree.
    const auto busiest =
        needed(data::SqlText(u"SELECT c.psid, c.\"客户名称\" FROM cust c"_s)
                   .add(u"JOIN (SELECT \"客户名称\", count(*) AS n FROM shd"_s)
                   .add(u"      GROUP BY \"客户名称\") s ON s.\"客户名称\" = c.\"客户名称\""_s)
                   .add(u"ORDER BY s.n DESC, c.psid LIMIT 1"_s),
               u"客户的送货单"_s);
    const qint64 psid = busiest.first.toLongLong();
    const QString customer = busiest.second.toString();

    // The latest note's number and a product in the middle of the catalogue.
    const QString noteNumber =
        m_db.scalar(data::SqlText(u"SELECT \"送货单号\" FROM shd ORDER BY rid DESC LIMIT 1"_s)).toString();
    const auto middle =
        needed(data::SqlText(u"SELECT \"商品编号\", \"规格型号\" FROM sp"_s)
                   .add(u"WHERE \"编号\" >= (SELECT (min(\"编号\") + max(\"编号\")) / 2 FROM sp)"_s)
                   .add(u"ORDER BY \"编号\" LIMIT 1"_s),
               u"商品资料"_s);
    const QString code = middle.first.toString();
    const QString model = middle.second.toString();

    QVector<Operation> ops;

    // The records list showing a query: its first page, the lines of its first note and the
    // footer's total.
    const auto showNotes = [this](const RecordsQuery &query) {
        delivery::DeliveryRecords records(m_db);
        const QVector<delivery::NoteRow> page = records.queryDeliveryRecords(query);
        if (!page.isEmpty())
            records.lines(page.first().value(u"送货单号"_s).toString());
        records.queryTotal(query);
    };

    // Login, as the main window reads before it is idle: what its pages read as they are
    // built, the customer tree, the first customer's row and list, the number on offer, the
    // pick list of models, and once the window is active the records of every note. The
    // number check may bring the counter in line with today's notes: that write is rolled back.
    ops.append({u"登录读取"_s,
                [this, showNotes] {
                    delivery::DeliveryList(m_db).models(QString());
                    delivery::ColumnSettings(m_db).load();
                    delivery::CustomerTree tree(m_db);
                    const QVector<delivery::CustomerNode> nodes = tree.loadAll();
                    // The first leaf of the first top-level customer is selected.
                    qsizetype i = 0;
                    while (i + 1 < nodes.size() && nodes.at(i + 1).depth == nodes.at(i).depth + 1)
                        ++i;
                    delivery::DeliveryList list(m_db);
                    QString name;
                    if (!nodes.isEmpty()) {
                        const delivery::CustomerRow row = tree.loadRow(nodes.at(i).psid);
                        name = row.name;
                        if (row.isValid())
                            list.load(name);
                    }
                    data::Numbering(m_db).offerNoteNumber(QDate::currentDate());
                    list.models(name);
                    // The window shown and active: the records list its first page of every note.
                    showNotes(
                        RecordsQuery{.source = RecordSource::All, .limit = delivery::RecordsPage::PageSize});
                },
                true});

    // A click on the busiest customer: the selection moves (its row and working list), the
    // click reads the header row and list again with the model pick list, then the records
    // show its notes.
    ops.append({u"客户点击（送货单最多的客户）"_s, [this, psid, customer, showNotes] {
                    delivery::CustomerTree tree(m_db);
                    delivery::DeliveryList list(m_db);
                    list.load(tree.loadRow(psid).name);
                    const delivery::CustomerRow row = list.loadHeader(psid);
                    list.load(row.name);
                    list.models(row.name);
                    showNotes(RecordsQuery{.source = RecordSource::Customer,
                                           .customer = customer,
                                           .limit = delivery::RecordsPage::PageSize});
                }});

    // The records page: a query's first page and the lines of its first note (what a
    // keystroke waits for), and the footer's total that follows once typing pauses.
    const auto pageOf = [this](RecordsQuery query) {
        return [this, query] {
            delivery::DeliveryRecords records(m_db);
            const QVector<delivery::NoteRow> page = records.queryDeliveryRecords(query);
            if (!page.isEmpty())
                records.lines(page.first().value(u"送货单号"_s).toString());
        };
    };
    const auto totalOf = [this](RecordsQuery query) {
        return [this, query] { delivery::DeliveryRecords(m_db).queryTotal(query); };
    };
    const RecordsQuery all{.source = RecordSource::All, .limit = delivery::RecordsPage::PageSize};
    ops.append({u"记录首页（无条件）"_s, pageOf(all)});
    ops.append({u"记录合计（无条件）"_s, totalOf(all)});

    const QList<std::pair<QString, QString>> texts = {
        {u"一个字"_s, customer.left(1)},
        {u"两个字"_s, customer.left(2)},
        {u"客户名称片段"_s, customer.mid(2, 4)},
        {u"单号片段"_s, noteNumber.mid(2, 4)},
        {u"无匹配"_s, u"没有这个"_s},
        {u"%"_s, u"%"_s},
        {u"_"_s, u"_"_s},
    };
    for (const auto &[kind, text] : texts) {
        const RecordsQuery query{.source = RecordSource::Filters,
                                 .filters = RecordFilters{.smart = text},
                                 .limit = delivery::RecordsPage::PageSize};
        const QString shown = kind == text ? kind : u"%1「%2」"_s.arg(kind, text);
        ops.append({u"记录按键：%1"_s.arg(shown), pageOf(query)});
        ops.append({u"按键后合计：%1"_s.arg(shown), totalOf(query)});
    }

    // The catalogue's smart find: the window's first page, and the picture of the product it
    // shows first.
    const auto find = [this](const QString &text) {
        return [this, text] {
            stock::Catalogue catalogue(m_db);
            stock::CatalogueQuery query = stock::CatalogueQuery::find(text);
            query.limit = stock::TSpForm::PageSize;
            const QVector<stock::Product> found = catalogue.list(query);
            if (!found.isEmpty())
                catalogue.picture(found.first().value(stock::Catalogue::Key).toLongLong());
        };
    };
    ops.append({u"商品查找：空白"_s, find(QString())});
    ops.append({u"商品查找：词「%1」"_s.arg(model.left(2)), find(model.left(2))});
    ops.append({u"商品查找：编号「%1」"_s.arg(code), find(code)});

    // The product code box of the delivery list, for the busiest customer.
    const auto codeBox = [this, customer](const QString &text) {
        return [this, customer, text] {
            delivery::DeliveryList list(m_db);
            const delivery::DeliveryList::CodeMatch match = list.lookupCode(text, customer);
            if (match.count == 1)
                list.isOnList(match.product.value(u"商品编号"_s).toString(), customer);
        };
    };
    const QString fragment = code.mid(code.size() / 2 - 2, 4);
    ops.append({u"商品编号框：完整编号「%1」"_s.arg(code), codeBox(code)});
    ops.append({u"商品编号框：片段「%1」"_s.arg(fragment), codeBox(fragment)});

    // Saving a working list of 100 lines as a note, for a customer of its own. The
    // customer, its list and the number on offer are put in place untimed, inside the
    // transaction that is rolled back.
    struct SaveState {
        delivery::DeliveryListHeader header;
        qint64 customer = 0;
        QVariantList counter; // the djno row as it was
    };
    auto state = std::make_shared<SaveState>();
    const QString saver = u"基准测试客户"_s;
    ops.append(
        {u"保存%1行送货单（提交，之后删除）"_s.arg(LinesPerNote),
         [this, state, saver] {
             delivery::DeliveryNotes(m_db).save(state->header, saver, false,
                                                data::Session{u"A"_s, u"A"_s, u"管理"_s},
                                                QDateTime::currentDateTime());
         },
         true,
         [this, state, saver] {
             QSqlQuery counter = m_db.exec(data::SqlText(u"SELECT * FROM djno ORDER BY rid LIMIT 1"_s));
             state->counter.clear();
             if (counter.next())
                 for (int c = 0; c < counter.record().count(); ++c)
                     state->counter << counter.value(c);
             counter.finish();
             const qint64 key =
                 m_db.insert(data::SqlText(u"INSERT INTO cust (FatherId, \"客户名称\") VALUES (0, :n)"_s)
                                 .bind(u"n"_s, saver),
                             u"psid"_s)
                     .toLongLong();
             state->customer = key;
             QSqlQuery products = m_db.exec(
                 data::SqlText(u"SELECT * FROM sp ORDER BY \"编号\" LIMIT :n"_s).bind(u"n"_s, LinesPerNote));
             const QSqlRecord rec = products.record();
             QVector<QVariantMap> picked;
             while (products.next()) {
                 QVariantMap product;
                 for (int c = 0; c < rec.count(); ++c)
                     product.insert(rec.fieldName(c), products.value(c));
                 picked << product;
             }
             products.finish();
             delivery::DeliveryList list(m_db);
             for (int i = 0; i < LinesPerNote; ++i) {
                 delivery::ListRow row{{u"客户名称"_s, saver}, {u"数量"_s, double(1 + i % 5)}};
                 list.add(delivery::DeliveryList::withProduct(row, picked.at(i % picked.size()), key));
             }
             const QDate today = QDate::currentDate();
             state->header = {};
             state->header.name = saver;
             state->header.dateText = core::deliveryDateText(today);
             state->header.noteNumber = data::Numbering(m_db).offerNoteNumber(today);
         },
         [this, state, saver] {
             const QString number = state->header.noteNumber;
             m_db.exec(data::SqlText(u"DELETE FROM shdsp WHERE \"送货单号\" = :n"_s).bind(u"n"_s, number));
             m_db.exec(data::SqlText(u"DELETE FROM shd WHERE \"送货单号\" = :n"_s).bind(u"n"_s, number));
             m_db.exec(data::SqlText(u"DELETE FROM cust_sp WHERE \"客户名称\" = :c OR psid = :k"_s)
                           .bind(u"c"_s, saver)
                           .bind(u"k"_s, state->customer));
             m_db.exec(data::SqlText(u"DELETE FROM cust WHERE psid = :k"_s).bind(u"k"_s, state->customer));
             if (state->counter.size() == 5)
                 m_db.exec(data::SqlText(u"UPDATE djno SET \"送货单日期\" = :a, \"送货单号\" = :b, "
                                         u"\"进仓单日期\" = :c, \"进仓单号\" = :d WHERE rid = :r"_s)
                               .bind(u"r"_s, state->counter.at(0))
                               .bind(u"a"_s, state->counter.at(1))
                               .bind(u"b"_s, state->counter.at(2))
                               .bind(u"c"_s, state->counter.at(3))
                               .bind(u"d"_s, state->counter.at(4)));
         }});
    return ops;
}

BenchDb::Result BenchDb::measure(const Operation &op, int runs)
{
    QElapsedTimer timer;
    // One run of `body`, timed; an operation that writes runs inside a transaction that is
    // rolled back afterwards, its preparation untimed; one that commits prepares and undoes in
    // transactions of their own around it.
    const auto inTransaction = [&](const std::function<void()> &step) {
        data::Database::Transaction tx(m_db);
        step();
        tx.commit();
    };
    const auto timed = [&](const std::function<void()> &body) {
        std::optional<data::Database::Transaction> tx;
        if (op.undo) {
            inTransaction(op.prepare);
        } else if (op.writes) {
            tx.emplace(m_db);
            if (op.prepare)
                op.prepare();
        }
        timer.start();
        try {
            body();
        } catch (...) {
            if (op.undo)
                inTransaction(op.undo);
            throw;
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        tx.reset();
        if (op.undo)
            inTransaction(op.undo);
        return ms;
    };

    // The first run records the statements; it also warms the caches for the timed runs.
    QVector<Statement> statements;
    timed([&] {
        m_db.setStatementObserver([&statements](const QString &text, const QVariantMap &bound) {
            statements.append({text, bound});
        });
        try {
            op.program();
        } catch (...) {
            m_db.setStatementObserver({});
            throw;
        }
        m_db.setStatementObserver({});
    });

    QVector<double> program;
    QVector<double> sql;
    // Taken in turns, so a busy moment of the machine weighs on both columns alike.
    for (int i = 0; i < runs; ++i) {
        program << timed(op.program);
        sql << timed([&] { data::replayStatements(m_db, statements); });
    }
    QStringList texts;
    for (const Statement &st : std::as_const(statements))
        if (!texts.contains(st.text))
            texts << st.text;
    return {op.name, median(program), median(sql), texts};
}

QVector<BenchDb::Result> BenchDb::run(int runs, const std::function<void(const Result &)> &done)
{
    QVector<Result> results;
    for (const Operation &op : operations()) {
        results << measure(op, std::max(1, runs));
        if (done)
            done(results.last());
    }
    return results;
}

QString BenchDb::tableHeading()
{
    return u"| "_s + padRight(u"操作"_s, OperationCells) + u" | "_s + padLeft(u"程序 ms"_s, NumberCells) +
           u" | "_s + padLeft(u"SQL ms"_s, NumberCells) + u" | "_s + padLeft(u"比率"_s, 6) + u" |\n"_s +
           u"|"_s + QString(OperationCells + 2, u'-') + u"|"_s + QString(NumberCells + 1, u'-') + u":|"_s +
           QString(NumberCells + 1, u'-') + u":|"_s + QString(7, u'-') + u":|"_s;
}

QString BenchDb::tableRow(const Result &r)
{
    const QString ratio = r.sqlMs > 0 ? QString::number(r.programMs / r.sqlMs, 'f', 1) : u"-"_s;
    return u"| "_s + padRight(r.operation, OperationCells) + u" | "_s +
           padLeft(QString::number(r.programMs, 'f', 2), NumberCells) + u" | "_s +
           padLeft(QString::number(r.sqlMs, 'f', 2), NumberCells) + u" | "_s + padLeft(ratio, 6) + u" |"_s;
}

} // namespace velmora::app
