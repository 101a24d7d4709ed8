/*
 * Saves the model's global settings as CRLF-ended Latin-1 text and loads them back, and also
 * writes the input, answer and batch files for the model, flowpath and contour runs and starts
 * those runs in their folders. ModelFileText and ReadBody go through the same sections in the same
 * order, so a record added to one must be added at the same place in the other. TModelFileReader
 * keeps Section and Tag current so that a failed read can name its record. Both directions work
 * directly on shared globals such as the grid, the species, the station lists and the map
 * settings, and failures set TableOpenError. Run files are built in a TRunFileText buffer and
 * saved in one go through WriteRunFile. The Start functions first make sure no earlier run holds
 * the folder, then delete stale outputs and launch the batch.
 */
#include "QuorvantisFileUtils.h"

#include "GeneralUtils.h"
#include "NumberFormat.h"
#include "QuorvantisUtils.h"
#include "ShellUtils.h"
#include "Units.h"

#include <BatchRunner.h>
#include <CaseFile.h>
#include <DialogSeam.h>
#include <ProgramFolder.h>

#include <QDir>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace {

// Every byte at or below a space counts as blank, so tabs, CR, LF and control bytes all separate
// tokens. The unsigned cast keeps bytes of 0x80 and above, which are negative as plain char, from
// counting as blank.
bool IsBlankChar(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// Gives the numeric value of the trimmed ID; an ID that does not parse as an integer yields 0, and
// the writer then stores 0.
int IDValue(const QString& id)
{
    int n = 0;
    return TryStrToInt(id.trimmed(), n) ? n : 0;
}

// Builds the tag of the k-th entry of an association list; for example, prefix "SA" and k 3 give
// "SA-2.3".
QString AssocTag(const QString& prefix, int k)
{
    return prefix + QStringLiteral("-2.") + QString::number(k);
}

// A slot counts as used when its station ID is anything but "00000" or its grid position is not
// negative. A slot with ID "00000" and GridX -1 is left out when writing.
bool SlotUsed(const TCellStnAssocSpec& a)
{
    return a.StnID.trimmed() != QLatin1String("00000") || a.GridX >= 0;
}

} // namespace

// ------------------------------------------------------------ writer

void TModelFileWriter::Line(const QString& text)
{
    Text(text);
    EndLine();
}

void TModelFileWriter::Int(long long value, int width)
{
    Text(FormatIntWidth(value, width));
}

void TModelFileWriter::ID(const QString& id)
{
    // IDs go out as their integer value in a 10-wide field, so leading zeros are dropped; ReadID
    // rebuilds the text from the number through IntToIDString.
    Int(IDValue(id), 10);
}

void TModelFileWriter::Bool(bool value)
{
    // Written as 1 or 0; ReadBool takes only 1 as true.
    Int(value ? 1 : 0, 5);
}

void TModelFileWriter::Real(double value)
{
    Text(FloatToFileText(value));
}

void TModelFileWriter::Text(const QString& text)
{
    // Appends the text as Latin-1, one byte per character, which matches the fromLatin1 decoding
    // in the reader.
    bytes_ += text.toLatin1();
}

void TModelFileWriter::EndLine()
{
    // Ends lines with CRLF; ReadLine drops the CR, and NextToken treats both bytes as blanks.
    bytes_ += "\r\n";
}

namespace {

// Reals of one record, three blanks apart, the line ending in one blank.
void RealRecord(TModelFileWriter& w, std::initializer_list<double> values)
{
    // The separator goes only between values, so a one-value record is just that value and the
    // line end. The separator written is two spaces, and the value text itself adds any further
    // blanks.
    bool first = true;
    for (double v : values) {
        if (!first)
            w.Text(QStringLiteral("  "));
        w.Real(v);
        first = false;
    }
    w.EndLine();
}

} // namespace

// ------------------------------------------------------------ reader

TModelFileReader::TModelFileReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

// Skips any run of blanks, line ends included, so a token can come from a later line than the
// current position. An empty token means the end of the data was reached.
bool TModelFileReader::NextToken(QString& token)
{
    while (pos_ < bytes_.size() && IsBlankChar(bytes_[pos_]))
        ++pos_;
    const qsizetype start = pos_;
    while (pos_ < bytes_.size() && !IsBlankChar(bytes_[pos_]))
        ++pos_;
    token = QString::fromLatin1(bytes_.constData() + start, pos_ - start);
    return !token.isEmpty();
}

// Marks the reader as failed and returns false, so callers can return its result directly from a
// failed check.
bool TModelFileReader::Fail()
{
    Failed = true;
    return false;
}

// At the end of the data a missing value reads as 0 and counts as success, so a truncated file
// fills its tail with zeros instead of failing. Only a token that is present but not a number
// fails, and then value is left unchanged.
bool TModelFileReader::ReadReal(double& value)
{
    QString token;
    if (!NextToken(token)) {
        value = 0.0;
        return true;
    }
    double v = 0.0;
    if (!TryStrToFloat(token, v))
        return Fail();
    value = v;
    return true;
}

// Follows the same rule as ReadReal: no token gives 0 and success, while a token that is not an
// integer fails and leaves value unchanged.
bool TModelFileReader::ReadInt(int& value)
{
    QString token;
    if (!NextToken(token)) {
        value = 0;
        return true;
    }
    int v = 0;
    if (!TryStrToInt(token, v))
        return Fail();
    value = v;
    return true;
}

// Any integer other than 1, such as 0, 2 or -1, reads as false, and so does a missing token.
bool TModelFileReader::ReadBool(bool& value)
{
    int n = 0;
    if (!ReadInt(n))
        return false;
    value = n == 1;
    return true;
}

// Accepts only 0 through 99999; anything outside that range fails the read and leaves id
// unchanged.
bool TModelFileReader::ReadID(QString& id)
{
    int n = 0;
    if (!ReadInt(n))
        return false;
    if (n < 0 || n > 99999)
        return Fail();
    id = IntToIDString(n);
    return true;
}

// Reads from the current position up to the next LF and drops one CR before it. At the end of the
// data it returns an empty string and leaves the position at the end.
QString TModelFileReader::ReadLine()
{
    qsizetype end = bytes_.indexOf('\n', pos_);
    if (end < 0)
        end = bytes_.size();
    qsizetype stop = end;
    if (stop > pos_ && bytes_[stop - 1] == '\r')
        --stop;
    const QString line = pos_ < stop ? QString::fromLatin1(bytes_.constData() + pos_, stop - pos_) : QString();
    // The min keeps the position from passing the end when the last line has no LF.
    pos_ = std::min(end + 1, bytes_.size());
    return line;
}

// ------------------------------------------------------------ records

void WriteSpeciesRecord(TModelFileWriter& file, int n, std::span<const TModelSpeciesSpec> species)
{
    // Species are stored from index 1, and n must be a valid index into the span.
    const TModelSpeciesSpec& s = species[static_cast<std::size_t>(n)];
    // The record is a title line, the chem and daughter IDs, five reals and two flags, and
    // ReadSpeciesRecord expects exactly this order.
    file.Line(s.Title);
    file.ID(s.ChemID);
    file.ID(s.DaughterID);
    file.EndLine();
    RealRecord(file, {s.SourceConc, s.SourceOffTime, s.MW, s.Koc, s.Rate});
    file.Bool(s.Transformation);
    file.Bool(s.Halogen);
    file.EndLine();
}

bool ReadSpeciesRecord(TModelFileReader& file, int n, std::span<TModelSpeciesSpec> species)
{
    TModelSpeciesSpec& s = species[static_cast<std::size_t>(n)];
    // Tags such as "SP-2.3.1" to "SP-2.3.4" name the four records of species 3 in the error
    // message.
    const QString tag = QStringLiteral("SP-2.") + QString::number(n) + QLatin1Char('.');
    file.Tag = tag + QLatin1Char('1');
    // The title is read as a whole line before any token, so blanks inside it are kept.
    s.Title = file.ReadLine();
    file.Tag = tag + QLatin1Char('2');
    if (!file.ReadID(s.ChemID) || !file.ReadID(s.DaughterID))
        return false;
    file.SkipLine();
    file.Tag = tag + QLatin1Char('3');
    if (!file.ReadReal(s.SourceConc) || !file.ReadReal(s.SourceOffTime) || !file.ReadReal(s.MW)
        || !file.ReadReal(s.Koc) || !file.ReadReal(s.Rate))
        return false;
    file.SkipLine();
    file.Tag = tag + QLatin1Char('4');
    if (!file.ReadBool(s.Transformation) || !file.ReadBool(s.Halogen))
        return false;
    file.SkipLine();
    return true;
}

void WriteCellAssocList(TModelFileWriter& file, std::span<const TCellStnAssocSpec> list, int cellCount)
{
    // Slot 0 is not used. Slots 1 through the cell count are written, capped by the list's last
    // index, so a cell count of 5 with a list of 4 entries writes slots 1 to 3.
    const int last = std::clamp(cellCount, 0, static_cast<int>(list.size()) - 1);
    int used = 0;
    // The used slots are counted first because the count line must come before the entries.
    for (int b = 1; b <= last; ++b)
        if (SlotUsed(list[static_cast<std::size_t>(b)]))
            ++used;
    file.Int(used, 10);
    file.EndLine();
    for (int b = 1; b <= last; ++b) {
        const TCellStnAssocSpec& a = list[static_cast<std::size_t>(b)];
        if (!SlotUsed(a))
            continue;
        // Each entry is written as its slot number, the ID and the grid position, which
        // ReadCellAssocList reads back in that order.
        file.Int(b, 10);
        file.ID(a.StnID);
        file.Text(QStringLiteral("  "));
        file.Real(a.GridX);
        file.EndLine();
    }
}

bool ReadCellAssocList(TModelFileReader& file, const QString& prefix, std::span<TCellStnAssocSpec> list,
                       int& count)
{
    // Index 0 is not used, so a list of size N holds N minus 1 slots.
    const int capacity = static_cast<int>(list.size()) - 1;
    file.Tag = prefix + QStringLiteral("-1");
    int n = 0;
    if (!file.ReadInt(n))
        return false;
    if (n < 0 || n > capacity)
        return file.Fail();
    file.SkipLine();
    // count is the number of entries in the file, not the highest slot, and slots the file does
    // not list keep whatever they held before.
    count = n;
    for (int k = 1; k <= n; ++k) {
        file.Tag = AssocTag(prefix, k);
        int slot = 0;
        QString id;
        double x = 0.0;
        if (!file.ReadInt(slot) || !file.ReadID(id) || !file.ReadReal(x))
            return false;
        // The slot is checked after all three tokens are read, so an out-of-range slot fails under
        // the tag of its own entry.
        if (slot < 1 || slot > capacity)
            return file.Fail();
        file.SkipLine();
        list[static_cast<std::size_t>(slot)].StnID = id;
        list[static_cast<std::size_t>(slot)].GridX = x;
    }
    return true;
}

// ------------------------------------------------------------ the model file

QByteArray ModelFileText(std::span<const double> saveTimes)
{
    // Writes the sections in a fixed order, each after a title line; ReadBody skips each title
    // line and reads the records in the same order.
    TModelFileWriter w;
    w.Line(QStringLiteral("UNITS"));
    for (const QString* id : {&ModelConcUnitID, &ModelLengthUnitID, &ModelTimeUnitID, &ModelChemTemplateID,
                              &VelocityLengthUnitID, &VelocityTimeUnitID})
        w.ID(*id);
    w.EndLine();

    // The stored GridCellCount is written as it is, but the association lists are written only up
    // to the clamped value.
    const int cellCount = std::clamp(GridCellCount, 0, MaxCellStnAssocs);
    w.Line(QStringLiteral("GRID PROPERTIES"));
    w.Int(GridCellCount, 10);
    w.Text(QStringLiteral("  "));
    RealRecord(w, {GridLength, GridWidth, GridHeight});

    // Clamps the species count to MaxModelSpecies so that a file written here passes the reader's
    // range check.
    const int speciesCount = std::clamp(ModelSpeciesCount, 0, MaxModelSpecies);
    w.Line(QStringLiteral("SOLUTE PROPERTIES"));
    w.Int(speciesCount, 10);
    w.EndLine();
    for (int n = 1; n <= speciesCount; ++n)
        WriteSpeciesRecord(w, n, ModelSpecies);

    w.Line(QStringLiteral("SOURCE LOCATION"));
    RealRecord(w, {SourceX, SourceY});
    w.Line(QStringLiteral("FLOWPATH PROPERTIES"));
    w.Line(QStringLiteral("STATION ASSOCIATIONS"));
    WriteCellAssocList(w, CellStnAssocs, cellCount);

    w.Line(QStringLiteral("VELOCITY PROPERTIES"));
    w.Bool(RetardationIncluded);
    w.EndLine();
    RealRecord(w, {Diffusion, Velocity});
    w.Int(VelocityInputMode, 10);
    w.EndLine();
    // Modes 0 and 1 each add one record, and any other mode adds none; the reader reads none for
    // it either.
    if (VelocityInputMode == 0)
        RealRecord(w, {Conductivity, Gradient, EffectivePorosity});
    else if (VelocityInputMode == 1)
        RealRecord(w, {SpecificDischarge, EffectivePorosity});

    w.Line(QStringLiteral("SOIL PROPERTIES"));
    RealRecord(w, {Foc, BulkDensity, TotalPorosity, Dispersivity});
    w.Line(QStringLiteral("TIME PROPERTIES"));
    RealRecord(w, {SimulationTime, TimeStep});

    // Writes at most MaxTimeSaves times, which is the same limit ReadBody enforces.
    const std::size_t timeCount = std::min(saveTimes.size(), static_cast<std::size_t>(MaxTimeSaves));
    w.Line(QStringLiteral("TIME-SAVE VALUES"));
    w.Int(static_cast<long long>(timeCount), 10);
    w.EndLine();
    for (std::size_t k = 0; k < timeCount; ++k)
        RealRecord(w, {saveTimes[k]});

    w.Line(QStringLiteral("OBSERVATION NODES"));
    WriteCellAssocList(w, ObsNodes, cellCount);

    w.Line(QStringLiteral("MAP PARAMETERS"));
    for (bool b : {ModelBaseMapDefined, ShowGWContours, ShowStnLabels, ShowStnSymbols, BaseMapChanged,
                   ContourGridChanged, FlowpathGridChanged})
        w.Bool(b);
    w.EndLine();
    w.Line(ModelBaseMapFile);
    w.Line(ContourGridFile);
    w.Line(FlowpathGridFile);
    w.Line(ModelMapSpareText);
    w.Line(ModelMapTitle);
    // The contour record exists only when the contour flag is set, and the reader decides from the
    // flag it has just read in the record before.
    if (ShowGWContours) {
        w.Real(ContourMin);
        w.Real(ContourMax);
        w.Real(ContourInterval);
        w.EndLine();
    }
    RealRecord(w, {ModelMapPanOffset, ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax, FlowpathAngle});
    w.ID(ModelMapStnTemplateID);
    w.Int(FlowpathOption, 10);
    w.Int(DomainDisplayOption, 10);
    w.EndLine();

    // This section is written last so that a file without it still loads, as ReadSorbedFlags
    // shows.
    w.Line(QStringLiteral("SORBED-PHASE DEGRADATION FLAGS"));
    for (int n = 1; n <= speciesCount; ++n) {
        w.Bool(ModelSpecies[static_cast<std::size_t>(n)].SorbedDegradation);
        w.EndLine();
    }
    return w.Bytes();
}

bool WriteModelFile(QIODevice& file, std::span<const double> saveTimes)
{
    const QByteArray text = ModelFileText(saveTimes);
    // Succeeds only when the device took every byte.
    return file.write(text) == text.size();
}

namespace {

// One section's header line.
void Header(TModelFileReader& r, const char* section, const char* tag)
{
    // Section and Tag stay set until the next call, so a failure inside the section reports them.
    r.Section = QString::fromLatin1(section);
    r.Tag = QString::fromLatin1(tag);
    r.SkipLine();
}

// Only sets the tag; no caller uses the return value.
bool Record(TModelFileReader& r, const char* tag)
{
    r.Tag = QString::fromLatin1(tag);
    return true;
}

// Reads the values in order, then moves past the rest of the line; it stops at the first value
// that fails.
bool ReadReals(TModelFileReader& r, std::initializer_list<double*> values)
{
    for (double* v : values)
        if (!r.ReadReal(*v))
            return false;
    r.SkipLine();
    return true;
}

bool ReadBody(TModelFileReader& r, std::vector<double>& saveTimes)
{
    // Mirrors ModelFileText section by section, so any change to one must be made in the other.
    Header(r, "UNITS", "U-0");
    Record(r, "U-1");
    for (QString* id : {&ModelConcUnitID, &ModelLengthUnitID, &ModelTimeUnitID, &ModelChemTemplateID,
                        &VelocityLengthUnitID, &VelocityTimeUnitID})
        if (!r.ReadID(*id))
            return false;
    r.SkipLine();

    Header(r, "GRID PROPERTIES", "G-0");
    Record(r, "G-1");
    int cells = 0;
    if (!r.ReadInt(cells))
        return false;
    // A cell count outside 0 to MaxCellStnAssocs fails under the G-1 tag, before GridCellCount is
    // changed.
    if (cells < 0 || cells > MaxCellStnAssocs)
        return r.Fail();
    // Globals are assigned as they are read, so a later failure leaves the earlier sections
    // already overwritten.
    GridCellCount = cells;
    if (!ReadReals(r, {&GridLength, &GridWidth, &GridHeight}))
        return false;

    Header(r, "SOLUTE PROPERTIES", "SP-0");
    Record(r, "SP-1");
    int species = 0;
    if (!r.ReadInt(species))
        return false;
    if (species < 0 || species > MaxModelSpecies)
        return r.Fail();
    r.SkipLine();
    ModelSpeciesCount = species;
    // Species are read into slots 1 to species, and the first bad record stops the load.
    for (int n = 1; n <= species; ++n)
        if (!ReadSpeciesRecord(r, n, ModelSpecies))
            return false;

    Header(r, "SOURCE LOCATION", "S-0");
    Record(r, "S-1");
    if (!ReadReals(r, {&SourceX, &SourceY}))
        return false;
    // The flowpath section has only a title line, and the station associations follow it directly.
    Header(r, "FLOWPATH PROPERTIES", "F-0");
    Header(r, "STATION ASSOCIATIONS", "SA-0");
    if (!ReadCellAssocList(r, QStringLiteral("SA"), CellStnAssocs, StnAssocCount))
        return false;

    Header(r, "VELOCITY PROPERTIES", "V-0");
    Record(r, "V-1");
    if (!r.ReadBool(RetardationIncluded))
        return false;
    r.SkipLine();
    Record(r, "V-2");
    if (!ReadReals(r, {&Diffusion, &Velocity}))
        return false;
    Record(r, "V-3");
    if (!r.ReadInt(VelocityInputMode))
        return false;
    r.SkipLine();
    // Uses the mode just read to choose the record, as the writer did.
    if (VelocityInputMode == 0) {
        Record(r, "V-4.1");
        if (!ReadReals(r, {&Conductivity, &Gradient, &EffectivePorosity}))
            return false;
    } else if (VelocityInputMode == 1) {
        Record(r, "V-4.2");
        if (!ReadReals(r, {&SpecificDischarge, &EffectivePorosity}))
            return false;
    }

    Header(r, "SOIL PROPERTIES", "SOIL-0");
    Record(r, "SOIL-1");
    if (!ReadReals(r, {&Foc, &BulkDensity, &TotalPorosity, &Dispersivity}))
        return false;
    Header(r, "TIME PROPERTIES", "T-0");
    Record(r, "T-1");
    if (!ReadReals(r, {&SimulationTime, &TimeStep}))
        return false;

    Header(r, "TIME-SAVE VALUES", "TS-0");
    Record(r, "TS-1");
    int times = 0;
    if (!r.ReadInt(times))
        return false;
    if (times < 0 || times > MaxTimeSaves)
        return r.Fail();
    r.SkipLine();
    // The vector is cleared only once the count is valid, and each time is read from its own line
    // tagged TS-2.k.
    saveTimes.clear();
    for (int k = 1; k <= times; ++k) {
        r.Tag = QStringLiteral("TS-2.") + QString::number(k);
        double t = 0.0;
        if (!r.ReadReal(t))
            return false;
        r.SkipLine();
        saveTimes.push_back(t);
    }

    Header(r, "OBSERVATION NODES", "ON-0");
    if (!ReadCellAssocList(r, QStringLiteral("ON"), ObsNodes, ObsNodeCount))
        return false;

    Header(r, "MAP PARAMETERS", "M-0");
    Record(r, "M-1");
    for (bool* b : {&ModelBaseMapDefined, &ShowGWContours, &ShowStnLabels, &ShowStnSymbols, &BaseMapChanged,
                    &ContourGridChanged, &FlowpathGridChanged})
        if (!r.ReadBool(*b))
            return false;
    r.SkipLine();
    Record(r, "M-2");
    ModelBaseMapFile = r.ReadLine();
    Record(r, "M-3");
    ContourGridFile = r.ReadLine();
    Record(r, "M-4");
    FlowpathGridFile = r.ReadLine();
    Record(r, "M-5");
    ModelMapSpareText = r.ReadLine();
    Record(r, "M-6");
    ModelMapTitle = r.ReadLine();
    // ShowGWContours here is the value just read in record M-1.
    if (ShowGWContours) {
        Record(r, "M-7");
        if (!ReadReals(r, {&ContourMin, &ContourMax, &ContourInterval}))
            return false;
    }
    Record(r, "M-8");
    if (!ReadReals(r, {&ModelMapPanOffset, &ModelMapXMin, &ModelMapXMax, &ModelMapYMin, &ModelMapYMax,
                       &FlowpathAngle}))
        return false;
    Record(r, "M-9");
    if (!r.ReadID(ModelMapStnTemplateID) || !r.ReadInt(FlowpathOption) || !r.ReadInt(DomainDisplayOption))
        return false;
    r.SkipLine();
    return true;
}

// The last section: a failure sets every flag False and is not reported.
void ReadSorbedFlags(TModelFileReader& r)
{
    Header(r, "SORBED-PHASE DEGRADATION FLAGS", "M-10");
    std::vector<bool> flags;
    // On a failed read the flags are replaced by ModelSpeciesCount false values, so the loop below
    // always has one entry per species to copy. At the end of the data ReadBool succeeds with
    // false, so a file without this section also gives all false.
    for (int n = 1; n <= ModelSpeciesCount; ++n) {
        bool b = false;
        if (!r.ReadBool(b)) {
            flags.assign(static_cast<std::size_t>(ModelSpeciesCount), false);
            break;
        }
        r.SkipLine();
        flags.push_back(b);
    }
    for (int n = 1; n <= ModelSpeciesCount; ++n)
        ModelSpecies[static_cast<std::size_t>(n)].SorbedDegradation = flags[static_cast<std::size_t>(n - 1)];
}

} // namespace

void ReadModelFileText(const QByteArray& text, std::vector<double>& saveTimes)
{
    TModelFileReader r(text);
    // On failure the warning names the section and record, for example "ERROR IN GRID PROPERTIES:
    // Record G-1.", and the sorbed flags are then not read.
    if (!ReadBody(r, saveTimes)) {
        pd::showWarning(QStringLiteral("ERROR IN ") + r.Section + QStringLiteral(": Record ") + r.Tag
                        + QLatin1Char('.'));
        // The globals keep whatever was read before the failure.
        TableOpenError = true;
        return;
    }
    ReadSorbedFlags(r);
}

void ReadModelFile(QIODevice& file, std::vector<double>& saveTimes)
{
    ReadModelFileText(file.readAll(), saveTimes);
}

// ------------------------------------------------------------ blank-separated reals

namespace {

// Strips every character at or below a space from both ends.
QString TrimControls(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

} // namespace

// Values go to indices 1 through count, where count is n1 + n2 capped at the span's last index;
// nothing is done when that is 0 or less.
void ParseBlankSeparatedReals(QString& line, int n1, int n2, std::span<double> values)
{
    const int count = std::min(n1 + n2, static_cast<int>(values.size()) - 1);
    if (count <= 0)
        return;
    line = TrimControls(line);
    double v = 0.0;
    // A leading number followed by a blank is dropped as a label. A single token, or a leading
    // token that is not a number, is kept and read as the first value.
    const qsizetype firstBlank = line.indexOf(QLatin1Char(' '));
    if (firstBlank >= 0 && TryStrToFloat(line.left(firstBlank), v))
        line = line.mid(firstBlank);
    for (int i = 1; i <= count; ++i) {
        line = TrimControls(line);
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        double& out = values[static_cast<std::size_t>(i)];
        // A token that fails is not consumed, so it and every later slot store 1e31. For example,
        // "5 1.5 abc 3" with a count of 3 gives 1.5, 1e31 and 1e31.
        if (blank >= 0) {
            if (TryStrToFloat(line.left(blank), v)) {
                out = v;
                line = line.mid(blank);
            } else {
                out = 1e31;
            }
        } else {
            // The line is not cleared after its last token, so slots after it get that token's
            // value again; "7 2" with a count of 3 gives 2, 2 and 2.
            out = TryStrToFloat(line, v) ? v : 1e31;
        }
    }
}

// ======================================================================
// Run files

QString FormatFixedWidthText(const QString& text, int width)
{
    // Right-justifies the trimmed text in width columns and keeps only the leftmost width
    // characters when it is longer; for example, "kg" in 4 columns gives two blanks then kg.
    const QString t = text.trimmed();
    if (t.size() >= width)
        return t.left(width);
    return QString(width - t.size(), QLatin1Char(' ')) + t;
}

QString FormatLogicalField(bool value, int width)
{
    // Writes width minus 1 blanks, then T or F, so width 10 gives nine blanks before the letter;
    // width 0 still yields the letter.
    return QString(std::max(width - 1, 0), QLatin1Char(' ')) + QLatin1Char(value ? 'T' : 'F');
}

void TRunFileText::Text(const QString& text)
{
    bytes_ += text.toLatin1();
}

void TRunFileText::EndLine()
{
    bytes_ += "\r\n";
}

void TRunFileText::Line(const QString& text)
{
    Text(text);
    EndLine();
}

void TRunFileText::F10(double value)
{
    // Every F10 field goes through FormatFixedWidthReal at width 10.
    Text(FormatFixedWidthReal(10, value));
}

// Ends a line after each perLine values and after the last one, so 10 values at 8 per line give a
// line of 8 and a line of 2. An empty list still writes one empty line.
void TRunFileText::RealList(std::span<const double> values, int perLine, int width)
{
    if (values.empty()) {
        EndLine();
        return;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        Text(FormatFixedWidthReal(width, values[i]));
        if ((i + 1) % static_cast<std::size_t>(perLine) == 0 || i + 1 == values.size())
            EndLine();
    }
}

// Integer lists follow the same line rule as RealList, with each value in width columns.
void TRunFileText::IntList(std::span<const long long> values, int perLine, int width)
{
    if (values.empty()) {
        EndLine();
        return;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        I(values[i], width);
        if ((i + 1) % static_cast<std::size_t>(perLine) == 0 || i + 1 == values.size())
            EndLine();
    }
}

// Writes one array-control record: a 0, the value in 10 columns, the format text right-justified
// in 20 columns, and a final 0. The btn, dsp, rct and flowpath writers use it for each constant
// array.
void WriteRealArrayControl(TRunFileText& file, double value)
{
    file.I(0, 10);
    file.F10(value);
    file.Text(FormatFixedWidthText(QStringLiteral("(8F10.0)"), 20));
    file.I(0, 10);
    file.EndLine();
}

// Uses the same layout as WriteRealArrayControl, with an integer value and the integer format
// text.
void WriteIntArrayControl(TRunFileText& file, int value)
{
    file.I(0, 10);
    file.I(value, 10);
    file.Text(FormatFixedWidthText(QStringLiteral("(15I5)"), 20));
    file.I(0, 10);
    file.EndLine();
}

// Formats both values 10 wide. When the second one's text starts with a non-blank, a space is
// inserted so the two numbers stay apart, giving 21 characters instead of 20.
QString FormatFixedWidthRealPair(double first, double second)
{
    const QString b = FormatFixedWidthReal(10, second);
    const QString a = FormatFixedWidthReal(10, first);
    return b.startsWith(QLatin1Char(' ')) ? a + b : a + QLatin1Char(' ') + b;
}

bool WriteRunFile(const QString& path, const QByteArray& text)
{
    // Success needs the open with truncation, every byte written and a flush, and the device's
    // error state is checked again after close.
    QFile file(QString::fromStdString(pd::resolveFileNoCase(path.toStdString())));
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size()
                    && file.flush();
    file.close();
    // A failure shows a message with the path as given and sets TableOpenError.
    if (!ok || file.error() != QFileDevice::NoError) {
        ShowMessage(QStringLiteral("ERROR - Could not write ") + path + QLatin1Char('.'));
        TableOpenError = true;
        return false;
    }
    return true;
}

// ------------------------------------------------------------ model run

void BuildModelRunFileNames(const QString& runFolder, TModelRunFileNames& n)
{
    // Names are appended directly, so runFolder must end with a separator.
    auto f = [&](const char* name) { return runFolder + QLatin1String(name); };
    n.HexlarIn = f("HEXLAR.IN");
    n.Btn = f("FENMAR.BTN");
    n.Adv = f("FENMAR.ADV");
    n.Dsp = f("FENMAR.DSP");
    n.Ssm = f("FENMAR.SSM");
    n.Rct = f("FENMAR.RCT");
    n.Npl = f("FENMAR.NPL");
    n.Mt3 = f("FENMAR.MT3");
    n.Sdb = f("FENMAR.SDB");
    n.Rdb = f("FENMAR.RDB");
    n.Txt = f("FENMAR.TXT");
    n.NameFile = f("FENMAR.IN");
    n.OstraIn = f("OSTRA.IN");
    n.Batch = f("Run.BAT");
}

namespace {

// The simulated species among the first `count` entries of the index list.
std::vector<const TModelSpeciesSpec*> SimulatedSpecies(int count, std::span<const TModelSpeciesSpec> species,
                                                       std::span<const int> indexList)
{
    // indexList is 1-based, and its entries are indices into species. An entry outside 1 to size
    // minus 1 is skipped, so the result keeps the list order and can be shorter than count.
    std::vector<const TModelSpeciesSpec*> out;
    const int n = std::min(count, static_cast<int>(indexList.size()) - 1);
    for (int k = 1; k <= n; ++k) {
        const int p = indexList[static_cast<std::size_t>(k)];
        if (p > 0 && p < static_cast<int>(species.size()))
            out.push_back(&species[static_cast<std::size_t>(p)]);
    }
    return out;
}

QString Trimmed10(double value)
{
    // Gives the number as FormatFixedWidthReal writes it in 10 columns, with the blanks trimmed,
    // for the one-value answer lines.
    return FormatFixedWidthReal(10, value).trimmed();
}

int IDPosition(const QString& id, const std::vector<QString>& ids)
{
    // Returns the 1-based position of the trimmed ID in ids, or 0 when it is absent. ids are
    // compared as stored, so they must already be trimmed.
    const auto it = std::find(ids.begin(), ids.end(), id.trimmed());
    return it == ids.end() ? 0 : static_cast<int>(it - ids.begin()) + 1;
}

bool IsNoRunID(const QString& id)
{
    // A blank ID or "00000" means there is no linked species.
    return id.trimmed().isEmpty() || id.trimmed() == QLatin1String("00000");
}

} // namespace

bool WriteSolverBtnFile(const QString& path, int ncol, const QString& lengthUnitID, const QString& timeUnitID,
                        double gridLength, double gridWidth, double gridHeight, double totalPorosity,
                        int speciesCount, std::span<const TModelSpeciesSpec> species, std::span<const int> indexList,
                        std::span<const double> saveTimes, std::span<const TCellStnAssocSpec> obsNodes,
                        double simulationTime, double timeStep, const QString& projectName, const QString& dateText,
                        const QString& timeText)
{
    TRunFileText f;
    f.Line(QStringLiteral("FENMAR-MT3DMS V2.0 Simulation:  ") + projectName.trimmed());
    f.Line(QStringLiteral("Prepared using Tarnwick ") + QStringLiteral("V1.0") + QStringLiteral(" (created on ")
           + dateText + QStringLiteral(", ") + timeText + QStringLiteral(")"));
    f.I(1, 10), f.I(1, 10), f.I(ncol, 10), f.I(1, 10), f.EndLine();
    // Each unit abbreviation is right-justified in 4 columns and cut to 4 characters when longer.
    f.Line(FormatFixedWidthText(GetTimeUnitAbbrev(timeUnitID), 4) + FormatFixedWidthText(GetLengthUnitAbbrev(lengthUnitID), 4)
           + FormatFixedWidthText(QStringLiteral("kg"), 4));
    f.Line(QStringLiteral(" T T T T F F F F F F"));
    f.Line(QStringLiteral(" 0"));
    // The cell width along the row is the grid length split evenly over ncol cells, so length 100
    // with 50 columns gives 2; ncol must be positive.
    WriteRealArrayControl(f, gridLength / ncol);
    WriteRealArrayControl(f, gridWidth);
    WriteRealArrayControl(f, 0);
    WriteRealArrayControl(f, gridHeight);
    WriteRealArrayControl(f, totalPorosity);
    WriteIntArrayControl(f, 1);
    // Each simulated species with a positive source concentration gets the four-line source block,
    // and every other one gets a constant 0 array record.
    for (const TModelSpeciesSpec* s : SimulatedSpecies(speciesCount, species, indexList)) {
        if (s->SourceConc > 0) {
            f.I(101, 10), f.I(0, 10), f.Text(FormatFixedWidthText(QStringLiteral("(8f10.0)"), 20)), f.I(-1, 10);
            f.EndLine();
            f.I(2, 10), f.EndLine();
            f.I(1, 10), f.I(1, 10), f.I(1, 10), f.I(1, 10), f.F10(s->SourceConc), f.EndLine();
            f.I(1, 10), f.I(1, 10), f.I(2, 10), f.I(ncol, 10), f.F10(0), f.EndLine();
        } else {
            WriteRealArrayControl(f, 0);
        }
    }
    f.Line(QStringLiteral("-999.99"));
    f.I(0, 10), f.I(0, 10), f.I(0, 10), f.I(0, 10), f.Text(FormatLogicalField(true, 10)), f.EndLine();
    // The count is the full size of saveTimes, not capped here, and the values follow 8 per line.
    f.I(static_cast<long long>(saveTimes.size()), 10), f.EndLine();
    f.RealList(saveTimes, 8, 10);
    std::vector<int> blocks;
    // Checks observation slots 1 up to ncol, capped by the list's last index. Only slots with a
    // non-negative grid position are kept, each turned into a block number by GetCellBlockNumber.
    const int lastSlot = std::min(ncol, static_cast<int>(obsNodes.size()) - 1);
    for (int k = 1; k <= lastSlot; ++k)
        if (obsNodes[static_cast<std::size_t>(k)].GridX >= 0)
            blocks.push_back(GetCellBlockNumber(ncol, gridLength, obsNodes[static_cast<std::size_t>(k)].GridX));
    // Writes a count line, then one line per kept block with the block number in the third field.
    f.I(static_cast<long long>(blocks.size()), 10), f.EndLine();
    for (int b : blocks)
        f.I(1, 10), f.I(1, 10), f.I(b, 10), f.EndLine();
    f.Line(FormatLogicalField(true, 10));
    f.F10(simulationTime), f.I(1, 10), f.F10(1), f.EndLine();
    f.F10(timeStep), f.I(1000000, 10), f.EndLine();
    return WriteRunFile(path, f.Bytes());
}

bool WriteSolverAdvFile(const QString& path)
{
    TRunFileText f;
    f.I(-1, 10), f.F10(1), f.I(1, 10), f.EndLine();
    return WriteRunFile(path, f.Bytes());
}

bool WriteSolverDspFile(const QString& path, double dispersivity, double diffusion)
{
    TRunFileText f;
    // Writes four constant array records, dispersivity first and diffusion last, with the two
    // fixed values between them.
    for (double v : {dispersivity, 0.01, 0.001, diffusion})
        WriteRealArrayControl(f, v);
    return WriteRunFile(path, f.Bytes());
}

bool WriteSolverSsmFile(const QString& path, int speciesCount, std::span<const TModelSpeciesSpec> species,
                        std::span<const int> indexList)
{
    const std::vector<const TModelSpeciesSpec*> sim = SimulatedSpecies(speciesCount, species, indexList);
    // anySource looks only at the species reached through the index list.
    const bool anySource = std::any_of(sim.begin(), sim.end(), [](const auto* s) { return s->SourceConc > 0; });
    TRunFileText f;
    f.Line(QStringLiteral(" F F F F F F"));
    f.I(1000, 10), f.EndLine();
    f.I(anySource ? 1 : 0, 10), f.EndLine();
    if (anySource) {
        f.I(1, 10), f.I(1, 10), f.I(1, 10);
        // With one species the concentration comes from species[1] directly, not through the index
        // list. With several, a 0 comes first, then each simulated species' concentration, or -1
        // when it has none.
        if (speciesCount == 1) {
            f.F10(species[1].SourceConc), f.I(-1, 10);
        } else {
            f.F10(0), f.I(-1, 10);
            for (const TModelSpeciesSpec* s : sim)
                f.F10(s->SourceConc > 0 ? s->SourceConc : -1);
        }
        f.EndLine();
    }
    return WriteRunFile(path, f.Bytes());
}

namespace {

int LengthUnitCode(const QString& id)
{
    // Returns the ID's position in this table, 1 through 8, or 0 when it is not listed.
    static const char* const codes[] = {"00020", "00021", "00022", "00023", "00030", "00031", "00032", "00033"};
    for (int k = 0; k < 8; ++k)
        if (id.trimmed() == QLatin1String(codes[k]))
            return k + 1;
    return 0;
}

int TimeUnitCode(const QString& id)
{
    // Returns the numeric ID less 99, so "00101" gives 2; a non-numeric ID gives 0.
    int n = 0;
    return TryStrToInt(id.trimmed(), n) ? n - 99 : 0;
}

} // namespace

bool WriteSolverRctFile(const QString& path, int np, int nh, std::span<const TModelSpeciesSpec> species,
                        std::span<const int> indexList, const std::vector<QString>& primaryIDs,
                        const std::vector<QString>& halogenIDs, double foc, double bulkDensity,
                        bool retardationIncluded, const QString& timeUnitID, const QString& lengthUnitID,
                        const QString& concUnitID)
{
    TRunFileText f;
    f.I(0, 5), f.EndLine();
    // The two lists that follow number the species 1 to np, then np + 1 to np + nh, 15 per line in
    // 5 columns. Each list is left out when its count is 0.
    f.I(0, 5), f.I(0, 5), f.I(np, 5), f.I(nh, 5), f.EndLine();
    std::vector<long long> numbers;
    if (np > 0) {
        for (int c = 1; c <= np; ++c)
            numbers.push_back(c);
        f.IntList(numbers, 15, 5);
    }
    if (nh > 0) {
        numbers.clear();
        for (int c = np + 1; c <= np + nh; ++c)
            numbers.push_back(c);
        f.IntList(numbers, 15, 5);
    }
    f.I(np, 5), f.EndLine();
    // Species are drawn for np + nh entries, but only the first np get a reaction record.
    const std::vector<const TModelSpeciesSpec*> sim = SimulatedSpecies(np + nh, species, indexList);
    for (int c = 1; c <= np && c <= static_cast<int>(sim.size()); ++c) {
        const TModelSpeciesSpec& s = *sim[static_cast<std::size_t>(c - 1)];
        // Each record holds the species number, 1 when retardation is included, and 2 when the
        // species transforms; a species that does not transform gets no second line.
        f.I(c, 5), f.I(retardationIncluded ? 1 : 0, 5), f.I(s.Transformation ? 2 : 0, 5), f.EndLine();
        if (!s.Transformation)
            continue;
        int daughter = 0;
        // The daughter is looked up in primaryIDs first. A match in halogenIDs is offset by np, so
        // with np 3 the second halogen becomes number 5; no match or no ID gives 0.
        if (!IsNoRunID(s.DaughterID)) {
            daughter = IDPosition(s.DaughterID, primaryIDs);
            if (daughter == 0) {
                const int h = IDPosition(s.DaughterID, halogenIDs);
                daughter = h > 0 ? h + np : 0;
            }
        }
        int halogen = 0;
        if (s.Halogen && !IsNoRunID(s.HalogenID)) {
            const int h = IDPosition(s.HalogenID, halogenIDs);
            halogen = h > 0 ? h + np : 0;
        }
        // The rate is written negated, and it is repeated for the sorbed phase only when
        // SorbedDegradation is set; otherwise that field is 0.
        f.I(0, 5), f.I(0, 5), f.F10(-s.Rate), f.F10(s.SorbedDegradation ? -s.Rate : 0), f.I(daughter, 5);
        f.I(halogen, 5), f.F10(1), f.EndLine();
    }
    // A non-positive bulk density or foc is written as 0.
    WriteRealArrayControl(f, bulkDensity > 0 ? bulkDensity : 0);
    WriteRealArrayControl(f, foc > 0 ? foc : 0);
    f.I(LengthUnitCode(lengthUnitID), 5), f.I(TimeUnitCode(timeUnitID), 5), f.EndLine();
    const double F = GetUnitConversionFactor(ConcUnitID, ConcUnitBase, ConcUnitConv, ConcUnitCount,
                                             QStringLiteral("00010"), concUnitID);
    const double L = GetUnitConversionFactor(LengthUnitID, LengthUnitBase, LengthUnitConv, LengthUnitCount,
                                             QStringLiteral("00022"), lengthUnitID);
    // The written factor is F times the cube of L, times 1e-6 and 1000, so F and L both 1 give
    // 0.001.
    f.F10(F * 1e-6 * 1000 * L * L * L), f.EndLine();
    std::vector<double> off;
    // Writes one off time per simulated species, past the first np included; it is -1 when the off
    // time or the source concentration is not positive.
    for (const TModelSpeciesSpec* s : sim)
        off.push_back(s->SourceOffTime > 0 && s->SourceConc > 0 ? s->SourceOffTime : -1);
    f.RealList(off, 8, 10);
    return WriteRunFile(path, f.Bytes());
}

bool WriteSolverSdbFile(const QString& path, int np, int nh, std::span<const int> indexList,
                        std::span<const TModelSpeciesSpec> species)
{
    TRunFileText f;
    int k = 0;
    for (const TModelSpeciesSpec* s : SimulatedSpecies(np + nh, species, indexList)) {
        // Species are numbered from 1 in index-list order, and the name is right-justified in 20
        // columns; a non-positive MW or Koc goes out as 0.
        f.I(++k, 5), f.I(1, 5), f.Text(FormatFixedWidthText(s->ChemName, 20));
        f.F10(s->MW > 0 ? s->MW : 0), f.F10(s->Koc > 0 ? s->Koc : 0), f.F10(0), f.F10(0), f.EndLine();
    }
    return WriteRunFile(path, f.Bytes());
}

bool WriteSolverRdbFile(const QString&)
{
    return true;
}

bool CreateHEXLARFile(const QString& path, int ncol, double gridWidth, double gridHeight, int velocityInputMode,
                      double specificDischarge, double velocity, double totalPorosity,
                      const QString& velocityLengthUnitID, const QString& velocityTimeUnitID,
                      const QString& modelLengthUnitID, const QString& modelTimeUnitID)
{
    // The discharge is the specific discharge in mode 1 when it is not negative, and otherwise
    // velocity times total porosity; for example, velocity 0.5 and porosity 0.3 give 0.15.
    const double q0 = velocityInputMode == 1 && specificDischarge >= 0 ? specificDischarge : velocity * totalPorosity;
    int timeNumber = 0;
    // The model time ID must be numeric. It is shifted by 30 and zero-padded to five digits before
    // the conversion, so "00101" becomes "00131".
    const bool timeOk = TryStrToInt(modelTimeUnitID.trimmed(), timeNumber);
    const double q = timeOk ? ConvertVelocityValue(velocityLengthUnitID, velocityTimeUnitID, modelLengthUnitID,
                                                   QStringLiteral("%1").arg(timeNumber + 30, 5, 10, QLatin1Char('0')), q0)
                            : 0.0;
    // A non-numeric time ID or a non-finite result stops here with a message, and no file is
    // written.
    if (!timeOk || !std::isfinite(q)) {
        ShowMessage(QStringLiteral("ERROR - Invalid discharge calculation; QuorvantisFileUtils.CreateHEXLARFile."));
        TableOpenError = true;
        return false;
    }
    TRunFileText f;
    f.I(ncol, 10), f.I(1, 10), f.EndLine();
    // Writes width and height as a pair, then the discharge in 10 columns.
    f.Line(FormatFixedWidthRealPair(gridWidth, gridHeight));
    f.F10(q), f.EndLine();
    f.Line(QStringLiteral("FENMAR.MT3"));
    return WriteRunFile(path, f.Bytes());
}

namespace {

// Each string becomes one CRLF line, and an empty string gives an empty line.
bool WriteLines(const QString& path, std::initializer_list<const char*> lines)
{
    TRunFileText f;
    for (const char* l : lines)
        f.Line(QLatin1String(l));
    return WriteRunFile(path, f.Bytes());
}

} // namespace

bool WriteSolverNameFile(const QString& path)
{
    return WriteLines(path, {"FENMAR.TXT", "FENMAR.BTN", "FENMAR.ADV", "FENMAR.DSP", "FENMAR.SSM", "FENMAR.RCT",
                             "FENMAR.SDB", "FENMAR.RDB", "FENMAR.MT3", "n"});
}

bool WriteModelRunBatch(const QString& path)
{
    // Runs the three programs one after another in the run folder; the second and third take their
    // answers from redirected input files.
    return WriteLines(path, {"echo off", "cls", "call HEXLAR.exe", "call FENMAR.exe <FENMAR.IN",
                             "call OSTRA.exe <OSTRA.IN"});
}

bool WritePostprocessorAnswers(const QString& path, int np, int nh, std::span<const double> saveTimes, int ncol,
                               double simulationTime)
{
    TRunFileText f;
    for (const char* name : {"FENMAR.SDB", "FENMAR.RDB", "FENMAR.UCN", "FENMAR.CNF"})
        f.Line(QLatin1String(name));
    // The first time is saveTimes[0], or the simulation time when there are no save times; in that
    // case no blocks follow.
    f.Line(Trimmed10(saveTimes.empty() ? simulationTime : saveTimes[0]));
    f.Line(QStringLiteral("1,1,1"));
    f.Line(QString::number(ncol) + QStringLiteral(",1,1"));
    // Writes one block of answers per save time and species, species inside times.
    const int ns = np + nh, nt = static_cast<int>(saveTimes.size());
    for (int i = 1; i <= nt; ++i) {
        for (int j = 1; j <= ns; ++j) {
            const bool lastJ = j == ns, lastI = i == nt;
            f.Line(QStringLiteral("2"));
            f.Line(QString::number(j));
            f.Line(QStringLiteral("1"));
            // Names one output file per species and time, with the species in two digits and the
            // time in four, so species 3 at time 12 gives S03_0012.DAT.
            f.Line(QStringLiteral("S%1_%2.DAT").arg(j, 2, 10, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0')));
            // Y follows every block except the very last.
            f.Line(QLatin1String(lastJ && lastI ? "N" : "Y"));
            // After a species that is not the last comes N. After the last species of a time that
            // is not the last come Y and the next save time, which is saveTimes[i] since i counts
            // from 1. After the final block comes N.
            if (!lastJ) {
                f.Line(QStringLiteral("N"));
            } else if (!lastI) {
                f.Line(QStringLiteral("Y"));
                f.Line(Trimmed10(saveTimes[static_cast<std::size_t>(i)]));
            } else {
                f.Line(QStringLiteral("N"));
            }
            f.Line(QStringLiteral("N"));
        }
    }
    return WriteRunFile(path, f.Bytes());
}

namespace {

// Deletes the files of the folder whose names match one of the patterns,
// whatever the case.
void DeleteMatching(const QString& folder, const QStringList& patterns)
{
    QDir dir(folder);
    dir.setNameFilters(patterns);
    // Hidden and system files are included, so matching files of every kind are removed.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::NoSort);
    // QDir matches name filters without regard to case.
    for (const QString& name : dir.entryList())
        QFile::remove(dir.filePath(name));
}

// Starts the batch through the shell, the last run's status removed first; a
// result of 32 or less shows the message. The lock file stays: it is the one
// an earlier run that still goes holds.
bool StartBatch(const QString& batchPath, const QString& runFolder, const QString& failure)
{
    if (!RunFolderFree(runFolder, failure))
        return false;
    DeleteMatching(runFolder, {QLatin1String(pd::kBatchStatusName)});
    const int result = ExecuteFile(batchPath, QString(), runFolder, SW_SHOWMAXIMIZED);
    if (result == pd::kBatchBusyResult) {
        ShowMessage(RunFolderBusyMessage(failure, runFolder));
        return false;
    }
    if (result < 32) {
        ShowMessage(failure);
        return false;
    }
    return true;
}

} // namespace

QString RunFolderBusyMessage(const QString& failure, const QString& runFolder)
{
    return failure + QStringLiteral("  A program of an earlier run is still running in ")
           + QDir::toNativeSeparators(runFolder)
           + QStringLiteral(" - please wait until it has ended, then start the run again.");
}

bool RunFolderFree(const QString& runFolder, const QString& failure)
{
    // Shows the busy message and returns false when pd::batchFolderBusy reports the folder in use.
    if (!pd::batchFolderBusy(runFolder.toStdString()))
        return true;
    ShowMessage(RunFolderBusyMessage(failure, runFolder));
    return false;
}

void DeleteOldRunOutputs(const QString& runFolder)
{
    // Removes these outputs before each model run, so any matching file found after the run comes
    // from that run.
    DeleteMatching(runFolder, {QStringLiteral("S*.DAT"), QStringLiteral("MT3D*.OBS"), QStringLiteral("FENMAR.UCN"),
                               QStringLiteral("FENMAR.CNF"), QStringLiteral("FENMAR.MAS"),
                               QStringLiteral("FENMAR.TXT")});
}

bool StartModelRun(const QString& batchPath, const QString& runFolder)
{
    // The folder is checked before outputs are deleted, so an earlier run that is still going
    // keeps its files; StartBatch checks again just before launching.
    if (!RunFolderFree(runFolder, ModelRunFailureMessage)) {
        TableOpenError = true;
        return false;
    }
    DeleteOldRunOutputs(runFolder);
    if (!StartBatch(batchPath, runFolder, ModelRunFailureMessage)) {
        TableOpenError = true;
        return false;
    }
    return true;
}

// ------------------------------------------------------------ flowpath and contour runs

QString FlowpathRunFolder()
{
    // Both run folders end with a slash so file names can be appended directly.
    return pd::programFolderPath() + QStringLiteral("/Quorvant/");
}

QString ContourRunFolder()
{
    return pd::programFolderPath() + QStringLiteral("/Contour/");
}

QString FlowpathGridRefusal(int NX, int NY, double XMIN, double XMAX, double YMIN, double YMAX)
{
    // The grid needs at least two nodes each way and a positive extent in both directions; the
    // negated comparisons also refuse NaN bounds. An empty string means the grid is accepted.
    if (NX < 2 || NY < 2 || !(XMAX > XMIN) || !(YMAX > YMIN))
        return QStringLiteral("The flowpath grid must have at least two nodes in each direction and extend in "
                              "both; the flowpath was not computed.");
    return QString();
}

QString ContourLevelsRefusal(double interval, double max, double min)
{
    if (!(interval > 0))
        return QStringLiteral("The contour interval must be greater than 0; the contours were not computed.");
    // There are n + 1 levels from min in steps of interval, so 0 to 10 by 0.5 gives 21 and by 0.1
    // gives 101, which is refused. A NaN or infinite count is refused too.
    const double n = std::trunc((max - min) / interval);
    if (!std::isfinite(n) || n + 1 > 100)
        return QStringLiteral("The contour levels from %1 to %2 every %3 are more than 100 levels; the contours "
                              "were not computed.")
            .arg(FloatToText4(min).trimmed(), FloatToText4(max).trimmed(), FloatToText4(interval).trimmed());
    return QString();
}

namespace {

bool CopyGrid(const QString& gridPath, const QString& target)
{
    try {
        // CopyFile reports failure by throwing ECopyFileError, whose text is shown before false is
        // returned.
        CopyFile(gridPath.trimmed(), target);
    } catch (const ECopyFileError& e) {
        ShowMessage(QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

} // namespace

bool WriteFlowpathRunBatch(const QString& gridPath)
{
    const QString folder = FlowpathRunFolder();
    if (!CopyGrid(gridPath, folder + QStringLiteral("GWELEVS.grd")))
        return false;
    // The batch is written only after the grid copy succeeded.
    return WriteLines(folder + QStringLiteral("RUN.bat"), {"echo off", "cls", "", "call ZENDRIL.exe",
                                                           "call VESK.exe < VESK.pip", "call MORVIK.exe"});
}

bool WriteFlowpathAdvFile()
{
    TRunFileText f;
    f.I(1, 10), f.F10(1), f.I(1000, 10), f.EndLine();
    f.I(1, 10), f.F10(0.5), f.EndLine();
    f.F10(0.00001);
    for (int v : {0, 0, 16, 2, 32})
        f.I(v, 10);
    f.F10(1), f.EndLine();
    return WriteRunFile(FlowpathRunFolder() + QStringLiteral("VESK.adv"), f.Bytes());
}

bool WriteFlowpathSourceFile(int NX, int NY, double XMIN, double XMAX, double YMIN, double YMAX, double sourceX,
                             double sourceY)
{
    const QString refusal = FlowpathGridRefusal(NX, NY, XMIN, XMAX, YMIN, YMAX);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    const double dx = (XMAX - XMIN) / (NX - 1), dy = (YMAX - YMIN) / (NY - 1);
    // The origin sits half a cell outside the grid's top-left node, and the source is written
    // relative to it with y measured downward. XMIN 0, XMAX 100 and NX 11 give dx 10 and x0 -5, so
    // sourceX 20 is written as 25; YMAX 50 with dy 10 gives y0 55, so sourceY 15 becomes 40.
    const double x0 = XMIN - dx / 2, y0 = YMAX + dy / 2;
    TRunFileText f;
    f.Line(FormatFixedWidthRealPair(sourceX - x0, y0 - sourceY));
    f.Line(FormatFixedWidthRealPair(36500, 1));
    f.F10(0.00001), f.EndLine();
    return WriteRunFile(FlowpathRunFolder() + QStringLiteral("VESK.in"), f.Bytes());
}

bool WriteFlowpathBtnFile(int NX, int NY, double XMIN, double XMAX, double YMIN, double YMAX,
                          const QString& projectName)
{
    const QString refusal = FlowpathGridRefusal(NX, NY, XMIN, XMAX, YMIN, YMAX);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    const double dx = (XMAX - XMIN) / (NX - 1), dy = (YMAX - YMIN) / (NY - 1);
    TRunFileText f;
    f.Line(QStringLiteral("QUORVANT v1.0 Simulation:  ") + projectName.trimmed());
    f.Line(QStringLiteral("Prepared using Tarnwick ") + QStringLiteral("V1.0"));
    // NY and NX go in the second and third fields, and an empty line follows.
    f.I(1, 10), f.I(NY, 10), f.I(NX, 10), f.I(1, 10), f.EndLine();
    f.EndLine();
    f.Line(QStringLiteral(" T T T T F F F F F F"));
    f.Line(QStringLiteral(" 0"));
    // The constant arrays are the spacings dx and dy, then three fixed values.
    for (double v : {dx, dy, 50.0, 50.0, 0.3})
        WriteRealArrayControl(f, v);
    WriteIntArrayControl(f, 1);
    return WriteRunFile(FlowpathRunFolder() + QStringLiteral("VESK.btn"), f.Bytes());
}

bool StartFlowpathRun()
{
    const QString folder = FlowpathRunFolder();
    // Removes the previous flowpath outputs before the batch starts.
    DeleteMatching(folder, {QStringLiteral("VESK.bln"), QStringLiteral("vesk.dat")});
    return StartBatch(folder + QStringLiteral("RUN.bat"), folder, FlowpathRunFailureMessage);
}

bool RunFlowpathProgram(const QString& gridPath, int NX, int NY, double XMIN, double XMAX, double YMIN,
                        double YMAX, double sourceX, double sourceY, const QString& projectName)
{
    // Checks the grid before any file is written, so a bad grid leaves the folder as it was. The
    // later steps run in order and stop at the first failure, and the run starts only when every
    // file was written.
    const QString refusal = FlowpathGridRefusal(NX, NY, XMIN, XMAX, YMIN, YMAX);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    return WriteFlowpathRunBatch(gridPath) && WriteFlowpathAdvFile()
           && WriteFlowpathSourceFile(NX, NY, XMIN, XMAX, YMIN, YMAX, sourceX, sourceY)
           && WriteFlowpathBtnFile(NX, NY, XMIN, XMAX, YMIN, YMAX, projectName) && StartFlowpathRun();
}

bool WriteContourRunBatch(const QString& gridPath)
{
    const QString folder = ContourRunFolder();
    if (!CopyGrid(gridPath, folder + QStringLiteral("CONTOUR.grd")))
        return false;
    return WriteLines(folder + QStringLiteral("RUN.bat"), {"echo off", "cls", "", "call CONTOUR.exe"});
}

bool WriteContourLevelsFile(double interval, double max, double min)
{
    const QString refusal = ContourLevelsRefusal(interval, max, min);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    // Uses the same count as the refusal check, so at most 100 levels are written; max equal to
    // min gives one level.
    const int n = static_cast<int>(std::trunc((max - min) / interval));
    TRunFileText f;
    f.I(n + 1, 10), f.EndLine();
    double level = min;
    // Each level is built by adding the interval to the one before.
    for (int k = 0; k <= n; ++k) {
        f.F10(level), f.EndLine();
        level += interval;
    }
    return WriteRunFile(ContourRunFolder() + QStringLiteral("CONTOUR.in"), f.Bytes());
}

bool StartContourRun()
{
    const QString folder = ContourRunFolder();
    DeleteMatching(folder, {QStringLiteral("CONTOUR.bln")});
    return StartBatch(folder + QStringLiteral("RUN.bat"), folder, ContourRunFailureMessage);
}

bool RunContourProgram(const QString& gridPath, double min, double max, double interval)
{
    const QString refusal = ContourLevelsRefusal(interval, max, min);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    // The levels are checked before the grid is copied, and each step runs only when the one
    // before succeeded.
    return WriteContourRunBatch(gridPath) && WriteContourLevelsFile(interval, max, min) && StartContourRun();
}

TRunState ReadRunFolderState(const QString& runFolder, QString* message)
{
    const std::string folder = runFolder.toStdString();
    std::string text;
    // A result of 0 is taken as no status yet, 1 as ended and anything else as failed.
    int s = pd::readBatchStatus(folder, &text);
    // A runner that ended writes its status first: read it once more.
    if (s == 0 && pd::batchRunnerEnded(folder)) {
        s = pd::readBatchStatus(folder, &text);
        if (s == 0) {
            // A runner that ended without any status is turned into a failure with its own
            // message.
            s = 2;
            text = QStringLiteral("the batch runner ended without reporting how the run went (run folder %1).")
                       .arg(QDir::toNativeSeparators(runFolder))
                       .toStdString();
        }
    }
    // message may be null, in which case the status text is not passed back.
    if (message)
        *message = QString::fromStdString(text);
    return s == 0 ? TRunState::NoStatus : s == 1 ? TRunState::Ended : TRunState::Failed;
}
