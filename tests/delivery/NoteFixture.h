/*
 * Fills the store of a database test with one customer's data and reads the results back. A test
 * first adds the customer and list rows, sets the company's options if it needs them, then passes
 * the made-up header to the code under test. Afterwards the counting and value helpers query the
 * same db() directly, so they see what was stored and not what some object still holds. The
 * writing helpers work on that db() too, and the customer's name and the dates are shared
 * constants, so header, list rows and expected texts agree.
 */
#pragma once

// A small shop for the tests of saving and printing delivery notes: one customer with a
// prepaid balance, helpers for list rows, the company settings and counting rows.
#include "core/QStringPrinter.h"
#include "data/Database.h"
#include "data/Numbering.h"
#include "data/Session.h"
#include "delivery/DeliveryList.h"
#include "delivery/DeliveryListHeader.h"
#include "parties/CompanyData.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>

namespace velmora::test {

// A class that overrides SetUpStore has to call this one first, or the store starts without an
// offered note number.
class NoteFixture : public DbTest {
  protected:
    // As at start-up, a number is offered before the first save of the day.
    void SetUpStore() override { data::Numbering(db()).offerNoteNumber(now.date()); }

    // The day of saving; the delivery date on the page is a few days earlier.
    const QDateTime now{QDate(2024, 5, 7), QTime(10, 20, 30)};
    const QString deliveryDate = QStringLiteral("2024年05月03日");
    const QString customer = QStringLiteral("华彩广告");

    // Returns the psid of the new row, by which a test can find the customer again. The balance is
    // a QVariant so that a test can also store a null one.
    qint64 addCustomer(const QString &name, const QVariant &prepaid = 500.0)
    {
        return db()
            .insert(data::SqlText(QStringLiteral("INSERT INTO cust (FatherId, \"客户名称\", \"预存金额\") "
                                                 "VALUES (0, :n, :p)"))
                        .bind(QStringLiteral("n"), name)
                        .bind(QStringLiteral("p"), prepaid),
                    QStringLiteral("psid"))
            .toLongLong();
    }

    // A list row with its amount by the line rule.
    qint64 addRow(const QString &owner, const QString &spec, const QString &size, double quantity,
                  double outputFee = 1.5, double productionFee = 2.0, double designFee = 0.5)
    {
        delivery::ListRow row;
        row.insert(QStringLiteral("客户名称"), owner);
        // The product number follows from the spec, so rows with different specs also get
        // different numbers.
        row.insert(QStringLiteral("商品编号"), QString(QStringLiteral("P-") + spec));
        row.insert(QStringLiteral("名称"), QStringLiteral("写真"));
        row.insert(QStringLiteral("规格型号"), spec);
        row.insert(QStringLiteral("类别"), size);
        row.insert(QStringLiteral("数量"), quantity);
        row.insert(QStringLiteral("散数"), outputFee);
        row.insert(QStringLiteral("售价"), productionFee);
        row.insert(QStringLiteral("散数单价"), designFee);
        // Fields a note does not copy.
        row.insert(QStringLiteral("条码"), QStringLiteral("6901234567892"));
        row.insert(QStringLiteral("其它1"), QStringLiteral("x"));
        row.insert(QStringLiteral("其它3"), 9.0);
        row.insert(QStringLiteral("psid"), 77);
        // withAmount fills in the amount before the row is stored. With the default fees one unit
        // costs 1.5 + 2.0 + 0.5 = 4, so a quantity of 3 gives 12.
        return delivery::DeliveryList(db()).add(delivery::DeliveryList::withAmount(row));
    }

    void setCompany(const QString &field, const QVariant &value)
    {
        // A column name cannot be bound, so it is put into the text, while the value is bound.
        // There is no WHERE: the change reaches every row of the table.
        db().exec(data::SqlText(QStringLiteral("UPDATE \"销货单位\" SET \"%1\" = :v").arg(field))
                      .bind(QStringLiteral("v"), value));
    }

    void setFlags(bool autoAdd, bool clearList)
    {
        // The value for a flag comes from the dialect, because the tests can run on more than one
        // database engine.
        setCompany(QStringLiteral("是否自动追加"), db().dialect().boolValue(autoAdd));
        setCompany(QStringLiteral("是否删除"), db().dialect().boolValue(clearList));
    }

    delivery::DeliveryListHeader header(const QString &number, const QString &prepaid = QStringLiteral("500"))
    {
        delivery::DeliveryListHeader h;
        h.noteNumber = number;
        h.dateText = deliveryDate;
        h.code = QStringLiteral("K001");
        h.name = customer;
        h.address = QStringLiteral("深圳市福田区深南大道 1 号");
        h.phone = QStringLiteral("0755-1234");
        h.plate = QStringLiteral("粤B12345");
        h.writer = QStringLiteral("小王");
        h.shipping = QStringLiteral("送货");
        h.payment = QStringLiteral("月结");
        h.salesperson = QStringLiteral("老李");
        h.remark = QStringLiteral("请当面点清 50% \"加急\"");
        // Independent of the stored balance: this is the text as the page would show it. The
        // default matches the 500.0 of addCustomer, so a test that changes one should think of the
        // other.
        h.prepaidText = prepaid;
        return h;
    }

    data::Session session() const { return sessionFor(QStringLiteral("操作"), QStringLiteral("B")); }

    int count(const QString &table, const QString &where = {}, const QVariantMap &params = {})
    {
        // Table and condition go into the SQL as they stand; values belong in params, keyed by the
        // placeholder's name without its colon.
        data::SqlText sql(QStringLiteral("SELECT count(*) FROM ") + table +
                          (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            sql.bind(it.key(), it.value());
        return db().scalar(sql).toInt();
    }

    QVariant value(const QString &sql, const QVariantMap &params = {})
    {
        data::SqlText text(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            text.bind(it.key(), it.value());
        return db().scalar(text);
    }

    // Read without a WHERE, so it counts on djno holding a single row.
    qint64 counter() { return value(QStringLiteral("SELECT \"送货单号\" FROM djno")).toLongLong(); }
    double prepaidOf(const QString &name)
    {
        return value(QStringLiteral("SELECT \"预存金额\" FROM cust WHERE \"客户名称\" = :n"),
                     {{QStringLiteral("n"), name}})
            .toDouble();
    }

    // The company printed on the notes, with a small logo.
    void setCompanyIdentity()
    {
        parties::CompanyData company(db());
        // Loaded before it is changed, so the fields not set here are saved back with their stored
        // values.
        parties::CompanyRecord r = company.load();
        r.chineseName = QStringLiteral("星光影像制作有限公司");
        r.address = QStringLiteral("深圳市南山区科技路 8 号");
        r.telephone = QStringLiteral("0755-26881234");
        r.fax = QStringLiteral("0755-26885678");
        QImage logo(24, 24, QImage::Format_RGB32);
        logo.fill(Qt::red);
        // The buffer writes straight into r.logoPng, so the record holds the image by the time it
        // is saved.
        QBuffer buffer(&r.logoPng);
        buffer.open(QIODevice::WriteOnly);
        // The format must be named, since a buffer has no file suffix to take it from.
        logo.save(&buffer, "PNG");
        company.save(r);
    }

    // A folder holding copies of the shipped delivery-note layouts.
    static void copyShippedTemplates(const QString &to)
    {
        const QDir from(QStringLiteral(VELMORA_SOURCE_DIR "/templates"));
        // QFile::copy does not create folders or replace existing files, so the target folder has
        // to exist beforehand.
        for (const QString &name : from.entryList({QStringLiteral("*.fr3")}, QDir::Files))
            QFile::copy(from.filePath(name), QDir(to).filePath(name));
    }
};

} // namespace velmora::test
