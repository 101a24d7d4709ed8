/*
 * Configures the groundwater-elevation event list editor over RND_GWE.dbf.
 * GWElevRoundListEditorConfig names the table, its id and description fields and tags, the scratch
 * table's fields and indexes, the messages and the refresh category. SetPerIDEditorHooks then adds
 * handling of the per-event RNG tables, with StnA_RNG.dbf from GWElevDataAssocSpecs as the station
 * association table and RNG_SDATE as the date field. The form takes that configuration, keeps the
 * base grid as RoundDBGrid and shows the event name and start date; one instance is made on first
 * request, owned by MainForm.
 */
#include "ProjGWElevRoundsDesc.h"

#include "DbfGrid.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjRoundsDesc.h"
#include "ProjectSchema.h"
#include "RefreshFlags.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TProjGWElevRoundsDescForm* ProjGWElevRoundsDescForm = nullptr;

std::vector<TDataAssocSpec> GWElevDataAssocSpecs()
{
    // One association spec: StnA_RNG.dbf, searched on STN_ID through the ByStnID tag, with the
    // message shown when a station id is missing (%1 receives the id).
    return {{"StnA_RNG.dbf", "STN_ID", "ByStnID", "ERROR - Station ID %1 not found in StnA_RNG: DeleteStnGrpTables."}};
}

TListEditorConfig GWElevRoundListEditorConfig()
{
    using T = pd::DbfFieldType;
    TListEditorConfig c;
    c.TableName = "RND_GWE.dbf";
    c.IDField = "RNG_ID";
    c.NameField = "RNG_DESC";
    c.IDTag = "ByRngID";
    c.NameTag = "ByRngDsc";
    // The stored table's fields first, in its order (rows are copied by
    // position); VREF_ID, the scratch table's own, after them.
    c.ScratchFields = {ScratchField("RNG_ID", T::Character, 5), ScratchField("RNG_SDATE", T::Date, 8),
                       ScratchField("RNG_FDATE", T::Date, 8), ScratchField("RNG_DESC", T::Character, 40),
                       ScratchField("DEFAULT", T::Logical, 1), ScratchField("UNIT_ID", T::Character, 5),
                       ScratchField("TMPL_STN", T::Character, 5), ScratchField("DATESTR", T::Character, 16),
                       ScratchField("VREF_ID", T::Integer, 11)};
    // ByRngSFD is a compound key, start date and then finish date, written with a semicolon
    // between the two fields.
    c.ScratchTags = {{"ByRngID", "RNG_ID"},
                     {"ByRngSD", "RNG_SDATE"},
                     {"ByRngSFD", "RNG_SDATE;RNG_FDATE"},
                     {"ByRngDsc", "RNG_DESC"},
                     {"ByDateStr", "DATESTR"}};
    c.BlankNameMessage = "WARNING - Round descriptions must not be left blank.";
    c.RestoreQuestion = "Restore %1?";
    c.RefreshCategory = rcGWElevEvents;
    // A deleted event's table stays on disk.
    SetPerIDEditorHooks(c, QStringLiteral("RNG"), GWElevDataAssocSpecs(), false, QStringLiteral("RNG_SDATE"));
    return c;
}

TProjGWElevRoundsDescForm::TProjGWElevRoundsDescForm(QWidget* parent)
    : TListEditorForm(GWElevRoundListEditorConfig(), QString(), parent)
{
    setObjectName("ProjGWElevRoundsDescForm");
    setWindowTitle("Groundwater Elevation Monitoring Event Descriptions");
    // Gives the grid built by TListEditorForm the name that SetGridColumns uses.
    RoundDBGrid = Grid;
    // Keeps the label returned by UseDescriptionLayout so that the form can reach it later.
    DateFormatLabel = UseDescriptionLayout(true);
    resize(669, 384);
}

TProjGWElevRoundsDescForm::~TProjGWElevRoundsDescForm()
{
    // Clears the global only while it still refers to this form, so the next
    // GetProjGWElevRoundsDescForm call builds a new editor.
    if (ProjGWElevRoundsDescForm == this)
        ProjGWElevRoundsDescForm = nullptr;
}

void TProjGWElevRoundsDescForm::SetGridColumns()
{
    // Only two columns are visible: the event name, 300 wide, and the start date, 100 wide. The
    // other fields stay in the scratch table without a column.
    RoundDBGrid->SetColumns({{"RNG_DESC", "Event Name", 300, false, {}}, {"RNG_SDATE", "Event Date", 100, false, {}}});
}

TProjGWElevRoundsDescForm* GetProjGWElevRoundsDescForm()
{
    if (!ProjGWElevRoundsDescForm)
        ProjGWElevRoundsDescForm = new TProjGWElevRoundsDescForm(MainForm);
    return ProjGWElevRoundsDescForm;
}
