/*
 * Configures the generic list editor for the regional series rows of GRP_REG.dbf: the scratch
 * copy's fields and tags, the blank-name and restore messages, the refresh category and the series
 * count. Per-id hooks tie each series to its GRR table and to the ChmA_GRR chemical association.
 * After a commit, deleted series are removed from the properties.
 */
#include "ProjRegionsDesc.h"

#include "DbfGrid.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "PerIDTables.h"
#include "ProjRoundsDesc.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "PropertyUtilityHooks.h"
#include "RefreshFlags.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

TProjRegionsDescForm* ProjRegionsDescForm = nullptr;

std::vector<TDataAssocSpec> RegionDataAssocSpecs()
{
    // There is one association: each chemical's row in ChmA_GRR, found by CHEM_ID through
    // ByChemID. The message's %1 takes the chemical id whose row cannot be found.
    return {{"ChmA_GRR.dbf", "CHEM_ID", "ByChemID", "ERROR - Chemical ID %1 not found in ChmA_GRR: DeleteStnGrpTables."}};
}

TListEditorConfig RegionListEditorConfig()
{
    using T = pd::DbfFieldType;
    TListEditorConfig c;
    c.TableName = "GRP_REG.dbf";
    c.IDField = "GRR_ID";
    c.NameField = "GRR_DESC";
    c.IDTag = "ByGrpID";
    c.NameTag = "ByGrpDsc";
    c.ScratchFields = {ScratchField("GRR_ID", T::Character, 5), ScratchField("GRR_DESC", T::Character, 40),
                       ScratchField("DEFAULT", T::Logical, 1), ScratchField("UNIT_ID", T::Character, 5),
                       ScratchField("TMPL_CHEM", T::Character, 5)};
    // The scratch copy gets the same two tags as GRP_REG.dbf, so the editor can find rows by id
    // and order them by name.
    c.ScratchTags = {{"ByGrpID", "GRR_ID"}, {"ByGrpDsc", "GRR_DESC"}};
    c.BlankNameMessage = "WARNING - Region descriptions must not be left blank.";
    c.RestoreQuestion = "Restore %1?";
    c.RefreshCategory = rcRegionalSeries;
    c.ItemCount = &RegionCount;
    SetPerIDEditorHooks(c, QStringLiteral("GRR"), RegionDataAssocSpecs(), true);
    c.AfterCommit = [] { RemoveDeletedRegionsFromProperties(); };
    return c;
}

TProjRegionsDescForm::TProjRegionsDescForm(QWidget* parent)
    : TListEditorForm(RegionListEditorConfig(), QString(), parent)
{
    setObjectName("ProjRegionsDescForm");
    setWindowTitle("Regional Concentration Series Descriptions");
    RoundDBGrid = Grid;
    UseDescriptionLayout(false);
    resize(540, 387);
}

TProjRegionsDescForm::~TProjRegionsDescForm()
{
    if (ProjRegionsDescForm == this)
        ProjRegionsDescForm = nullptr;
}

void TProjRegionsDescForm::SetGridColumns()
{
    // Only the series name is shown as a column; the ids in GRR_ID stay out of view.
    RoundDBGrid->SetColumns({{"GRR_DESC", "Regional Series Name", 300, false, {}}});
}

TProjRegionsDescForm* GetProjRegionsDescForm()
{
    if (!ProjRegionsDescForm)
        ProjRegionsDescForm = new TProjRegionsDescForm(MainForm);
    return ProjRegionsDescForm;
}
