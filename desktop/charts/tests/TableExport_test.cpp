#include "TableExport.h"

#include "ChartsTestSupport.h"

#include "ScriptedDialogs.h"

#include <QFile>
#include <QTableWidget>

using namespace charts_test;

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Fill(QTableWidget& grid, const std::vector<std::vector<const char*>>& rows)
{
    grid.setRowCount(static_cast<int>(rows.size()));
    grid.setColumnCount(rows.empty() ? 0 : static_cast<int>(rows[0].size()));
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c)
            if (rows[r][c])
                grid.setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
}

} // namespace

TEST(TableExport, CellsTrimmedEachFollowedByATab)
{
    SetBuiltInDefaults();
    const QString folder = MakeScratchFolder("table_export");
    const QString path = folder + "/table.txt";
    QTableWidget grid;
    // The heading row, a row of a, " b ", "", a cell never filled, and a
    // TAB inside a cell (not quoted: it splits the cell).
    Fill(grid, {{"Station", " TCE ", "Distance"}, {"a", " b ", ""}, {nullptr, "1.5", "x\ty"}});
    TableOpenError = true;
    EXPECT_TRUE(ExportStringGrid(path, &grid));
    EXPECT_FALSE(TableOpenError);
    EXPECT_EQ(FileBytes(path), QByteArray("Station\tTCE\tDistance\t\r\na\tb\t\t\r\n\t1.5\tx\ty\t\r\n"));

    // A second export to the same name leaves only the second.
    Fill(grid, {{"z"}});
    EXPECT_TRUE(ExportStringGrid(path, &grid));
    EXPECT_EQ(FileBytes(path), QByteArray("z\t\r\n"));

    // A grid without rows gives an empty file.
    grid.setRowCount(0);
    EXPECT_TRUE(ExportStringGrid(path, &grid));
    EXPECT_EQ(FileBytes(path), QByteArray());
}

TEST(TableExport, AFileThatCannotBeWritten)
{
    SetBuiltInDefaults();
    const QString folder = MakeScratchFolder("table_export_bad");
    QTableWidget grid;
    Fill(grid, {{"a"}});
    pd::ScriptedDialogs dlg;
    const QString path = folder + "/no such folder/table.txt";
    dlg.expectMessage("The file " + path + " could not be written.");
    EXPECT_FALSE(ExportStringGrid(path, &grid));
    EXPECT_FALSE(QFile::exists(path));
}
