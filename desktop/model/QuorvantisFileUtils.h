#pragma once
// The model file (*.QV): a plain text file of sections, each opened by a
// header line, with numbered records. WriteModelFile writes the model globals,
// ReadModelFile reads them back. Lines end with CR LF; the reader takes CR LF
// and LF alike. Texts are Latin-1.
//
// Reading: numbers are blank-separated tokens from the current position (a
// token may lie on a following line); after a record's numbers the rest of
// its line is passed over; a text record is a whole line. A number missing at
// the end of the file reads as 0 and a missing text as empty. Any other bad
// record stops the reading with "ERROR IN <section>: Record <tag>." and sets
// TableOpenError; the values read so far stay.

#include "NumberFormat.h"
#include "QuorvantisGlobals.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <vector>

class QIODevice;

// The file dialog of the model file.
struct TModelFileDialogSettings {
    QString Title = QStringLiteral("Save As");
    QString DefaultExt = QStringLiteral("QV");
    QString Filter = QStringLiteral("Text Document (*.QV)|*.QV|All Files (*.*)|*.*");
    QString RegistryValue = QStringLiteral("LastQuorvantisInputFile");
};

// Builds the text of a model file.
class TModelFileWriter {
public:
    void Line(const QString& text);      // a text line
    void Int(long long value, int width); // right-justified integer field
    void ID(const QString& id);          // a 5-digit id as an integer of width 10
    void Bool(bool value);               // 0 or 1, width 5
    void Real(double value);             // FloatToFileText: the value and one blank
    void Text(const QString& text);      // raw text within the current line
    void EndLine();
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Reads a model file's tokens and lines, keeping the section and record tag
// that an error message names.
class TModelFileReader {
public:
    explicit TModelFileReader(QByteArray bytes);
    QString Section;
    QString Tag;
    bool Failed = false;

    // Each returns false (and marks the reader failed) for a token that is not
    // a number of its kind; at the end of the file the value is 0.
    bool ReadReal(double& value);
    bool ReadInt(int& value);
    bool ReadBool(bool& value);          // 1 True, any other integer False
    bool ReadID(QString& id);            // an integer 0..99999 as a 5-digit id
    // The rest of the current line (no CR or LF); empty at the end.
    QString ReadLine();
    void SkipLine() { ReadLine(); }
    // Marks the reader failed at the current record.
    bool Fail();
    bool AtEnd() const { return pos_ >= bytes_.size(); }

private:
    bool NextToken(QString& token);
    QByteArray bytes_;
    qsizetype pos_ = 0;
};

// One species: four lines (title; ids; Co, shut-off time, MW, Koc, rate;
// transformation and halogen flags).
void WriteSpeciesRecord(TModelFileWriter& file, int n, std::span<const TModelSpeciesSpec> species);
bool ReadSpeciesRecord(TModelFileReader& file, int n, std::span<TModelSpeciesSpec> species);

// An association list: the number of used slots among 1..cellCount, then one
// line per used slot: slot, station id, X. `prefix` is the record tag's
// section letters ("SA" or "ON"). Reading refuses a count above 1000 or a slot
// outside 1..1000; slots not named keep their contents.
void WriteCellAssocList(TModelFileWriter& file, std::span<const TCellStnAssocSpec> list, int cellCount);
bool ReadCellAssocList(TModelFileReader& file, const QString& prefix, std::span<TCellStnAssocSpec> list,
                       int& count);

// The whole model from the model globals, the save times (at most 1001
// written) and the species. False when the device did not take the text.
bool WriteModelFile(QIODevice& file, std::span<const double> saveTimes);
// The text WriteModelFile writes.
QByteArray ModelFileText(std::span<const double> saveTimes);

// Reads the whole file from the device into the model globals and the save
// times. On a bad record shows the message and sets TableOpenError (it never
// clears it). The section of sorbed-phase flags is read under its own guard:
// any failure there sets every SorbedDegradation False without a message.
void ReadModelFile(QIODevice& file, std::vector<double>& saveTimes);
void ReadModelFileText(const QByteArray& text, std::vector<double>& saveTimes);

// Reads n1 + n2 reals into values[1..n1 + n2] from a line whose first field
// (when it is a number) is passed over. A line that runs out of fields repeats
// its last field; a field that does not convert gives 1e31 for it and every
// later value. The line is trimmed and cut as it is read.
void ParseBlankSeparatedReals(QString& line, int n1, int n2, std::span<double> values);

// ======================================================================
// Run files of the model, flowpath and contour runs. Every file is written
// whole with lines ending in CR LF; a file already there in another case of
// its name is replaced. A file that cannot be created or written shows
// "ERROR - Could not write <path>." and sets TableOpenError; the writer then
// returns false.

// ------------------------------------------------------------ formatters
// FormatFixedWidthReal is the core's (GeneralUtils).
inline QString FormatFixedWidthInt(long long value, int width) { return FormatIntWidth(value, width); }
// The trimmed text cut to `width` characters, or right-justified in them.
QString FormatFixedWidthText(const QString& text, int width);
// width - 1 blanks and "T" or "F".
QString FormatLogicalField(bool value, int width);

// The text of one run file.
class TRunFileText {
public:
    void Line(const QString& text);
    void Text(const QString& text);
    void EndLine();
    void I(long long value, int width) { Text(FormatFixedWidthInt(value, width)); }
    void F10(double value);
    // Values formatted and joined, a line ending after every `perLine` values
    // and after the last; an empty list is one empty line.
    void RealList(std::span<const double> values, int perLine, int width);
    void IntList(std::span<const long long> values, int perLine, int width);
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Constant array records: 0 (I10), the value, the format right-justified in
// 20 columns, 0 (I10).
void WriteRealArrayControl(TRunFileText& file, double value);
void WriteIntArrayControl(TRunFileText& file, int value);

// Two F10 values on one line; a blank between them when the second fills its
// ten columns, so that a free-form reader takes them apart.
QString FormatFixedWidthRealPair(double first, double second);

// Writes the text to the file (see above).
bool WriteRunFile(const QString& path, const QByteArray& text);

// ------------------------------------------------------------ model run
struct TModelRunFileNames {
    QString HexlarIn, Btn, Adv, Dsp, Ssm, Rct, Npl, Mt3, Sdb, Rdb, Txt, NameFile, OstraIn, Batch;
};
// The fourteen file names of a run in `runFolder` (which ends in a separator).
void BuildModelRunFileNames(const QString& runFolder, TModelRunFileNames& names);

// The simulated species: the first `count` entries of `indexList` that are
// above 0, as positions in `species`.
bool WriteSolverBtnFile(const QString& path, int ncol, const QString& lengthUnitID, const QString& timeUnitID,
                        double gridLength, double gridWidth, double gridHeight, double totalPorosity,
                        int speciesCount, std::span<const TModelSpeciesSpec> species, std::span<const int> indexList,
                        std::span<const double> saveTimes, std::span<const TCellStnAssocSpec> obsNodes,
                        double simulationTime, double timeStep, const QString& projectName, const QString& dateText,
                        const QString& timeText);
bool WriteSolverAdvFile(const QString& path);
bool WriteSolverDspFile(const QString& path, double dispersivity, double diffusion);
bool WriteSolverSsmFile(const QString& path, int speciesCount, std::span<const TModelSpeciesSpec> species,
                        std::span<const int> indexList);
bool WriteSolverRctFile(const QString& path, int np, int nh, std::span<const TModelSpeciesSpec> species,
                        std::span<const int> indexList, const std::vector<QString>& primaryIDs,
                        const std::vector<QString>& halogenIDs, double foc, double bulkDensity,
                        bool retardationIncluded, const QString& timeUnitID, const QString& lengthUnitID,
                        const QString& concUnitID);
bool WriteSolverSdbFile(const QString& path, int np, int nh, std::span<const int> indexList,
                        std::span<const TModelSpeciesSpec> species);
// Writes nothing: the run folder keeps its own FENMAR.RDB.
bool WriteSolverRdbFile(const QString& path);
// A discharge that cannot be computed shows "ERROR - Invalid discharge
// calculation; ..." and sets TableOpenError.
bool CreateHEXLARFile(const QString& path, int ncol, double gridWidth, double gridHeight, int velocityInputMode,
                      double specificDischarge, double velocity, double totalPorosity,
                      const QString& velocityLengthUnitID, const QString& velocityTimeUnitID,
                      const QString& modelLengthUnitID, const QString& modelTimeUnitID);
bool WriteSolverNameFile(const QString& path);
bool WriteModelRunBatch(const QString& path);
// Without save times the second answer is the simulation time.
bool WritePostprocessorAnswers(const QString& path, int np, int nh, std::span<const double> saveTimes, int ncol,
                               double simulationTime);

// A run refused because a program of an earlier run still runs in its folder:
// the run's failure message, then why.
QString RunFolderBusyMessage(const QString& failure, const QString& runFolder);
// True when no run goes in the folder; otherwise shows RunFolderBusyMessage.
bool RunFolderFree(const QString& runFolder, const QString& failure);
inline const QString ModelRunFailureMessage = QStringLiteral("ERROR running Quorvantis model simulation.");
inline const QString FlowpathRunFailureMessage = QStringLiteral("ERROR running Flowpath QUORVANT simulation.");
inline const QString ContourRunFailureMessage = QStringLiteral("ERROR running CONTOUR program.");

// Deletes S*.DAT, MT3D*.OBS, FENMAR.UCN, .CNF, .MAS and .TXT (any case).
void DeleteOldRunOutputs(const QString& runFolder);
// Deletes the old outputs and the old BATCHRUN.STS, then starts the batch
// with the run folder as working folder. A failed start shows "ERROR running
// Quorvantis model simulation.", sets TableOpenError and gives false; a folder
// where an earlier run still goes is refused (RunFolderFree) with nothing deleted.
bool StartModelRun(const QString& batchPath, const QString& runFolder);

// ------------------------------------------------------------ flowpath and contour runs
// <program folder>/Quorvant/ and <program folder>/Contour/, ending in a separator.
QString FlowpathRunFolder();
QString ContourRunFolder();

// The refusal of a flowpath grid (fewer than two nodes in a direction) or of
// contour levels (an interval of 0 or less, more than 100 levels); empty when
// the run may go.
QString FlowpathGridRefusal(int NX, int NY, double XMIN, double XMAX, double YMIN, double YMAX);
QString ContourLevelsRefusal(double interval, double max, double min);

// Copies the grid (path trimmed) to GWELEVS.grd and writes RUN.bat. A grid
// that cannot be copied shows the copy's error and gives false.
bool WriteFlowpathRunBatch(const QString& gridPath);
bool WriteFlowpathAdvFile();
bool WriteFlowpathSourceFile(int NX, int NY, double XMIN, double XMAX, double YMIN, double YMAX, double sourceX,
                             double sourceY);
bool WriteFlowpathBtnFile(int NX, int NY, double XMIN, double XMAX, double YMIN, double YMAX,
                          const QString& projectName);
// Deletes BATCHRUN.STS, VESK.bln and vesk.dat, then starts RUN.bat. A failed
// start shows "ERROR running Flowpath QUORVANT simulation." and gives false.
bool StartFlowpathRun();
// The whole flowpath run: the refusal check (its message, nothing written),
// then the four writers and the start, each only after the one before it
// succeeded.
bool RunFlowpathProgram(const QString& gridPath, int NX, int NY, double XMIN, double XMAX, double YMIN,
                        double YMAX, double sourceX, double sourceY, const QString& projectName);

bool WriteContourRunBatch(const QString& gridPath);
bool WriteContourLevelsFile(double interval, double max, double min);
// Deletes BATCHRUN.STS and CONTOUR.bln, then starts RUN.bat. A failed start
// shows "ERROR running CONTOUR program." and gives false.
bool StartContourRun();
bool RunContourProgram(const QString& gridPath, double min, double max, double interval);

// ------------------------------------------------------------ run state
enum class TRunState { NoStatus, Ended, Failed };
// The state of a run folder from its BATCHRUN.STS: no status yet (running, or
// never run), ended well, or failed with the runner's text in `message`. A
// runner that ended without writing the status (killed, crashed) makes the run
// failed, with a text naming the run folder.
TRunState ReadRunFolderState(const QString& runFolder, QString* message = nullptr);
