/*
 * Loads and saves the company's own row, the first by 中文简称, and derives phone lines and the logo
 * image from a record. Two static tables pair column names with members of CompanyRecord, and
 * load() and save() both walk them; the logo and the key are handled apart. A caller loads a
 * record, edits it, hands it back with its key, and then keeps the key that save() returns. Width
 * limits are looked up in the schema.
 */
#include "parties/CompanyData.h"

#include "core/TextWidth.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "data/RowWriter.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::parties {

namespace {

// The text columns of 销货单位; their widths come from the schema (maxLength).
struct TextField {
    QString name;
    QString CompanyRecord::*member;
};

// A text column is loaded, checked and saved only if it is listed here. The name must match the
// stored column, since load() finds the value by it.
const std::vector<TextField> &textFields()
{
    static const std::vector<TextField> fields = {
        {u"中文名称"_s, &CompanyRecord::chineseName},
        {u"英文名称"_s, &CompanyRecord::englishName},
        {u"中文简称"_s, &CompanyRecord::shortName},
        {u"公司地址"_s, &CompanyRecord::address},
        {u"公司电话"_s, &CompanyRecord::telephone},
        {u"公司传真"_s, &CompanyRecord::fax},
        {u"公司网址"_s, &CompanyRecord::website},
        {u"公司邮箱"_s, &CompanyRecord::email},
        {u"手机"_s, &CompanyRecord::mobile},
        {u"经营范围"_s, &CompanyRecord::businessScope},
        {u"月天格式"_s, &CompanyRecord::numberPeriod},
        {u"自定格式"_s, &CompanyRecord::customFormat},
        {u"默认格式"_s, &CompanyRecord::defaultLayout},
        {u"单位名称"_s, &CompanyRecord::unitName},
        {u"纳税人识别号"_s, &CompanyRecord::taxpayerId},
        {u"地址电话"_s, &CompanyRecord::addressPhone},
        {u"开户行及帐号"_s, &CompanyRecord::bankAccount},
    };
    return fields;
}

struct BoolField {
    QString name;
    bool CompanyRecord::*member;
};

const std::vector<BoolField> &boolFields()
{
    static const std::vector<BoolField> fields = {
        {u"是否删除"_s, &CompanyRecord::clearListAfterPrint},
        {u"是否按客户选择"_s, &CompanyRecord::productsByCustomer},
        {u"是否自动追加"_s, &CompanyRecord::autoAddProducts},
    };
    return fields;
}

const QString LogoField = u"公司图标"_s;
// The schema gives the keyless table of the original a hidden AutoNumber key.
const QString KeyField = u"rid"_s;
const QString TableName = u"销货单位"_s;

} // namespace

const QString CompanyData::PerMonth = u"每月从1开始"_s;
const QString CompanyData::PerDay = u"每天从1开始"_s;
const QString CompanyData::Custom = u"自定格式"_s;

CompanyData::CompanyData(data::Database &db) : m_db(db) {}

// Sorts as load() does, with rid settling equal short names, so both read the same row. No row or
// a null flag gives false.
bool CompanyData::productsByCustomer()
{
    // One flag of the row, read on every code look-up: without the logo.
    const QVariant v = m_db.scalar(data::SqlText(u"select \"是否按客户选择\" from \"销货单位\" order by "_s +
                                                 data::Dialect::orderBy(u"\"中文简称\""_s) + u", rid"_s));
    return v.isValid() && !v.isNull() && v.toBool();
}

CompanyRecord CompanyData::load()
{
    QSqlQuery q = m_db.exec(u"select * from \"销货单位\" order by "_s +
                            data::Dialect::orderBy(u"\"中文简称\""_s) + u", rid"_s);
    CompanyRecord r;
    if (!q.next())
        return r;
    const QSqlRecord rec = q.record();
    // Columns are found by name, so select * may return them in any order; a null text becomes an
    // empty string.
    for (const TextField &f : textFields())
        r.*f.member = q.value(rec.indexOf(f.name)).toString();
    for (const BoolField &f : boolFields())
        r.*f.member = q.value(rec.indexOf(f.name)).toBool();
    r.logoPng = q.value(rec.indexOf(LogoField)).toByteArray();
    r.key = q.value(rec.indexOf(KeyField));
    return r;
}

QVariant CompanyData::save(const CompanyRecord &record)
{
    // All checks come before the transaction, so a refusal leaves the stored row as it was.
    for (const TextField &f : textFields()) {
        const QString &value = record.*f.member;
        const int width = maxLength(f.name);
        core::checkWidth(f.name, width, value);
    }
    // A note number is the custom prefix and a four-digit sequence: both must fit 送货单号.
    const int prefixWidth = customFormatWidth();
    // This can be tighter than the column's own width: with a 50-character 送货单号 the prefix may
    // have 46. It applies whatever numberPeriod says.
    if (record.customFormat.size() > prefixWidth)
        throw core::UserError(core::tooLongMessage(Custom, prefixWidth, record.customFormat.size()) +
                              u"送货单号由自定格式和4位序号组成。"_s);

    // Texts as typed: an emptied box stays an empty text.
    data::RowWriter row(m_db, TableName);
    for (const TextField &f : textFields())
        row.setAsIs(f.name, record.*f.member);
    for (const BoolField &f : boolFields())
        row.setAsIs(f.name, m_db.dialect().boolValue(record.*f.member));
    // No logo is written as a null that still carries the byte array type; load() turns it back
    // into an empty array.
    row.setAsIs(LogoField, record.logoPng.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                                                    : QVariant(record.logoPng));

    data::Database::Transaction transaction(m_db);
    // An invalid key means load() found no row, so the update is skipped. The update and the
    // insert that may follow it share one transaction.
    if (record.key.isValid() && !record.key.isNull()) {
        if (row.update(KeyField + u"=:key"_s, {{u"key"_s, record.key}}) > 0) {
            transaction.commit();
            return record.key;
        }
        // The row went away under us (another workstation, a hand edit): write it anew
        // rather than report a save that stored nothing.
    }
    // The new key must replace the one in the caller's record: saving again with an invalid key
    // would insert a second row.
    const QVariant key = row.insert();
    transaction.commit();
    return key;
}

QStringList CompanyData::layoutNames()
{
    // GROUP BY, not DISTINCT: PostgreSQL orders DISTINCT rows only by what they select.
    QSqlQuery q = m_db.exec(u"select \"报表名称\" from bbmc group by \"报表名称\" order by "_s +
                            m_db.dialect().byName(u"\"报表名称\""_s));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

int CompanyData::maxLength(const QString &field)
{
    for (const data::Schema::Table &table : data::Schema::tables()) {
        if (table.name != TableName)
            continue;
        // A name that is unknown, or whose column is not text, falls through to 0.
        for (const data::Schema::Column &column : table.columns)
            if (column.name == field && column.type == data::Dialect::Type::Text)
                return column.width;
    }
    return 0;
}

int CompanyData::noteNumberWidth()
{
    for (const data::Schema::Table &table : data::Schema::tables()) {
        if (table.name != u"shd"_s)
            continue;
        for (const data::Schema::Column &column : table.columns)
            if (column.name == u"送货单号"_s)
                return column.width;
    }
    // Used when the schema lists no 送货单号 for shd; customFormatWidth() then gives 46.
    return 50;
}

int CompanyData::customFormatWidth()
{
    return noteNumberWidth() - 4;
}

QString CompanyData::phoneLine(const CompanyRecord &record)
{
    return u"电话: "_s + record.telephone;
}

QString CompanyData::designerPhoneLine(const CompanyRecord &record)
{
    // Both labels stay when a number is empty: telephone 123 without a fax ends in a bare FAX
    // label.
    return u"TEL: "_s + record.telephone + u" FAX: "_s + record.fax;
}

QImage CompanyData::logoImage(const CompanyRecord &record)
{
    QImage image;
    // Empty bytes are not decoded, and bytes that fail to decode leave the image null, so isNull()
    // covers both cases.
    if (!record.logoPng.isEmpty())
        image.loadFromData(record.logoPng);
    return image;
}

} // namespace velmora::parties
