/*
 * Configures the shared event chooser for regional concentration series. The series are read from
 * GRP_REG.dbf, the station template list and the orientation radios are hidden, and the chosen
 * series id is kept in CurrentRegionID. The window swaps in the series description editor and the
 * regional value grid. It refuses data editing until the project list has chemicals.
 */
#include "ProjRegions.h"

#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjRegionsDesc.h"
#include "RegionsData.h"
#include "TextRoom.h"

#include <QComboBox>
#include <QGroupBox>

QString CurrentRegionID = QStringLiteral("00000");

TProjRegionsForm* ProjRegionsForm = nullptr;

TEventChooserConfig RegionChooserConfig()
{
    TEventChooserConfig c;
    c.DescTable = QStringLiteral("GRP_REG.dbf");
    c.IDField = QStringLiteral("GRR_ID");
    c.DescField = QStringLiteral("GRR_DESC");
    c.IDTag = QStringLiteral("ByGrpID");
    c.DescTag = QStringLiteral("ByGrpDsc");
    c.DataPrefix = QStringLiteral("GRR");
    c.StnTemplates = false;
    c.Orientation = false;
    // The chooser writes each selection and each list fill through this pointer, so
    // CurrentRegionID follows the shown series.
    c.CurrentID = &CurrentRegionID;
    c.EventCount = &RegionCount;
    c.ItemWord = QStringLiteral("Region");
    c.ListWord = QStringLiteral("series");
    c.SettingsTableText = QStringLiteral("GRR_REG.dbf");
    // False, so Execute does not point ProjBaseDM's ChemRndDescTable back at GRP_REG.dbf after the
    // window closes.
    c.AssignDescTableOnClose = false;
    return c;
}

TProjRegionsForm::TProjRegionsForm(QWidget* parent) : TProjRoundsForm(parent, RegionChooserConfig())
{
    setObjectName("ProjRegionsForm");
    setWindowTitle("Edit Regional Concentration Data");
    HoldCaption(this);
    RegionGroupBox = RoundGroupBox;
    RegionGroupBox->setObjectName("RegionGroupBox");
    RegionGroupBox->setTitle("Regional Concentration Series");
    ShowRoundDescForm = [] { GetProjRegionsDescForm()->Execute(); };
    ShowDataGrid = [](const TColumnGridConfig& c, const QString& caption) {
        GetRegionsDataForm()->Execute(c, caption);
    };
    resize(382, 260);
}

TProjRegionsForm::~TProjRegionsForm()
{
    if (ProjRegionsForm == this)
        ProjRegionsForm = nullptr;
}

TColumnGridConfig TProjRegionsForm::GridConfig() const
{
    // The grid takes the current series, its shown name and the chemical template; no station
    // template is passed.
    return RegionalGridConfig(CurrentRegionID, RoundComboBox->currentText(), CurrentChemTemplateID);
}

bool TProjRegionsForm::DataAllowed()
{
    // Stations are not checked here: regional data needs only chemicals, unlike the base chooser's
    // test of both lists.
    if (ChemicalCount <= 0) {
        ShowMessage(QStringLiteral("You must define chemicals in the project list before adding regional "
                                   "concentrations."));
        return false;
    }
    return true;
}

TProjRegionsForm* GetProjRegionsForm()
{
    if (!ProjRegionsForm)
        ProjRegionsForm = new TProjRegionsForm(MainForm);
    return ProjRegionsForm;
}
