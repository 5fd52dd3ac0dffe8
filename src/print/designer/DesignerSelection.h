#pragma once

#include <QList>

namespace velmora::print {

// Addresses one object of the designer's current page: band index and object index in the
// page's model order (not the display order).
struct ObjectRef {
    int band = -1;
    int index = -1;

    bool isValid() const { return band >= 0 && index >= 0; }
    bool operator==(const ObjectRef &) const = default;
    auto operator<=>(const ObjectRef &) const = default;
};

// What is selected in the designer: some objects, or one band, on one page.
struct DesignerSelection {
    int page = 0;
    QList<ObjectRef> objects;
    int band = -1; // a selected band strip; only when no object is selected

    bool isEmpty() const { return objects.isEmpty() && band < 0; }
    bool operator==(const DesignerSelection &) const = default;
};

} // namespace velmora::print
