#pragma once

#include <QString>

namespace velmora::stock {

// One column of the catalogue list: the stored field, its title, its width in
// pixels, whether it is shown, and whether its title sorts the list.
struct CatalogueColumn {
    QString field;
    QString title;
    int width = 80;
    bool visible = true;
    bool sortable = false;
};

} // namespace velmora::stock
