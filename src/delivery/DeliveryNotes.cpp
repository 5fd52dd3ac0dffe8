#include "delivery/DeliveryNotes.h"

#include "data/History.h"
#include "delivery/DeliveryTexts.h"

#include "core/DateText.h"
#include "core/NumberRules.h"
#include "core/TextWidth.h"
#include "data/Database.h"
#include "data/Numbering.h"
#include "data/Retry.h"
#include "data/RowWriter.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "parties/CompanyData.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

const QString NoRows = u"送货数量不能为零!"_s;
const QString Customer = u"客户名称"_s;

// A free number is looked for this far beyond the one taken; a shop never comes near it.
constexpr int MaxNumberSearch = 100000;

using data::q;

// The line fields copied from the working list into a note, besides the key and number.
const QStringList &copiedLineFields()
{
    // save joins this one list into the INSERT columns and again into the SELECT columns, so both
    // sides match by position. A field added here must exist in cust_sp and in shdsp.
    static const QStringList fields{u"商品编号"_s, u"名称"_s,     u"规格型号"_s, u"产地"_s,     u"单位"_s,
                                    u"数量"_s,     u"售价"_s,     u"折扣"_s,     u"金额"_s,     u"备注"_s,
                                    u"散数"_s,     u"散数单价"_s, u"税率"_s,     u"含税单价"_s, u"税额"_s,
                                    u"单位数量"_s, u"散数单位"_s, u"采购单号"_s, u"客户名称"_s, u"类别"_s};
    return fields;
}

// The header fields of xhbdbst that the customer row and the note row share.
const QStringList &sharedHeaderFields()
{
    // pageNote uses this as a filter over headerFields(). 日期 is not named here, so it stays out of
    // the page's header map; 预存金额 is named but has no entry in headerFields(), so pageNote inserts
    // it by itself.
    static const QStringList fields{u"客户名称"_s, u"送货地址"_s, u"联系电话"_s, u"送货车牌"_s,
                                    u"开单人员"_s, u"发货方式"_s, u"收款方式"_s, u"业务员"_s,
                                    u"客户编号"_s, u"预存金额"_s, u"备注"_s};
    return fields;
}

// Texts go in as typed; an empty box is stored as no value, as the list rows are.
QVariant textValue(const QString &text)
{
    // The test is on length alone: a text made of blanks is not empty and is stored with its
    // blanks.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// The limit is looked up for shd, not cust_sp, because these texts are about to become columns of
// the note.
void checkWidth(const QString &field, const QString &value)
{
    core::checkWidth(field, DeliveryList::maxLength(u"shd"_s, field), value);
}

// Pairs a column of shd with the header member that fills it, so that one table can drive the
// width checks, the INSERT and the page's header map through header.*f.member.
struct HeaderField {
    QString field;
    QString DeliveryListHeader::*member;
};

// The number and the prepaid text are left out because they need more than a width check: one must
// be filled and unused, the other must parse as a number. A field added here is at once checked
// and inserted by save, but reaches the printed page only if sharedHeaderFields() names it too.
const QVector<HeaderField> &headerFields()
{
    static const QVector<HeaderField> fields{
        {u"客户名称"_s, &DeliveryListHeader::name},    {u"送货地址"_s, &DeliveryListHeader::address},
        {u"联系电话"_s, &DeliveryListHeader::phone},   {u"送货车牌"_s, &DeliveryListHeader::plate},
        {u"开单人员"_s, &DeliveryListHeader::writer},  {u"发货方式"_s, &DeliveryListHeader::shipping},
        {u"备注"_s, &DeliveryListHeader::remark},      {u"业务员"_s, &DeliveryListHeader::salesperson},
        {u"收款方式"_s, &DeliveryListHeader::payment}, {u"客户编号"_s, &DeliveryListHeader::code},
        {u"日期"_s, &DeliveryListHeader::dateText},
    };
    return fields;
}

// Maps column names to values for the row the query stands on. rec supplies the names by position,
// so it must come from the same query.
QVariantMap recordRow(const QSqlQuery &query, const QSqlRecord &rec)
{
    QVariantMap row;
    for (int i = 0; i < rec.count(); ++i) {
        const QVariant v = query.value(i);
        // PostgreSQL hands NUMERIC (money) columns over as strings: templates sum and format them
        // as numbers either way, but doubles keep both engines alike.
        if (!v.isNull() && v.typeId() == QMetaType::QString && DeliveryList::isNumberField(rec.fieldName(i)))
            row.insert(rec.fieldName(i), v.toDouble());
        else
            row.insert(rec.fieldName(i), v);
    }
    return row;
}

// Builds the exception and leaves the throwing to the caller. The replacement goes in twice: in
// the message for the user and as suggestion() for the number box.
NumberTakenError unreadableNumber(const QString &number, const QString &next)
{
    return NumberTakenError(
        u"送货单号“%1”的最后四位不是数字，保存后无法推算下一个送货单号，请使用新的送货单号: "_s.arg(number) +
            next,
        next);
}

} // namespace

DeliveryNotes::DeliveryNotes(data::Database &db) : m_db(db) {}

// An empty quantity reads as 0 and is left out, as is a negative one. The test has to agree with
// the 数量 > 0 in save's INSERT ... SELECT, where NULL fails the comparison as well.
QVector<ListRow> DeliveryNotes::deliverableRows(const QString &customerName)
{
    QVector<ListRow> rows;
    // load returns the vector by value, so the loop owns it and may move rows out of it, even
    // though the DeliveryList itself is a temporary.
    for (ListRow &row : DeliveryList(m_db).load(customerName))
        if (row.value(u"数量"_s).toDouble() > 0)
            rows.append(std::move(row));
    return rows;
}

QVector<ListRow> DeliveryNotes::requireDeliverableRows(const QString &customerName)
{
    QVector<ListRow> rows = deliverableRows(customerName);
    if (rows.isEmpty())
        throw core::UserError(NoRows);
    return rows;
}

// One matching row is enough, so the query selects a constant and only asks whether a value came
// back. The number is compared as given, without trimming.
bool DeliveryNotes::numberExists(const QString &number)
{
    return m_db
        .scalar(data::SqlText(u"SELECT 1 FROM shd WHERE "_s + q(u"送货单号"_s) + u" = :sno"_s)
                    .bind(u"sno"_s, number))
        .isValid();
}

// taken is a number to avoid even if shd does not hold it, such as the one just refused;
// nextFreeNumber passes an empty one, which excludes nothing.
QString DeliveryNotes::suggestionAfter(const QString &taken, const QDate &today)
{
    const QString offer = data::Numbering(m_db).offerNoteNumber(today);
    if (offer != taken && !numberExists(offer))
        return offer;
    // The counter offers a number that is taken (a note saved under it on another day, or a
    // number typed by hand): count on from it under the same prefix.
    const parties::CompanyRecord company = parties::CompanyData(m_db).load();
    // The offer can only be split into prefix and sequence if the prefix is rebuilt from the same
    // day and company settings. With a prefix "A" and an offer "A0007", n becomes 7 and the search
    // starts at 8.
    const QString prefix = core::notePrefix(today, company.numberPeriod, company.customFormat);
    bool ok = offer.startsWith(prefix);
    qint64 n = ok ? offer.mid(prefix.size()).toLongLong(&ok) : 0;
    // An offer that does not split this way starts the count from the beginning, with 1 as the
    // first candidate.
    if (!ok)
        n = 0;
    return firstFreeAfter(prefix, n, taken);
}

// Each round of the outer loop handles the sequences of one width. With sequence 9998, last is
// 109998: the first round covers 9999 alone, the second 10000 to 99999, the third 100000 to
// 109998.
QString DeliveryNotes::firstFreeAfter(const QString &prefix, qint64 sequence, const QString &taken)
{
    // The numbers taken above the sequence are read in one query per width of the sequence
    // (four digits up to 9999, then five ...), not one query per number: a number typed far
    // above the day's count can leave thousands taken in a row.
    const qint64 last = sequence + MaxNumberSearch;
    qint64 next = sequence + 1;
    while (next <= last) {
        const QString first = prefix + core::sequenceText(next);
        const qsizetype width = first.size() - prefix.size();
        // Ends as 10 to the power of width, so widest - 1 is the largest sequence of that width:
        // 9999 for four digits.
        qint64 widest = 1;
        for (qsizetype i = 0; i < width; ++i)
            widest *= 10;
        const qint64 top = qMin(widest - 1, last);
        QSet<qint64> used;
        // Counts a number as used only if it has exactly the shape this search would produce. A
        // rest of " 007" reads as 7, but sequenceText writes 7 differently, so it does not block
        // the candidate.
        const auto note = [&](const QString &number) {
            if (number.size() != first.size() || !number.startsWith(prefix))
                return;
            bool ok = false;
            const qint64 n = number.mid(prefix.size()).toLongLong(&ok);
            if (ok && number.mid(prefix.size()) == core::sequenceText(n))
                used.insert(n);
        };
        // taken may not be in shd, so the query alone could hand it out again. An empty taken
        // fails the length test and changes nothing.
        note(taken);
        // Equal widths sort as their numbers do; what else falls in the range is passed by note().
        QSqlQuery query = m_db.exec(data::SqlText(u"SELECT "_s + q(u"送货单号"_s) + u" FROM shd WHERE "_s +
                                                  q(u"送货单号"_s) + u" >= :a AND "_s + q(u"送货单号"_s) +
                                                  u" <= :b AND length("_s + q(u"送货单号"_s) + u") = :w"_s)
                                        .bind(u"a"_s, first)
                                        .bind(u"b"_s, QString(prefix + core::sequenceText(top)))
                                        .bind(u"w"_s, first.size()));
        while (query.next())
            note(query.value(0).toString());
        // The first gap wins. Without one, next ends at top + 1, which is where the following
        // width begins.
        for (; next <= top; ++next)
            if (!used.contains(next))
                return prefix + core::sequenceText(next);
    }
    // Reached when all numbers from sequence + 1 to last are taken; callers receive the empty text
    // as it is.
    return QString();
}

// Opens a transaction of its own. save therefore calls it only before its transaction begins or
// after it has ended, and uses suggestionAfter directly while inside.
QString DeliveryNotes::nextFreeNumber(const QDate &today)
{
    data::Database::Transaction tx(m_db);
    const QString number = suggestionAfter(QString(), today);
    tx.commit();
    return number;
}

void DeliveryNotes::checkNumberAndTexts(const DeliveryListHeader &header, const QDate &today)
{
    if (header.noteNumber.trimmed().isEmpty()) {
        const QString next = nextFreeNumber(today);
        throw NumberTakenError(texts::numberEmpty(next), next);
    }
    checkWidth(u"送货单号"_s, header.noteNumber);
    for (const HeaderField &f : headerFields())
        checkWidth(f.field, header.*f.member);
}

void DeliveryNotes::checkHeader(const DeliveryListHeader &header, const QDate &today)
{
    checkNumberAndTexts(header, today);
    DeliveryList::parsePrepaid(header.prepaidText);
    if (numberExists(header.noteNumber)) {
        const QString next = nextFreeNumber(today);
        throw NumberTakenError(texts::numberTaken(next), next);
    }
    // As save refuses it after writing: the day's highest number must end in four digits.
    if (!core::sequenceFromNumber(header.noteNumber) && header.dateText == core::deliveryDateText(today) &&
        !m_db.scalar(data::SqlText(u"SELECT 1 FROM shd WHERE "_s + q(u"日期"_s) + u" = :today AND "_s +
                                   q(u"送货单号"_s) + u" > CAST(:sno AS VARCHAR(50))"_s)
                         .bind(u"today"_s, header.dateText)
                         .bind(u"sno"_s, header.noteNumber))
             .isValid())
        throw unreadableNumber(header.noteNumber, nextFreeNumber(today));
}

DeliveryNotes::SaveResult DeliveryNotes::save(const DeliveryListHeader &header, const QString &customerName,
                                              bool printed, const data::Session &session,
                                              const QDateTime &now, bool deductPrepaid)
{
    const QDate today = now.date();
    checkNumberAndTexts(header, today);
    checkWidth(u"录入人员"_s, session.loginName);
    const std::optional<double> prepaid = DeliveryList::parsePrepaid(header.prepaidText);

    const auto attempt = [&]() -> std::optional<SaveResult> {
        data::Database::Transaction tx(m_db);
        // Every save locks the one counter row first (SQLite's write lock is already held), so
        // the check for a used number and the insert below never interleave with another save.
        m_db.exec(data::SqlText(u"SELECT rid FROM djno"_s + m_db.dialect().forUpdate())).finish();

        DeliveryList list(m_db);
        const QVector<ListRow> all = list.load(customerName);
        int deliverable = 0;
        for (const ListRow &row : all)
            if (row.value(u"数量"_s).toDouble() > 0)
                ++deliverable;
        if (deliverable == 0)
            throw core::UserError(NoRows);
        if (numberExists(header.noteNumber)) {
            const QString next = suggestionAfter(header.noteNumber, today);
            throw NumberTakenError(texts::numberTaken(next), next);
        }

        SaveResult result;
        result.number = header.noteNumber;
        result.total = DeliveryList::total(all);
        result.lines = deliverable;

        data::RowWriter note(m_db, u"shd"_s);
        note.set(u"送货单号"_s, header.noteNumber);
        for (const HeaderField &f : headerFields())
            note.set(f.field, header.*f.member);
        note.set(u"录入人员"_s, session.loginName)
            .set(u"录入时间"_s, core::shortDateTime(now))
            .setAsIs(u"日期2"_s, m_db.dialect().dateValue(today));
        if (prepaid)
            note.set(u"预存金额"_s, *prepaid);
        note.set(u"总金额"_s, result.total)
            .set(u"状态"_s, printed ? Printed : Unprinted)
            .set(u"大写金额"_s, DeliveryList::capitalsText(result.total))
            .insert();

        QStringList lineCols;
        for (const QString &f : copiedLineFields())
            lineCols << q(f);
        const QString columns = lineCols.join(u", "_s);
        m_db.exec(data::SqlText(u"INSERT INTO shdsp (id, "_s + columns + u", "_s + q(u"送货单号"_s) + u')')
                      .add(u"SELECT id, "_s + columns + u", CAST(:sno AS VARCHAR(50)) FROM cust_sp"_s)
                      .add(u"WHERE ("_s + q(u"数量"_s) + u" > 0) AND ("_s + q(Customer) + u" = :kmc)"_s)
                      .add(u"ORDER BY id"_s)
                      .bind(u"sno"_s, header.noteNumber)
                      .bind(u"kmc"_s, customerName));

        // The counter is re-aligned from the highest number delivered today: one whose last four
        // characters are not digits would make every later offer of the day fail.
        if (!core::sequenceFromNumber(header.noteNumber)) {
            const QVariant highest =
                m_db.scalar(data::SqlText(u"SELECT max("_s + q(u"送货单号"_s) + u") FROM shd WHERE "_s +
                                          q(u"日期"_s) + u" = :today"_s)
                                .bind(u"today"_s, core::deliveryDateText(today)));
            if (highest.toString() == header.noteNumber)
                return std::nullopt;
        }

        if (deductPrepaid)
            list.deductPrepaid(header.name, header.prepaidText, result.total);
        // The history of the note starts with its saving.
        data::History(m_db).record(data::History::Note, header.noteNumber, u"保存"_s, QString(),
                                   printed ? Printed : Unprinted);

        result.nextNumber = data::Numbering(m_db).advanceNoteCounter(today);

        const parties::CompanyRecord company = parties::CompanyData(m_db).load();
        if (company.autoAddProducts)
            addToCatalogue(all, header.name);
        if (company.clearListAfterPrint)
            m_db.exec(data::SqlText(u"DELETE FROM cust_sp WHERE "_s + q(Customer) + u" = :kfmc"_s)
                          .bind(u"kfmc"_s, customerName));

        if (numberExists(result.nextNumber))
            result.nextNumber = suggestionAfter(result.nextNumber, today);
        tx.commit();
        return result;
    };
    std::optional<SaveResult> saved;
    try {
        saved = data::retryOnConflict(m_db, attempt);
    } catch (const data::DbError &e) {
        // The unique index refused the number: a note was stored under it after the check
        // above by a writer that did not wait for the counter row. Nothing of this note was
        // written.
        if (!e.isDuplicate())
            throw;
        const QString next = nextFreeNumber(today);
        throw NumberTakenError(texts::numberTaken(next), next);
    }
    if (!saved)
        throw unreadableNumber(header.noteNumber, nextFreeNumber(today));
    return *saved;
}

// Adds a catalogue row for a model, size and customer that sp does not hold yet; a row already
// there keeps its fees. With all three filled, two equal list rows add just one, because the
// second lookup finds the row inserted for the first.
void DeliveryNotes::addToCatalogue(const QVector<ListRow> &rows, const QString &customerName)
{
    const QString spec = u"规格型号"_s;
    const QString size = u"类别"_s;
    for (const ListRow &row : rows) {
        const QString xh = row.value(spec).toString();
        const QString cc = row.value(size).toString();
        // An empty specification or size is no value and matches no catalogue row, so such a
        // row is appended again at every save, as the shop's data has always had it.
        if (!xh.isEmpty() && !cc.isEmpty()) {
            const QVariant found =
                m_db.scalar(data::SqlText(u"SELECT 1 FROM sp WHERE ("_s + q(spec) + u" = :xh) AND ("_s +
                                          q(u"出片尺寸"_s) + u" = :cc) AND ("_s + q(u"名称"_s) + u" = :mc)"_s)
                                .bind(u"xh"_s, xh)
                                .bind(u"cc"_s, cc)
                                .bind(u"mc"_s, customerName));
            if (found.isValid())
                continue;
        }
        // An empty fee stays empty and does not become 0. The difference matters later: an empty
        // catalogue fee leaves a list row's own value in place when the fees are looked up.
        auto number = [&](const QString &field) {
            const QVariant v = row.value(field);
            return v.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(v.toDouble());
        };
        // The list's 散数, 售价 and 散数单价 become 出片费, 制作费 and 设计费, the same pairing that the grid's
        // column titles show.
        m_db.exec(data::SqlText(u"INSERT INTO sp ("_s + q(u"商品编号"_s) + u", "_s + q(spec) + u", "_s +
                                q(u"名称"_s) + u", "_s + q(u"出片尺寸"_s) + u", "_s + q(u"出片费"_s) +
                                u", "_s + q(u"制作费"_s) + u", "_s + q(u"设计费"_s) +
                                u") VALUES (:code, :xh, :mc, :cc, :fee1, :fee2, :fee3)"_s)
                      .bind(u"code"_s, textValue(row.value(u"商品编号"_s).toString()))
                      .bind(u"xh"_s, textValue(xh))
                      .bind(u"mc"_s, textValue(customerName))
                      .bind(u"cc"_s, textValue(cc))
                      .bind(u"fee1"_s, number(u"散数"_s))
                      .bind(u"fee2"_s, number(u"售价"_s))
                      .bind(u"fee3"_s, number(u"散数单价"_s)));
    }
}

NotePrintData DeliveryNotes::savedNote(const QString &number)
{
    NotePrintData note;
    note.mode = NotePrintData::savedMode();
    {
        QSqlQuery query = m_db.exec(
            data::SqlText(u"SELECT * FROM shd WHERE "_s + q(u"送货单号"_s) + u" = :sno ORDER BY rid"_s)
                .bind(u"sno"_s, number));
        const QSqlRecord rec = query.record();
        if (!query.next())
            throw core::UserError(u"找不到送货单: "_s + number);
        note.header = recordRow(query, rec);
    }
    {
        QSqlQuery query = m_db.exec(
            data::SqlText(u"SELECT * FROM shdsp WHERE "_s + q(u"送货单号"_s) + u" = :sno ORDER BY id, rid"_s)
                .bind(u"sno"_s, number));
        const QSqlRecord rec = query.record();
        while (query.next())
            note.lines.append(recordRow(query, rec));
    }
    note.dateText = note.header.value(u"日期"_s).toString();
    note.number = note.header.value(u"送货单号"_s).toString();
    note.capitals = note.header.value(u"大写金额"_s).toString();
    note.total = note.header.value(u"总金额"_s).toDouble();
    return note;
}

// Works from its arguments alone and reads no table. The rows go in as given, with no test of
// their quantity here.
NotePrintData DeliveryNotes::pageNote(const DeliveryListHeader &header, const QVector<ListRow> &rows,
                                      const QString &capitalsText, std::optional<double> total)
{
    NotePrintData note;
    note.mode = NotePrintData::pageMode();
    const QStringList &shared = sharedHeaderFields();
    for (const HeaderField &f : headerFields())
        if (shared.contains(f.field))
            note.header.insert(f.field, header.*f.member);
    std::optional<double> prepaid;
    try {
        prepaid = DeliveryList::parsePrepaid(header.prepaidText);
    } catch (const core::UserError &) {
        // Printing shows the balance only; saving refuses a box that is not a number.
    }
    // The key is present even when the box is empty or unreadable, with an empty value behind it.
    note.header.insert(u"预存金额"_s, prepaid ? QVariant(*prepaid) : QVariant());
    note.lines.reserve(rows.size());
    for (const ListRow &row : rows)
        note.lines.append(row);
    note.dateText = header.dateText;
    note.number = header.noteNumber;
    note.capitals = capitalsText;
    note.total = total;
    return note;
}

} // namespace velmora::delivery
