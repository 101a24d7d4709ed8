// The coordinate editor: the typed coordinates as stored, stored texts that
// are not numbers, the coordinate names and unit, and the window's name boxes.
#include "EditorTestSupport.h"
#include "CheckOnLeaving.h"
#include "DbfGrid.h"
#include "ProjCoords.h"
#include "ProjStations.h"
#include "RefreshFlags.h"
#include "../../testsupport/GridKeys.h"

#include <QComboBox>
#include <QLocale>
#include <QTest>

using namespace projdb_test;

// Fixture with six stations, MW-1 to MW-6, which the editor numbers 00001 to 00006; the cases
// below use these ids.
class CoordsEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        NewProject();
        TListEditor e(StationListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        ASSERT_TRUE(e.SetCurrentName("MW-1"));
        for (const char* n : {"MW-2", "MW-3", "MW-4", "MW-5", "MW-6"}) {
            ASSERT_TRUE(e.AppendBtnClick());
            ASSERT_TRUE(e.SetCurrentName(n));
        }
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    }
    // The stored text of a station's first (which == 1) or second coordinate in CRD00001.dbf; a
    // station that cannot be found fails the test and the empty field is returned.
    QString Coord(const QString& stn, int which)
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, "CRD00001.dbf", QString());
        t.open();
        EXPECT_TRUE(LocateField(t, "STN_ID", stn, true));
        const QString v = FieldTextTrimmed(t, which == 1 ? "CRD_FIELD1" : "CRD_FIELD2");
        t.close();
        return v;
    }
    // A field of the first COORDSYS.dbf row, which holds the coordinate names, the length unit and
    // the template.
    QString CoordSys(const char* field)
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, "COORDSYS.dbf", QString());
        t.open();
        t.first();
        const QString v = FieldTextTrimmed(t, field);
        t.close();
        return v;
    }
};

// Typed values are stored in a tidied form: ".5" becomes "0.5", "+12" becomes "12", spaces are
// trimmed, an empty value stays empty and an exponent is kept as typed; "12a" is refused.
TEST_F(CoordsEditorTest, TypedCoordinatesAreNormalisedOrRefused)
{
    struct Case {
        const char* stn;
        const char* typed;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"00001", ".5", "0.5"}, {"00002", "+12", "12"}, {"00003", " 7 ", "7"},
        {"00004", "", ""},      {"00005", "12a", nullptr}, {"00006", "-3.25e2", "-3.25e2"},
    };
    TCoordsEditor e;
    ASSERT_TRUE(e.FormShow());
    for (const Case& c : cases) {
        if (!c.stored)
            dlg->expectMessage(QString("%1 is not a valid coordinate value.").arg(QString(c.typed).trimmed()));
        // Both coordinates are set in one call; a refused value leaves the row blank, so "100" is
        // stored only when the first is accepted (see the loop below).
        EXPECT_EQ(e.SetCoords(c.stn, c.typed, "100"), c.stored != nullptr) << c.typed;
    }
    // Stations fix the rows: the editor refuses both inserts and deletes, each with its own
    // message.
    dlg->expectMessage("You cannot insert records into this table.");
    EXPECT_FALSE(e.BeforeInsertProc());
    dlg->expectMessage("You cannot delete records from this table.");
    EXPECT_FALSE(e.BeforeDeleteProc());
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    for (const Case& c : cases) {
        EXPECT_EQ(Coord(c.stn, 1), c.stored ? QString(c.stored) : QString()) << c.typed;
        EXPECT_EQ(Coord(c.stn, 2), c.stored ? "100" : "") << c.typed;
    }
    EXPECT_FALSE(WorkTablesLeft());
}

// 00001's "12a" is blanked when the editor opens and stays blank after Cancel; the valid texts are
// read the same way under a German locale.
TEST_F(CoordsEditorTest, AStoredTextThatIsNoNumberIsBlankedAtOpeningEvenOnCancel)
{
    SetField("CRD00001.dbf", "STN_ID", "00001", "CRD_FIELD1", "12a");
    SetField("CRD00001.dbf", "STN_ID", "00001", "CRD_FIELD2", "1234.5");
    SetField("CRD00001.dbf", "STN_ID", "00002", "CRD_FIELD1", "1000.25");
    SetField("CRD00001.dbf", "STN_ID", "00002", "CRD_FIELD2", "1234.5");
    const QLocale before;
    // Under German, 1000.25 could be read with "." as a thousands separator; MinX must still come
    // out as 1000.25.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TCoordsEditor e;
    const bool shown = e.FormShow();
    // The locale is restored before the ASSERT, so a failing test cannot leave German in place for
    // later tests.
    QLocale::setDefault(before);
    ASSERT_TRUE(shown);
    // 00001's X was blanked, so 1000.25 is the only X left and becomes MinX.
    EXPECT_EQ(e.MinX, 1000.25);
    EXPECT_EQ(e.MaxY, 1234.5);
    EXPECT_TRUE(e.CancelBtnClick());
    e.FormClose();
    EXPECT_EQ(Coord("00001", 1), "");
    EXPECT_EQ(Coord("00001", 2), "1234.5");
    EXPECT_EQ(Coord("00002", 1), "1000.25");
}

TEST_F(CoordsEditorTest, NamesAndUnitAreStoredOnOKAndDroppedOnCancel)
{
    TrendsCvsTFormIsOpen = true;
    PropertyFormIsOpen = true;
    // The flags are cleared first, so the checks below see only what this editor sets.
    ClearRefreshFlags();
    DiagramCoordsOutdated = false;
    {
        TCoordsEditor e;
        ASSERT_TRUE(e.FormShow());
        EXPECT_EQ(e.CoordName(1), "Easting");
        e.SetCoordName(1, "X");
        ASSERT_TRUE(e.SetCoords("00001", "5", "6"));
        e.PostBtnClick();
        dlg->expectQuestion("Save Posted Updates?", pd::Answer::Yes);
        // Answering Yes saves the posted coordinates, but Cancel still drops the name change.
        EXPECT_TRUE(e.CancelBtnClick());
        e.FormClose();
    }
    EXPECT_EQ(CoordSys("CRD_FIELD1"), "Easting"); // dropped even though the coordinates were saved
    EXPECT_EQ(Coord("00001", 1), "5");
    // Saving coordinates flags the CvsT window to reload station coordinates and marks the
    // diagram's coordinates as outdated.
    EXPECT_TRUE(RefreshFlags[rcStationCoords][rwCvsT]);
    EXPECT_TRUE(DiagramCoordsOutdated);
    {
        TCoordsEditor e;
        ASSERT_TRUE(e.FormShow());
        e.SetCoordName(1, "X");
        e.SetCoordName(2, "Y");
        // Index 0 is the first LN_UNITS row, m, whose id 00022 is stored.
        e.LengthUnitIndex = 0;
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    }
    TrendsCvsTFormIsOpen = PropertyFormIsOpen = false;
    EXPECT_EQ(CoordSys("CRD_FIELD1"), "X");
    EXPECT_EQ(CoordSys("CRD_FIELD2"), "Y");
    EXPECT_EQ(CoordSys("UNIT_ID"), "00022");
    EXPECT_EQ(ProjectCoordUnitID, "00022");
    // With no station templates, 00000 is stored as the template id.
    EXPECT_EQ(CoordSys("TEMPLT_ID"), "00000");
}

TEST_F(CoordsEditorTest, TheTemplateListDecidesTheStoredTemplate)
{
    // The templates are written out of id order; the list still puts "All wells" (00001) first and
    // appends "All stations".
    AddRow("TMP_STN.dbf", {{"TMS_ID", "00002"}, {"TMS_DESC", "Plume wells"}});
    AddRow("TMP_STN.dbf", {{"TMS_ID", "00001"}, {"TMS_DESC", "All wells"}});
    SetField("COORDSYS.dbf", "CRD_FIELD1", "Easting", "TEMPLT_ID", "00002");
    TCoordsEditor e;
    ASSERT_TRUE(e.FormShow());
    EXPECT_EQ(e.TemplateNames, (QStringList{"All wells", "Plume wells", "All stations"}));
    // The stored 00002 picks index 1, and OK stores it back unchanged.
    EXPECT_EQ(e.TemplateIndex, 1);
    ASSERT_TRUE(e.OKBtnClick());
    e.FormClose();
    EXPECT_EQ(CoordSys("TEMPLT_ID"), "00002");
    // An id not in the list gives the first item.
    SetField("COORDSYS.dbf", "CRD_FIELD1", "Easting", "TEMPLT_ID", "00009");
    TCoordsEditor e2;
    ASSERT_TRUE(e2.FormShow());
    // An id that is not in the list falls back to index 0.
    EXPECT_EQ(e2.TemplateIndex, 0);
    EXPECT_TRUE(e2.CancelBtnClick());
    e2.FormClose();
}

TEST_F(CoordsEditorTest, NameBoxesRetitleTheColumnsAndAreCheckedOnLeaving)
{
    ModalDriver driver;
    TProjCoordsForm form;
    driver.Expect("ProjCoordsForm", [&](QWidget*) {
        // Waits for focus before typing, or the keys would go elsewhere.
        ASSERT_TRUE(gridkeys::FocusReady(form.CrdField1Box));
        QTest::keyClicks(form.CrdField1Box, "2");
        // Each key retitles the grid column at once: "Easting" plus the typed "2".
        EXPECT_EQ(form.CoordsDBGrid->model()->headerData(1, Qt::Horizontal).toString(), "Easting2");
        form.CrdField2Box->clear();
        dlg->expectMessage("Coordinate field name must contain at least one character.");
        // An empty name is refused when the box is left.
        EXPECT_FALSE(CheckEditNow(form.CrdField2Box));
        QTest::keyClicks(form.CrdField2Box, "North");
        EXPECT_EQ(form.CoordsDBGrid->model()->headerData(2, Qt::Horizontal).toString(), "North");
        // A coordinate typed into the grid.
        EXPECT_TRUE(form.CoordsDBGrid->model()->setData(form.CoordsDBGrid->model()->index(0, 1), "250"));
        form.OKBtn->click();
    });
    EXPECT_TRUE(form.Execute());
    EXPECT_EQ(CoordSys("CRD_FIELD1"), "Easting2");
    EXPECT_EQ(CoordSys("CRD_FIELD2"), "North");
    EXPECT_EQ(Coord("00001", 1), "250");
}

namespace {
// Fault-hook state: the count of write steps seen, the step to fail, and how many failures were
// made.
int g_coordStep = 0, g_coordFailAt = -1, g_coordFailed = 0;
int FailCoordStep(pd::DbfWriteStep step, const std::string& path)
{
    // Link steps and files outside the project folder are not counted, so step k is the k-th write
    // of the commit to project tables.
    if (step == pd::DbfWriteStep::Link || !QString::fromStdString(path).startsWith(ProjectFolder()))
        return 0;
    if (++g_coordStep != g_coordFailAt)
        return 0;
    ++g_coordFailed;
    // ENOSPC gives the message that ends in "No space left on device".
    return ENOSPC;
}
} // namespace

// OK failing at any write of its commit (the coordinates, then their names):
// both stay as they were, one message names the table and the cause, the
// window keeps its edits, and OK again stores both.
TEST_F(CoordsEditorTest, AFailedOKKeepsBothTablesOldAndTheEditsForARetry)
{
    int failures = 0;
    // Run k fails the commit's k-th write; once k is past the last write nothing fails and the
    // loop ends.
    for (int k = 1;; ++k) {
        const std::string what = "write step " + std::to_string(k);
        TCoordsEditor e;
        ASSERT_TRUE(e.FormShow());
        // Values that differ per run show that the retry stored this run's edits.
        e.SetCoordName(1, "X" + QString::number(k));
        ASSERT_TRUE(e.SetCoords("00001", QString::number(k), "6"));
        e.PostBtnClick();
        // Both files as stored (the names' table is open in the editor).
        const auto bytes = [&] {
            QByteArray all;
            for (const char* name : {"/COORDSYS.dbf", "/CRD00001.dbf"}) {
                QFile f(proj + name);
                f.open(QIODevice::ReadOnly);
                all += f.readAll();
            }
            return all;
        };
        const QByteArray old = bytes();
        // Records the dialogs' texts instead of answering from a script, so the messages can be
        // counted.
        pd::ScriptedDialogs rec(pd::ScriptedDialogs::Unscripted::Record);
        g_coordStep = g_coordFailed = 0;
        g_coordFailAt = k;
        pd::setDbfWriteFaultHook(FailCoordStep);
        const bool stored = e.OKBtnClick();
        pd::setDbfWriteFaultHook(nullptr);
        // No fault was made: k is past the commit's writes, and OK must succeed.
        if (g_coordFailed == 0) {
            EXPECT_TRUE(stored) << what;
            e.FormClose();
            break;
        }
        ++failures;
        EXPECT_FALSE(stored) << what;
        // Exactly one message, naming the table and the cause.
        ASSERT_EQ(rec.texts().size(), 1) << what << ": " << rec.texts().join(" | ").toStdString();
        EXPECT_TRUE(rec.texts()[0].endsWith("No space left on device")) << what;
        // Both files are byte-for-byte as before OK, so neither the coordinates nor the names were
        // half-written.
        EXPECT_TRUE(bytes() == old) << what;
        // The scratch table is still open with the edits, so OK can run again.
        EXPECT_TRUE(e.ScratchTable().active()) << what;
        EXPECT_TRUE(e.OKBtnClick()) << what;
        // The retry succeeds without adding a message.
        EXPECT_EQ(rec.texts().size(), 1) << what;
        e.FormClose();
        EXPECT_EQ(CoordSys("CRD_FIELD1"), "X" + QString::number(k)) << what;
        EXPECT_EQ(Coord("00001", 1), QString::number(k)) << what;
        // Stops the loop if the commit never ends its writes.
        ASSERT_LT(k, 200);
    }
    // More than three different write steps were made to fail, so the test covers more than one
    // table's writes.
    EXPECT_GT(failures, 3);
}
