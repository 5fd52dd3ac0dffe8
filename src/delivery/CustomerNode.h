#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora::delivery {

// One node of the customer tree as CustomerTree::loadAll lists it: nodes come depth
// first, each followed by its subtree, so `depth` alone rebuilds the tree.
struct CustomerNode {
    qint64 psid = 0;
    // The stored FatherId (0 at the top level). A node whose parent row is missing is
    // shown at the top level (depth 0) but keeps its stored value here.
    qint64 fatherId = 0;
    QString name;
    int depth = 0; // 0 for a top-level node
};

} // namespace velmora::delivery
