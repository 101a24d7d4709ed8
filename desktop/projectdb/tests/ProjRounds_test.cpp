// The monitoring event chooser: the DEFAULT event, templates per event, the
// orientation, and the preconditions of Edit Data.
#include "EditorTestSupport.h"
#include "ProjRounds.h"
#include "ProjRoundsDesc.h"

#include "../../testsupport/FailOnQtWarnings.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <cerrno>

using namespace projdb_test;

namespace {

// Every new file of this table fails with a full disk while it is set.
QString RefusedTable;

// Write-fault hook for pd::setDbfWriteFaultHook. It returns ENOSPC only at the Create step of a
// file whose path ends in "/" plus RefusedTable, and 0 for every other step or file. Tests install
// it just around one action and remove it with nullptr right after.
int RefuseTheTable(pd::DbfWriteStep step, const std::string& path)
{
    return step == pd::DbfWriteStep::Create && QString::fromStdString(path).endsWith("/" + RefusedTable) ? ENOSPC : 0;
}

} // namespace

// Fixture on a new project with an events chooser form, on which each test stores its own events
// and templates.
class ChooserTest : public ChooserTestBase<TProjRoundsForm> {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        NewProject();
        MakeChooser();
    }
    // Template ids left empty stay blank in the row, which the chooser shows as "All stations" or
    // "All chemicals".
    void AddEvent(const QString& id, const QString& name, bool isDefault = false, const QString& stn = {},
                  const QString& chem = {})
    {
        AddRow("RND_CHEM.dbf", {{"RNC_ID", id},
                                {"RNC_DESC", name},
                                {"DEFAULT", isDefault ? "T" : "F"},
                                {"TMPL_STN", stn},
                                {"TMPL_CHEM", chem}});
        ASSERT_TRUE(CreatePerIDTable("RNC", id));
    }
    // Each text is trimmed, so comparisons do not depend on leading or trailing blanks in the box
    // entries.
    QStringList Items(QComboBox* box)
    {
        QStringList s;
        for (int i = 0; i < box->count(); ++i)
            s << box->itemText(i).trimmed();
        return s;
    }
    std::vector<std::string> Events() { return Stored("RND_CHEM.dbf", "ByRncID"); }
};

TEST_F(ChooserTest, WithoutEventsNoneIsShownAndNothingWritten)
{
    form->FormShow();
    // With no events stored the combo holds only "None" under id 00000, and Close writes no row.
    EXPECT_EQ(Items(form->RoundComboBox), (QStringList{"None"}));
    EXPECT_FALSE(form->DataBtn->isEnabled());
    EXPECT_EQ(CurrentRoundID, "00000");
    EXPECT_EQ(Items(form->StnTemplateComboBox), (QStringList{"All stations"}));
    EXPECT_EQ(Items(form->ChemTemplateComboBox), (QStringList{"All chemicals"}));
    form->CloseBtnClick();
    EXPECT_TRUE(Events().empty());
}

TEST_F(ChooserTest, WithoutDefaultTheFirstByNameIsMarked)
{
    // Summer refers to station template 00001; Autumn refers to chemical template 00009, which is
    // never stored.
    AddEvent("00001", "Summer", false, "00001");
    AddEvent("00002", "Autumn", false, "", "00009");
    AddTemplate(true, "00001", "North", {"00001"});
    form->FormShow();
    // Events are listed by name, so Autumn (00002) comes first; with nothing marked, it is chosen
    // and marked DEFAULT.
    EXPECT_EQ(Items(form->RoundComboBox), (QStringList{"Autumn", "Summer"}));
    EXPECT_EQ(CurrentRoundID, "00002");
    EXPECT_TRUE(form->DataBtn->isEnabled());
    // A stored template that no longer exists falls back to "All chemicals".
    EXPECT_EQ(form->ChemTemplateComboBox->currentText(), "All chemicals");
    EXPECT_EQ(CurrentChemTemplateID, "00000");
    // Autumn's row keeps its stored template id 00009 even though the box shows "All chemicals"
    // under id 00000.
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||Summer|False|||00001||",
                                                  "00002|||Autumn|True||||00009|"}));
    // Choosing an event moves DEFAULT and selects its templates.
    form->RoundComboBoxChange(1);
    EXPECT_EQ(CurrentRoundID, "00001");
    EXPECT_EQ(form->StnTemplateComboBox->currentText(), "North");
    EXPECT_EQ(CurrentStnTemplateID, "00001");
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||Summer|True|||00001||",
                                                  "00002|||Autumn|False||||00009|"}));
}

TEST_F(ChooserTest, TemplatesAreStoredPerEventAndMarkedDefault)
{
    // Event A is marked DEFAULT and has no templates stored.
    AddEvent("00001", "A", true);
    AddEvent("00002", "B");
    AddTemplate(true, "00001", "North", {"00001"});
    AddTemplate(true, "00002", "South", {"00002"});
    AddTemplate(false, "00001", "VOCs", {"00001"});
    form->FormShow();
    // Station templates are listed by name with "All stations" last, at index 2.
    EXPECT_EQ(Items(form->StnTemplateComboBox), (QStringList{"North", "South", "All stations"}));
    // Choosing South moves the station template mark from North to South, and VOCs is marked as
    // the chemical template.
    form->StnTemplateComboBoxChange(1);
    form->ChemTemplateComboBoxChange(0);
    EXPECT_EQ(Stored("TMP_STN.dbf"), (std::vector<std::string>{"00001|North|False|", "00002|South|True|"}));
    EXPECT_EQ(Stored("TMP_CHEM.dbf"), (std::vector<std::string>{"00001|VOCs|True|"}));
    form->StnTemplateComboBoxChange(2); // "All stations": marks left as they are
    EXPECT_EQ(Stored("TMP_STN.dbf"), (std::vector<std::string>{"00001|North|False|", "00002|South|True|"}));
    // Event A now stores 00000 for "All stations" and 00001 for VOCs, while B's row is unchanged.
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||A|True|||00000|00001|", "00002|||B|False|||||"}));
    // Event B has none stored: "All stations" and "All chemicals".
    form->RoundComboBoxChange(1);
    EXPECT_EQ(form->StnTemplateComboBox->currentText(), "All stations");
    EXPECT_EQ(form->ChemTemplateComboBox->currentText(), "All chemicals");
    // Going back to A shows its stored VOCs again.
    form->RoundComboBoxChange(0);
    EXPECT_EQ(form->ChemTemplateComboBox->currentText(), "VOCs");
}

TEST_F(ChooserTest, OrientationIsStoredButEveryShowingStartsWithChemicals)
{
    AddEvent("00001", "A", true);
    form->FormShow();
    EXPECT_TRUE(form->ChemicalsRadio->isChecked());
    // Clicking Stations stores COL_FLDS as STATIONS at once, before Edit Data.
    form->StationsRadio->click();
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||A|True||STATIONS|||"}));
    // One station and one chemical let the project-list checks of Edit Data pass.
    StationCount = ChemicalCount = 1;
    form->DataBtnClick();
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0].ColumnKind, "STATIONS");
    EXPECT_EQ(grids[0].DataTable, "RNC00001.dbf");
    EXPECT_EQ(captions, (QStringList{"A"}));
    // Edit Data also stores both template choices, here 00000 for "All", on the event's row.
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||A|True||STATIONS|00000|00000|"}));
    EXPECT_FALSE(TableFileExists(proj, "TEMPTABL.dbf"));
    form->FormShow();
    EXPECT_TRUE(form->ChemicalsRadio->isChecked());
    form->CloseBtnClick();
    // The new showing reset the radio to Chemicals, and Close stores that orientation.
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||A|True||CHEMICALS|00000|00000|"}));
}

TEST_F(ChooserTest, EditDataRefusesEmptyTemplatesAndMissingLists)
{
    // Event A refers to station template 00001, which has no members, and to chemical template
    // 00002.
    AddEvent("00001", "A", true, "00001", "00002");
    AddTemplate(true, "00001", "Empty stations", {});
    AddTemplate(false, "00001", "VOCs", {"00001"});
    AddTemplate(false, "00002", "Gone", {"00001"});
    DeletePerIDTable("TMC", "00002"); // a missing member table counts as empty
    StationCount = ChemicalCount = 1;
    form->FormShow();
    dlg->expectMessage("The stations template does not contain any records - please add your station selections "
                       "using the template editor, or select a new template.");
    form->DataBtnClick();
    // Station index 1 is "All stations", which clears the station refusal, so the next refusal
    // comes from the chemical template 00002.
    form->StnTemplateComboBoxChange(1); // All stations
    dlg->expectMessage("The chemicals template does not contain any records - please add your chemical selections "
                       "using the template editor, or select a new template.");
    form->DataBtnClick();
    form->ChemTemplateComboBoxChange(1); // VOCs (after "Gone")
    struct Case {
        int stations, chemicals;
        const char* message;
    };
    // Each case sets the project counts and the warning Edit Data is expected to show for them, so
    // no grid opens in any case.
    const Case cases[] = {{1, 0, "Warning - there are no chemicals defined in the project list."},
                          {0, 1, "Warning - there are no monitoring stations defined in the project list."},
                          {0, 0, "Warning - there are no monitoring stations or chemicals defined in the project list."}};
    for (const Case& c : cases) {
        StationCount = c.stations;
        ChemicalCount = c.chemicals;
        dlg->expectMessage(c.message);
        form->DataBtnClick();
    }
    EXPECT_TRUE(grids.empty());
    StationCount = ChemicalCount = 1;
    form->DataBtnClick();
    ASSERT_EQ(grids.size(), 1u);
    // The grid receives 00000 for "All stations" and 00001 for VOCs.
    EXPECT_EQ(grids[0].StnTemplateID, "00000");
    EXPECT_EQ(grids[0].ChemTemplateID, "00001");
}

TEST_F(ChooserTest, AfterTheListEditorTheRenamedDefaultGivesWayToTheFirstByName)
{
    AddEvent("00001", "B", true);
    AddEvent("00002", "C");
    // The scripted editor renames the marked event B to D, and posting clears the DEFAULT mark as
    // it does in the list editor.
    form->ShowRoundDescForm = [] {
        TListEditor e(RoundListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        ASSERT_TRUE(e.GoToName("B"));
        ASSERT_TRUE(e.SetCurrentName("D"));
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    };
    form->FormShow();
    EXPECT_EQ(CurrentRoundID, "00001");
    // After the editor closes the list reloads by name as C, D. With nothing marked, C (00002) is
    // chosen, marked and counted.
    form->SB_RoundsClick();
    EXPECT_EQ(Items(form->RoundComboBox), (QStringList{"C", "D"}));
    EXPECT_EQ(CurrentRoundID, "00002");
    EXPECT_EQ(ChemRoundCount, 2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||D|False|||||", "00002|||C|True|||||"}));
}

TEST_F(ChooserTest, AnEventListBeyondItsEntriesStopsThere)
{
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, "RND_CHEM.dbf", QString());
        t.open();
        // One more event than the chooser lists is written straight into RND_CHEM.dbf. Names are
        // padded to five digits so name order matches id order, and only the last row, the one
        // left out, is marked DEFAULT.
        for (int i = 1; i <= MaxChooserEntries + 1; ++i) {
            t.append();
            SetFieldText(t, "RNC_ID", IntToIDString(i));
            SetFieldText(t, "RNC_DESC", QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0')));
            t.setBool("DEFAULT", i == MaxChooserEntries + 1); // the one left out
            t.post();
        }
        t.close();
    }
    dlg->expectMessage("This list shows at most 1000 events; the others are left out.");
    form->FormShow();
    EXPECT_EQ(form->RoundComboBox->count(), MaxChooserEntries);
    EXPECT_EQ(form->RoundIDs.size(), MaxChooserEntries);
    EXPECT_EQ(CurrentRoundID, "00001"); // the first marked instead, and only it
    // Exactly one row holds True, and it is 00001, so the mark on the left-out row was cleared.
    EXPECT_EQ(RowsWith("RND_CHEM.dbf", 4, "True"), 1);
    EXPECT_EQ(Stored("RND_CHEM.dbf").front(), "00001|||E00001|True|||||");
}

// The events window used with keys while one of its tables is held by another
// program or refuses its write: each choice is told once and undone, so the
// three tables, the boxes and the current choices stay as stored; once the
// table is free each box takes a choice again and stores it.
TEST_F(ChooserTest, ARefusedChoiceLeavesTablesAndBoxesAsStored)
{
    FailOnQtWarnings warnings;
    AddEvent("00001", "A", true, "00001", "00002");
    AddEvent("00002", "B", false, "00002", "00001");
    AddTemplate(true, "00001", "North", {"00001"});
    AddTemplate(true, "00002", "South", {"00002"});
    AddTemplate(false, "00001", "VOCs", {"00001"});
    AddTemplate(false, "00002", "Metals", {"00002"});
    // The template marks agree with event A's stored ids, 00001 and 00002, so the starting state
    // is consistent.
    SetField("TMP_STN.dbf", "TMS_ID", "00001", "DEFAULT", "T");
    SetField("TMP_CHEM.dbf", "TMC_ID", "00002", "DEFAULT", "T");
    form->FormShow();
    // The form is shown and made active so that key clicks reach the focused combo box.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QComboBox* const boxes[] = {form->RoundComboBox, form->StnTemplateComboBox, form->ChemTemplateComboBox};
    // The state string joins the three current ids and then the three box texts.
    const auto state = [&] {
        QStringList s{CurrentRoundID, CurrentStnTemplateID, CurrentChemTemplateID};
        for (QComboBox* box : boxes)
            s << box->currentText();
        return s.join(" ").toStdString();
    };
    const auto tables = [&] {
        return std::vector<std::vector<std::string>>{Events(), Stored("TMP_STN.dbf"), Stored("TMP_CHEM.dbf")};
    };
    const std::string shown = state();
    ASSERT_EQ(shown, "00001 00001 00002 A North Metals");
    const auto stored = tables();
    // down gives the box focus, waits until it has it, then sends Key_Down, which moves the box to
    // its next entry.
    const auto down = [&](QComboBox* box) {
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); })) << box->objectName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    };
    struct Case {
        int box;
        const char* table;
        bool held; // held by another program; otherwise its write fails
    };
    // Each case pairs a box index in boxes with one table and a way to block it: held by a
    // LockHolder or refused through the write-fault hook.
    const Case cases[] = {{1, "RND_CHEM.dbf", true},  {1, "RND_CHEM.dbf", false}, {1, "TMP_STN.dbf", true},
                          {1, "TMP_STN.dbf", false},  {2, "RND_CHEM.dbf", true},  {2, "RND_CHEM.dbf", false},
                          {2, "TMP_CHEM.dbf", true},  {2, "TMP_CHEM.dbf", false}, {0, "RND_CHEM.dbf", true},
                          {0, "RND_CHEM.dbf", false}};
    for (const Case& c : cases) {
        const std::string what = boxes[c.box]->objectName().toStdString() + ", " + c.table +
                                 (c.held ? " held" : " refusing its write");
        // Record mode collects every message text in place of expecting scripted ones, so the test
        // can require exactly one message that names the blocked table.
        pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
        {
            // The lock lives only inside this block, so the table is free again before the checks
            // and the next case.
            std::unique_ptr<LockHolder> lock;
            if (c.held) {
                lock = std::make_unique<LockHolder>(proj + "/" + c.table);
                ASSERT_TRUE(lock->locked()) << what;
            } else {
                RefusedTable = c.table;
                pd::setDbfWriteFaultHook(RefuseTheTable);
            }
            down(boxes[c.box]);
            // The hook is removed right after the key click, so the reads that follow are not
            // refused.
            pd::setDbfWriteFaultHook(nullptr);
        }
        ASSERT_EQ(rec.texts().size(), 1) << what << ": " << rec.texts().join(" | ").toStdString();
        EXPECT_TRUE(rec.texts()[0].contains(c.table)) << what << ": " << rec.texts()[0].toStdString();
        EXPECT_EQ(state(), shown) << what;
        EXPECT_TRUE(tables() == stored) << what;
    }
    // With nothing blocked, Down moves the station box from North to South (00002) and the
    // chemical box from Metals to VOCs (00001), and the marks follow.
    down(form->StnTemplateComboBox);
    down(form->ChemTemplateComboBox);
    EXPECT_EQ(state(), "00001 00002 00001 A South VOCs");
    EXPECT_EQ(Stored("TMP_STN.dbf"), (std::vector<std::string>{"00001|North|False|", "00002|South|True|"}));
    EXPECT_EQ(Stored("TMP_CHEM.dbf"), (std::vector<std::string>{"00001|VOCs|True|", "00002|Metals|False|"}));
    // Down moves to event B, whose stored templates 00002 and 00001 show as South and VOCs. A's
    // row keeps the choices made just before.
    down(form->RoundComboBox);
    EXPECT_EQ(state(), "00002 00002 00001 B South VOCs");
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||A|False|||00002|00001|", "00002|||B|True|||00002|00001|"}));
}

// Opened with no event marked while the events table refuses its writes: the
// refused mark is told once, the first event is shown with its templates and
// nothing is stored; the boxes react to the keys afterwards.
TEST_F(ChooserTest, ARefusedMarkOfTheFirstEventIsToldAndTheBoxesStillReact)
{
    FailOnQtWarnings warnings;
    // Neither event is marked; by name A (00002) comes first and refers to station template 00002.
    AddEvent("00001", "B", false, "00001");
    AddEvent("00002", "A", false, "00002");
    AddTemplate(true, "00001", "North", {"00001"});
    AddTemplate(true, "00002", "South", {"00002"});
    // Snapshot of the events table, compared after the refused showing to prove nothing was
    // stored.
    const auto stored = Events();
    {
        pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
        RefusedTable = "RND_CHEM.dbf";
        // The hook is active only around FormShow, so the attempt to mark A as DEFAULT on
        // RND_CHEM.dbf is refused.
        pd::setDbfWriteFaultHook(RefuseTheTable);
        EXPECT_NO_THROW(form->FormShow());
        pd::setDbfWriteFaultHook(nullptr);
        ASSERT_EQ(rec.texts().size(), 1) << rec.texts().join(" | ").toStdString();
        // The one message begins with the table's name and a colon.
        EXPECT_TRUE(rec.texts()[0].startsWith("RND_CHEM.dbf: ")) << rec.texts()[0].toStdString();
    }
    EXPECT_EQ(Events(), stored);
    EXPECT_EQ(CurrentRoundID, "00002");
    EXPECT_EQ(form->RoundComboBox->currentText(), "A");
    // A is still shown with its station template South, even though its mark was not stored.
    EXPECT_EQ(form->StnTemplateComboBox->currentText(), "South");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->StnTemplateComboBox->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->StnTemplateComboBox->hasFocus(); }));
    // Up moves the station box from South to North (00001), and A's row stores 00001 but is still
    // left unmarked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(CurrentStnTemplateID, "00001");
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||B|False|||00001||", "00002|||A|False|||00001||"}));
    form->RoundComboBox->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->RoundComboBox->hasFocus(); }));
    // Down moves from A to B, which is then marked DEFAULT; the chosen station template 00001
    // stays stored on both rows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(CurrentRoundID, "00001");
    EXPECT_EQ(Events(), (std::vector<std::string>{"00001|||B|True|||00001||", "00002|||A|False|||00001||"}));
}
