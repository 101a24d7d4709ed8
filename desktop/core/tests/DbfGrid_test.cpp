// The grid over a cached table: typing posts through the before-post handler,
// the insert and delete keys through theirs, an untouched new row is dropped,
// read-only columns, the pick list, the frozen state and row backgrounds; the
// check on leaving a box, never run while its window is being destroyed.
#include "CheckOnLeaving.h"
#include "CoreTestSupport.h"
#include "DbfGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

class DbfGridTest : public ::testing::Test {
protected:
    QString folder;
    pd::DbfTable table;
    TDbfGrid grid;

    void SetUp() override
    {
        folder = MakeScratchFolder(QString::fromStdString(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        MakeTable(folder, "LIST.dbf", {C("ID", 5), C("NAME", 20), C("UNIT", 10)}, {{"ByName", "NAME"}},
                  {{"00001", "Bravo", "mg/L"}, {"00002", "Alpha", "ug/L"}});
        SetTableProperties(table, folder, "LIST.dbf", "ByName", pd::DbfTableType::DBase, true);
        table.open();
        grid.SetTable(&table);
        grid.SetColumns({{"NAME", "Name", 100, false, {}},
                         {"UNIT", "Unit", 60, false, {"mg/L", "ug/L"}},
                         {"ID", "Id", 40, true, {}}});
        grid.resize(300, 200);
        grid.show();
    }
    void TearDown() override { table.close(); }
    QString Cell(int row, int col) { return grid.model()->index(row, col).data().toString(); }
};

TEST_F(DbfGridTest, TypedCellsPostThroughTheHandler)
{
    int refused = 0, posted = 0;
    grid.BeforePost = [&] {
        if (FieldTextTrimmed(table, "NAME").isEmpty()) {
            ++refused;
            table.cancel();
            return false;
        }
        return true;
    };
    grid.AfterPost = [&] { ++posted; };
    EXPECT_EQ(Cell(0, 0), "Alpha"); // the tag's order
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Unit");
    EXPECT_TRUE(grid.model()->setData(grid.model()->index(0, 0), "Zulu"));
    EXPECT_EQ(Cell(1, 0), "Zulu"); // moved to its place
    EXPECT_EQ(grid.CurrentRow(), 1);
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 0), ""));
    EXPECT_EQ(Cell(0, 0), "Bravo"); // the change was cancelled
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(posted, 1);
    // Read-only columns take no typing; the cache holds the change.
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(table.updatesPending());
}

TEST_F(DbfGridTest, AFieldCheckNormalisesOrRefusesTheTypedText)
{
    int posts = 0;
    grid.BeforePost = [&] {
        ++posts;
        return true;
    };
    grid.FieldSetText = [](const QString& field, QString& text) {
        if (field != "UNIT")
            return true;
        text = text.trimmed().toLower();
        return text.endsWith("/l");
    };
    EXPECT_TRUE(grid.model()->setData(grid.model()->index(0, 1), " MG/L "));
    EXPECT_EQ(Cell(0, 1), "mg/l");
    // A refused text leaves the row as it was and posts nothing.
    EXPECT_FALSE(grid.SetCells(0, {{"NAME", "Changed"}, {"UNIT", "furlongs"}}));
    EXPECT_EQ(Cell(0, 0), "Alpha");
    EXPECT_EQ(Cell(0, 1), "mg/l");
    EXPECT_EQ(table.state(), pd::DbfState::Browse);
    EXPECT_EQ(posts, 1);
}

TEST_F(DbfGridTest, InsertAndDeleteKeysGoThroughTheirHandlers)
{
    bool allowInsert = false, allowDelete = false;
    int deleteAsked = 0;
    grid.BeforeInsert = [&] { return allowInsert; };
    grid.BeforeDelete = [&] {
        ++deleteAsked;
        return allowDelete;
    };
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Insert);
    grid.setCurrentIndex(grid.model()->index(1, 0));
    QTest::keyClick(&grid, Qt::Key_Down); // past the last row
    EXPECT_EQ(grid.RowCount(), 2);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(deleteAsked, 1);
    EXPECT_EQ(table.recordCount(), 2);

    allowInsert = true;
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(table.state(), pd::DbfState::Insert);
    // Leaving the new row untouched drops it.
    EXPECT_TRUE(grid.GoToRow(0));
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(table.state(), pd::DbfState::Browse);
    // A typed new row is posted.
    ASSERT_TRUE(grid.InsertRow(true));
    EXPECT_TRUE(grid.SetCell(2, "NAME", "Charlie"));
    EXPECT_EQ(table.recordCount(), 3);

    allowDelete = true;
    ASSERT_TRUE(grid.GoToRow(0));
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(Cell(0, 0), "Bravo");
}

TEST_F(DbfGridTest, PickListFrozenStateAndRowBackground)
{
    grid.RowBackground = [](int row) { return row == 1 ? QColor(Qt::yellow) : QColor(); };
    EXPECT_EQ(grid.model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_FALSE(grid.model()->index(0, 0).data(Qt::BackgroundRole).isValid());

    grid.setCurrentIndex(grid.model()->index(0, 1));
    grid.edit(grid.model()->index(0, 1));
    auto* box = grid.findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "ug/L");

    grid.Freeze();
    EXPECT_TRUE(grid.Frozen());
    EXPECT_FALSE(grid.SetCell(0, "NAME", "Delta"));
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    grid.Unfreeze();
    EXPECT_TRUE(grid.SetCell(0, "NAME", "Delta"));
}

TEST(CheckOnLeaving, ARefusedTextIsPutBackAndTheBoxKeepsTheFocus)
{
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    QWidget window;
    auto* edit = new QLineEdit("12", &window);
    auto* other = new QLineEdit(&window);
    int checks = 0;
    CheckOnLeaving(edit, [&](const QString& text) {
        ++checks;
        return RealBoxCheck()(text);
    });
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QApplication::processEvents();
    edit->setText("1x");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList({"1x is not a valid number."}));
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(checks, 1); // the message did not run the check again
    EXPECT_TRUE(edit->hasFocus());

    dialogs.clearCalls();
    edit->setText("");
    EXPECT_FALSE(CheckEditNow(edit));
    EXPECT_EQ(dialogs.texts(), QStringList({"You must enter a valid number in this box."}));
    edit->setText("3.5");
    EXPECT_EQ(EnteredText(edit), "12");  // the text the box had when entered
    EXPECT_TRUE(CheckEditNow(edit));
    EXPECT_EQ(EnteredText(edit), "3.5");
    EXPECT_EQ(EnteredText(other), "");   // no check: its own text
    dialogs.clearCalls();
    EXPECT_EQ(IntegerBoxCheck()("3.5"), "3.5 is not a valid integer.");
    EXPECT_EQ(IntegerBoxCheck()(" 7 "), "");
}

// A window whose check reads one of its own members.
class LimitWindow : public QWidget {
public:
    LimitWindow(int& checks, QWidget* parent) : QWidget(parent)
    {
        edit = new QLineEdit("1", this);
        CheckOnLeaving(edit, [this, &checks](const QString& text) {
            ++checks;
            return text.toDouble() <= limit->toDouble() ? QString() : QStringLiteral("Too big.");
        });
    }
    QLineEdit* edit;
    std::unique_ptr<QString> limit = std::make_unique<QString>("10");
};

TEST(CheckOnLeaving, NeverRunsOnABoxWhoseWindowIsBeingDestroyed)
{
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    for (const bool insideAnother : {false, true}) {
        SCOPED_TRACE(insideAnother ? "a window inside a main window" : "a top-level window");
        int checks = 0;
        std::unique_ptr<QWidget> main;
        if (insideAnother)
            main = std::make_unique<QWidget>();
        auto* window = new LimitWindow(checks, main.get());
        QWidget* top = main ? main.get() : window;
        top->show();
        QApplication::setActiveWindow(top);
        window->edit->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(window->edit->hasFocus());
        window->edit->setText("99");  // would be refused on leaving
        delete window;
        EXPECT_EQ(checks, 0);
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
}

} // namespace
