#pragma once

#include "delivery/CustomerNode.h"
#include "delivery/CustomerRow.h"

#include <QString>
#include <QVector>
#include <optional>

namespace velmora::data {
class Database;
}

namespace velmora::delivery {

// The customer tree kept in `cust`: loading it, adding, renaming, deleting and moving
// customers. Customers are always addressed by their key psid, never by their name,
// because names need not be unique.
//
// Refusals are core::UserError with the exact message and caption; database failures
// are data::DbError. The database must outlive the service.
class CustomerTree {
  public:
    // Longest name stored: what the column holds, in characters.
    static constexpr int maxNameChars = 250;

    explicit CustomerTree(data::Database &db);

    // Every customer, read in one statement, depth first: each node is followed by its
    // subtree, children of a parent in key order (the order they were added). A node whose
    // parent row no longer exists, and a node caught in a loop of parents, is listed at the
    // top level after the proper top-level nodes, so every row appears exactly once.
    QVector<CustomerNode> loadAll();

    // The name as it is stored: trimmed of blanks (full-width ones too). A longer name
    // than maxNameChars is refused (UserError with the width message), never cut.
    static QString normalizeName(const QString &typed);

    // Adds a customer at the level of the selected one (top level with no selection, or
    // when the selected one's parent no longer exists). Nothing when the normalized name is
    // empty. Returns the new node (depth left at 0: the caller knows where it goes).
    std::optional<CustomerNode> addSibling(std::optional<qint64> selectedPsid, const QString &name);
    // Adds a customer under the selected one (top level with no selection).
    std::optional<CustomerNode> addChild(std::optional<qint64> selectedPsid, const QString &name);

    // Gives the customer and the working-list rows picked for it (cust_sp.psid) the new
    // name, in one transaction. Saved notes keep their name. Returns the stored name, or
    // nothing (no change) when the normalized name is empty.
    std::optional<QString> rename(qint64 psid, const QString &name);

    // Deletes the customer. Refuses (UserError, caption "提示信息") while it has
    // sub-customers or working-list rows picked for it. Saved notes are not touched.
    void remove(qint64 psid);

    // Whether `psid` is `ancestor` itself or lies in its subtree, as stored.
    bool isInSubtree(qint64 psid, qint64 ancestor);

    // Makes the dragged customer a child of the target; its subtree moves with it.
    // Refuses (UserError) a drop on itself or inside its own subtree. Returns false,
    // changing nothing, when either customer no longer exists.
    bool move(qint64 draggedPsid, qint64 targetPsid);

    // The whole row of one customer; an invalid row (psid 0) when there is none.
    CustomerRow loadRow(qint64 psid);

  private:
    std::optional<CustomerNode> insert(qint64 fatherId, const QString &name);
    bool exists(qint64 psid);

    data::Database &m_db;
};

} // namespace velmora::delivery
