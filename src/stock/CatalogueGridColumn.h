#pragma once

#include "stock/CatalogueColumn.h"
#include "ui/ColumnSpec.h"

namespace velmora::stock {

// A grid column for a column of a product list: its field, title, width, whether it is
// shown and whether its title sorts. The window adds how its cells are typed.
inline ui::ColumnSpec gridColumn(const CatalogueColumn &c)
{
    ui::ColumnSpec s;
    s.field = c.field;
    s.title = c.title;
    s.width = c.width;
    s.visible = c.visible;
    s.sortable = c.sortable;
    return s;
}

} // namespace velmora::stock
