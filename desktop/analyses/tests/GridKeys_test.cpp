// Every grid window of the program typed into by keys alone, on a private copy
// of the example site: a value and Enter, the next and Tab, the next and
// Shift+Tab, one more abandoned with Escape, then OK. Each value must be
// stored where it was typed (read back by showing the window again), a
// refused value keeps its cell with the typed text, and no item view may warn
// about its editors (the test main fails the test on such a warning).
#include "FO_SequentialForm.h"

#include "Commands.h"
#include "DataModules.h"
#include "DbfGrid.h"
#include "GWElevRound.h"
#include "ProjChemicals.h"
#include "ProjCoords.h"
#include "ProjGWElevRoundsDesc.h"
#include "ProjMCLs.h"
#include "ProjRegionsDesc.h"
#include "ProjRoundsDesc.h"
#include "ProjStations.h"
#include "RegionsData.h"
#include "RoundSingleColumn.h"
#include "ScriptedDialogs.h"

#include "../../testsupport/GridKeys.h"
#include "ExampleSiteTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

using namespace projdb_test;
using namespace gridkeys;

namespace {

struct GridCase {
    const char* Name;
    std::function<void()> Open; // shows the window modally
    QString KeyField;           // the column naming a row; empty: the row number
    int Row, Column;            // the first cell typed into
    // Typed and confirmed with Enter, Tab and Shift+Tab; an empty text picks
    // the last entry of the column's pick list.
    QStringList Values;
    std::function<QString(TDbfGrid*)> Refused; // a text the first cell refuses
    bool Scratch = false; // a tool on a scratch table: read before OK
    // Names typed into new rows first (a list with too few rows).
    QStringList Appended = {};
    int RefusedColumn = -1; // -1: Column
};

struct Typed {
    QString Key, Field, Value;
};

class GridKeysTest : public ProjDbTest {
protected:
    void SetUp() override
    {
        ProjDbTest::SetUp();
        RegisterProjectDbCommands();
        ASSERT_NO_FATAL_FAILURE(analyses_test::OpenExampleSiteCopy(proj, prog));
    }
    void TearDown() override
    {
        UnregisterProjectDbCommands();
        ProjDbTest::TearDown();
    }

    QString FirstID(const QString& table, const QString& field)
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, table, QString());
        t.open();
        t.first();
        const QString id = t.eof() ? QString() : FieldTextTrimmed(t, field);
        t.close();
        return id;
    }

    // Runs `body` while the case's window is shown; the window is closed
    // afterwards if the body left it open.
    static void WhileShown(const GridCase& c, const std::function<void(QDialog*, TDbfGrid*)>& body)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ran = true;
            if (!dialog) {
                ADD_FAILURE() << c.Name << ": no window";
                return;
            }
            QApplication::setActiveWindow(dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            auto* grid = dialog->findChild<TDbfGrid*>();
            if (!grid)
                ADD_FAILURE() << c.Name << ": no grid";
            else
                body(dialog, grid);
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        c.Open();
        EXPECT_TRUE(ran) << c.Name;
    }
    static void ClickOK(QDialog* dialog)
    {
        QPushButton* ok = dialog->findChild<QPushButton*>("OKBtn");
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (!ok && b->text() == "OK")
                ok = b;
        ASSERT_NE(ok, nullptr);
        ok->click();
    }
    // The text of the cell editor that has the focus.
    static QString EditorText()
    {
        QWidget* w = QApplication::focusWidget();
        for (; w; w = w->parentWidget())
            if (auto* box = qobject_cast<QComboBox*>(w))
                return box->currentText();
        if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            return line->text();
        return "(no editor)";
    }
    // The grid focused, with the rows the case adds.
    static void Prepare(QDialog* dialog, TDbfGrid* grid, const GridCase& c)
    {
        ASSERT_TRUE(FocusReady(grid)) << c.Name;
        for (const QString& name : c.Appended) {
            dialog->findChild<QPushButton*>("AppendBtn")->click();
            Enter(name);
        }
    }
    static QString Key(TDbfGrid* grid, const GridCase& c, int row)
    {
        return c.KeyField.isEmpty() ? QString::number(row) : grid->CellText(row, c.KeyField).trimmed();
    }
    static int RowOf(TDbfGrid* grid, const GridCase& c, const QString& key)
    {
        for (int r = 0; r < grid->RowCount(); ++r)
            if (Key(grid, c, r) == key)
                return r;
        return -1;
    }
    // Types into the current cell and confirms with a key; notes where it went.
    static void TypeInto(TDbfGrid* grid, const GridCase& c, QString value, Qt::Key key,
                         Qt::KeyboardModifiers modifiers, std::vector<Typed>& typed)
    {
        const QModelIndex at = grid->currentIndex();
        ASSERT_TRUE(at.isValid()) << c.Name;
        const TDbfGridColumn& col = grid->Columns()[size_t(at.column())];
        if (value.isEmpty())
            value = col.PickList.value(col.PickList.size() - 1);
        const QString k = col.Field == c.KeyField ? value : Key(grid, c, at.row());
        Enter(value, key, modifiers);
        typed.push_back({k, col.Field, value});
    }
    void CheckStored(const GridCase& c, const std::vector<Typed>& typed, TDbfGrid* grid)
    {
        for (const Typed& t : typed) {
            const int r = RowOf(grid, c, t.Key);
            ASSERT_GE(r, 0) << c.Name << ": no row " << t.Key.toStdString();
            EXPECT_EQ(grid->CellText(r, t.Field).trimmed(), t.Value) << c.Name << " " << t.Key.toStdString();
        }
    }

    std::vector<GridCase> Cases()
    {
        const QString event = FirstID("RND_CHEM.dbf", "RNC_ID");
        const QString series = FirstID("GRP_REG.dbf", "GRR_ID");
        const QString gwEvent = FirstID("RND_GWE.dbf", "RNG_ID");
        auto otherName = [](const QString& field) {
            return [field](TDbfGrid* g) { return g->CellText(1, field).trimmed(); };
        };
        auto text = [](const QString& t) { return [t](TDbfGrid*) { return t; }; };
        TColumnGridConfig eventData;
        eventData.DataTable = "RNC" + event + ".dbf";
        eventData.ListID = event;
        eventData.ColumnKind = "CHEMICALS";
        eventData.StnTemplateID = eventData.ChemTemplateID = "00000";
        return {
            {"station list", [] { GetProjStationsForm()->Execute(); }, "STN_NAME", 0, 0,
             {"AAA-1", "AAA-2", "AAA-3"}, otherName("STN_NAME")},
            {"coordinates", [] { GetProjCoordsForm()->Execute(); }, "STN_NAME", 0, 1,
             {"1001.5", "1002.5", "2002.5"}, text("east")},
            {"chemical list", [] { GetProjChemicalsForm()->Execute(); }, "CHEM_SNAME", 0, 0,
             {"AAA-1", "AAA-2", ""}, otherName("CHEM_SNAME")},
            {"event list", [] { GetProjRoundsDescForm()->Execute(); }, "RNC_DESC", 0, 0,
             {"1999 A", "1999 B", "2031-01-15"}, text("2030-9-31"), false, {}, 1},
            {"regional list", [] { GetProjRegionsDescForm()->Execute(); }, "GRR_DESC", 0, 0,
             {"AAA series", "AAB series", "AAC series"}, otherName("GRR_DESC"), false,
             {"AAD series", "AAE series"}},
            {"groundwater-elevation list", [] { GetProjGWElevRoundsDescForm()->Execute(); }, "RNG_DESC", 0, 0,
             {"AAA round", "AAB round", "2031-02-15"}, text("2030-9-31"), false, {}, 1},
            {"event data grid", [eventData] { GetRoundSingleColumnForm()->Execute(eventData, "Event"); }, "NAME_FLD",
             0, 1, {"12.5", "3.25", ""}, text("abc")},
            {"regional grid",
             [series] { GetRegionsDataForm()->Execute(RegionalGridConfig(series, "Series", "00000"), "Series"); },
             "NAME_FLD", 0, 1, {"12.5", "3.25", ""}, text("abc")},
            {"MCL grid", [] { GetProjMCLsForm()->Execute(); }, "NAME_FLD", 0, 1, {"0.005", "0.07", ""},
             text("abc")},
            {"groundwater-elevation grid",
             [gwEvent] { GetGWElevRoundForm()->Execute(GWElevGridConfig(gwEvent, "00000"), "Elevations"); },
             "NAME_FLD", 0, 1, {"101.25", "99.5", ""}, text("abc")},
            {"sequential tool", [] { TFO_SequentialForm::ShowModal(); }, "", 0, 1, {"TCE", "cis-1,2-DCE", "50"},
             text("Benzene"), true},
        };
    }
};

TEST_F(GridKeysTest, EveryGridStoresWhatIsTypedByKeysWhereItWasTyped)
{
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    for (const GridCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        std::vector<Typed> typed;
        WhileShown(c, [&](QDialog* dialog, TDbfGrid* grid) {
            int okPressed = 0;
            // Counted while this showing lasts: the dialog outlives it.
            std::vector<QMetaObject::Connection> counting;
            for (auto* b : dialog->findChildren<QPushButton*>())
                counting.push_back(QObject::connect(b, &QPushButton::clicked, dialog, [&] { ++okPressed; }));
            Prepare(dialog, grid, c);
            // Every column readable at the window's default size.
            EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
            okPressed = 0;
            grid->SetCurrentCell(c.Row, c.Column);
            ASSERT_TRUE(grid->hasFocus());
            TypeInto(grid, c, c.Values[0], Qt::Key_Return, Qt::NoModifier, typed);
            EXPECT_EQ(grid->currentIndex().column(), c.Column);
            TypeInto(grid, c, c.Values[1], Qt::Key_Tab, Qt::NoModifier, typed);
            TypeInto(grid, c, c.Values[2], Qt::Key_Tab, Qt::ShiftModifier, typed);
            // Abandoned.
            const QModelIndex at = grid->currentIndex();
            const QString before = at.data().toString();
            Enter("7", Qt::Key_Escape);
            EXPECT_EQ(grid->currentIndex(), at);
            EXPECT_EQ(at.data().toString(), before);
            EXPECT_EQ(grid->horizontalScrollBar()->value(), 0); // the names stay in sight
            // Enter on a cell not being edited presses no button.
            Press(Qt::Key_Return);
            EXPECT_EQ(okPressed, 0);
            for (const QMetaObject::Connection& k : counting)
                QObject::disconnect(k);
            EXPECT_TRUE(grid->hasFocus());
            EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join("; ").toStdString();
            if (c.Scratch)
                CheckStored(c, typed, grid);
            else
                ClickOK(dialog);
        });
        if (!c.Scratch)
            WhileShown(c, [&](QDialog* dialog, TDbfGrid* grid) {
                CheckStored(c, typed, grid);
                ClickOK(dialog);
            });
        dlg.clearCalls();
    }
}

TEST_F(GridKeysTest, ARefusedValueKeepsItsCellWithTheTypedText)
{
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    for (const GridCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        QString key, field, before;
        WhileShown(c, [&](QDialog* dialog, TDbfGrid* grid) {
            Prepare(dialog, grid, c);
            const int column = c.RefusedColumn >= 0 ? c.RefusedColumn : c.Column;
            const QString refused = c.Refused(grid);
            grid->SetCurrentCell(c.Row, column);
            key = Key(grid, c, c.Row);
            field = grid->Columns()[size_t(column)].Field;
            before = grid->CellText(c.Row, field).trimmed();
            Enter(refused);
            EXPECT_EQ(dlg.texts().size(), 1);
            EXPECT_EQ(grid->currentIndex().row(), c.Row);
            EXPECT_EQ(grid->currentIndex().column(), column);
            EXPECT_TRUE(grid->Editing());
            EXPECT_EQ(EditorText(), refused);
            Press(Qt::Key_Escape);
            EXPECT_FALSE(grid->Editing());
            EXPECT_EQ(grid->CellText(c.Row, field).trimmed(), before);
            EXPECT_TRUE(grid->hasFocus());
            ClickOK(dialog);
        });
        if (!c.Scratch)
            WhileShown(c, [&](QDialog* dialog, TDbfGrid* grid) {
                const int r = RowOf(grid, c, key);
                ASSERT_GE(r, 0);
                EXPECT_EQ(grid->CellText(r, field).trimmed(), before);
                ClickOK(dialog);
            });
        dlg.clearCalls();
    }
}

// On the last row: a value, Down, a second value, Enter. Down stores the
// first value and beeps (no row can be added by keys there), as Enter does;
// the second value then takes the cell: never the two run together.
TEST_F(GridKeysTest, DownOnTheLastRowEndsTheEditBeforeTheNextValue)
{
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    const struct {
        const char* Name;
        QString First, Second;
    } cases[] = {{"coordinates", "1401.125", "1402.125"},
                 {"station list", "ZZZ-5b", "ZZZ-6"},
                 {"MCL grid", "0.0021", "0.0022"},
                 {"event data grid", "444", "555"}};
    const std::vector<GridCase> all = Cases();
    for (const auto& t : cases) {
        SCOPED_TRACE(t.Name);
        const auto c = std::find_if(all.begin(), all.end(), [&](const GridCase& g) { return t.Name == QString(g.Name); });
        ASSERT_NE(c, all.end());
        QString key, field;
        int rows = 0;
        WhileShown(*c, [&](QDialog* dialog, TDbfGrid* grid) {
            int beeps = 0;
            const auto counting = QObject::connect(grid, &TDbfGrid::Beeped, dialog, [&] { ++beeps; });
            grid->setFocus();
            rows = grid->RowCount();
            grid->SetCurrentCell(rows - 1, c->Column);
            ASSERT_TRUE(grid->hasFocus());
            field = grid->Columns()[size_t(c->Column)].Field;
            key = Key(grid, *c, rows - 1);
            Type(t.First);
            Press(Qt::Key_Down);
            EXPECT_FALSE(grid->Editing());
            EXPECT_EQ(beeps, 1);
            EXPECT_EQ(grid->currentIndex().row(), rows - 1);
            EXPECT_EQ(grid->CellText(rows - 1, field).trimmed(), t.First);
            Enter(t.Second);
            EXPECT_EQ(beeps, 2);
            QObject::disconnect(counting);
            EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join("; ").toStdString();
            ClickOK(dialog);
        });
        WhileShown(*c, [&](QDialog* dialog, TDbfGrid* grid) {
            EXPECT_EQ(grid->RowCount(), rows);
            QStringList stored;
            for (int r = 0; r < grid->RowCount(); ++r)
                stored << grid->CellText(r, field).trimmed();
            EXPECT_FALSE(stored.contains(t.First + t.Second)) << stored.join("; ").toStdString();
            if (field == c->KeyField) { // a renamed row: the second name, the first gone
                EXPECT_TRUE(stored.contains(t.Second) && !stored.contains(t.First))
                    << stored.join("; ").toStdString();
            } else {
                EXPECT_EQ(grid->CellText(RowOf(grid, *c, key), field).trimmed(), t.Second);
            }
            ClickOK(dialog);
        });
        dlg.clearCalls();
    }
}

// Link acts on the row the user sees: a new row named and left with Tab.
TEST_F(GridKeysTest, LinkAfterTabStoresTheLinkOnTheNewRow)
{
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    QString linkedName;
    GridCase c{"chemical list", [] { GetProjChemicalsForm()->Execute(); }, "CHEM_SNAME", 0, 0, {}, {}};
    WhileShown(c, [&](QDialog* dialog, TDbfGrid*) {
        auto* f = static_cast<TProjChemicalsForm*>(dialog);
        f->AppendBtn->click();
        Enter("AAA-new", Qt::Key_Tab);
        ASSERT_GT(f->ChemicalListBox->count(), 3);
        f->ChemicalListBox->setCurrentRow(3);
        linkedName = f->ChemicalListBox->currentItem()->text();
        f->SelectBtn->click();
        const int r = RowOf(f->ChemicalsDBGrid, c, "AAA-new");
        ASSERT_GE(r, 0);
        EXPECT_EQ(f->ChemicalsDBGrid->CurrentRow(), r);
        EXPECT_FALSE(f->ChemicalsDBGrid->CellText(r, "CHEM_LNAME").trimmed().isEmpty());
        ClickOK(dialog);
    });
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join("; ").toStdString();
    pd::DbfTable t;
    SetTableProperties(t, proj, "CHEMLIST.dbf", QString());
    t.open();
    int linked = 0;
    for (t.first(); !t.eof(); t.next()) {
        const QString g = FieldTextTrimmed(t, "G_CHEMID");
        if (FieldTextTrimmed(t, "CHEM_SNAME") == "AAA-new") {
            EXPECT_FALSE(g.isEmpty() || g == "00000");
            ++linked;
        }
    }
    t.close();
    EXPECT_EQ(linked, 1) << linkedName.toStdString();
}

} // namespace
