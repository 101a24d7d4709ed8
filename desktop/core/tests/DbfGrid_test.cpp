// The grid over a cached table: typing posts through the before-post handler,
// the insert and delete keys through theirs, an untouched new row is dropped,
// read-only columns, the pick list, the frozen state and row backgrounds; the
// keys of a spreadsheet typed into the grid inside a dialog; the check on
// leaving a box, never run while its window is being destroyed.
#include "CheckOnLeaving.h"
#include "CoreTestSupport.h"
#include "DbfGrid.h"

#include "../../testsupport/GridKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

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
    ASSERT_TRUE(gridkeys::FocusReady(&grid));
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
    // A cell's own colour and hint go before the row's.
    grid.CellBackground = [](int row, int column) { return row == 1 && column == 1 ? QColor(Qt::red) : QColor(); };
    grid.CellToolTip = [](int row, int column) { return row == 1 && column == 1 ? QString("why") : QString(); };
    EXPECT_EQ(grid.model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(grid.model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(grid.model()->index(1, 1).data(Qt::ToolTipRole).toString(), "why");
    EXPECT_FALSE(grid.model()->index(1, 0).data(Qt::ToolTipRole).isValid());
    grid.CellBackground = nullptr;
    grid.CellToolTip = nullptr;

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

// The grid in a dialog with a default button, typed into by keys alone.
class DbfGridKeysTest : public ::testing::Test {
protected:
    QString folder;
    pd::DbfTable table;
    QDialog dialog;
    TDbfGrid* grid = nullptr;
    QPushButton* ok = nullptr;
    int okPressed = 0;
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};

    void SetUp() override
    {
        folder = MakeScratchFolder(QString::fromStdString(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        MakeTable(folder, "LIST.dbf", {C("ID", 5), C("NAME", 20), C("UNIT", 10)}, {{"ByName", "NAME"}},
                  {{"00001", "Bravo", "mg/L"}, {"00002", "Alpha", "ug/L"}, {"00003", "Delta", "mg/L"}});
        SetTableProperties(table, folder, "LIST.dbf", "ByName", pd::DbfTableType::DBase, true);
        table.open();
        auto* layout = new QVBoxLayout(&dialog);
        grid = new TDbfGrid;
        ok = new QPushButton("OK");
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { ++okPressed; });
        layout->addWidget(grid);
        layout->addWidget(ok);
        grid->SetTable(&table);
        grid->SetColumns({{"NAME", "Name", 100, false, {}},
                          {"ID", "Id", 40, true, {}},
                          {"UNIT", "Unit", 60, false, {"mg/L", "ug/L"}}});
        grid->BeforePost = [this] {
            if (FieldTextTrimmed(table, "NAME").startsWith('X')) {
                ShowMessage("No X names.");
                table.cancel();
                return false;
            }
            return true;
        };
        grid->BeforeInsert = [] { return true; };
        dialog.resize(400, 300);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(gridkeys::FocusReady(grid));
        grid->SetCurrentCell(0, 0);
        QApplication::processEvents();
    }
    void TearDown() override { table.close(); }
    QString Cell(int row, int col) { return grid->model()->index(row, col).data().toString(); }
    std::pair<int, int> Current() { return {grid->currentIndex().row(), grid->currentIndex().column()}; }
    // The rows stored in the file, read back through the table engine.
    QStringList Stored()
    {
        table.applyUpdates();
        grid->SetTable(nullptr);
        table.close();
        pd::DbfTable t;
        SetTableProperties(t, folder, "LIST.dbf", "ByName");
        t.open();
        QStringList rows;
        for (t.first(); !t.eof(); t.next())
            rows << FieldTextTrimmed(t, "NAME") + "/" + FieldTextTrimmed(t, "UNIT");
        t.close();
        return rows;
    }
};

TEST_F(DbfGridKeysTest, EnterTabAndShiftTabStoreEveryValueWhereItWasTyped)
{
    using namespace gridkeys;
    // Alpha renamed: the row moves to its place and keeps the cursor there;
    // Enter does not go on to the row below it.
    Enter("Charlie");
    EXPECT_EQ(Cell(1, 0), "Charlie");
    EXPECT_EQ(Current(), std::make_pair(1, 0));
    EXPECT_EQ(grid->CurrentRow(), 1);
    Press(Qt::Key_Down);
    EXPECT_EQ(Current(), std::make_pair(2, 0));
    EXPECT_TRUE(grid->hasFocus());
    Enter("Echo", Qt::Key_Tab); // the read-only Id is passed over
    EXPECT_EQ(Current(), std::make_pair(2, 2));
    Enter("ug/L", Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Current(), std::make_pair(2, 0));
    Enter("Zulu", Qt::Key_Escape); // abandoned
    EXPECT_EQ(Cell(2, 0), "Echo");
    EXPECT_FALSE(grid->Editing());
    // Enter and Escape on a cell not being edited stay in the grid.
    Press(Qt::Key_Return);
    Press(Qt::Key_Escape);
    EXPECT_EQ(okPressed, 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Current(), std::make_pair(2, 0));
    // Keys without typing: Tab wraps to the next row, Shift+Tab back, arrows.
    grid->SetCurrentCell(0, 2);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Current(), std::make_pair(1, 0));
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Current(), std::make_pair(0, 2));
    Press(Qt::Key_Down);
    Press(Qt::Key_Home);
    EXPECT_EQ(Current(), std::make_pair(1, 0));
    EXPECT_EQ(grid->CurrentRow(), 1);
    Enter("Foxtrot");
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(Stored(), QStringList({"Bravo/mg/L", "Echo/ug/L", "Foxtrot/ug/L"}));
}

// A click or an arrow key that ends the typing in a row the post moves to
// another place does not take the row now at the old place: the posted row
// stays current, and the text typed next goes to it.
TEST_F(DbfGridKeysTest, ARowMovedByItsPostStaysCurrentAfterAClickOrAnArrow)
{
    using namespace gridkeys;
    const struct {
        const char *typed, *then;
        std::function<void()> leave;
    } cases[] = {
        {"Echo", "Foxtrot", [this] {
             const QRect second = grid->visualRect(grid->model()->index(1, 0));
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
             QApplication::processEvents();
         }},
        {"Golf", "Hotel", [] { Press(Qt::Key_Down); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        grid->SetCurrentCell(0, 0);
        Type(c.typed);
        c.leave();
        EXPECT_EQ(Current(), std::make_pair(2, 0));
        EXPECT_EQ(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->currentIndex()});
        EXPECT_EQ(Cell(2, 0), c.typed);
        Enter(c.then);
        EXPECT_EQ(Cell(2, 0), c.then);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(Stored(), QStringList({"Delta/mg/L", "Foxtrot/ug/L", "Hotel/mg/L"}));
}

TEST_F(DbfGridKeysTest, ARefusedCellStaysWithTheTypedTextForCorrection)
{
    using namespace gridkeys;
    grid->SetCurrentCell(1, 0); // Bravo
    Enter("Xray");
    EXPECT_EQ(dialogs.texts(), QStringList({"No X names."}));
    EXPECT_EQ(Current(), std::make_pair(1, 0));
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "Xray");
    Press(Qt::Key_A, Qt::ControlModifier);
    Enter("Kilo");
    EXPECT_EQ(Cell(1, 0), "Delta");
    EXPECT_EQ(Cell(2, 0), "Kilo");
    EXPECT_EQ(Current(), std::make_pair(2, 0)); // the last row: Enter stays
    // A new row refused stays, blank, with the typed text.
    Press(Qt::Key_Down);
    EXPECT_EQ(grid->RowCount(), 4);
    Enter("Xavier", Qt::Key_Tab);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(Current(), std::make_pair(3, 0));
    line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "Xavier");
    Press(Qt::Key_A, Qt::ControlModifier);
    Enter("Zed", Qt::Key_Tab);
    EXPECT_EQ(Current(), std::make_pair(3, 2));
    EXPECT_EQ(Stored(), QStringList({"Alpha/ug/L", "Delta/mg/L", "Kilo/mg/L", "Zed/"}));
}

TEST_F(DbfGridKeysTest, CurrentCellAndFocusOutliveDeleteAndReload)
{
    using namespace gridkeys;
    grid->SetCurrentCell(1, 2); // Bravo's unit
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(Current(), std::make_pair(1, 2)); // the next row, Delta
    EXPECT_EQ(grid->CurrentRow(), 1);
    EXPECT_EQ(FieldTextTrimmed(table, "NAME"), "Delta");
    grid->Reload();
    EXPECT_EQ(Current(), std::make_pair(1, 2));
    EXPECT_TRUE(grid->hasFocus());
    Enter("ug/L");
    EXPECT_EQ(Stored(), QStringList({"Alpha/ug/L", "Delta/ug/L"}));
}

// Ctrl+Tab and Ctrl+Shift+Tab leave the grid from any cell, a cell being
// typed in included (its value is kept); plain Tab stays in the grid.
TEST_F(DbfGridKeysTest, CtrlTabLeavesTheGridFromAnyCell)
{
    using namespace gridkeys;
    auto* after = new QLineEdit; // after OK in the focus chain
    dialog.layout()->addWidget(after);
    const struct {
        Qt::KeyboardModifiers modifiers;
        QWidget* to;
    } cases[] = {{Qt::ControlModifier, ok}, {Qt::ControlModifier | Qt::ShiftModifier, after}};
    for (const auto& c : cases) {
        grid->setFocus();
        grid->SetCurrentCell(1, 0);
        Press(Qt::Key_Tab);
        EXPECT_EQ(Current(), std::make_pair(1, 2));
        EXPECT_EQ(QApplication::focusWidget(), grid);
        Press(Qt::Key_Tab, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.to);
        EXPECT_EQ(Current(), std::make_pair(1, 2));
    }
    grid->setFocus();
    grid->SetCurrentCell(0, 0); // Alpha
    Type("Golf");
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), ok);
    EXPECT_FALSE(grid->Editing());
    grid->setFocus();
    grid->SetCurrentCell(0, 2); // Bravo's unit
    Type("ug/L");
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(okPressed, 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(Stored(), QStringList({"Bravo/ug/L", "Delta/mg/L", "Golf/ug/L"}));
}

// A grid of fixed rows stays on its last row on Down without asking to
// append (a refusal there would take the keys typed next); Insert still asks.
TEST_F(DbfGridKeysTest, DownOnTheLastFixedRowStaysAndKeepsTheTyping)
{
    using namespace gridkeys;
    int asked = 0;
    grid->FixedRows = true;
    grid->BeforeInsert = [&] {
        ++asked;
        ShowMessage("No new rows.");
        return false;
    };
    grid->SetCurrentCell(1, 2); // Bravo's unit
    Enter("ug/L");
    EXPECT_EQ(Current(), std::make_pair(2, 2));
    Press(Qt::Key_Down);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Current(), std::make_pair(2, 2));
    Enter("ug/L");
    EXPECT_EQ(Current(), std::make_pair(2, 2));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    Press(Qt::Key_Insert);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialogs.texts(), QStringList({"No new rows."}));
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(Stored(), QStringList({"Alpha/ug/L", "Bravo/ug/L", "Delta/ug/L"}));
}

// An arrow at the edge with a cell being typed in ends the edit first: Down
// on the last row stores the cell, then appends a row where the grid may
// (else beeps); a refused cell keeps its text; Up on the first row stores
// and beeps.
TEST_F(DbfGridKeysTest, ArrowsAtTheEdgeEndTheEditFirst)
{
    using namespace gridkeys;
    int beeps = 0;
    QObject::connect(grid, &TDbfGrid::Beeped, &dialog, [&] { ++beeps; });
    grid->SetCurrentCell(2, 0); // Delta, the last row
    Type("Echo");
    Press(Qt::Key_Down);
    EXPECT_EQ(Cell(2, 0), "Echo");
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(Current(), std::make_pair(3, 0));
    Enter("Foxtrot");
    EXPECT_EQ(beeps, 1); // Enter on the last row
    // Refused: the message, the cell with its text, no new row.
    Type("Xray");
    Press(Qt::Key_Down);
    EXPECT_EQ(dialogs.texts(), QStringList({"No X names."}));
    EXPECT_EQ(grid->RowCount(), 4);
    ASSERT_TRUE(grid->Editing());
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "Xray");
    Press(Qt::Key_Escape);
    grid->SetCurrentCell(0, 0); // Alpha
    Type("Able");
    Press(Qt::Key_Up);
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(beeps, 2);
    // No row may be added: Down on the last row stores and beeps.
    grid->BeforeInsert = [] { return false; };
    grid->SetCurrentCell(3, 0);
    Type("Golf");
    Press(Qt::Key_Down);
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(beeps, 3);
    Enter("Hotel");
    EXPECT_EQ(beeps, 4);
    EXPECT_EQ(Stored(), QStringList({"Able/ug/L", "Bravo/mg/L", "Echo/mg/L", "Hotel/"}));
}

// A new row starts in its first editable column; text typed on a read-only
// cell goes to the row's next editable cell.
TEST_F(DbfGridKeysTest, NewRowsAndReadOnlyCellsTakeTheTextInAnEditableCell)
{
    using namespace gridkeys;
    grid->SetCurrentCell(2, 2); // Delta's unit, the last row
    Press(Qt::Key_Down);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(Current(), std::make_pair(3, 0));
    Enter("Echo", Qt::Key_Tab);
    EXPECT_EQ(Current(), std::make_pair(3, 2));
    grid->SetCurrentCell(0, 1); // Alpha's read-only id
    Enter("mg/L", Qt::Key_Tab);    // into Alpha's unit, then on to Bravo
    EXPECT_EQ(Current(), std::make_pair(1, 0));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(Stored(), QStringList({"Alpha/mg/L", "Bravo/mg/L", "Delta/mg/L", "Echo/"}));
}

// Return and Enter press the focused push or tool button of any window (the
// program's buttons are no auto-default ones); the grid keeps its Return, and
// a check box is not a button to press.
TEST_F(DbfGridKeysTest, ReturnPressesTheFocusedButtonInEveryWindow)
{
    using namespace gridkeys;
    QWidget plain; // a window that is no dialog
    auto* plainButton = new QPushButton("Start", &plain);
    auto* tool = new QToolButton(&plain);
    tool->setFocusPolicy(Qt::StrongFocus);
    auto* check = new QCheckBox("Index on?", &plain);
    (new QVBoxLayout(&plain))->addWidget(plainButton);
    plain.layout()->addWidget(tool);
    plain.layout()->addWidget(check);
    QPushButton* append = NamedButton(nullptr, "AppendBtn", "Append");
    dialog.layout()->addWidget(append);
    append->show();
    int appended = 0, started = 0, tooled = 0;
    QObject::connect(append, &QPushButton::clicked, &dialog, [&] { ++appended; });
    QObject::connect(plainButton, &QPushButton::clicked, &plain, [&] { ++started; });
    QObject::connect(tool, &QToolButton::clicked, &plain, [&] { ++tooled; });
    const struct {
        QWidget* Window;
        QWidget* Focus;
        Qt::Key Key;
        int* Count;
    } cases[] = {{&dialog, append, Qt::Key_Return, &appended}, {&dialog, append, Qt::Key_Enter, &appended},
                 {&dialog, ok, Qt::Key_Return, &okPressed},   {&plain, plainButton, Qt::Key_Return, &started},
                 {&plain, tool, Qt::Key_Return, &tooled}};
    plain.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Focus->metaObject()->className());
        QApplication::setActiveWindow(c.Window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.Window));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            c.Focus->setFocus(); // once shown
            return c.Focus->hasFocus();
        }));
        const int before = *c.Count, okBefore = okPressed;
        Press(c.Key);
        EXPECT_EQ(*c.Count, before + 1);
        if (c.Count != &okPressed) {
            EXPECT_EQ(okPressed, okBefore); // not the dialog's default button
        }
    }
    check->setFocus();
    Press(Qt::Key_Return);
    EXPECT_FALSE(check->isChecked());
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
    const int okBefore = okPressed;
    Press(Qt::Key_Return);
    EXPECT_EQ(okPressed, okBefore);
    EXPECT_EQ(appended, 2);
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
template <class Base>
class LimitWindow : public Base {
public:
    LimitWindow(int& checks, QWidget* parent) : Base(parent)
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

// Deleted while shown with a refused text in its focused box: the focus
// changes while the window's members are gone (a dialog is hidden by
// ~QDialog before Qt's own teardown starts), and the check must not run.
TEST(CheckOnLeaving, NeverRunsOnABoxWhoseWindowIsBeingDestroyed)
{
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    enum Kind { TopLevel, InsideAnother, ShownDialog };
    for (const Kind kind : {TopLevel, InsideAnother, ShownDialog}) {
        SCOPED_TRACE(kind == TopLevel ? "a top-level window" : kind == InsideAnother ? "a window inside a main window"
                                                                                      : "a shown dialog");
        int checks = 0;
        std::unique_ptr<QWidget> main;
        if (kind == InsideAnother)
            main = std::make_unique<QWidget>();
        QWidget* window = nullptr;
        QLineEdit* edit = nullptr;
        if (kind == ShownDialog) {
            auto* dialog = new LimitWindow<QDialog>(checks, nullptr);
            window = dialog;
            edit = dialog->edit;
        } else {
            auto* plain = new LimitWindow<QWidget>(checks, main.get());
            window = plain;
            edit = plain->edit;
        }
        QWidget* top = main ? main.get() : window;
        top->show();
        QApplication::setActiveWindow(top);
        edit->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(edit->hasFocus());
        edit->setText("99");  // would be refused on leaving
        delete window;
        QApplication::processEvents();
        EXPECT_EQ(checks, 0);
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
}

// Closing a window is no leaving of its box: no message after the window is gone.
TEST(CheckOnLeaving, ClosingTheWindowRunsNoCheck)
{
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    int checks = 0;
    LimitWindow<QDialog> dialog(checks, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.edit->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(dialog.edit->hasFocus());
    dialog.edit->setText("99");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace
