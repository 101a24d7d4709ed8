/*
 * Writes a grid to a tab-delimited text file, building every line in memory and saving once at the
 * end.
 */
#include "TableExport.h"

#include "Declare.h"
#include "GeneralUtils.h"
#include "ReadTXT.h"

#include <QTableWidget>

bool ExportStringGrid(const QString& FileName, const QTableWidget* Grid)
{
    TableOpenError = false;
    TTextWriter F;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        QString line;
        for (int col = 0; col < Grid->columnCount(); ++col) {
            // A cell without an item adds no text, but its TAB is still written, so the columns
            // stay aligned.
            if (const QTableWidgetItem* item = Grid->item(row, col))
                line += item->text().trimmed();
            line += QLatin1Char('\t');
        }
        F.WriteLine(line);
    }
    if (!F.SaveToFile(FileName)) {
        ShowMessage(QStringLiteral("The file ") + FileName + QStringLiteral(" could not be written."));
        return false;
    }
    TableOpenError = false;
    return true;
}
