#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace velmora::ui {

// One column of a DataGrid: which field of the row it shows and how.
// Designed for designated initialisers:
//   {.field = u"数量"_s, .title = u"数量"_s, .width = 50, .footer = ColumnSpec::Footer::Sum}
struct ColumnSpec {
    enum class Footer { None, Sum, Count, Text };

    QString field{};
    QString title{}; // empty shows the field name; "a|b" shows two lines
    int width = 80;  // pixels
    bool visible = true;
    bool readOnly = false;
    QStringList pickList{}; // non-empty: edited through a combo box of these values
    bool ellipsis = false;  // a "..." button that emits DataGrid::ellipsisClicked
    Footer footer = Footer::None;
    QString footerText{};     // Footer::Text
    int decimals = -1;        // fixed decimals; -1 shows the value as it is
    QString displayFormat{};  // "0.00", "#,##0.00", "#,##0.00;-#,##0.00;#" (third section: zero)
    Qt::Alignment align = {}; // empty: numbers right, everything else left

    // Beyond the basics.
    bool sortable = false;       // the title is a sort button (DataGrid::sortRequested)
    bool pickListColumn = false; // combo editor even while pickList is still empty
    bool freeText = true;        // a pick-list column also takes typed text
    bool numeric = false;        // edits are stored as numbers (also implied by Sum, decimals, format)
    bool hideZero = false;       // a value of 0 shows as an empty cell
    bool code = false;           // codes and barcodes: typed with the input method off
    int maxLength = 0;   // text cells: longer typing is refused in the editor (WidthValidator); 0: no limit
    QColor titleColor{}; // invalid: the normal text colour
    QColor footerColor{};
    QColor background{};            // cell background; invalid: the row's (a row colour still wins)
    Qt::Alignment footerAlign = {}; // empty: as the column

    QString shownTitle() const { return title.isEmpty() ? field : title; }
    // Number and code cells are typed in Latin characters: no Chinese input method.
    bool latinInput() const { return code || isNumeric(); }
    bool hasPickList() const { return pickListColumn || !pickList.isEmpty(); }
    bool isNumeric() const
    {
        return numeric || footer == Footer::Sum || decimals >= 0 || !displayFormat.isEmpty();
    }
};

} // namespace velmora::ui
