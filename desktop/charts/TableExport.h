#pragma once
// Tab-delimited export of a data grid: one CR LF line per row (the heading
// row 0 included), each cell trimmed and followed by a TAB. No quoting: a TAB
// inside a cell splits it.

#include <QString>

class QTableWidget;

// Writes every cell of Grid to FileName, replacing the file whole; clears
// TableOpenError. A file that cannot be written shows a message and gives
// false (an existing file is left as it was).
bool ExportStringGrid(const QString& FileName, const QTableWidget* Grid);
