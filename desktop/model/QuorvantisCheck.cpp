/*
 * Validates the model globals before a run and repairs them after a model is loaded.
 * CheckModelInputs walks the grid sizes, the solutes, the aquifer values, the two station
 * association lists and the save times in a fixed order. It adds each finding to a TCheckReport
 * through AddCheckReportLine, which also raises the report's error or warning flag.
 * CheckQuorvantisInputParams runs that check and, only when something was found, fills the shared
 * report dialog and lets the user's answer withdraw a run request. The load checks instead rewrite
 * solute and association slots in place, and every loop here starts at slot 1.
 */
#include "QuorvantisCheck.h"

#include "GeneralUtils.h"
#include "ProjectUtils.h"
#include "QuorvantisUtils.h"
#include "StringGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// Written into the ID of a solute, halogen or association slot that is being cleared.
const QString NoID = QStringLiteral("00000");


void Error(TCheckReport& report, const QString& text) { AddCheckReportLine(report, TCheckKind::Error, text); }
void Warning(TCheckReport& report, const QString& text) { AddCheckReportLine(report, TCheckKind::Warning, text); }

// Gives span-taking helpers a view of the whole ModelSpecies array; IsHalogenProduct still bounds
// its loop by min(count, size - 1).
std::span<const TModelSpeciesSpec> Species() { return ModelSpecies; }

} // namespace

void AddCheckReportLine(TCheckReport& report, TCheckKind kind, const QString& text)
{
    report.Lines.push_back({kind, text});
    // Any kind other than Error counts as a warning, so the two flags always match the kinds of
    // the lines added.
    if (kind == TCheckKind::Error)
        report.ErrorsFound = true;
    else
        report.WarningsFound = true;
}

QString CheckKindText(TCheckKind kind)
{
    return kind == TCheckKind::Error ? QStringLiteral("   ERROR") : QStringLiteral("   Warning");
}

void CheckTimeSaveValues(double simulationTime, const QStringList& lines, TCheckReport& report,
                         std::span<const double> values)
{
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString& line = lines[k];
        // Line k uses values[k] when at least k + 1 values were passed, otherwise its text is
        // parsed; with three lines and two values, only the third line is parsed.
        const double v = static_cast<std::size_t>(k) < values.size() ? values[static_cast<std::size_t>(k)]
                                                                      : GetTimeSaveValue(line);
        if (IsUndefinedReal(v))
            Error(report, QStringLiteral("An invalid time value (%1) was entered for the time-save operation on the "
                                         "General Parameters page")
                              .arg(line));
        else if (v > simulationTime)
            Error(report, QStringLiteral("Time-save value (General Parameters page) = %1) is greater than the total "
                                         "simulation time")
                              .arg(line));
    }
}

void CheckCellStationAssociations(std::span<TCellStnAssocSpec> assocs, int cellCount, double gridLength,
                                  TCheckReport& report)
{
    // The last slot read is the smaller of cellCount and the span's last index: cellCount 10 with
    // 6 slots gives 5.
    const int last = std::min(cellCount, static_cast<int>(assocs.size()) - 1);
    pd::DbfTable stations;
    bool openError = false;
    SetTableProperties(stations, ProjectFolder(), QStringLiteral("STATIONS.dbf"), QStringLiteral("ByStnID"),
                       pd::DbfTableType::DBase, true);
    OpenTable(stations, openError);
    // When the table cannot be opened, no station is marked and no duplicate or grid-length
    // finding is made, but the slot clearing after the close still runs.
    if (!openError) {
        try {
            // Every mark is reset first, so one left by an earlier call, such as the CellStnAssocs
            // pass before the ObsNodes pass, cannot become a false duplicate warning.
            for (stations.first(); !stations.eof(); stations.next()) {
                stations.edit();
                stations.setBool("SELECT_FLD", false);
                stations.post();
            }
            for (int k = 1; k <= last; ++k) {
                const TCellStnAssocSpec& a = assocs[static_cast<std::size_t>(k)];
                if (IsNoID(a.StnID))
                    continue;
                // An unknown station is announced in a message box rather than in the report, and
                // its slot skips the duplicate and grid-length tests.
                if (!stations.findKey({ToTableText(a.StnID.trimmed())})) {
                    ShowMessage(QStringLiteral("ERROR: Station ID %1 was not found in the Project Stations List; "
                                               "QuorvantisUtils.CheckCellStationAssociations.")
                                    .arg(a.StnID.trimmed()));
                    continue;
                }
                const QString name = FieldTextTrimmed(stations, QStringLiteral("STN_NAME"));
                // SELECT_FLD works as a seen-set: the first slot naming a station marks it, and
                // each later slot naming the same station adds a warning.
                if (stations.getBool("SELECT_FLD")) {
                    Warning(report, QStringLiteral("%1 is associated with more than one grid cell").arg(name));
                } else {
                    stations.edit();
                    stations.setBool("SELECT_FLD", true);
                    stations.post();
                }
                // Tested only for stations found in the table; an X equal to gridLength passes.
                if (a.GridX > gridLength)
                    Error(report, QStringLiteral("The x-coordinate for the %1 association is larger than the total "
                                                 "grid length")
                                      .arg(name));
            }
            // The marks are written back once, after all slots are processed.
            stations.applyUpdates();
        } catch (const std::exception& e) {
            ShowMessage(QStringLiteral("ERROR: Could not update %1 - %2").arg(QStringLiteral("STATIONS.dbf"),
                                                                               QString::fromStdString(e.what())));
        }
    }
    // Runs whether or not the open or the updates succeeded.
    CloseAndClearIndex(stations);
    // Runs after the report tests, so those saw the slots as given. A slot is cleared when it has
    // a station with a negative X, or an X of 0 or more with no station; for example, no station
    // with X 3.5 becomes NoID and UndefinedReal.
    for (int k = 1; k <= last; ++k) {
        TCellStnAssocSpec& a = assocs[static_cast<std::size_t>(k)];
        const bool hasStation = !IsNoID(a.StnID);
        if ((hasStation && a.GridX < 0) || (!hasStation && a.GridX >= 0)) {
            a.StnID = NoID;
            a.GridX = UndefinedReal;
        }
    }
}

bool IsHalogenProduct(int n, int count, std::span<const TModelSpeciesSpec> species)
{
    // Precondition: n is a valid index of species.
    const QString id = species[static_cast<std::size_t>(n)].ChemID.trimmed();
    if (IsNoID(id))
        return false;
    // Clamped so that a count larger than the span still keeps m in range.
    const int last = std::min(count, static_cast<int>(species.size()) - 1);
    for (int m = 1; m <= last; ++m) {
        const TModelSpeciesSpec& s = species[static_cast<std::size_t>(m)];
        if (m != n && !IsNoID(s.ChemID) && s.Transformation && s.Halogen && s.HalogenID.trimmed() == id)
            return true;
    }
    return false;
}

void CheckModelInputs(const QStringList& timeSaveLines, TCheckReport& report, std::span<const double> timeSaveValues)
{
    // Each test is negated so that a value comparing false to everything, such as NaN, is reported
    // along with zero or negative ones.
    if (!(GridLength > 0))
        Error(report, QStringLiteral("Total grid length is undefined"));
    if (!(GridWidth > 0))
        Error(report, QStringLiteral("Total grid width is undefined"));
    if (!(GridHeight > 0))
        Error(report, QStringLiteral("Total grid height is undefined"));
    if (!(GridCellCount > 0))
        Error(report, QStringLiteral("number of grid cells is undefined"));
    // Clamped to keep the loops within MaxModelSpecies; a negative count gives no slots and so the
    // "no solutes" error.
    const int count = std::clamp(ModelSpeciesCount, 0, MaxModelSpecies);
    bool anyDefined = false;
    for (int n = 1; n <= count; ++n)
        anyDefined = anyDefined || ModelSpecies[n].Defined;
    if (!anyDefined)
        Error(report, QStringLiteral("no solutes have been defined"));
    for (int n = 1; n <= count; ++n) {
        const TModelSpeciesSpec& s = ModelSpecies[n];
        if (!s.Defined) {
            Error(report, QStringLiteral("Solute No. %1 has not been defined").arg(n));
        } else {
            // A transforming solute needs its own rate unless another solute releases it as its
            // halogen.
            if (s.Transformation && IsUndefinedReal(s.Rate) && !IsHalogenProduct(n, count, Species()))
                Error(report, QStringLiteral("%1: Rate is undefined (transformation is included in the simulation)")
                                  .arg(s.ChemName));
            if (s.Rate >= 0 && !IsNoID(s.DaughterID))
                Warning(report, QStringLiteral("%1: Rate >= 0, daughter product will never be produced").arg(s.ChemName));
            if (!IsNoID(s.DaughterID) && !IsModelSpecies(s.DaughterID, count, Species()))
                Error(report, QStringLiteral("%1: daughter product (%2) is not included as a model solute")
                                  .arg(s.ChemName, s.DaughterName));
            if (!IsNoID(s.HalogenID) && s.Transformation && s.Halogen
                && !IsModelSpecies(s.HalogenID, count, Species()))
                Error(report, QStringLiteral("%1: halogen (%2) is not included as a model solute")
                                  .arg(s.ChemName, s.HalogenName));
        }
        // Koc may be zero; only a negative or non-comparable value warns, and only for defined
        // solutes.
        if (RetardationIncluded && s.Defined && !(s.Koc >= 0))
            Warning(report, QStringLiteral("%1: Koc is not defined (retardation is included in the simulation)")
                                .arg(s.ChemName));
    }
    if (!(Velocity >= 0))
        Error(report, QStringLiteral("Groundwater velocity is undefined"));
    if (RetardationIncluded && !(BulkDensity > 0))
        Error(report, QStringLiteral("Bulk density is undefined"));
    if (RetardationIncluded && !(Foc >= 0))
        Error(report, QStringLiteral("foc is undefined"));
    if (!(TotalPorosity > 0))
        Error(report, QStringLiteral("Total porosity is undefined"));
    if (!(Dispersivity > 0))
        Error(report, QStringLiteral("Dispersion is undefined"));
    if (!(SimulationTime > 0))
        Error(report, QStringLiteral("Total simulation time is undefined"));
    // The two lists are checked in separate calls, each resetting the station marks, so a station
    // used once in each list raises no duplicate warning. Save times are tested only when there is
    // a positive simulation time to compare with, and findings appear in this call order.
    CheckCellStationAssociations(CellStnAssocs, GridCellCount, GridLength, report);
    if (SimulationTime > 0)
        CheckTimeSaveValues(SimulationTime, timeSaveLines, report, timeSaveValues);
    CheckCellStationAssociations(ObsNodes, GridCellCount, GridLength, report);
}

bool LookUpSoluteHalogen(TModelSpeciesSpec& solute)
{
    const int k = GetProjectChemicalIndex(solute.ChemID.trimmed());
    // The halogen is found through the project chemical's global halogen ID, translated back to a
    // project ID; NHalogens comes from the same project entry k.
    const QString globalHaloID = k > 0 ? ProjChemHaloID[static_cast<std::size_t>(k)].trimmed() : QString();
    const QString haloID = IsNoID(globalHaloID) ? NoID : GetProjectChemIDFromGlobalID(globalHaloID);
    if (!IsNoID(haloID)) {
        solute.HalogenID = haloID;
        solute.HalogenName = GetChemShortNameFromID(haloID);
        solute.NHalogens = ProjChemNHalogens[static_cast<std::size_t>(k)];
        return true;
    }
    QString haloName;
    // Only names the halogen in the message: the last matching entry wins, and the name stays
    // empty when none matches.
    for (int i = 1; i <= std::min(HalogenCount, MaxHalogens); ++i)
        if (HalogenIDs[static_cast<std::size_t>(i)].trimmed() == globalHaloID)
            haloName = HalogenNames[static_cast<std::size_t>(i)];
    ShowMessage(QStringLiteral("The halogen for %1 (i.e. %2) does not exist in the Project Chemical List, or has not "
                               "been cross-referenced to CHEMbase.")
                    .arg(solute.ChemName, haloName));
    // With Halogen off, CheckModelInputs and IsHalogenProduct ignore this solute's halogen from
    // now on.
    solute.Halogen = false;
    solute.HalogenID = NoID;
    solute.HalogenName.clear();
    solute.NHalogens = -1;
    return false;
}

void CheckSpeciesPropsWithDMS(const std::vector<QString>& chemIDs)
{
    auto known = [&](const QString& id) {
        // Only the solute's ID is trimmed; the entries of chemIDs are compared as given.
        return std::find(chemIDs.begin(), chemIDs.end(), id.trimmed()) != chemIDs.end();
    };
    const int count = std::clamp(ModelSpeciesCount, 0, MaxModelSpecies);
    for (int n = 1; n <= count; ++n) {
        TModelSpeciesSpec& s = ModelSpecies[n];
        // A solute whose chemical left the list becomes an undefined slot with a numbered title;
        // slot 3, for example, gets "3.  undefined".
        if (!known(s.ChemID)) {
            s.ChemID = NoID;
            s.Defined = false;
            s.Title = QStringLiteral("%1.  undefined").arg(n);
        }
        if (!IsNoID(s.DaughterID) && !known(s.DaughterID))
            s.DaughterID = NoID;
        // A slot with a valid ID is marked Defined even if it was undefined before, its name is
        // refreshed, and the halogen lookup may switch Halogen off.
        if (!IsNoID(s.ChemID)) {
            s.ChemName = GetChemShortNameFromID(s.ChemID);
            s.Defined = true;
            if (s.Halogen)
                LookUpSoluteHalogen(s);
        }
    }
}

void CheckStationAssociations()
{
    // Both CellStnAssocs and ObsNodes are indexed up to this clamped cell count.
    const int last = std::clamp(GridCellCount, 0, MaxCellStnAssocs);
    for (int k = 1; k <= last; ++k) {
        TCellStnAssocSpec& a = CellStnAssocs[k];
        if (!IsNoID(a.StnID) && GetStationNameFromID(a.StnID).isEmpty()) {
            a.StnID = NoID;
            a.GridX = UndefinedReal;
        }
        TCellStnAssocSpec& node = ObsNodes[k];
        // Runs after the association may have been cleared. A node naming another station is
        // replaced by a copy of the whole association, X included, so the node of a lost station
        // ends up cleared too.
        if (!IsNoID(node.StnID) && node.StnID.trimmed() != a.StnID.trimmed())
            node = a;
    }
}

// ------------------------------------------------------------ report window

TQuorvantisCheckForm::TQuorvantisCheckForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QuorvantisCheckForm"));
    setWindowTitle(QStringLiteral("Quorvantis Input Parameters - Validity Check"));
    Group = new QGroupBox(QStringLiteral("All errors must be fixed prior to running a Quorvantis simulation"), this);
    StringGrid = new TStringGrid(Group);
    // Row 0 of the grid itself is the heading row, so both header views are hidden and the grid is
    // made read-only.
    StringGrid->setRowCount(1);
    StringGrid->setColumnCount(2);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->setColumnWidth(0, 80);
    StringGrid->setColumnWidth(1, 500);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* groupLayout = new QVBoxLayout(Group);
    groupLayout->addWidget(StringGrid);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group);
    layout->addLayout(buttons);
    resize(640, 320);
}

void TQuorvantisCheckForm::FillReport(const TCheckReport& report)
{
    // clearContents keeps the row count, so it is reset to the heading row plus one row per
    // finding; three findings give four rows.
    StringGrid->clearContents();
    StringGrid->setRowCount(1 + static_cast<int>(report.Lines.size()));
    StringGrid->setItem(0, 0, new QTableWidgetItem(QString()));
    StringGrid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Description")));
    int row = 1;
    for (const TCheckReportLine& line : report.Lines) {
        StringGrid->setItem(row, 0, new QTableWidgetItem(CheckKindText(line.Kind)));
        StringGrid->setItem(row, 1, new QTableWidgetItem(line.Text));
        ++row;
    }
}

TQuorvantisCheckForm* QuorvantisCheckForm()
{
    // Made without a parent on the first call and returned by every later call.
    static TQuorvantisCheckForm* form = nullptr;
    if (!form)
        form = new TQuorvantisCheckForm;
    return form;
}

void CheckQuorvantisInputParams(const QStringList& timeSaveLines, bool& errorsFound, bool& warningsFound,
                                bool& runRequested, std::span<const double> timeSaveValues)
{
    TCheckReport report;
    CheckModelInputs(timeSaveLines, report, timeSaveValues);
    errorsFound = report.ErrorsFound;
    warningsFound = report.WarningsFound;
    // When nothing was found, no dialog is shown and runRequested keeps its value.
    if (!errorsFound && !warningsFound)
        return;
    TQuorvantisCheckForm* form = QuorvantisCheckForm();
    form->FillReport(report);
    form->OKBtn->setText(runRequested ? QStringLiteral("Continue") : QStringLiteral("OK"));
    // With errors a run cannot go on, so only Cancel is offered.
    const bool hideOK = runRequested && errorsFound;
    form->OKBtn->setVisible(!hideOK);
    const int result = form->exec();
    // Restored so that the next showing starts with OK visible.
    form->OKBtn->setVisible(true);
    // A run survives only warnings followed by Continue; Cancel, closing the dialog or any error
    // clears the request.
    if (result != QDialog::Accepted || errorsFound)
        runRequested = false;
}
