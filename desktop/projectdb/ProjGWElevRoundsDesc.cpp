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

std::vector<TDataAssocSpec> GWElevDataAssocSpecs()
{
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
    c.ScratchFields = {Field("RNG_ID", T::Character, 5), Field("RNG_SDATE", T::Date, 8),
                       Field("RNG_FDATE", T::Date, 8),   Field("RNG_DESC", T::Character, 40),
                       Field("DEFAULT", T::Logical, 1),  Field("UNIT_ID", T::Character, 5),
                       Field("TMPL_STN", T::Character, 5), Field("DATESTR", T::Character, 16),
                       Field("VREF_ID", T::Integer, 11)};
    c.ScratchTags = {{"ByRngID", "RNG_ID"},
                     {"ByRngSD", "RNG_SDATE"},
                     {"ByRngSFD", "RNG_SDATE;RNG_FDATE"},
                     {"ByRngDsc", "RNG_DESC"},
                     {"ByDateStr", "DATESTR"}};
    c.BlankNameMessage = "WARNING - Round descriptions must not be left blank.";
    c.RestoreQuestion = "Restore %1?";
    c.RefreshCategory = rcGWElevEvents;
    c.PrepareRow = [](pd::DbfTable& t) {
        t.setBool("DEFAULT", false);
        return true;
    };
    c.FieldSetText = [](const QString& field, QString& text) {
        return field.compare(QLatin1String("RNG_SDATE"), Qt::CaseInsensitive) != 0 || CheckEventDateText(text);
    };
    c.AfterStore = [](const QStringList& inserted, const QStringList& deleted) {
        for (const QString& id : inserted)
            if (!CreatePerIDTable(QStringLiteral("RNG"), id))
                ShowMessage(QStringLiteral("ERROR - RNG%1.dbf could not be created.").arg(id));
        DeletePerIDDataTables(QStringLiteral("RNG"), deleted, GWElevDataAssocSpecs(), false);
    };
    return c;
}

TProjGWElevRoundsDescForm::TProjGWElevRoundsDescForm(QWidget* parent)
    : TListEditorForm(GWElevRoundListEditorConfig(), QString(), parent)
{
    setObjectName("ProjGWElevRoundsDescForm");
    setWindowTitle("Groundwater Elevation Monitoring Event Descriptions");
    RoundDBGrid = Grid;
    RoundDBGrid->setObjectName("RoundDBGrid");
    InsBeforeBtn->setObjectName("InsertBeforeBtn");
    // No count box, index switch or sort in this editor.
    for (QWidget* w : std::initializer_list<QWidget*>{nStationsBox, IndexOnCheckBox, SortBtn})
        w->hide();
    DateFormatLabel = new QLabel("(Enter date using yyyy-mm-dd format.)");
    DateFormatLabel->setObjectName("DateFormatLabel");
    DateFormatLabel->setWordWrap(true);
    ExtraLayout->addWidget(DateFormatLabel);
    resize(669, 384);
}

TProjGWElevRoundsDescForm::~TProjGWElevRoundsDescForm()
{
    if (ProjGWElevRoundsDescForm == this)
        ProjGWElevRoundsDescForm = nullptr;
}

void TProjGWElevRoundsDescForm::SetGridColumns()
{
    RoundDBGrid->SetColumns({{"RNG_DESC", "Event Name", 300, false, {}}, {"RNG_SDATE", "Event Date", 100, false, {}}});
}

TProjGWElevRoundsDescForm* GetProjGWElevRoundsDescForm()
{
    if (!ProjGWElevRoundsDescForm)
        ProjGWElevRoundsDescForm = new TProjGWElevRoundsDescForm(MainForm);
    return ProjGWElevRoundsDescForm;
}
