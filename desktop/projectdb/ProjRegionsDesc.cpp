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

namespace {

pd::DbfFieldDef Field(const char* name, pd::DbfFieldType type, int width)
{
    pd::DbfFieldDef f;
    f.name = name;
    f.type = type;
    f.width = width;
    return f;
}

} // namespace

std::vector<TDataAssocSpec> RegionDataAssocSpecs()
{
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
    c.ScratchFields = {Field("GRR_ID", T::Character, 5), Field("GRR_DESC", T::Character, 40),
                       Field("DEFAULT", T::Logical, 1), Field("UNIT_ID", T::Character, 5),
                       Field("TMPL_CHEM", T::Character, 5)};
    c.ScratchTags = {{"ByGrpID", "GRR_ID"}, {"ByGrpDsc", "GRR_DESC"}};
    c.BlankNameMessage = "WARNING - Region descriptions must not be left blank.";
    c.RestoreQuestion = "Restore %1?";
    c.RefreshCategory = rcRegionalSeries;
    c.ItemCount = &RegionCount;
    c.PrepareRow = [](pd::DbfTable& t) {
        t.setBool("DEFAULT", false);
        return true;
    };
    c.AfterStore = [](const QStringList& inserted, const QStringList& deleted) {
        for (const QString& id : inserted)
            if (!CreatePerIDTable(QStringLiteral("GRR"), id))
                ShowMessage(QStringLiteral("ERROR - GRR%1.dbf could not be created.").arg(id));
        DeletePerIDDataTables(QStringLiteral("GRR"), deleted, RegionDataAssocSpecs());
    };
    c.AfterCommit = [] { RemoveDeletedRegionsFromProperties(); };
    return c;
}

TProjRegionsDescForm::TProjRegionsDescForm(QWidget* parent)
    : TListEditorForm(RegionListEditorConfig(), QString(), parent)
{
    setObjectName("ProjRegionsDescForm");
    setWindowTitle("Regional Concentration Series Descriptions");
    RoundDBGrid = Grid;
    RoundDBGrid->setObjectName("RoundDBGrid");
    InsBeforeBtn->setObjectName("InsertBeforeBtn");
    // No count box, index switch or sort in this editor.
    for (QWidget* w : std::initializer_list<QWidget*>{nStationsBox, IndexOnCheckBox, SortBtn})
        w->hide();
    resize(540, 387);
}

TProjRegionsDescForm::~TProjRegionsDescForm()
{
    if (ProjRegionsDescForm == this)
        ProjRegionsDescForm = nullptr;
}

void TProjRegionsDescForm::SetGridColumns()
{
    RoundDBGrid->SetColumns({{"GRR_DESC", "Regional Series Name", 300, false, {}}});
}

TProjRegionsDescForm* GetProjRegionsDescForm()
{
    if (!ProjRegionsDescForm)
        ProjRegionsDescForm = new TProjRegionsDescForm(MainForm);
    return ProjRegionsDescForm;
}
