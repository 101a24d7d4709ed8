/*
 * Sets up the groundwater-elevation event chooser. GWElevChooserConfig points the shared rounds
 * form at RND_GWE.dbf, its RNG fields and tags, and CurrentGWRoundID as the current event. The
 * constructor wires the speed-button actions to the event description editor and to the elevation
 * grid. GridConfig builds that grid from the current event and station template. A single form is
 * made on first request, owned by MainForm, and forgotten when destroyed.
 */
#include "ProjGWElevRounds.h"

#include "Declare.h"
#include "GeneralUtils.h"
#include "GWElevRound.h"
#include "MainForm.h"
#include "ProjGWElevRoundsDesc.h"
#include "TextRoom.h"

#include <QComboBox>

QString CurrentGWRoundID = QStringLiteral("00000");

TProjGWElevRoundsForm* ProjGWElevRoundsForm = nullptr;

TEventChooserConfig GWElevChooserConfig()
{
    TEventChooserConfig c;
    c.DescTable = QStringLiteral("RND_GWE.dbf");
    c.IDField = QStringLiteral("RNG_ID");
    c.DescField = QStringLiteral("RNG_DESC");
    c.IDTag = QStringLiteral("ByRngID");
    c.DescTag = QStringLiteral("ByRngDsc");
    c.DataPrefix = QStringLiteral("RNG");
    c.ChemTemplates = false;
    c.Orientation = false;
    // Points the chooser at CurrentGWRoundID, the same global that GridConfig reads, so the grid
    // opens on the event shown in the chooser.
    c.CurrentID = &CurrentGWRoundID;
    c.EventCount = nullptr;
    c.LastDefault = true;
    return c;
}

TProjGWElevRoundsForm::TProjGWElevRoundsForm(QWidget* parent) : TProjRoundsForm(parent, GWElevChooserConfig())
{
    setObjectName("ProjGWElevRoundsForm");
    setWindowTitle("Groundwater Elevation Monitoring Events");
    HoldCaption(this);
    ShowRoundDescForm = [] { GetProjGWElevRoundsDescForm()->Execute(); };
    ShowDataGrid = [](const TColumnGridConfig& c, const QString& caption) {
        GetGWElevRoundForm()->Execute(c, caption);
    };
}

TProjGWElevRoundsForm::~TProjGWElevRoundsForm()
{
    // Clears the global only if it still points at this form, so the next GetProjGWElevRoundsForm
    // call builds a fresh one instead of returning a dangling pointer.
    if (ProjGWElevRoundsForm == this)
        ProjGWElevRoundsForm = nullptr;
}

TColumnGridConfig TProjGWElevRoundsForm::GridConfig() const
{
    return GWElevGridConfig(CurrentGWRoundID, CurrentStnTemplateID);
}

bool TProjGWElevRoundsForm::DataAllowed()
{
    // Data editing is refused while the shared station count is zero or below; the warning is
    // shown and the caller gets false.
    if (StationCount <= 0) {
        ShowMessage(QStringLiteral("Warning - there are no monitoring stations defined in the project list."));
        return false;
    }
    return true;
}

TProjGWElevRoundsForm* GetProjGWElevRoundsForm()
{
    if (!ProjGWElevRoundsForm)
        ProjGWElevRoundsForm = new TProjGWElevRoundsForm(MainForm);
    return ProjGWElevRoundsForm;
}
