/*
 * Builds the model's modal editor dialogs for the grid, the flowpath, station association, save
 * time, the observation node and the map options, all on the shared TModelDialog base. Each
 * constructor lays out its boxes, registers entry checks on checks_ and sets a tab order. FormShow
 * fills the boxes from the model globals on a show that is not spontaneous, then has checks_
 * remember the shown texts. OK runs the focused box's check before closing, and every close or
 * destruction mutes the checks. Some checks also refresh read-only boxes, such as cell block
 * length and cell block number, or store contour levels and mark a contour run pending.
 */
#include "QuorvantisEditorDialogs.h"

#include "Commands.h"
#include "DataModules.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "KeyFilters.h"
#include "ProjectUtils.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisMapUtils.h"
#include "QuorvantisUtils.h"
#include "TextRoom.h"
#include "Units.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Stands for "no station" or "no template". It is compared after trimming and fills every unused
// template slot.
const QString NoID = QStringLiteral("00000");
// Room for the rows of a template description table and its "all" entry.
constexpr std::size_t TemplateListSize = 1002;

// A named line edit, made read-only through SetEditReadOnly when asked.
QLineEdit* Box(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (readOnly)
        SetEditReadOnly(e, true);
    return e;
}

QLabel* Label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

// Callers pass text ending in " (": "Total length (" with unit "ft" gives "Total length (ft):".
QString UnitLabel(const QString& text, const QString& unitName)
{
    return text + unitName + QStringLiteral("):");
}

// The cell block of the X box: empty when the box is empty or does not
// convert (such a text is cleared), else the block at most cellCount.
void ShowCellBlock(QLineEdit* xBox, QLineEdit* blockBox)
{
    // Text that does not convert is cleared from the X box as well as from the block box.
    double x = 0.0;
    if (xBox->text().trimmed().isEmpty() || !TryStrToFloat(xBox->text().trimmed(), x)) {
        xBox->clear();
        blockBox->clear();
        return;
    }
    // The block is capped at GridCellCount; with 10 cells, a computed 12 shows 10. A block of 0 or
    // less shows an empty box.
    const int block = std::min(GetCellBlockNumber(GridCellCount, GridLength, x), GridCellCount);
    blockBox->setText(block > 0 ? QString::number(block) : QString());
}

// An empty result accepts the value. With GridLength 100, an X of 120 is refused and 100 is
// accepted, since only a value strictly greater is refused.
QString GridXRefusal(double x)
{
    return x > GridLength ? QStringLiteral("X cannot be greater than the total grid length.") : QString();
}

} // namespace

// ------------------------------------------------------------ shared pieces

QString ModelRealText(double value)
{
    // Undefined reals show an empty box; any other value is formatted by FloatToText3.
    return IsUndefinedReal(value) ? QString() : FloatToText3(value);
}

QString ModelIntText(int value)
{
    // A count of 0 or less shows an empty box, so an unset count stays blank.
    return value <= 0 ? QString() : QString::number(value);
}

QString ModelLengthUnitName()
{
    return GetUnitNameFromID(LengthUnitName, LengthUnitID, LengthUnitCount, ModelLengthUnitID);
}

QString ModelTimeUnitName()
{
    return GetUnitNameFromID(TimeUnitName, TimeUnitID, TimeUnitCount, ModelTimeUnitID);
}

QString ModelConcUnitName()
{
    return GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, ModelConcUnitID);
}

// Uses the length-unit table, but with the project's coordinate unit ID rather than the model's.
QString ProjectCoordUnitName()
{
    return GetUnitNameFromID(LengthUnitName, LengthUnitID, LengthUnitCount, ProjectCoordUnitID);
}

// Opens the file dialog until an existing file is chosen or the dialog is cancelled. A cancel
// returns false and leaves fileName unchanged. A missing file shows its name in upper case, and
// the dialog reopens in that file's folder with its name filled in.
bool BrowseForExistingFile(const QString& title, const QString& defaultExt, const QString& filter,
                           const QString& startFile, QString& fileName)
{
    pd::FileDialogRequest request;
    request.mode = pd::FileDialogRequest::Mode::Open;
    request.title = title;
    request.defaultExt = defaultExt;
    request.filter = filter;
    request.initialDir = ExtractFileDir(startFile.trimmed());
    request.fileName = ExtractFileName(startFile.trimmed());
    for (;;) {
        const pd::FileDialogResult result = pd::fileDialog(request);
        if (!result.ok)
            return false;
        if (ModelFileExists(result.fileName)) {
            fileName = result.fileName;
            return true;
        }
        ShowMessage(ExtractFileName(result.fileName).trimmed().toUpper() + QStringLiteral(" could not be found."));
        request.initialDir = ExtractFileDir(result.fileName);
        request.fileName = ExtractFileName(result.fileName);
    }
}

TModelDialog::TModelDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, Enter goes through OKBtnClick and its entry check.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // A click on Cancel runs no entry check; Tab still reaches it.
    CancelBtn->setFocusPolicy(Qt::TabFocus);
    connect(OKBtn, &QPushButton::clicked, this, &TModelDialog::OKBtnClick);
    // Cancel closes through done, so no box check runs on the way out.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TModelDialog::~TModelDialog()
{
    // The boxes' checks go before the boxes: no box may be checked while the
    // dialog is taken down.
    const TModelEditChecks::TQuiet quiet;
    // The focus is taken from the boxes while `quiet` lives, so a focus-out check does not fire
    // during teardown.
    hide();
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

// Builds a new row holding OK and Cancel aligned right. Adding the buttons moves them into this
// row, so each constructor calls it once.
QWidget* TModelDialog::ButtonRow()
{
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch();
    h->addWidget(OKBtn);
    h->addWidget(CancelBtn);
    return row;
}

void TModelDialog::OKBtnClick()
{
    // A refused entry in the focused box keeps the dialog open.
    if (!CheckFocusedBox(this))
        return;
    done(mrOK);
}

// Every close passes here (OK, Cancel and reject), so every path closes with the checks muted.
void TModelDialog::done(int result)
{
    // Closing takes the focus from the box without checking it again.
    const TModelEditChecks::TQuiet quiet;
    QDialog::done(result);
}

// Escape and the window's close button reject the dialog, which gives the same result as Cancel.
void TModelDialog::reject()
{
    done(mrCancel);
}

void TModelDialog::showEvent(QShowEvent* event)
{
    // The caller gives some dialogs their caption just before showing them.
    HoldCaption(this);
    QDialog::showEvent(event);
    // Only a show requested by the program refills the boxes. A spontaneous show, such as a window
    // restore, keeps the user's edits.
    if (!event->spontaneous())
        FormShow();
}

// ------------------------------------------------------------ grid

TQuorvantisGridForm::TQuorvantisGridForm(QWidget* parent) : TModelDialog(parent)
{
    setObjectName(QStringLiteral("QuorvantisGridForm"));
    setWindowTitle(QStringLiteral("Grid Properties"));
    DimensionsGroupBox = new QGroupBox(QStringLiteral("Dimensions"), this);
    TotalLengthEditBox = Box(this, "TotalLengthEditBox");
    nGridCellsEditBox = Box(this, "nGridCellsEditBox");
    // Read-only: UpdateCellLength alone fills it from the length and the count.
    CellLengthEditBox = Box(this, "CellLengthEditBox", true);
    TotalWidthEditBox = Box(this, "TotalWidthEditBox");
    TotalHeightEditBox = Box(this, "TotalHeightEditBox");
    auto* dims = new QFormLayout(DimensionsGroupBox);
    dims->addRow(TotalLengthLabel = Label(QStringLiteral("Total length:"), TotalLengthEditBox), TotalLengthEditBox);
    dims->addRow(nGridCellsLabel = Label(QStringLiteral("Number of grid cells:"), nGridCellsEditBox),
                 nGridCellsEditBox);
    dims->addRow(CellLengthLabel = Label(QStringLiteral("Cell block length:"), CellLengthEditBox), CellLengthEditBox);
    dims->addRow(TotalWidthLabel = Label(QStringLiteral("Total width:"), TotalWidthEditBox), TotalWidthEditBox);
    dims->addRow(TotalHeightLabel = Label(QStringLiteral("Total height:"), TotalHeightEditBox), TotalHeightEditBox);
    SourceGroupBox = new QGroupBox(QStringLiteral("Source coordinates (in map units)"), this);
    xEditBox = Box(this, "xEditBox");
    yEditBox = Box(this, "yEditBox");
    auto* source = new QFormLayout(SourceGroupBox);
    source->addRow(xLabel = Label(QStringLiteral("X:"), xEditBox), xEditBox);
    source->addRow(yLabel = Label(QStringLiteral("Y:"), yEditBox), yEditBox);
    auto* main = new QVBoxLayout(this);
    main->addWidget(DimensionsGroupBox);
    main->addWidget(SourceGroupBox);
    main->addWidget(ButtonRow());

    // Never refuses; an accepted length only refreshes the cell block length.
    const auto recompute = [this](double) {
        UpdateCellLength();
        return QString();
    };
    checks_.Real(TotalLengthEditBox, true, true, recompute);
    // Counts above MaxCellStnAssocs are refused before the cell length is refreshed, so a refused
    // count never shows a derived length.
    checks_.Integer(nGridCellsEditBox, true, true, [this](double n) {
        if (n > MaxCellStnAssocs)
            return QStringLiteral("The number of grid cells cannot exceed ") + QString::number(MaxCellStnAssocs)
                   + QLatin1Char('.');
        UpdateCellLength();
        return QString();
    });
    checks_.Real(TotalWidthEditBox, true, true);
    checks_.Real(TotalHeightEditBox, true, true);
    checks_.Real(xEditBox, false, false);
    checks_.Real(yEditBox, false, false);
    TabChain({TotalLengthEditBox, nGridCellsEditBox, CellLengthEditBox, TotalWidthEditBox, TotalHeightEditBox,
              xEditBox, yEditBox, OKBtn, CancelBtn});
}

void TQuorvantisGridForm::FormShow()
{
    xEditBox->setText(ModelRealText(SourceX));
    yEditBox->setText(ModelRealText(SourceY));
    QString field1, field2;
    // The X and Y labels take their field names from the project's coordinate fields and end with
    // the project's coordinate unit.
    GetCoordFieldNames(QStringLiteral("00001"), field1, field2);
    const QString coordUnit = ProjectCoordUnitName();
    xLabel->setText(UnitLabel(field1.trimmed() + QStringLiteral(" ("), coordUnit));
    yLabel->setText(UnitLabel(field2.trimmed() + QStringLiteral(" ("), coordUnit));
    TotalLengthEditBox->setText(ModelRealText(GridLength));
    TotalWidthEditBox->setText(ModelRealText(GridWidth));
    TotalHeightEditBox->setText(ModelRealText(GridHeight));
    nGridCellsEditBox->setText(ModelIntText(GridCellCount));
    const QString unit = ModelLengthUnitName();
    TotalLengthLabel->setText(UnitLabel(QStringLiteral("Total length ("), unit));
    TotalWidthLabel->setText(UnitLabel(QStringLiteral("Total width ("), unit));
    TotalHeightLabel->setText(UnitLabel(QStringLiteral("Total height ("), unit));
    CellLengthLabel->setText(UnitLabel(QStringLiteral("Cell block length ("), unit));
    // Run after the length and count boxes are filled, so the derived length matches them.
    // RememberTexts comes last so it sees every filled box.
    UpdateCellLength();
    checks_.RememberTexts();
    TotalLengthEditBox->setFocus();
}

void TQuorvantisGridForm::UpdateCellLength()
{
    double length = 0.0;
    int cells = 0;
    // Both boxes must convert and the count must be nonzero: 100 and 8 give 12.5; an empty count
    // clears the box.
    if (TryStrToFloat(TotalLengthEditBox->text().trimmed(), length)
        && TryStrToInt(nGridCellsEditBox->text().trimmed(), cells) && cells != 0)
        CellLengthEditBox->setText(FloatToText3(length / cells));
    else
        CellLengthEditBox->clear();
}

// ------------------------------------------------------------ flowpath

TQuorvantisFlowpathForm::TQuorvantisFlowpathForm(QWidget* parent) : TModelDialog(parent)
{
    setObjectName(QStringLiteral("QuorvantisFlowpathForm"));
    setWindowTitle(QStringLiteral("Flowpath Definition"));
    OptionsRadioGroup = new QGroupBox(QStringLiteral("Flowpath options"), this);
    UniformRadio = new QRadioButton(QStringLiteral("uniform direction"), OptionsRadioGroup);
    ContoursRadio = new QRadioButton(QStringLiteral("follow gw elevation contours"), OptionsRadioGroup);
    OptionsGroup = new QButtonGroup(this);
    // Button IDs are FlowpathOption minus one, as FormShow and SetItemIndex use them.
    OptionsGroup->addButton(UniformRadio, 0);
    OptionsGroup->addButton(ContoursRadio, 1);
    auto* options = new QVBoxLayout(OptionsRadioGroup);
    options->addWidget(UniformRadio);
    options->addWidget(ContoursRadio);
    AngleGroupBox = new QGroupBox(QStringLiteral("Specify flowpath angle about the source"), this);
    FlowpathAngleEditBox = Box(this, "FlowpathAngleEditBox");
    auto* angle = new QFormLayout(AngleGroupBox);
    angle->addRow(Label(QStringLiteral("Angle (degrees):"), FlowpathAngleEditBox), FlowpathAngleEditBox);
    FileGroupBox = new QGroupBox(QStringLiteral("Groundwater elevations contour file (Surfer GRD-ASCII format)"), this);
    FlowpathFileEditBox = Box(this, "FlowpathFileEditBox");
    BrowseBtn = new QPushButton(QStringLiteral("Browse..."), FileGroupBox);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    auto* file = new QHBoxLayout(FileGroupBox);
    file->addWidget(FlowpathFileEditBox, 1);
    file->addWidget(BrowseBtn);
    auto* main = new QVBoxLayout(this);
    main->addWidget(OptionsRadioGroup);
    main->addWidget(AngleGroupBox);
    main->addWidget(FileGroupBox);
    main->addStretch();
    main->addWidget(ButtonRow());
    setMinimumWidth(460);

    // Any click on an option switches which group box is visible.
    connect(OptionsGroup, &QButtonGroup::idClicked, this, [this](int) { UpdateGroups(); });
    connect(BrowseBtn, &QPushButton::clicked, this, &TQuorvantisFlowpathForm::BrowseBtnClick);
    checks_.Real(FlowpathAngleEditBox, false, false);
    // The file box is refused with MissingFileMessage's text; an empty message accepts it.
    checks_.Text(FlowpathFileEditBox, [](const QString& text) { return MissingFileMessage(text); });
    TabChain({UniformRadio, ContoursRadio, FlowpathAngleEditBox, FlowpathFileEditBox, BrowseBtn, OKBtn, CancelBtn});
}

int TQuorvantisFlowpathForm::ItemIndex() const
{
    return OptionsGroup->checkedId();
}

// An index with no button checks nothing. FlowpathOption 0 gives index -1, checkedId then gives
// -1, and both group boxes are hidden.
void TQuorvantisFlowpathForm::SetItemIndex(int index)
{
    if (QAbstractButton* b = OptionsGroup->button(index))
        b->setChecked(true);
    UpdateGroups();
}

void TQuorvantisFlowpathForm::FormShow()
{
    SetEditAngle(FlowpathAngleEditBox, FlowpathAngle);
    FlowpathFileEditBox->setText(FlowpathGridFile);
    SetItemIndex(FlowpathOption - 1);
    checks_.RememberTexts();
    // Focus goes to the checked option, or to the uniform option when none is checked.
    if (QAbstractButton* b = OptionsGroup->checkedButton())
        b->setFocus();
    else
        UniformRadio->setFocus();
}

void TQuorvantisFlowpathForm::UpdateGroups()
{
    AngleGroupBox->setVisible(ItemIndex() == 0);
    FileGroupBox->setVisible(ItemIndex() == 1);
}

void TQuorvantisFlowpathForm::BrowseBtnClick()
{
    // The browse starts at the flowpath grid when it exists, and otherwise at the contour grid
    // file.
    const QString start = ModelFileExists(FlowpathGridFile) ? FlowpathGridFile : ContourGridFile;
    QString chosen;
    if (BrowseForExistingFile(QStringLiteral("Select a Surfer GRD file with groundwater elevations"),
                              QStringLiteral("grd"), QStringLiteral("GRD Files|*.grd|All Files (*.*)|*.*"), start,
                              chosen))
        FlowpathFileEditBox->setText(chosen);
}

// ------------------------------------------------------------ station association

TQuorvantisStationsForm::TQuorvantisStationsForm(QWidget* parent)
    : TModelDialog(parent), templateIDs_(TemplateListSize)
{
    setObjectName(QStringLiteral("QuorvantisStationsForm"));
    setWindowTitle(QStringLiteral("Associate Monitoring Stations with Grid Cell Blocks"));
    auto* filter = new QGroupBox(QStringLiteral("Filter for monitoring stations list"), this);
    TemplateComboBox = new QComboBox(filter);
    TemplateComboBox->setObjectName(QStringLiteral("TemplateComboBox"));
    EditTemplatesBtn = new QPushButton(QStringLiteral("Edit Templates"), filter);
    EditTemplatesBtn->setObjectName(QStringLiteral("EditTemplatesBtn"));
    // Enabled at showing while the template manager is registered.
    EditTemplatesBtn->setEnabled(false);
    auto* f = new QHBoxLayout(filter);
    f->addWidget(Label(QStringLiteral("Flowpath Template:"), TemplateComboBox));
    f->addWidget(TemplateComboBox, 1);
    f->addWidget(EditTemplatesBtn);

    StationComboBox = new QComboBox(this);
    StationComboBox->setObjectName(QStringLiteral("StationComboBox"));
    xEditBox = Box(this, "xEditBox");
    CellBlockEditBox = Box(this, "CellBlockEditBox", true);
    CalcBtn = new QPushButton(QStringLiteral("Calculate"), this);
    CalcBtn->setObjectName(QStringLiteral("CalcBtn"));
    auto* assoc = new QGridLayout;
    assoc->addWidget(Label(QStringLiteral("Select monitoring station:"), StationComboBox), 0, 0);
    assoc->addWidget(StationComboBox, 0, 1, 1, 2);
    assoc->addWidget(xLabel = Label(QStringLiteral("Station associations with grid X:"), xEditBox), 1, 0);
    assoc->addWidget(xEditBox, 1, 1);
    assoc->addWidget(Label(QStringLiteral("Cell Block No:"), CellBlockEditBox), 2, 0);
    assoc->addWidget(CellBlockEditBox, 2, 1);
    assoc->addWidget(CalcBtn, 2, 2);

    auto* grid = new QGroupBox(QStringLiteral("Grid dimensions"), this);
    TotalLengthEditBox = Box(this, "TotalLengthEditBox", true);
    nGridCellsEditBox = Box(this, "nGridCellsEditBox", true);
    auto* g = new QFormLayout(grid);
    g->addRow(TotalLengthLabel = Label(QStringLiteral("Total length:"), TotalLengthEditBox), TotalLengthEditBox);
    g->addRow(Label(QStringLiteral("Number of grid cells:"), nGridCellsEditBox), nGridCellsEditBox);

    auto* main = new QVBoxLayout(this);
    main->addWidget(filter);
    main->addLayout(assoc);
    main->addWidget(grid);
    main->addWidget(ButtonRow());
    setMinimumWidth(480);

    // activated fires only on a user's choice, so the setCurrentIndex calls in FormShow and the
    // refills do not run these handlers.
    connect(TemplateComboBox, &QComboBox::activated, this, [this](int) { TemplateComboBoxChange(); });
    connect(StationComboBox, &QComboBox::activated, this, [this](int) { StationComboBoxChange(); });
    connect(EditTemplatesBtn, &QPushButton::clicked, this, &TQuorvantisStationsForm::EditTemplatesBtnClick);
    connect(CalcBtn, &QPushButton::clicked, this, &TQuorvantisStationsForm::UpdateCellBlock);
    // With no station selected, any X is accepted and no block is computed. Otherwise an X past
    // the grid length is refused, and an accepted X refreshes the cell block.
    checks_.Real(xEditBox, false, true, [this](double x) {
        if (StationComboBox->currentIndex() < 0)
            return QString();
        const QString refusal = GridXRefusal(x);
        if (refusal.isEmpty())
            UpdateCellBlock();
        return refusal;
    });
    TabChain({TemplateComboBox, EditTemplatesBtn, StationComboBox, xEditBox, CellBlockEditBox, CalcBtn,
              TotalLengthEditBox, nGridCellsEditBox, OKBtn, CancelBtn});
}

void TQuorvantisStationsForm::FormShow()
{
    const QString unit = ModelLengthUnitName();
    xLabel->setText(UnitLabel(QStringLiteral("Station associations with grid X ("), unit));
    TotalLengthLabel->setText(UnitLabel(QStringLiteral("Total length ("), unit));
    TotalLengthEditBox->setText(ModelRealText(GridLength));
    nGridCellsEditBox->setText(ModelIntText(GridCellCount));
    EditTemplatesBtn->setEnabled(HasCommand(QStringLiteral("ProjGroupingsForm.ShowModal")));
    // Templates are filled before stations because the station list is filtered by the selected
    // template.
    FillTemplateComboBox();
    FillStationComboBox();
    int index = -1;
    // StationID is matched by trimmed text. NoID, or an ID not in the list, leaves the selection
    // at -1, which makes the X box read-only.
    if (StationID.trimmed() != NoID)
        for (std::size_t i = 0; i < stationIDs_.size(); ++i)
            if (stationIDs_[i].trimmed() == StationID.trimmed()) {
                index = static_cast<int>(i);
                break;
            }
    StationComboBox->setCurrentIndex(index);
    xEditBox->setText(ModelRealText(GridX));
    UpdateXBox();
    UpdateCellBlock();
    checks_.RememberTexts();
    StationComboBox->setFocus();
}

// An index outside stationIDs_, such as -1 for no selection, gives NoID.
QString TQuorvantisStationsForm::SelectedStationID() const
{
    const int i = StationComboBox->currentIndex();
    return i >= 0 && i < static_cast<int>(stationIDs_.size()) ? stationIDs_[static_cast<std::size_t>(i)] : NoID;
}

// Combo item i maps to templateIDs_[i + 1]; item 0 gives templateIDs_[1]. No selection, or an item
// beyond the table, gives NoID.
QString TQuorvantisStationsForm::SelectedTemplateID() const
{
    const int i = TemplateComboBox->currentIndex();
    return i >= 0 && i + 1 < static_cast<int>(templateIDs_.size()) ? templateIDs_[static_cast<std::size_t>(i + 1)]
                                                                    : NoID;
}

void TQuorvantisStationsForm::FillTemplateComboBox()
{
    // Every slot is reset so that IDs from a longer earlier table cannot linger past the new rows.
    std::fill(templateIDs_.begin(), templateIDs_.end(), NoID);
    FillComboBoxAndIDsFromTable(ProjBaseDM->TemplateDescTable, ProjectFolder(), QStringLiteral("TMP_FLWP.dbf"),
                                QStringLiteral("ByGrpDsc"), pd::DbfTableType::DBase, false, QStringLiteral("TMF_DESC"),
                                QStringLiteral("TMF_ID"), TemplateComboBox, templateID_, templateIDs_,
                                QStringLiteral("all stations"));
    // Read again from the combo so the kept ID matches the item actually shown.
    templateID_ = SelectedTemplateID();
}

void TQuorvantisStationsForm::FillStationComboBox()
{
    FillStationComboBoxBasedOnTemplate(StationComboBox, stationIDs_, stationNames_, SelectedTemplateID());
}

void TQuorvantisStationsForm::TemplateComboBoxChange()
{
    templateID_ = SelectedTemplateID();
    FillStationComboBox();
    // A new filter clears the station choice, so the X box becomes read-only until a station is
    // picked.
    StationComboBox->setCurrentIndex(-1);
    UpdateXBox();
}

void TQuorvantisStationsForm::StationComboBoxChange()
{
    UpdateXBox();
}

void TQuorvantisStationsForm::EditTemplatesBtnClick()
{
    // The general temp table is created before and after the groupings form, which is shown for
    // the template grouping.
    CreateGeneralTempTable();
    ShowProjGroupingsForm(QStringLiteral("TEMPLATE"), 2);
    CreateGeneralTempTable();
    FillTemplateComboBox();
    FillStationComboBox();
    StationComboBox->setCurrentIndex(-1);
    UpdateXBox();
    // The model is marked modified and its outputs stale after every visit to the template editor,
    // whether or not anything was changed.
    ModelModified = true;
    ModelOutputsStale = true;
}

void TQuorvantisStationsForm::UpdateXBox()
{
    const bool selected = StationComboBox->currentIndex() >= 0;
    // X can be edited only while a station is selected. An empty X box is then seeded with GridX.
    SetEditReadOnly(xEditBox, !selected);
    if (selected && xEditBox->text().trimmed().isEmpty())
        xEditBox->setText(ModelRealText(GridX));
}

void TQuorvantisStationsForm::UpdateCellBlock()
{
    ShowCellBlock(xEditBox, CellBlockEditBox);
}

// ------------------------------------------------------------ save time

TQuorvantisTimeSaveForm::TQuorvantisTimeSaveForm(QWidget* parent) : TModelDialog(parent)
{
    setObjectName(QStringLiteral("QuorvantisTimeSaveForm"));
    setWindowTitle(QStringLiteral("Time-Save Information"));
    TimeSaveEditBox = Box(this, "TimeSaveEditBox");
    // Shown only, as the upper bound for the save time.
    SimulationTimeEditBox = Box(this, "SimulationTimeEditBox", true);
    auto* form = new QFormLayout;
    form->addRow(TimeSaveLabel = Label(QStringLiteral("Time for saving C vs. X profile:"), TimeSaveEditBox),
                 TimeSaveEditBox);
    form->addRow(SimulationTimeLabel = Label(QStringLiteral("Simulation time:"), SimulationTimeEditBox),
                 SimulationTimeEditBox);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(ButtonRow());
    checks_.Real(TimeSaveEditBox, true, true, [](double t) {
        // The bound applies only to a positive simulation time: with 365, a time of 400 is
        // refused; with 0, any time is accepted.
        if (SimulationTime > 0 && t > SimulationTime)
            return QStringLiteral("The time value cannot be greater than the length of the simulation.");
        return QString();
    });
    TabChain({TimeSaveEditBox, SimulationTimeEditBox, OKBtn, CancelBtn});
}

void TQuorvantisTimeSaveForm::FormShow()
{
    const QString unit = ModelTimeUnitName();
    TimeSaveLabel->setText(UnitLabel(QStringLiteral("Time for saving C vs. X profile ("), unit));
    SimulationTimeLabel->setText(UnitLabel(QStringLiteral("Simulation time ("), unit));
    // Times of 0 or less show an empty box.
    TimeSaveEditBox->setText(TimeSave > 0 ? FloatToText3(TimeSave) : QString());
    SimulationTimeEditBox->setText(SimulationTime > 0 ? FloatToText3(SimulationTime) : QString());
    checks_.RememberTexts();
    TimeSaveEditBox->setFocus();
}

// ------------------------------------------------------------ observation node

TQuorvantisObsNodeForm::TQuorvantisObsNodeForm(QWidget* parent) : TModelDialog(parent)
{
    setObjectName(QStringLiteral("QuorvantisObsNodeForm"));
    setWindowTitle(QStringLiteral("Station Association"));
    OptionsRadioGroup = new QGroupBox(QStringLiteral("Options for defining observation nodes"), this);
    StationRadio = new QRadioButton(QStringLiteral("Select associated station"), OptionsRadioGroup);
    XRadio = new QRadioButton(QStringLiteral("specify the grid X-coordinate"), OptionsRadioGroup);
    OptionsGroup = new QButtonGroup(this);
    // ID 0 picks the node by station and ID 1 by grid X, as ShowOption and OptionsClick use them.
    OptionsGroup->addButton(StationRadio, 0);
    OptionsGroup->addButton(XRadio, 1);
    auto* options = new QVBoxLayout(OptionsRadioGroup);
    options->addWidget(StationRadio);
    options->addWidget(XRadio);

    NodeGroupBox = new QGroupBox(QStringLiteral("Observation node specification"), this);
    StationComboBox = new QComboBox(NodeGroupBox);
    StationComboBox->setObjectName(QStringLiteral("StationComboBox"));
    xEditBox = Box(this, "xEditBox");
    TotalLengthEditBox = Box(this, "TotalLengthEditBox", true);
    CellBlockEditBox = Box(this, "CellBlockEditBox", true);
    CalcBtn = new QPushButton(QStringLiteral("Calculate"), NodeGroupBox);
    CalcBtn->setObjectName(QStringLiteral("CalcBtn"));
    auto* node = new QGridLayout(NodeGroupBox);
    node->addWidget(StationLabel = Label(QStringLiteral("Associated station:"), StationComboBox), 0, 0);
    node->addWidget(StationComboBox, 0, 1, 1, 2);
    node->addWidget(xLabel = Label(QStringLiteral("X:"), xEditBox), 1, 0);
    node->addWidget(xEditBox, 1, 1);
    node->addWidget(TotalLengthLabel = Label(QStringLiteral("Total grid length:"), TotalLengthEditBox), 2, 0);
    node->addWidget(TotalLengthEditBox, 2, 1);
    node->addWidget(Label(QStringLiteral("Cell Block No:"), CellBlockEditBox), 3, 0);
    node->addWidget(CellBlockEditBox, 3, 1);
    node->addWidget(CalcBtn, 3, 2);

    auto* main = new QVBoxLayout(this);
    main->addWidget(OptionsRadioGroup);
    main->addWidget(NodeGroupBox);
    main->addWidget(ButtonRow());
    setMinimumWidth(420);

    connect(OptionsGroup, &QButtonGroup::idClicked, this, &TQuorvantisObsNodeForm::OptionsClick);
    connect(StationComboBox, &QComboBox::activated, this, [this](int) { StationComboBoxChange(); });
    connect(CalcBtn, &QPushButton::clicked, this, &TQuorvantisObsNodeForm::UpdateCellBlock);
    // An X past the grid length is refused; an accepted X refreshes the cell block.
    checks_.Real(xEditBox, false, true, [this](double x) {
        const QString refusal = GridXRefusal(x);
        if (refusal.isEmpty())
            UpdateCellBlock();
        return refusal;
    });
}

int TQuorvantisObsNodeForm::ItemIndex() const
{
    return OptionsGroup->checkedId();
}

void TQuorvantisObsNodeForm::FormShow()
{
    const QString unit = ModelLengthUnitName();
    xLabel->setText(UnitLabel(QStringLiteral("X ("), unit));
    TotalLengthLabel->setText(UnitLabel(QStringLiteral("Total grid length ("), unit));
    TotalLengthEditBox->setText(ModelRealText(GridLength));
    // NodeStationID starts from the model's station and changes only as the option or the station
    // choice changes.
    NodeStationID = StationID;
    int option = 1;
    // The station option is chosen only when the combo has entries and the model names a station.
    // That station is looked up in ComboIDs by trimmed ID, and the selection stays -1 when it is
    // not found.
    if (StationComboBox->count() > 0 && StationID.trimmed() != NoID) {
        option = 0;
        int index = -1;
        for (std::size_t i = 0; i < ComboIDs.size(); ++i)
            if (ComboIDs[i].trimmed() == StationID.trimmed()) {
                index = static_cast<int>(i);
                break;
            }
        StationComboBox->setCurrentIndex(index);
    }
    ShowOption(option);
    UpdateCellBlock();
    checks_.RememberTexts();
}

void TQuorvantisObsNodeForm::OptionsClick(int index)
{
    // Choosing the station option with an empty station list is turned away with a message and
    // falls back to the X option.
    if (index == 0 && StationComboBox->count() == 0) {
        ShowMessage(QStringLiteral("There are currently no stations associated with grid x-coordinates."));
        index = 1;
    }
    ShowOption(index);
    if (index == 1)
        NodeStationID = NoID;
    UpdateCellBlock();
}

void TQuorvantisObsNodeForm::ShowOption(int index)
{
    // The button is checked here because OptionsClick may have changed the index away from the
    // clicked button.
    if (QAbstractButton* b = OptionsGroup->button(index))
        b->setChecked(true);
    const bool byStation = index == 0;
    StationComboBox->setVisible(byStation);
    StationLabel->setVisible(byStation);
    // By station, X is read-only and comes from ComboXs; a negative entry leaves the box as it
    // was.
    SetEditReadOnly(xEditBox, byStation);
    if (byStation) {
        const int i = StationComboBox->currentIndex();
        if (i >= 0 && i < static_cast<int>(ComboXs.size()) && ComboXs[static_cast<std::size_t>(i)] >= 0)
            xEditBox->setText(FloatToText3(ComboXs[static_cast<std::size_t>(i)]));
        StationComboBox->setFocus();
    } else {
        StationComboBox->setCurrentIndex(-1);
        // GridX is restored only when the model had no station and GridX is not negative. A node
        // that was tied to a station therefore starts with an empty X.
        xEditBox->setText(StationID.trimmed() == NoID && GridX >= 0 ? FloatToText3(GridX) : QString());
        xEditBox->setFocus();
    }
}

void TQuorvantisObsNodeForm::StationComboBoxChange()
{
    const int i = StationComboBox->currentIndex();
    // Out-of-range indices, including -1, change nothing.
    if (i < 0 || i >= static_cast<int>(ComboIDs.size()))
        return;
    NodeStationID = ComboIDs[static_cast<std::size_t>(i)];
    // The station is kept even when its X entry is negative; only the X box and the cell block are
    // then left alone.
    if (i < static_cast<int>(ComboXs.size()) && ComboXs[static_cast<std::size_t>(i)] >= 0) {
        xEditBox->setText(FloatToText3(ComboXs[static_cast<std::size_t>(i)]));
        UpdateCellBlock();
    }
}

void TQuorvantisObsNodeForm::UpdateCellBlock()
{
    ShowCellBlock(xEditBox, CellBlockEditBox);
}

// ------------------------------------------------------------ map options

TQuorvantisInputMapForm::TQuorvantisInputMapForm(QWidget* parent)
    : TModelDialog(parent), templateIDs_(TemplateListSize)
{
    setObjectName(QStringLiteral("QuorvantisInputMapForm"));
    setWindowTitle(QStringLiteral("Map Options"));
    auto* titleGroup = new QGroupBox(QStringLiteral("Map title"), this);
    MapTitleEditBox = Box(this, "MapTitleEditBox");
    (new QVBoxLayout(titleGroup))->addWidget(MapTitleEditBox);

    auto* features = new QGroupBox(QStringLiteral("Features to show on site map"), this);
    StnSymbolsCheckBox = new QCheckBox(QStringLiteral("station symbols"), features);
    StnLabelsCheckBox = new QCheckBox(QStringLiteral("station labels"), features);
    GWContoursCheckBox = new QCheckBox(QStringLiteral("gw elevation contours"), features);
    DomainRadioGroup = new QGroupBox(QStringLiteral("model domain"), features);
    DomainGroup = new QButtonGroup(this);
    auto* domain = new QVBoxLayout(DomainRadioGroup);
    // Radio IDs are DomainDisplayOption minus one, as FormShow uses them.
    const char* items[4] = {"source + flowpath", "domain boundary", "grid blocks", "do not show"};
    for (int i = 0; i < 4; ++i) {
        DomainRadios[i] = new QRadioButton(QString::fromLatin1(items[i]), DomainRadioGroup);
        DomainGroup->addButton(DomainRadios[i], i);
        domain->addWidget(DomainRadios[i]);
    }
    auto* checks = new QVBoxLayout;
    checks->addWidget(StnSymbolsCheckBox);
    checks->addWidget(StnLabelsCheckBox);
    checks->addWidget(GWContoursCheckBox);
    checks->addStretch();
    auto* feat = new QHBoxLayout(features);
    feat->addLayout(checks);
    feat->addWidget(DomainRadioGroup);

    StnTemplateGroupBox = new QGroupBox(QStringLiteral("Stations template"), this);
    StnTemplateComboBox = new QComboBox(StnTemplateGroupBox);
    StnTemplateComboBox->setObjectName(QStringLiteral("StnTemplateComboBox"));
    (new QVBoxLayout(StnTemplateGroupBox))->addWidget(StnTemplateComboBox);

    auto* baseMap = new QGroupBox(QStringLiteral("Base map DXF file"), this);
    BaseMapEditBox = Box(this, "BaseMapEditBox");
    BaseMapBrowseBtn = new QPushButton(QStringLiteral("Browse..."), baseMap);
    BaseMapBrowseBtn->setObjectName(QStringLiteral("BaseMapBrowseBtn"));
    auto* bm = new QHBoxLayout(baseMap);
    bm->addWidget(BaseMapEditBox, 1);
    bm->addWidget(BaseMapBrowseBtn);

    ContourFileGroupBox =
        new QGroupBox(QStringLiteral("Groundwater elevations contour file (Surfer GRD-ASCII format)"), this);
    GWContoursEditBox = Box(this, "GWContoursEditBox");
    GWContoursBrowseBtn = new QPushButton(QStringLiteral("Browse..."), ContourFileGroupBox);
    GWContoursBrowseBtn->setObjectName(QStringLiteral("GWContoursBrowseBtn"));
    MinElevEditBox = Box(this, "MinElevEditBox", true);
    MaxElevEditBox = Box(this, "MaxElevEditBox", true);
    MinContourEditBox = Box(this, "MinContourEditBox");
    MaxContourEditBox = Box(this, "MaxContourEditBox");
    ContourIntervalEditBox = Box(this, "ContourIntervalEditBox");
    auto* cg = new QGridLayout(ContourFileGroupBox);
    cg->addWidget(GWContoursEditBox, 0, 0, 1, 3);
    cg->addWidget(GWContoursBrowseBtn, 0, 3);
    cg->addWidget(Label(QStringLiteral("Min elev:"), MinElevEditBox), 1, 0);
    cg->addWidget(MinElevEditBox, 1, 1);
    cg->addWidget(Label(QStringLiteral("Min contour level:"), MinContourEditBox), 1, 2);
    cg->addWidget(MinContourEditBox, 1, 3);
    cg->addWidget(Label(QStringLiteral("Max elev:"), MaxElevEditBox), 2, 0);
    cg->addWidget(MaxElevEditBox, 2, 1);
    cg->addWidget(Label(QStringLiteral("Max contour level:"), MaxContourEditBox), 2, 2);
    cg->addWidget(MaxContourEditBox, 2, 3);
    cg->addWidget(Label(QStringLiteral("Contour interval:"), ContourIntervalEditBox), 3, 2);
    cg->addWidget(ContourIntervalEditBox, 3, 3);

    auto* main = new QVBoxLayout(this);
    main->addWidget(titleGroup);
    main->addWidget(features);
    main->addWidget(StnTemplateGroupBox);
    main->addWidget(baseMap);
    main->addWidget(ContourFileGroupBox);
    main->addStretch();
    main->addWidget(ButtonRow());
    setMinimumWidth(520);

    connect(StnSymbolsCheckBox, &QCheckBox::clicked, this, [this] { UpdateGroups(); });
    connect(StnLabelsCheckBox, &QCheckBox::clicked, this, [this] { UpdateGroups(); });
    connect(GWContoursCheckBox, &QCheckBox::clicked, this, [this] { UpdateGroups(); });
    connect(BaseMapBrowseBtn, &QPushButton::clicked, this, &TQuorvantisInputMapForm::BaseMapBrowseBtnClick);
    connect(GWContoursBrowseBtn, &QPushButton::clicked, this, &TQuorvantisInputMapForm::GWContoursBrowseBtnClick);
    // Builds a check that stores an accepted value into the referenced field and marks
    // ContourRunPending. Any accepted change to a level or the interval therefore calls for a new
    // contour run.
    const auto keep = [](double& value) {
        return [&value](double v) {
            value = v;
            ContourRunPending = true;
            return QString();
        };
    };
    checks_.Real(MinContourEditBox, false, true, keep(ContourMinValue));
    checks_.Real(MaxContourEditBox, false, true, keep(ContourMaxValue));
    checks_.Real(ContourIntervalEditBox, false, true, keep(ContourIntervalValue));
    checks_.Text(BaseMapEditBox, [](const QString& text) { return MissingFileMessage(text); });
    // An accepted contour file refreshes the elevation and level boxes from that grid.
    checks_.Text(GWContoursEditBox, [this](const QString& text) {
        const QString refusal = MissingFileMessage(text);
        if (refusal.isEmpty())
            UpdateContourBoxes();
        return refusal;
    });
    TabChain({MapTitleEditBox, StnSymbolsCheckBox, StnLabelsCheckBox, GWContoursCheckBox, DomainRadios[0],
              DomainRadios[1], DomainRadios[2], DomainRadios[3], StnTemplateComboBox, BaseMapEditBox,
              BaseMapBrowseBtn, GWContoursEditBox, GWContoursBrowseBtn, MinElevEditBox, MinContourEditBox,
              MaxElevEditBox, MaxContourEditBox, ContourIntervalEditBox, OKBtn, CancelBtn});
}

int TQuorvantisInputMapForm::DomainIndex() const
{
    return DomainGroup->checkedId();
}

QString TQuorvantisInputMapForm::SelectedTemplateID() const
{
    const int i = StnTemplateComboBox->currentIndex();
    // Uses the same offset as the stations form: combo item i maps to templateIDs_[i + 1].
    return i >= 0 && i + 1 < static_cast<int>(templateIDs_.size()) ? templateIDs_[static_cast<std::size_t>(i + 1)]
                                                                    : NoID;
}

void TQuorvantisInputMapForm::FormShow()
{
    MapTitleEditBox->setText(ModelMapTitle);
    BaseMapEditBox->setText(ModelBaseMapFile);
    GWContoursEditBox->setText(ContourGridFile);
    // The globals are copied into the working values before UpdateContourBoxes, so derived levels
    // fill the copies and not the globals.
    ContourMinValue = ContourMin;
    ContourMaxValue = ContourMax;
    ContourIntervalValue = ContourInterval;
    UpdateContourBoxes();
    GWContoursCheckBox->setChecked(ShowGWContours);
    StnLabelsCheckBox->setChecked(ShowStnLabels);
    StnSymbolsCheckBox->setChecked(ShowStnSymbols);
    if (QAbstractButton* b = DomainGroup->button(DomainDisplayOption - 1))
        b->setChecked(true);
    std::fill(templateIDs_.begin(), templateIDs_.end(), NoID);
    // A copy is passed, so filling the combo leaves ModelMapStnTemplateID as it is.
    QString selected = ModelMapStnTemplateID;
    FillComboBoxAndIDsFromTable(ProjBaseDM->TemplateDescTable, ProjectFolder(), QStringLiteral("TMP_STN.dbf"),
                                QStringLiteral("ByGrpDsc"), pd::DbfTableType::DBase, false, QStringLiteral("TMS_DESC"),
                                QStringLiteral("TMS_ID"), StnTemplateComboBox, selected, templateIDs_,
                                QStringLiteral("show all stations"));
    UpdateGroups();
    checks_.RememberTexts();
    MapTitleEditBox->setFocus();
}

void TQuorvantisInputMapForm::UpdateGroups()
{
    // Kept in a field as well as used to set the group's visibility; the template group shows when
    // symbols or labels are checked.
    StnTemplateVisible = StnSymbolsCheckBox->isChecked() || StnLabelsCheckBox->isChecked();
    StnTemplateGroupBox->setVisible(StnTemplateVisible);
    ContourFileGroupBox->setVisible(GWContoursCheckBox->isChecked());
}

// For an existing grid, the elevation range comes from its header. An interval that is not
// positive (including NaN, since the test is negated) is derived from the grid with
// DefaultContourIntervalCount levels, so 0 is replaced and 5 is kept. A header that cannot be read
// clears only the elevation boxes. A missing file clears all five boxes and makes the three values
// UndefinedReal.
void TQuorvantisInputMapForm::UpdateContourBoxes()
{
    const QString file = GWContoursEditBox->text().trimmed();
    int nx = 0, ny = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
    if (ModelFileExists(file)) {
        if (GetGRDproperties(file, nx, ny, xmin, xmax, ymin, ymax, zmin, zmax)) {
            MinElevEditBox->setText(FloatToText3(zmin));
            MaxElevEditBox->setText(FloatToText3(zmax));
            if (!(ContourIntervalValue > 0))
                GetGridContourLevels(file, DefaultContourIntervalCount, ContourMinValue, ContourMaxValue,
                                     ContourIntervalValue);
        } else {
            MinElevEditBox->clear();
            MaxElevEditBox->clear();
        }
        MinContourEditBox->setText(ModelRealText(ContourMinValue));
        MaxContourEditBox->setText(ModelRealText(ContourMaxValue));
        ContourIntervalEditBox->setText(ModelRealText(ContourIntervalValue));
        return;
    }
    for (QLineEdit* e : {MinElevEditBox, MaxElevEditBox, MinContourEditBox, MaxContourEditBox, ContourIntervalEditBox})
        e->clear();
    ContourMinValue = ContourMaxValue = ContourIntervalValue = UndefinedReal;
}

namespace {

// A browse of the map options: the chosen file into the box, or, should it be
// missing after all, the message and an empty box.
bool BrowseIntoBox(QLineEdit* box, const QString& title, const QString& ext, const QString& filter,
                   const QString& start)
{
    QString chosen;
    if (!BrowseForExistingFile(title, ext, filter, start, chosen))
        return false;
    // Returns true whenever a file was chosen, even when the box ends up empty, so the caller
    // still refreshes what depends on the box.
    if (!ModelFileExists(chosen)) {
        ShowMessage(chosen + QStringLiteral(" does not exist."));
        box->clear();
        return true;
    }
    box->setText(chosen);
    return true;
}

} // namespace

void TQuorvantisInputMapForm::BaseMapBrowseBtnClick()
{
    BrowseIntoBox(BaseMapEditBox, QStringLiteral("Select a DXF file with the site base map"), QStringLiteral("dxf"),
                  QStringLiteral("DXF Files|*.dxf|All Files (*.*)|*.*"), ModelBaseMapFile);
}

void TQuorvantisInputMapForm::GWContoursBrowseBtnClick()
{
    // A cancelled browse leaves the contour boxes alone; otherwise they are refreshed from the
    // file now in the box.
    if (BrowseIntoBox(GWContoursEditBox, QStringLiteral("Select a Surfer GRD file with groundwater elevations"),
                      QStringLiteral("grd"), QStringLiteral("GRD Files|*.grd|All Files (*.*)|*.*"), ContourGridFile))
        UpdateContourBoxes();
}

TQuorvantisGridForm* GetQuorvantisGridForm()
{
    return SingleDialog<TQuorvantisGridForm>();
}

TQuorvantisFlowpathForm* GetQuorvantisFlowpathForm()
{
    return SingleDialog<TQuorvantisFlowpathForm>();
}

TQuorvantisStationsForm* GetQuorvantisStationsForm()
{
    return SingleDialog<TQuorvantisStationsForm>();
}

TQuorvantisTimeSaveForm* GetQuorvantisTimeSaveForm()
{
    return SingleDialog<TQuorvantisTimeSaveForm>();
}

TQuorvantisObsNodeForm* GetQuorvantisObsNodeForm()
{
    return SingleDialog<TQuorvantisObsNodeForm>();
}

TQuorvantisInputMapForm* GetQuorvantisInputMapForm()
{
    return SingleDialog<TQuorvantisInputMapForm>();
}
