// The station list editor's routines on new projects and on a copy of the
// example site: ids, association rows, deletions through the per-id tables,
// Restore, Cancel with Yes, refused rows, failures while storing.
#include "EditorTestSupport.h"
#include "ProjChemicals.h"
#include "ProjStations.h"
#include "RefreshFlags.h"

#include <Child.h>
#include <atomic>
#include <csignal>

using namespace projdb_test;

namespace {

// Tests that drive the station list editor through its buttons and a scripted dialog, then read
// back the stored tables to check what OK, Cancel, Post, Delete and Restore leave behind. Each
// fixture test starts from a new project, and AddStations seeds the list through the editor
// itself, so ids, association rows and coordinate rows come from the same code under test. The
// dialog script `dlg` must be given each expected message or question before the call that raises
// it. The array names the five association tables, which the tests below expect to hold one row
// per station, keyed by its id. Some tests fork a child that is killed mid-write, or that opens
// editors as a second program, to check that stored files stay whole and scratch tables stay
// private.
const char* const kStationAssocTables[] = {"StnA_TMS.dbf", "StnA_GRS.dbf", "StnA_RNC.dbf", "StnA_RNG.dbf",
                                           "StnA_TMF.dbf"};

} // namespace

class StationEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the new project is created in the test environment it
        // prepares.
        EditorTest::SetUp();
        NewProject();
    }
    // Opens the editor, appends the names and presses OK.
    void AddStations(const QStringList& names)
    {
        TListEditor e(StationListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        // An empty list opens with a blank row already in Insert state, so the first name fills
        // that row and only later names need Append. For {"MW-1","MW-2"} on a new project, MW-1
        // goes into the blank row and only MW-2 calls AppendBtnClick. A failed ASSERT here returns
        // from this helper only, not from the calling test.
        bool blankRow = e.ScratchTable().state() == pd::DbfState::Insert;
        for (const QString& n : names) {
            if (!blankRow) {
                ASSERT_TRUE(e.AppendBtnClick());
            }
            blankRow = false;
            ASSERT_TRUE(e.SetCurrentName(n)) << n.toStdString();
        }
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    }
    // Rows come back pipe-joined in field order, id first, then name; the expectations below show,
    // for example, "00001|MW-1|MW0000001|False|False".
    std::vector<std::string> StationRows() { return Stored("STATIONS.dbf"); }
};

TEST_F(StationEditorTest, FirstStationGetsItsAssociationAndCoordinateRows)
{
    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    // An empty list opens with one blank row, ready for typing.
    EXPECT_EQ(e.ScratchTable().state(), pd::DbfState::Insert);
    // The blanks around the name are stored trimmed, as the expected row shows.
    ASSERT_TRUE(e.SetCurrentName("  MW-1 "));
    // The status panel reports the change as soon as a name is set, before any Post.
    EXPECT_EQ(e.Panel0(), "Modified");
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();

    EXPECT_EQ(StationRows(), (std::vector<std::string>{"00001|MW-1|MW0000001|False|False"}));
    for (const char* t : kStationAssocTables)
        EXPECT_EQ(Stored(t), (std::vector<std::string>{"00001|"})) << t;
    // The new station also gets one row, with empty values, in the coordinate table.
    EXPECT_EQ(Stored("CRD00001.dbf"), (std::vector<std::string>{"00001||"}));
    // The shared station counter follows the stored list.
    EXPECT_EQ(StationCount, 1);
    EXPECT_FALSE(WorkTablesLeft());
}

TEST_F(StationEditorTest, NamesAreCheckedBeforeThePost)
{
    AddStations({"MW-1"});
    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    // Post with nothing changed only shows this message.
    dlg->expectMessage("Table has not been modified.");
    e.PostBtnClick();
    ASSERT_TRUE(e.AppendBtnClick());
    // Duplicates are compared after trimming and without regard to case: " mw-1 " is refused
    // against the stored MW-1, and the message quotes the trimmed typed text.
    dlg->expectMessage("mw-1 has already been entered into this list.");
    EXPECT_FALSE(e.SetCurrentName(" mw-1 "));
    ASSERT_TRUE(e.AppendBtnClick());
    dlg->expectMessage("Warning - Station names must not be left blank.");
    EXPECT_FALSE(e.SetCurrentName("   "));
    // The grid's own insertion adds nothing without the buttons.
    EXPECT_FALSE(e.BeforeInsertProc());
    dlg->expectMessage("You must press the \"Delete\" button to delete records from this table.");
    // Deleting through the grid is refused as well; only the Delete button removes rows.
    EXPECT_FALSE(e.BeforeDeleteProc());
    EXPECT_TRUE(e.CancelBtnClick());
    e.FormClose();
    // Cancel after the refusals leaves the single stored row.
    EXPECT_EQ(StationRows().size(), 1u);
}

TEST_F(StationEditorTest, NaturalOrderWithTheIndexOnStoredOrderWithItOff)
{
    AddStations({"MW-10", "MW-9", "Alpha"});
    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    auto names = [&] {
        QStringList n;
        pd::DbfTable& s = e.ScratchTable();
        for (s.first(); !s.eof(); s.next())
            n << FieldTextTrimmed(s, "STN_NAME");
        return n;
    };
    // With the index on, digit runs compare as numbers: MW-9 sorts before MW-10, and Alpha comes
    // first.
    EXPECT_EQ(names(), (QStringList{"Alpha", "MW-9", "MW-10"}));
    e.IndexToggleBtnClick(false);
    EXPECT_FALSE(e.IndexOn());
    // With the index off, rows appear in stored order, which is the order AddStations appended
    // them.
    EXPECT_EQ(names(), (QStringList{"MW-10", "MW-9", "Alpha"}));
    // With changes the toggle asks first; No leaves the index as it was.
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("MW-2"));
    dlg->expectQuestion("You must Post all database updates prior to turning the Index on.  Do you wish to Post "
                        "the updates?",
                        pd::Answer::No);
    e.IndexToggleBtnClick(true);
    EXPECT_FALSE(e.IndexOn());
    // Sort with unposted changes asks the same way; Yes posts first and then sorts.
    dlg->expectQuestion("You must Post all database updates prior to Sorting the stations list.  Do you wish to "
                        "Post the updates?",
                        pd::Answer::Yes);
    e.SortBtnClick();
    EXPECT_TRUE(e.Posted());
    // Cancel after a post asks whether to keep the posted updates; this test answers No.
    dlg->expectQuestion("Save Posted Updates?", pd::Answer::No);
    EXPECT_TRUE(e.CancelBtnClick());
    e.FormClose();
}

TEST_F(StationEditorTest, AddedThenDeletedLeavesNoTraceAndFreedIdsAreNotGivenAgain)
{
    // On a new project these get ids 00001 to 00003; each appended row then takes the next id, so
    // Temp-A gets 00004, Temp-B 00005 and MW-4 00006.
    AddStations({"MW-1", "MW-2", "MW-3"});
    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    // Deleted before a post, and after one.
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("Temp-A"));
    ASSERT_TRUE(e.GoToName("Temp-A"));
    e.DeleteBtnClick();
    EXPECT_FALSE(e.RestoreEnabled()); // added since the last post: not restorable
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("Temp-B"));
    e.PostBtnClick();
    // Only Temp-B is recorded: Temp-A was deleted before any post and leaves no entry.
    EXPECT_EQ(WorkRows("InsRecs.dbf").size(), 1u);
    ASSERT_TRUE(e.GoToName("Temp-B"));
    e.DeleteBtnClick();
    EXPECT_TRUE(e.RestoreEnabled()); // posted since it was added
    // The highest id deleted; the next station does not get it again.
    ASSERT_TRUE(e.GoToName("MW-3"));
    e.DeleteBtnClick();
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("MW-4"));
    e.PostBtnClick();
    // Temp-B's deletion removed its insert entry instead of adding a delete entry, so after this
    // post InsRecs holds only MW-4's id, and DelRecs holds only MW-3. The ids 00004 and 00005 stay
    // used, so MW-4 gets 00006 although MW-3's 00003 and everything above it was freed.
    EXPECT_EQ(WorkRows("InsRecs.dbf"), (std::vector<std::string>{"00006"}));
    EXPECT_EQ(WorkRows("DelRecs.dbf"), (std::vector<std::string>{"00003|MW-3"}));
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();

    EXPECT_EQ(StationRows(), (std::vector<std::string>{"00001|MW-1|MW0000001|False|False",
                                                       "00002|MW-2|MW0000002|False|False",
                                                       "00006|MW-4|MW0000004|False|False"}));
    for (const char* t : kStationAssocTables)
        EXPECT_EQ(Stored(t), (std::vector<std::string>{"00001|", "00002|", "00006|"})) << t;
    // One coordinate row is kept for each remaining station.
    EXPECT_EQ(Stored("CRD00001.dbf").size(), 3u);
    // Reopened, the counter comes from the stored list.
    EXPECT_EQ(GetMaxStnIDValue(), 6);
}

TEST_F(StationEditorTest, RenameKeepsIdAndRows)
{
    AddStations({"MW-1", "MW-2"});
    // A nonempty association value lets the later check show that the rename keeps the row's data.
    SetField("StnA_RNC.dbf", "ID_FLD", "00001", "ASSOC_ID", ".1.");
    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("MW-1"));
    ASSERT_TRUE(e.SetCurrentName("MW-1A"));
    e.PostBtnClick();
    // A rename is neither an insert nor a delete in the work tables; the id stays 00001.
    EXPECT_TRUE(WorkRows("InsRecs.dbf").empty());
    EXPECT_TRUE(WorkRows("DelRecs.dbf").empty());
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    // The third field follows the new name, so MW-1A gives MW0000001A.
    EXPECT_EQ(StationRows()[0], "00001|MW-1A|MW0000001A|False|False");
    EXPECT_EQ(Stored("StnA_RNC.dbf"), (std::vector<std::string>{"00001|.1.", "00002|"}));
}

TEST_F(StationEditorTest, RestoreRefusesANameSinceTaken)
{
    AddStations({"MW-1", "MW-2"});
    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("MW-1"));
    e.DeleteBtnClick();
    ASSERT_TRUE(e.GoToName("MW-2"));
    e.DeleteBtnClick();
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("mw-1"));
    // Restore asks about each deleted row in turn. MW-1's name is now taken by the new row "mw-1"
    // (compared without case), so it is not restored and a warning recommends Cancel; MW-2 is
    // restored under its id 00002.
    dlg->expectQuestion("Restore MW-1?", pd::Answer::Yes)
        .expectMessage("A new record with the name \"MW-1\" has been added to the project database.  It is "
                       "recommended that you CANCEL this edit session to preserve the original monitoring station "
                       "data.")
        .expectQuestion("Restore MW-2?", pd::Answer::Yes);
    e.RestoreBtnClick();
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    // The new row kept its typed case and got the next id, 00003.
    EXPECT_EQ(StationRows(), (std::vector<std::string>{"00002|MW-2|MW0000002|False|False",
                                                       "00003|mw-1|MW0000001|False|False"}));
}

TEST_F(StationEditorTest, CancelWithYesStoresThePostedListAsOKDoes)
{
    AddStations({"MW-1", "MW-2"});
    // The flag is set so that storing marks that form for refresh; it is cleared again so later
    // tests do not see it.
    TrendsCvsXFormIsOpen = true;
    // Cleared first, so the refresh check below sees only this store.
    ClearRefreshFlags();
    ASSERT_NO_FATAL_FAILURE(CancelAfterPosting(StationListEditorConfig(), "MW-1", "MW-3"));
    TrendsCvsXFormIsOpen = false;
    // The expected rows show MW-1 gone and MW-3 added with the next id, exactly as OK would store
    // them.
    EXPECT_EQ(StationRows(), (std::vector<std::string>{"00002|MW-2|MW0000002|False|False",
                                                       "00003|MW-3|MW0000003|False|False"}));
    for (const char* t : kStationAssocTables)
        EXPECT_EQ(Stored(t), (std::vector<std::string>{"00002|", "00003|"})) << t;
    // The open form's refresh flag was raised by this store.
    EXPECT_TRUE(RefreshFlags[rcStations][rwCvsX]);
    EXPECT_EQ(StationCount, 2);
}

TEST_F(StationEditorTest, OKOnARefusedRowStoresNothingAndStaysOpen)
{
    AddStations({"MW-1"});
    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("MW-2"));
    ASSERT_TRUE(e.GoToName("MW-1"));
    // A change typed but refused at OK.
    pd::DbfTable& s = e.ScratchTable();
    // The name is edited straight in the scratch table, bypassing SetCurrentName's check, so the
    // refusal comes from OK.
    s.edit();
    SetFieldText(s, "STN_NAME", "mw-2");
    dlg->expectMessage("mw-2 has already been entered into this list.");
    // A refused OK stores nothing and leaves the editor open for another try.
    EXPECT_FALSE(e.OKBtnClick());
    EXPECT_EQ(StationRows().size(), 1u);
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    // The second OK stores both MW-1 and the appended MW-2.
    EXPECT_EQ(StationRows().size(), 2u);
}

TEST_F(StationEditorTest, DeletingAStationRemovesExactlyItsRows)
{
    AddStations({"MW-1", "MW-2"});
    // Template 00002 holds both; events 00001 and 00003 have values of both;
    // MW-1's list also names event 00005, deleted earlier.
    ASSERT_TRUE(CreatePerIDTable("TMS", "00002"));
    // Each template row names a station in STN_ID; only the 00001 row should go.
    AddRow("TMS00002.dbf", {{"STN_ID", "00001"}, {"ORDER_FLD", "1"}});
    AddRow("TMS00002.dbf", {{"STN_ID", "00002"}, {"ORDER_FLD", "2"}});
    for (const QString ev : {"00001", "00003"}) {
        ASSERT_TRUE(CreatePerIDTable("RNC", ev));
        for (const QString stn : {"00001", "00002"})
            for (const QString chem : {"00001", "00002"})
                AddRow("RNC" + ev + ".dbf", {{"STN_ID", stn}, {"CHEM_ID", chem}, {"CONC", "1"}});
    }
    SetField("StnA_TMS.dbf", "ID_FLD", "00001", "ASSOC_ID", ".2.");
    SetField("StnA_TMS.dbf", "ID_FLD", "00002", "ASSOC_ID", ".2.");
    SetField("StnA_RNC.dbf", "ID_FLD", "00001", "ASSOC_ID", ".1.3.5.");
    SetField("StnA_RNC.dbf", "ID_FLD", "00002", "ASSOC_ID", ".1.3.");
    // A coordinate value is set on MW-1's row, so the check after OK shows the row was removed
    // rather than cleared.
    SetField("CRD00001.dbf", "STN_ID", "00001", "CRD_FIELD1", "10");

    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("MW-1"));
    e.DeleteBtnClick();
    ASSERT_TRUE(e.OKBtnClick()); // no message: RNC00005.dbf is simply absent
    e.FormClose();

    // Station 00002's template row survives unchanged, with its order value 2.
    EXPECT_EQ(Stored("TMS00002.dbf"), (std::vector<std::string>{"00002|2||"}));
    for (const char* ev : {"RNC00001.dbf", "RNC00003.dbf"})
        EXPECT_EQ(Stored(ev), (std::vector<std::string>{"00002|00001|1|", "00002|00002|1|"})) << ev;
    EXPECT_EQ(Stored("CRD00001.dbf"), (std::vector<std::string>{"00002||"}));
    // MW-1's association rows are gone, and MW-2's lists are unchanged.
    EXPECT_EQ(Stored("StnA_RNC.dbf"), (std::vector<std::string>{"00002|.1.3."}));
    EXPECT_EQ(Stored("StnA_TMS.dbf"), (std::vector<std::string>{"00002|.2."}));
    for (const char* t : {"StnA_GRS.dbf", "StnA_RNG.dbf", "StnA_TMF.dbf"})
        EXPECT_EQ(Stored(t), (std::vector<std::string>{"00002|"})) << t;
}

TEST_F(StationEditorTest, AMissingAssociationRowIsReportedAndTheWalkGoesOn)
{
    AddStations({"MW-1", "MW-2"});
    {
        pd::DbfTable t;
        // The first stored row of StnA_GRS.dbf is MW-1's, since AddStations wrote the rows in id
        // order.
        SetTableProperties(t, proj, "StnA_GRS.dbf", QString());
        t.open();
        t.first();
        t.deleteRecord();
        t.close();
    }
    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("MW-1"));
    e.DeleteBtnClick();
    // The message names the table, station and id of the missing row; OK still succeeds
    // afterwards.
    dlg->expectMessage("ERROR - Table Association File: StnA_GRS.dbf; Station: MW-1; Station ID: 00001");
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    // The walk went on past the missing row: MW-1's row in a later association table was still
    // removed.
    EXPECT_EQ(Stored("StnA_RNC.dbf"), (std::vector<std::string>{"00002|"}));
}

TEST_F(StationEditorTest, AHeldAssociationTableStopsOKWithNothingStored)
{
    AddStations({"MW-1"});
    const auto before = StationRows();
    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("MW-2"));
    {
        // The lock is held only inside this block; leaving it releases the file.
        LockHolder held(proj + "/StnA_RNC.dbf");
        ASSERT_TRUE(held.locked());
        dlg->expectMessage("ERROR: Could not open StnA_RNC.dbf - file may be missing or in use by another "
                           "program.");
        EXPECT_FALSE(e.OKBtnClick());
    }
    // Nothing was stored, in STATIONS.dbf or in any association table, although only one table was
    // held.
    EXPECT_EQ(StationRows(), before);
    for (const char* t : kStationAssocTables)
        EXPECT_EQ(Stored(t).size(), 1u) << t;
    // Released, OK stores the list.
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    EXPECT_EQ(StationRows().size(), 2u);
    EXPECT_EQ(Stored("StnA_RNC.dbf").size(), 2u);
}

namespace {
// SIGKILL cannot be caught or ignored, so the process ends at once with no cleanup or destructors.
void KillNow()
{
    ::raise(SIGKILL);
}
} // namespace

TEST_F(StationEditorTest, AFailureWhileStationsIsRewrittenLeavesItWhole)
{
    AddStations({"MW-1", "MW-2"});
    auto bytes = [&](const QString& name) {
        QFile f(proj + "/" + name);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const QByteArray stations = bytes("STATIONS.dbf"), rnc = bytes("StnA_RNC.dbf");
    // The work runs in a forked child so the kill does not end the test runner. Exit code 2 marks
    // a failed open and 3 an OK that returned without the hook firing; the parent accepts only
    // death by a signal.
    const pid_t child = pdtest::forkChild([&] {
        TListEditor e(StationListEditorConfig());
        if (!e.FormShow())
            ::_exit(2);
        e.GoToName("MW-1");
        e.DeleteBtnClick();
        e.AppendBtnClick();
        e.SetCurrentName("MW-3");
        e.PostBtnClick();
        pd::setDbfMidWriteHook(KillNow); // the next write is STATIONS.dbf
        e.OKBtnClick();
        ::_exit(3);
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Compared byte for byte before anything reopens the project: the files on disk are exactly as
    // they were before the child's OK.
    EXPECT_EQ(bytes("STATIONS.dbf"), stations);
    EXPECT_EQ(bytes("StnA_RNC.dbf"), rnc);
    EXPECT_EQ(StationRows().size(), 2u);
}

namespace {

// Another program on the same project, forked here: it opens the station list
// editor and the chemical list editor, as its user would at this moment, and
// closes them again. While this one stores the list it holds STATIONS.dbf:
// the other's station list is then refused (at its opening and at its
// closing, which counts the stations), its chemical list opens. A failure of
// the other program fails the test.
void OtherProgramOpensEditors(bool stationsHeld)
{
    const pid_t other = pdtest::forkChild([&] {
        // The child's own script, so its messages do not use up the parent's `dlg` expectations.
        pd::ScriptedDialogs its; // its messages are its own
        if (stationsHeld)
            for (int i = 0; i < 2; ++i)
                its.expectMessage(
                    "ERROR: Could not open STATIONS.dbf - file may be missing or in use by another program.");
        {
            TListEditor e(StationListEditorConfig());
            // FormShow fails exactly when STATIONS.dbf is held; FormClose is called either way.
            EXPECT_EQ(e.FormShow(), !stationsHeld);
            e.FormClose();
        }
        TListEditor e(ChemicalListEditorConfig());
        EXPECT_TRUE(e.FormShow());
        e.FormClose();
    });
    EXPECT_EQ(pdtest::waitChild(other), "exit 0") << "the other program failed";
}

} // namespace

TEST_F(StationEditorTest, AnotherProgramsEditorsNeverTouchThisOnesScratchTables)
{
    QStringList names;
    // Twenty stations, MW-1 to MW-20, with ids 00001 to 00020.
    for (int i = 1; i <= 20; ++i)
        names << QString("MW-%1").arg(i);
    AddStations(names);

    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("MW-3"));
    e.DeleteBtnClick();
    ASSERT_TRUE(e.AppendBtnClick());
    ASSERT_TRUE(e.SetCurrentName("MW-21"));
    e.PostBtnClick();
    // Between this one's Post and its OK, and between its closing of the
    // scratch table and the copy back into STATIONS.dbf.
    OtherProgramOpensEditors(false);
    // The static hook runs inside OK after the scratch table is closed and before the copy back.
    // It is reset right after, so later editors do not fork.
    TListEditor::AfterScratchClosed = [] { OtherProgramOpensEditors(true); };
    const bool ok = e.OKBtnClick();
    TListEditor::AfterScratchClosed = {};
    ASSERT_TRUE(ok);
    e.FormClose();

    std::set<std::string> stored;
    for (const std::string& r : StationRows())
        stored.insert(r.substr(0, r.find('|', 6)));
    // Twenty is the 20 added, minus MW-3, plus MW-21.
    EXPECT_EQ(stored.size(), 20u);
    EXPECT_TRUE(stored.count("00021|MW-21"));
    EXPECT_FALSE(stored.count("00003|MW-3"));
    for (const char* t : kStationAssocTables) {
        EXPECT_EQ(Stored(t).size(), 20u) << t;
        // Column 0 is the id; the new station has one row in each table and the deleted one has
        // none.
        EXPECT_EQ(RowsWith(t, 0, "00021"), 1) << t;
        EXPECT_EQ(RowsWith(t, 0, "00003"), 0) << t;
    }
    EXPECT_EQ(RowsWith("CRD00001.dbf", 0, "00021"), 1);
    EXPECT_EQ(RowsWith("CRD00001.dbf", 0, "00003"), 0);
    EXPECT_FALSE(WorkTablesLeft());
}

TEST_F(StationEditorTest, TheRowLimitRefusesTheNextRowAndALongerListDoesNotOpen)
{
    auto fill = [&](int from, int to) {
        pd::DbfTable t;
        // Rows are written straight into STATIONS.dbf, bypassing the editor, so no association
        // rows are made.
        SetTableProperties(t, proj, "STATIONS.dbf", QString(), pd::DbfTableType::DBase, true);
        t.open();
        for (int i = from; i <= to; ++i) {
            t.append();
            SetFieldText(t, "STN_ID", IntToIDString(i));
            SetFieldText(t, "STN_NAME", QString("S%1").arg(i));
            t.post();
        }
        t.applyUpdates();
        t.close();
    };
    // The list holds exactly MaxListEditorRows rows, which is as many as the editor accepts.
    fill(1, MaxListEditorRows);
    {
        TListEditor e(StationListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        dlg->expectMessage("This list holds at most 10000 rows.");
        // At the limit, Append is refused and the row count does not change.
        EXPECT_FALSE(e.AppendBtnClick());
        EXPECT_EQ(e.RowCount(), MaxListEditorRows);
        EXPECT_TRUE(e.CancelBtnClick());
        e.FormClose();
    }
    // One row past the limit.
    fill(MaxListEditorRows + 1, MaxListEditorRows + 1);
    TListEditor e(StationListEditorConfig());
    dlg->expectMessage("STATIONS.dbf holds 10001 rows; this editor handles at most 10000 rows.");
    // A list longer than the limit does not open at all; FormClose is still called and leaves no
    // work tables.
    EXPECT_FALSE(e.FormShow());
    e.FormClose();
    EXPECT_FALSE(WorkTablesLeft());
}

// ---- The example site --------------------------------------------------------------

class StationEditorExampleTest : public EditorTest {};

TEST_F(StationEditorExampleTest, DeletingAWellRemovesItsValuesFromEveryEvent)
{
    // The example project is copied from the build's output and is skipped when that is absent.
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(ExampleCopy());
    // The first well with values, and how many rows the events hold.
    pd::DbfTable t;
    // Opened by the ByStnID index, so first() gives the station with the lowest id.
    SetTableProperties(t, proj, "STATIONS.dbf", "ByStnID");
    t.open();
    t.first();
    const QString id = FieldTextTrimmed(t, "STN_ID"), name = FieldTextTrimmed(t, "STN_NAME");
    const int stations = t.recordCount();
    t.close();
    QStringList events;
    for (const QFileInfo& fi : QDir(proj).entryInfoList({"RNC*.dbf"}, QDir::Files))
        events << fi.fileName();
    ASSERT_FALSE(events.isEmpty());
    // Rows naming the well and the total over all event tables are counted before the delete.
    int withWell = 0, total = 0;
    for (const QString& ev : events) {
        withWell += RowsWith(ev, 0, id.toStdString());
        total += int(Stored(ev).size());
    }
    ASSERT_GT(withWell, 0);
    // The counter is set from the stored list so the check after OK can expect exactly one fewer.
    StationCount = stations;

    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName(name));
    e.DeleteBtnClick();
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();

    int after = 0;
    for (const QString& ev : events) {
        EXPECT_EQ(RowsWith(ev, 0, id.toStdString()), 0) << ev.toStdString();
        after += int(Stored(ev).size());
    }
    // Every removed row belonged to the well; no other event rows changed.
    EXPECT_EQ(after, total - withWell);
    EXPECT_EQ(StationCount, stations - 1);
    EXPECT_EQ(RowsWith("CRD00001.dbf", 0, id.toStdString()), 0);
    EXPECT_EQ(RowsWith("StnA_RNC.dbf", 0, id.toStdString()), 0);
}

TEST_F(StationEditorTest, ARowRenamedThenDeletedIsRestoredUnderItsEarlierNameOnlyWhileThatIsFree)
{
    AddStations({"MW-1", "MW-2"});
    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    // Restored: it reads MW-1 again, and that name may not be given twice.
    ASSERT_TRUE(e.GoToName("MW-1"));
    ASSERT_TRUE(e.SetCurrentName("MW-1A"));
    // The rename is not posted before the delete.
    e.DeleteBtnClick();
    dlg->expectQuestion("Restore MW-1A?", pd::Answer::Yes);
    // The question quotes the current name MW-1A, but the row comes back as MW-1.
    e.RestoreBtnClick();
    ASSERT_TRUE(e.AppendBtnClick());
    dlg->expectMessage("mw-1 has already been entered into this list.");
    EXPECT_FALSE(e.SetCurrentName("mw-1"));
    // Refused: its earlier name MW-2 has meanwhile been given to a new row.
    ASSERT_TRUE(e.GoToName("MW-2"));
    ASSERT_TRUE(e.SetCurrentName("MW-2A"));
    e.DeleteBtnClick();
    ASSERT_TRUE(e.AppendBtnClick());
    // The new row takes MW-2 and gets id 00003.
    ASSERT_TRUE(e.SetCurrentName("MW-2"));
    dlg->expectQuestion("Restore MW-2A?", pd::Answer::Yes)
        .expectMessage("A new record with the name \"MW-2\" has been added to the project database.  It is "
                       "recommended that you CANCEL this edit session to preserve the original monitoring station "
                       "data.");
    e.RestoreBtnClick();
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    // The original 00002 row is not restored, and the new row holds MW-2.
    EXPECT_EQ(StationRows(), (std::vector<std::string>{"00001|MW-1|MW0000001|False|False",
                                                       "00003|MW-2|MW0000002|False|False"}));
}

// OK names the tables it changes in its journal at once (the list and the
// tables kept in step with it, then the per-event tables), not once each:
// every naming costs a journal and a folder sync.
TEST_F(StationEditorTest, OKNamesItsTablesInTheJournalAtOnce)
{
    AddStations({"MW-1", "MW-2"});
    for (const QString ev : {"00001", "00002", "00003"}) {
        ASSERT_TRUE(CreatePerIDTable("RNC", ev));
        AddRow("RNC" + ev + ".dbf", {{"STN_ID", "00001"}, {"CHEM_ID", "00001"}, {"CONC", "1"}});
    }
    SetField("StnA_RNC.dbf", "ID_FLD", "00001", "ASSOC_ID", ".1.2.3.");

    // Static, so the lambda below can reach it without a capture.
    static std::atomic<int> journalSyncs{0};
    TListEditor e(StationListEditorConfig());
    ASSERT_TRUE(e.FormShow());
    ASSERT_TRUE(e.GoToName("MW-1"));
    e.DeleteBtnClick();
    journalSyncs = 0;
    pd::setDbfWriteFaultHook([](pd::DbfWriteStep step, const std::string& path) {
        // Only syncs of journal files, whose paths contain "/.pdjournal-", are counted; the hook
        // returns 0 for every step.
        if (step == pd::DbfWriteStep::Sync && path.find("/.pdjournal-") != std::string::npos)
            ++journalSyncs;
        return 0;
    });
    const bool stored = e.OKBtnClick();
    // The hook is cleared before any assertion can return, so later tests are not counted.
    pd::setDbfWriteFaultHook(nullptr);
    e.FormClose();
    ASSERT_TRUE(stored);
    EXPECT_EQ(StationRows(), (std::vector<std::string>{"00002|MW-2|MW0000002|False|False"}));
    for (const char* ev : {"RNC00001.dbf", "RNC00002.dbf", "RNC00003.dbf"})
        EXPECT_EQ(Stored(ev), std::vector<std::string>{}) << ev;
    // Two namings and the commit's end.
    EXPECT_EQ(journalSyncs, 3);
}
