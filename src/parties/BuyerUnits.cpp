/*
 * Stores and looks up buyer rows as maps keyed by column name, and imports them from a workbook.
 * fields() fixes the columns and their order for the queries, the width checks and the import.
 * Writes from add(), update(), save() and the import pass checkWidths() before they reach insert()
 * or the row update. Transactions nest: save() wraps update(), and importFile() wraps one per row,
 * so each batch rests on its outer commit.
 */
#include "parties/BuyerUnits.h"

#include "core/TextWidth.h"
#include "core/Texts.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/RowWriter.h"
#include "data/Schema.h"
#include "data/SqlText.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::parties {

namespace {

const QString Table = u"购货单位"_s;

using data::q;

// Only the four particulars count, and text made of spaces alone is blank; the key is not looked
// at.
bool isBlank(const QVariantMap &buyer)
{
    for (const QString &f : BuyerUnits::fields())
        if (!buyer.value(f).toString().trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

const QString BuyerUnits::Key = u"rid"_s;
const QString BuyerUnits::Name = u"单位名称"_s;
const QString BuyerUnits::TaxNumber = u"纳税人识别号"_s;
const QString BuyerUnits::AddressPhone = u"地址电话"_s;
const QString BuyerUnits::BankAccount = u"开户行及帐号"_s;

const QStringList &BuyerUnits::fields()
{
    // The order matters: list() and find() read result columns by index, so the select list and
    // the reading loop must both come from here.
    static const QStringList f{Name, TaxNumber, AddressPhone, BankAccount};
    return f;
}

int BuyerUnits::maxLength(const QString &field)
{
    return data::Schema::textWidth(Table, field);
}

BuyerUnits::BuyerUnits(data::Database &db) : m_db(db) {}

QVector<QVariantMap> BuyerUnits::list()
{
    QSqlQuery query =
        m_db.exec(data::SqlText(u"select rid, "_s + fields().join(u", "_s) + u" from "_s + q(Table))
                      .add(u" order by "_s + m_db.dialect().byName(q(Name)) + u", rid"_s));
    QVector<QVariantMap> rows;
    while (query.next()) {
        QVariantMap row;
        row.insert(Key, query.value(0).toLongLong());
        // Column 0 is the key, so field i sits at i + 1: TaxNumber, at index 1, is read from
        // column 2. A stored null stays an invalid QVariant, distinct from an empty text.
        for (int i = 0; i < fields().size(); ++i)
            row.insert(fields().at(i),
                       query.value(i + 1).isNull() ? QVariant() : query.value(i + 1).toString());
        rows.append(row);
    }
    return rows;
}

QVariantMap BuyerUnits::find(const QVariant &key)
{
    QSqlQuery query = m_db.exec(data::SqlText(u"select "_s + fields().join(u", "_s) + u" from "_s + q(Table))
                                    .add(u" where rid = :k"_s)
                                    .bind(u"k"_s, key.toLongLong()));
    if (!query.next())
        return {};
    QVariantMap row;
    row.insert(Key, key.toLongLong());
    // Unlike in list(), rid is not selected, so field i is column i and the key comes from the
    // argument.
    for (int i = 0; i < fields().size(); ++i)
        row.insert(fields().at(i), query.value(i).isNull() ? QVariant() : query.value(i).toString());
    return row;
}

void BuyerUnits::checkWidths(const QVariantMap &buyer)
{
    for (const QString &f : fields())
        core::checkWidth(f, maxLength(f), buyer.value(f).toString());
}

QVariant BuyerUnits::insert(const QVariantMap &buyer)
{
    return data::RowWriter(m_db, Table).set(fields(), buyer).insert();
}

QVariant BuyerUnits::add(const QVariantMap &buyer)
{
    checkWidths(buyer);
    return insert(buyer);
}

QVariant BuyerUnits::update(const QVariantMap &buyer)
{
    checkWidths(buyer);
    const QVariant key = buyer.value(Key);
    if (key.isNull() || !key.isValid())
        return insert(buyer);
    data::Database::Transaction tx(m_db);
    // Replaced only when the update matches no row, so callers must take the returned key as the
    // buyer's key from then on.
    QVariant result = key;
    // Another workstation deleted it meanwhile: what this one typed is kept as a new buyer.
    if (data::RowWriter(m_db, Table)
            .set(fields(), buyer)
            .update(u"rid = :k"_s, {{u"k"_s, key.toLongLong()}}) == 0)
        result = insert(buyer);
    tx.commit();
    return result;
}

QVector<QVariant> BuyerUnits::save(const QVector<QVariantMap> &buyers)
{
    // All widths are checked before the transaction begins, so a text too long in the last buyer
    // stops the batch before anything is written.
    for (const QVariantMap &b : buyers)
        checkWidths(b);
    QVector<QVariant> keys;
    data::Database::Transaction tx(m_db);
    for (const QVariantMap &b : buyers) {
        const QVariant key = b.value(Key);
        const bool isNew = key.isNull() || !key.isValid();
        // The null placeholder keeps the keys aligned with buyers: a new buyer stored as 12, an
        // empty new row and a stored buyer 7 give 12, null, 7. A stored buyer whose fields were
        // all cleared is updated, not skipped.
        if (isNew && isBlank(b)) // an appended row left empty is no buyer
            keys.append(QVariant());
        else
            keys.append(isNew ? insert(b) : update(b));
    }
    tx.commit();
    return keys;
}

void BuyerUnits::remove(const QVariant &key)
{
    // A row that was never stored has no key, so there is nothing to delete.
    if (key.isNull() || !key.isValid())
        return;
    m_db.exec(
        data::SqlText(u"delete from "_s + q(Table) + u" where rid = :k"_s).bind(u"k"_s, key.toLongLong()));
}

bool BuyerUnits::exists(const QString &name)
{
    // By the bound name, through the name's index; an empty name matches a stored null.
    data::SqlText sql(u"select rid from "_s + q(Table));
    if (name.isEmpty())
        sql.add(u" where "_s + q(Name) + u" IS NULL OR "_s + q(Name) + u" = ''"_s);
    else
        sql.add(u" where "_s + q(Name) + u" = :n"_s).bind(u"n"_s, name);
    return m_db.scalar(sql.add(u" LIMIT 1"_s)).isValid();
}

office::ImportResult BuyerUnits::importFile(const QString &path,
                                            const std::function<void(qsizetype, qsizetype)> &progress)
{
    QStringList missing;
    office::ImportCallbacks callbacks;
    callbacks.progress = progress;
    // All four particulars must be there before a single row is stored.
    callbacks.columnNames = [&missing](const QStringList &columns, bool) {
        // Collects every gap before refusing: a sheet with only 单位名称 and 地址电话 is told that both
        // 纳税人识别号 and 开户行及帐号 are missing.
        for (const QString &f : fields()) {
            const bool found = std::any_of(columns.cbegin(), columns.cend(), [&](const QString &c) {
                return c.compare(f, Qt::CaseInsensitive) == 0;
            });
            if (!found)
                missing << f;
        }
        if (!missing.isEmpty())
            throw core::UserError(u"缺少列: "_s + missing.join(u", "_s), core::texts::error(),
                                  core::UserError::Icon::Error);
        return columns;
    };
    callbacks.exists = [this](const QVariantMap &row) {
        // Rows appended earlier in this run are already in the table, so the second of two rows
        // with the same name is found here.
        return exists(office::columnValue(row, Name).toString());
    };
    callbacks.append = [this](const QVariantMap &row) {
        QVariantMap buyer;
        for (const QString &f : fields())
            buyer.insert(f, office::columnValue(row, f));
        // A row that fails leaves the rows before it as they are.
        data::Database::Transaction rowTx(m_db);
        add(buyer);
        rowTx.commit();
    };
    office::ImportResult result;
    try {
        // One write for the whole sheet (a commit per row would take seconds for a few
        // thousand rows); committed after a failure too, so the rows stored before it stay.
        data::Database::Transaction tx(m_db);
        result = office::importWorkbook(path, callbacks);
        tx.commit();
    } catch (const data::DbError &e) {
        result.ok = false;
        result.message = u"无效的数据文件,\r请检查EXCEL数据格式是否正确\r是否跟要求一致"_s;
        result.caption = core::texts::error();
        result.icon = core::UserError::Icon::Error;
        // The error skipped tx.commit(), so the rows appended before it are not kept and the count
        // goes back to 0.
        result.appended = 0;
        result.detail = e.message();
        return result;
    }
    // A missing column is said by the import itself (the refusal's text follows its message).
    return result;
}

} // namespace velmora::parties
