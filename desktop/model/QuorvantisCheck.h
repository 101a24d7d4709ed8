#pragma once
// The model input check and its report window, and the load check that
// repairs a model just read against the open project.
//
// The input check tests the model globals in a fixed order and collects
// every finding; errors block a run, warnings do not. The station tests mark
// SELECT_FLD of the project's STATIONS.dbf (one rewrite per association list).

#include "QuorvantisGlobals.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

class QLabel;
class QGroupBox;
class QPushButton;
class QTableWidget;

enum class TCheckKind { Error, Warning };

struct TCheckReportLine {
    TCheckKind Kind = TCheckKind::Error;
    QString Text;
};

// The findings of one check run and its two flags.
struct TCheckReport {
    std::vector<TCheckReportLine> Lines;
    bool ErrorsFound = false;
    bool WarningsFound = false;
};

// Adds a finding and sets the flag of its kind.
void AddCheckReportLine(TCheckReport& report, TCheckKind kind, const QString& text);
// "   ERROR" or "   Warning".
QString CheckKindText(TCheckKind kind);

// Each save-time line above the simulation time, or whose value cannot be
// read, adds an error. `values`, when given, are the lines' times (a line
// shows its time rounded).
void CheckTimeSaveValues(double simulationTime, const QStringList& lines, TCheckReport& report,
                         std::span<const double> values = {});

// Marks the stations of slots 1..cellCount in STATIONS.dbf (a station named
// twice is a warning), reports an X beyond the grid, and clears slots that
// hold a station at a negative X or an X without a station.
void CheckCellStationAssociations(std::span<TCellStnAssocSpec> assocs, int cellCount, double gridLength,
                                  TCheckReport& report);

// True for a solute that another solute releases as its halogen.
bool IsHalogenProduct(int n, int count, std::span<const TModelSpeciesSpec> species);

// The whole input check on the model globals; `timeSaveLines` are the lines
// of the save-time list.
void CheckModelInputs(const QStringList& timeSaveLines, TCheckReport& report,
                      std::span<const double> timeSaveValues = {});

// Looks up the halogen of the solute in the project. Without it: the message,
// Halogen False, HalogenID "00000", HalogenName empty, NHalogens -1 and false.
bool LookUpSoluteHalogen(TModelSpeciesSpec& solute);

// Load check: solutes whose chemical is not among `chemIDs` (the editor's
// chemical list) become undefined; unknown daughters are dropped; names and
// halogens are taken from the project.
void CheckSpeciesPropsWithDMS(const std::vector<QString>& chemIDs);
// Load check: associations of stations the project lost are cleared; an
// observation node follows its block's association.
void CheckStationAssociations();

// The report window, shown modally.
class TQuorvantisCheckForm : public QDialog {
    Q_OBJECT
public:
    explicit TQuorvantisCheckForm(QWidget* parent = nullptr);
    QGroupBox* Group;
    QTableWidget* StringGrid;
    QPushButton *OKBtn, *CancelBtn;
    // Rebuilds the grid: the heading row, then one row per finding.
    void FillReport(const TCheckReport& report);
};

// The program's one report window (made on first use).
TQuorvantisCheckForm* QuorvantisCheckForm();

// Runs the check on the model globals and shows the report when it found
// anything (OK reads "Continue" for a run; with errors a run gets no OK).
// The run request is withdrawn on Cancel or errors.
void CheckQuorvantisInputParams(const QStringList& timeSaveLines, bool& errorsFound, bool& warningsFound,
                                bool& runRequested, std::span<const double> timeSaveValues = {});
