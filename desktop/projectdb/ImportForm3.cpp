/*
 * Lets the user give each column of the split import file a meaning, kept in the 1-based
 * ImportColumns records of the shared ImportWizard state. Clicking a grid column or its header
 * makes it current through ChangeColumnIndex, which refreshes the radio buttons and the
 * description box from that column's record. A radio click writes the record through the
 * SetImportColumnTo helpers. The coordinate and chemical choices first run the ImportCoordsForm or
 * ImportConcForm dialog, and a cancelled dialog sets the buttons back to the recorded type. After
 * every change ColumnChanged refreshes the description and the grid title, and Next leaves the
 * step only when a stations column exists and the row count fits the review limit.
 */
#include "ImportForm3.h"
#include "ImportForm4.h"

#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "ImportConcForm.h"
#include "ImportCoordsForm.h"
#include "ImportPreviewGrid.h"
#include "ImportUtils.h"
#include "ProjectUtils.h"
#include "TextRoom.h"
#include "Units.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TImportForm3* ImportForm3 = nullptr;

namespace {

QRadioButton* Radio(const char* name, const QString& caption)
{
    auto* b = new QRadioButton(caption);
    b->setObjectName(name);
    return b;
}

// The chosen entry of a list as a 1-based index into its parallel array.
int Chosen(const QComboBox* box)
{
    // No entry chosen (index -1) gives 0, which EditConc treats as no chemical or no event.
    return box->currentIndex() + 1;
}

} // namespace

TImportForm3::TImportForm3(QWidget* parent) : TImportStepForm("ImportForm3", 3, "Next -->", parent)
{
    // Whole columns are selected, one at a time, because the step edits one file column at once.
    ImportFileStringGrid->setSelectionBehavior(QAbstractItemView::SelectColumns);
    ImportFileStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);

    ColumnDescEditBox = new QLineEdit;
    ColumnDescEditBox->setObjectName("ColumnDescEditBox");
    ColumnDescEditBox->setReadOnly(true);
    SB_EditDesc = new QToolButton;
    SB_EditDesc->setObjectName("SB_EditDesc");
    SB_EditDesc->setText("...");
    SB_EditDesc->hide();

    ColumnOptionsGroupBox = new QGroupBox("Column Options");
    ColumnOptionsGroupBox->setObjectName("ColumnOptionsGroupBox");
    RB_Stations = Radio("RB_Stations", "Monitoring stations");
    RB_Coords = Radio("RB_Coords", "Coordinates");
    RB_Conc = Radio("RB_Conc", "Chemical concentrations");
    RB_Skip = Radio("RB_Skip", "Do not import Column (Skip)");
    auto* options = new QVBoxLayout(ColumnOptionsGroupBox);
    for (QRadioButton* b : {RB_Stations, RB_Coords, RB_Conc, RB_Skip})
        options->addWidget(b);


    auto* desc = new QHBoxLayout;
    desc->addWidget(new QLabel("Selected Import Column:"));
    desc->addWidget(ColumnDescEditBox, 1);
    desc->addWidget(SB_EditDesc);
    auto* upper = new QHBoxLayout;
    upper->addWidget(ColumnOptionsGroupBox);
    auto* descBox = new QVBoxLayout;
    descBox->addLayout(desc);
    descBox->addStretch();
    upper->addLayout(descBox, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(upper);
    top->addWidget(PreviewLabel);
    top->addWidget(ImportFileStringGrid, 1);
    top->addLayout(ButtonRow());

    connect(ImportFileStringGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // The grid counts columns from 0 and the column records from 1, hence the +1. An
                // invalid index (no current cell) is ignored.
                if (current.isValid())
                    ChangeColumnIndex(current.column() + 1);
            });
    connect(ImportFileStringGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { ChangeColumnIndex(section + 1); });
    connect(RB_Skip, &QRadioButton::clicked, this, &TImportForm3::RB_SkipClick);
    connect(RB_Stations, &QRadioButton::clicked, this, &TImportForm3::RB_StationsClick);
    connect(RB_Coords, &QRadioButton::clicked, this, &TImportForm3::RB_CoordsClick);
    connect(RB_Conc, &QRadioButton::clicked, this, &TImportForm3::RB_ConcClick);
    connect(SB_EditDesc, &QToolButton::clicked, this, &TImportForm3::SB_EditDescClick);
    connect(NextBtn, &QPushButton::clicked, this, &TImportForm3::NextBtnClick);
}

TImportForm3::~TImportForm3()
{
    if (ImportForm3 == this)
        ImportForm3 = nullptr;
}

void TImportForm3::FormShow()
{
    PreviewLabel->setText("Preview of file " + ImportWizard.ImportFileName);
    // Filling the grid recounts fields and rows from the step 2 settings, so it must come before
    // any column number is checked against ImportFieldCount.
    FillImportFileStringGrid();
    currentColumn_ = 1;
    SetRadioButtonValues();
    // Selecting column 0 moves the current cell, which through currentChanged runs
    // ChangeColumnIndex(1). With no fields nothing is selected and column 1's record is shown as
    // it stands.
    if (ImportWizard.ImportFieldCount >= 1)
        ImportFileStringGrid->selectColumn(0);
    SetColumnDescEditBox();
    NextBtn->setFocus();
}

void TImportForm3::FillImportFileStringGrid()
{
    const TImportTable table = DefineImportTable(ImportWizard);
    // The counts are stored back into the wizard state, so ChangeColumnIndex and later steps use
    // the counts of the table now shown.
    ImportWizard.ImportFieldCount = table.ColumnCount;
    ImportWizard.ImportRowCount = table.RowCount;
    ImportFileStringGrid->Model()->ShowFields(&ImportWizard, table, true);
    ImportFileStringGrid->ApplyWidths(ImportWizard.ImportLineCount, false);
}

void TImportForm3::ChangeColumnIndex(int n)
{
    // An out-of-range n, such as a header click past the last field, leaves the current column
    // unchanged.
    if (n < 1 || n > ImportWizard.ImportFieldCount || n > MaxImportColumns)
        return;
    currentColumn_ = n;
    // The grid is moved only when its current cell is in another column, so a call that came from
    // the grid's own selection change does not select again.
    if (ImportFileStringGrid->currentIndex().column() != n - 1)
        ImportFileStringGrid->selectColumn(n - 1);
    SetRadioButtonValues();
    SetColumnDescEditBox();
}

void TImportForm3::SetColumnDescEditBox()
{
    const TImportColumnSpec& c = ImportWizard.ImportColumns[std::size_t(currentColumn_)];
    ColumnDescEditBox->setText(c.ColDesc.trimmed());
    // The box grows to hold the longest description shown (chemical, unit
    // and event names of any length); the step grows with it.
    HoldText(ColumnDescEditBox, ColumnDescEditBox->text());
    // The edit button is offered only for coordinate and chemical columns, the two types that have
    // a dialog behind them.
    SB_EditDesc->setVisible(c.ColType == ImportColCoords || c.ColType == ImportColChem);
    SB_EditDesc->setToolTip(c.ColType == ImportColCoords ? QStringLiteral("Edit coordinate descriptions")
                            : c.ColType == ImportColChem ? QStringLiteral("Edit chemical descriptions")
                                                         : QString());
}

void TImportForm3::SetGridColumnTitleString(int n)
{
    ImportFileStringGrid->Model()->TitleChanged(n);
}

void TImportForm3::SetRadioButtonValues()
{
    // The array order follows ColType values 0 to 3 (skip, stations, coordinates, chemical). clamp
    // puts any other value on the first or last button.
    QRadioButton* const buttons[] = {RB_Skip, RB_Stations, RB_Coords, RB_Conc};
    const int type = ImportWizard.ImportColumns[std::size_t(currentColumn_)].ColType;
    buttons[std::clamp(type, 0, 3)]->setChecked(true);
}

void TImportForm3::ColumnChanged(int n)
{
    SetColumnDescEditBox();
    SetGridColumnTitleString(n);
}

void TImportForm3::RB_SkipClick()
{
    SetImportColumnToSKIP(ImportWizard, currentColumn_);
    ColumnChanged(currentColumn_);
}

void TImportForm3::RB_StationsClick()
{
    const int k = ImportWizard.StationColumn;
    // StationColumn 0 means no stations column yet. When another column k holds the role, it is
    // made a skip column first and its title refreshed, so at most one stations column remains.
    // Clicking the current stations column again just rewrites it.
    if (k != 0 && k != currentColumn_) {
        ShowMessage(QStringLiteral("Only one column can be specified as the Monitoring Stations Column.  "
                                   "Column No. %1 has been changed to a SKIP column.")
                        .arg(k));
        SetImportColumnToSKIP(ImportWizard, k);
        SetGridColumnTitleString(k);
    }
    SetImportColumnToSTNS(ImportWizard, currentColumn_);
    ColumnChanged(currentColumn_);
}

void TImportForm3::RB_CoordsClick()
{
    // A radio click starts the dialog empty (false), while the edit button fills it from the
    // record (true).
    EditCoords(false);
}

void TImportForm3::RB_ConcClick()
{
    EditConc(false);
}

void TImportForm3::SB_EditDescClick()
{
    const int type = ImportWizard.ImportColumns[std::size_t(currentColumn_)].ColType;
    if (type == ImportColCoords)
        EditCoords(true);
    else if (type == ImportColChem)
        EditConc(true);
}

void TImportForm3::SetCoordsFormComboBoxIndices(const TImportColumnSpec& column)
{
    // A stored ItemID of "00002" selects the second coordinate field; any other selects the first.
    ImportCoordsForm->CoordFldComboBox->setCurrentIndex(column.ItemID == QLatin1String("00002") ? 1 : 0);
    SetItemIndexForLengthUnitComboBox(ImportCoordsForm->LengthUnitComboBox, column.UnitID);
}

void TImportForm3::SetConcFormComboBoxIndices(const TImportColumnSpec& column)
{
    // The project chemical and unit lookups give 1-based positions and the combo boxes take
    // 0-based ones, hence the -1.
    ImportConcForm->ChemicalComboBox->setCurrentIndex(GetProjectChemicalIndex(column.ItemID) - 1);
    const std::vector<QString>& ids = ImportWizard.ImportRoundIDs;
    int round = -1;
    // ImportRoundIDs is read from index 1 with slot 0 unused. A round found at i sits at combo
    // index i-1, and an unknown GroupID leaves -1, meaning no round chosen.
    for (std::size_t i = 1; i < ids.size(); ++i)
        if (ids[i] == column.GroupID) {
            round = int(i) - 1;
            break;
        }
    ImportConcForm->RoundComboBox->setCurrentIndex(round);
    ImportConcForm->ConcUnitComboBox->setCurrentIndex(GetUnitIndexFromID(ConcUnitID, ConcUnitCount, column.UnitID) -
                                                      1);
}

void TImportForm3::EditCoords(bool fromRecord)
{
    const int n = currentColumn_;
    if (fromRecord)
        SetCoordsFormComboBoxIndices(ImportWizard.ImportColumns[std::size_t(n)]);
    else
        ImportCoordsForm->CoordFldComboBox->setCurrentIndex(-1);
    // Any result but acceptance (1) leaves the record as it was. The radio already shows the
    // click, so it is set back to the record's type.
    if (ImportCoordsForm->exec() != 1) {
        SetRadioButtonValues();
        return;
    }
    const QComboBox* field = ImportCoordsForm->CoordFldComboBox;
    const QString unitID = GetUnitIDFromName(LengthUnitName, LengthUnitID, LengthUnitCount,
                                             ImportCoordsForm->LengthUnitComboBox->currentText());
    // The field is passed as its 1-based position with its caption, and the unit as the ID looked
    // up from the unit's shown name.
    SetImportColumnToCRDS(ImportWizard, n, Chosen(field), field->currentText(), unitID);
    ColumnChanged(n);
}

void TImportForm3::EditConc(bool fromRecord)
{
    // Chemical columns need both the project chemical list and at least one monitoring event. The
    // message names whichever is missing, and the radio returns to the recorded type.
    if (ChemicalCount <= 0 || ChemRoundCount <= 0) {
        if (ChemicalCount > 0)
            ShowMessage("You must define at least one project monitoring event before importing chemical data.");
        else if (ChemRoundCount > 0)
            ShowMessage("You must define the project chemical list before importing chemical data.");
        else
            ShowMessage("You must define the project chemical list and monitoring events before importing "
                        "chemical data.");
        SetRadioButtonValues();
        return;
    }
    const int n = currentColumn_;
    if (fromRecord) {
        SetConcFormComboBoxIndices(ImportWizard.ImportColumns[std::size_t(n)]);
    } else {
        // A new chemical column starts with no chemical and no unit; the round box keeps its last
        // choice.
        ImportConcForm->ChemicalComboBox->setCurrentIndex(-1);
        ImportConcForm->ConcUnitComboBox->setCurrentIndex(-1);
    }
    if (ImportConcForm->exec() != 1) {
        SetRadioButtonValues();
        return;
    }
    const int chem = Chosen(ImportConcForm->ChemicalComboBox);
    const int round = Chosen(ImportConcForm->RoundComboBox);
    const std::vector<QString>& ids = ImportWizard.ImportRoundIDs;
    // Round 0 (none chosen), or a position past the list, gives an empty round ID.
    const QString roundID = round >= 1 && round < int(ids.size()) ? ids[std::size_t(round)] : QString();
    const QString unitName = ImportConcForm->ConcUnitComboBox->currentText();
    const QString unitID = GetUnitIDFromName(ConcUnitName, ConcUnitID, ConcUnitCount, unitName);
    // The event's description is read from RND_CHEM.dbf by its RNC_ID and stored in the column
    // record with the chemical and unit names.
    const QString eventName =
        GetGroupDescBasedOnID(ProjBaseDM->ChemRndDescTable, ProjectFolder(), QStringLiteral("RND_CHEM.dbf"),
                              QString(), pd::DbfTableType::DBase, QStringLiteral("RNC_DESC"),
                              QStringLiteral("RNC_ID"), roundID);
    // A chemical position outside 1..MaxProjectChemicals stores an empty chemical ID and name.
    const bool known = chem >= 1 && chem <= MaxProjectChemicals;
    SetImportColumnToCHEM(ImportWizard, n, known ? ProjChemID[std::size_t(chem)] : QString(), roundID, unitID,
                          known ? ProjChemName[std::size_t(chem)] : QString(), unitName, eventName);
    ColumnChanged(n);
}

void TImportForm3::NextBtnClick()
{
    // Step 4 reads each row's station name from the stations column, so the step cannot go on
    // without one.
    if (!ImportStationColumnDefined(ImportWizard)) {
        ShowMessage("One column must be defined as the stations list.  Please specify the STNS column before "
                    "proceeding to the next form.");
        return;
    }
    // The row limit is checked against the table as now defined, so the user learns of too many
    // rows before step 4 builds its review table.
    const QString limit = CheckImportReviewRowLimit(DefineImportTable(ImportWizard));
    if (!limit.isEmpty()) {
        ShowMessage(limit);
        return;
    }
    done(ImportResultNext);
}
