/*
 * Keeps the customer hierarchy as rows that each name their parent, and turns them into a
 * depth-first list on loading. Names pass through one normalizing step before they are stored.
 * Operations that check before they write do both in one transaction, and leaving before commit()
 * is how they refuse or give up. Damaged parent links, whether missing or circular, are tolerated
 * in reading and in walking up the tree.
 */
#include "delivery/CustomerTree.h"

#include "core/TextWidth.h"
#include "core/UserError.h"
#include "data/Database.h"
#include "delivery/DeliveryTexts.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace velmora::delivery {

namespace {

bool isBlank(QChar c)
{
    // The first test catches control characters, which isSpace() does not all cover; the second
    // catches blanks beyond ASCII, such as the full-width space U+3000.
    return c.unicode() <= u' ' || c.isSpace();
}

QString trimBlanks(const QString &s)
{
    // The kept text is the half-open range from..to. For text made only of blanks, from runs up to
    // to, the second loop does nothing and the result is empty.
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isBlank(s.at(from)))
        ++from;
    while (to > from && isBlank(s.at(to - 1)))
        --to;
    return s.mid(from, to - from);
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

CustomerTree::CustomerTree(data::Database &db) : m_db(db) {}

QString CustomerTree::normalizeName(const QString &typed)
{
    // Trimming comes before the width check, so surrounding blanks do not count towards the limit.
    const QString name = trimBlanks(typed);
    core::checkWidth(u"客户名称"_s, maxNameChars, name);
    return name;
}

QVector<CustomerNode> CustomerTree::loadAll()
{
    struct Row {
        qint64 psid;
        qint64 fatherId;
        QString name;
    };
    QVector<Row> rows;
    QSqlQuery q = m_db.exec(data::SqlText(u"SELECT psid, FatherId, \"客户名称\" FROM cust ORDER BY psid"_s));
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toLongLong(), textOf(q.value(2))});
    q.finish();

    // Maps a key to its position in rows, since the steps below link rows by position.
    QHash<qint64, int> indexOf;
    indexOf.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        indexOf.insert(rows[i].psid, i);

    // Children of each row, in key order; top-level rows and rows whose parent is gone.
    QVector<QVector<int>> children(rows.size());
    QVector<int> roots;
    QVector<int> orphans;
    for (int i = 0; i < rows.size(); ++i) {
        // A NULL FatherId reads as 0 and so makes a top-level row.
        const qint64 father = rows[i].fatherId;
        if (father == 0)
            roots.append(i);
        else if (const auto it = indexOf.constFind(father); it != indexOf.constEnd())
            children[*it].append(i);
        else
            orphans.append(i);
    }

    QVector<CustomerNode> nodes;
    nodes.reserve(rows.size());
    QVector<bool> listed(rows.size(), false);
    QVector<std::pair<int, int>> stack; // (row, depth); iterative, a chain may be thousands deep
    // Lists one root and all it leads to. With keys 1 (parent 0), 2 and 3 (parent 1) and 4 (parent
    // 2), the output is 1, 2, 4, 3 at depths 0, 1, 2, 1. For two rows 5 and 7 that are each
    // other's parent, walk from 5 lists 5 at depth 0 and 7 at depth 1, then stops because 5 is
    // already listed.
    auto walk = [&](int root) {
        stack.append({root, 0});
        while (!stack.isEmpty()) {
            const auto [i, depth] = stack.takeLast();
            if (listed[i])
                continue;
            // Marked before the children are looked at, so a row that is its own parent is not
            // pushed again.
            listed[i] = true;
            nodes.append({rows[i].psid, rows[i].fatherId, rows[i].name, depth});
            const QVector<int> &kids = children[i];
            // Pushed in reverse because the stack gives back the last one first; the child with
            // the lowest key is thus listed first.
            for (auto it = kids.crbegin(); it != kids.crend(); ++it)
                if (!listed[*it])
                    stack.append({*it, depth + 1});
        }
    };
    for (int i : std::as_const(roots))
        walk(i);
    for (int i : std::as_const(orphans))
        walk(i);
    // What is left hangs in a loop of parents (or is its own parent): open each loop at
    // its lowest key so that no customer disappears from the tree.
    for (int i = 0; i < rows.size(); ++i)
        if (!listed[i])
            walk(i);
    return nodes;
}

bool CustomerTree::exists(qint64 psid)
{
    return m_db.scalar(data::SqlText(u"SELECT psid FROM cust WHERE psid = :p"_s).bind(u"p"_s, psid))
        .isValid();
}

std::optional<CustomerNode> CustomerTree::insert(qint64 fatherId, const QString &name)
{
    // Stores the name as given, so callers must normalize it first. The new psid comes back from
    // the insert itself, with no second query that another writer could disturb.
    const QVariant key =
        m_db.insert(data::SqlText(u"INSERT INTO cust (FatherId, \"客户名称\") VALUES (:f, :n)"_s)
                        .bind(u"f"_s, fatherId)
                        .bind(u"n"_s, name),
                    u"psid"_s);
    return CustomerNode{key.toLongLong(), fatherId, name, 0};
}

std::optional<CustomerNode> CustomerTree::addSibling(std::optional<qint64> selectedPsid, const QString &name)
{
    const QString stored = normalizeName(name);
    if (stored.isEmpty())
        return std::nullopt;
    // The parent is looked up and used in the same transaction. If the selected row has parent 3
    // and 3 exists, the new row gets parent 3; if 3 or the selected row itself is gone, it gets 0.
    data::Database::Transaction t(m_db);
    qint64 father = 0;
    if (selectedPsid) {
        const QVariant v = m_db.scalar(
            data::SqlText(u"SELECT FatherId FROM cust WHERE psid = :p"_s).bind(u"p"_s, *selectedPsid));
        // A parent that is gone shows its children at the top level; the sibling goes there too.
        if (!v.isNull() && v.toLongLong() != 0 && exists(v.toLongLong()))
            father = v.toLongLong();
    }
    auto node = insert(father, stored);
    t.commit();
    return node;
}

std::optional<CustomerNode> CustomerTree::addChild(std::optional<qint64> selectedPsid, const QString &name)
{
    const QString stored = normalizeName(name);
    if (stored.isEmpty())
        return std::nullopt;
    // No selection becomes parent 0, the top level.
    return insert(selectedPsid.value_or(0), stored);
}

std::optional<QString> CustomerTree::rename(qint64 psid, const QString &name)
{
    const QString stored = normalizeName(name);
    if (stored.isEmpty())
        return std::nullopt;
    // The name is held in two tables, and both updates must take effect together or the working
    // list would show the old name.
    data::Database::Transaction t(m_db);
    m_db.exec(data::SqlText(u"UPDATE cust SET \"客户名称\" = :n WHERE psid = :p"_s)
                  .bind(u"n"_s, stored)
                  .bind(u"p"_s, psid));
    m_db.exec(data::SqlText(u"UPDATE cust_sp SET \"客户名称\" = :n WHERE psid = :p"_s)
                  .bind(u"n"_s, stored)
                  .bind(u"p"_s, psid));
    t.commit();
    return stored;
}

void CustomerTree::remove(qint64 psid)
{
    // Checks and delete in one transaction, so a sub-customer added meanwhile by another
    // copy of the program cannot be orphaned.
    data::Database::Transaction t(m_db);
    // This check comes first, so a customer with both sub-customers and product rows is refused
    // for its sub-customers.
    if (m_db.scalar(data::SqlText(u"SELECT psid FROM cust WHERE FatherId = :p LIMIT 1"_s).bind(u"p"_s, psid))
            .isValid())
        throw core::UserError(u"该客户下有下级客户,不能删除该客户"_s, texts::question());
    if (m_db.scalar(data::SqlText(u"SELECT id FROM cust_sp WHERE psid = :p LIMIT 1"_s).bind(u"p"_s, psid))
            .isValid())
        throw core::UserError(u"该客户下有产品资料,不能删除该客户"_s, texts::question());
    m_db.exec(data::SqlText(u"DELETE FROM cust WHERE psid = :p"_s).bind(u"p"_s, psid));
    t.commit();
}

bool CustomerTree::isInSubtree(qint64 psid, qint64 ancestor)
{
    // Walk up from psid; a loop of parents or a missing parent ends the walk.
    QSet<qint64> seen;
    // If 9 lies under 4 and 4 under 1, asking whether 9 is in the subtree of 1 visits 9, 4 and 1
    // and answers true. Asking whether 1 is in the subtree of 9 visits 1, reaches parent 0 and
    // answers false.
    qint64 p = psid;
    while (p != 0 && !seen.contains(p)) {
        if (p == ancestor)
            return true;
        seen.insert(p);
        // On engines with row locks, forUpdate() holds each row on the path, so that within
        // move()'s transaction the path cannot change between this check and the update.
        const QVariant father = m_db.scalar(
            data::SqlText(u"SELECT FatherId FROM cust WHERE psid = :p"_s + m_db.dialect().forUpdate())
                .bind(u"p"_s, p));
        if (!father.isValid())
            break;
        p = father.toLongLong();
    }
    return false;
}

bool CustomerTree::move(qint64 draggedPsid, qint64 targetPsid)
{
    data::Database::Transaction t(m_db);
    // The walk starts at the target: meeting the dragged customer on the way up means the move
    // would close a loop. A drop on itself is caught at the first step.
    if (isInSubtree(targetPsid, draggedPsid))
        throw core::UserError(u"不能把客户移到它自己或它的下级客户下面"_s, texts::question());
    if (!exists(targetPsid))
        return false;
    QSqlQuery q = m_db.exec(data::SqlText(u"UPDATE cust SET FatherId = :t WHERE psid = :s"_s)
                                .bind(u"t"_s, targetPsid)
                                .bind(u"s"_s, draggedPsid));
    // No row was updated, so the dragged customer is gone; the transaction ends without a commit.
    if (q.numRowsAffected() < 1)
        return false;
    q.finish();
    t.commit();
    return true;
}

CustomerRow CustomerTree::loadRow(qint64 psid)
{
    QSqlQuery q = m_db.exec(
        data::SqlText(u"SELECT psid, FatherId, \"客户名称\", \"送货地址\", \"联系电话\", \"送货车牌\","_s)
            .add(u" \"开单人员\", \"发货方式\", \"业务员\", \"收款方式\", \"客户编号\", \"备注\","_s)
            .add(u" \"预存金额\" FROM cust WHERE psid = :p"_s)
            .bind(u"p"_s, psid));
    // Starts with psid 0, which is what the caller gets when no row matches. The positions read
    // below must follow the column order of the SELECT.
    CustomerRow row;
    if (!q.next())
        return row;
    row.psid = q.value(0).toLongLong();
    row.fatherId = q.value(1).toLongLong();
    row.name = textOf(q.value(2));
    row.address = textOf(q.value(3));
    row.phone = textOf(q.value(4));
    row.plate = textOf(q.value(5));
    row.writer = textOf(q.value(6));
    row.shipping = textOf(q.value(7));
    row.salesperson = textOf(q.value(8));
    row.payment = textOf(q.value(9));
    row.code = textOf(q.value(10));
    row.remark = textOf(q.value(11));
    // NULL stays distinct from a stored amount of 0.
    if (!q.value(12).isNull())
        row.prepaid = q.value(12).toDouble();
    q.finish();
    return row;
}

} // namespace velmora::delivery
