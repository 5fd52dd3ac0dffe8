#pragma once

#include "office/WorkbookExport.h"

#include <QString>

namespace velmora::ui {

class DataGrid;

// Sends a grid to a new Excel workbook: its shown columns in order under their titles
// (blanks removed), every row from the first to the last as plain texts, the title in C1.
// Opens the file with the desktop's spreadsheet program. Throws core::UserError when the
// file cannot be written; the result's notice() tells the user where the file is.
office::ExportResult ExportGridToExcel(const DataGrid &grid, const QString &title,
                                       const office::ExportOptions &options = {});

} // namespace velmora::ui
