#include "QuorvantisFileUtils.h"

#include "GeneralUtils.h"
#include "NumberFormat.h"

#include <DialogSeam.h>

#include <QIODevice>

#include <algorithm>

namespace {

bool IsBlankChar(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

int IDValue(const QString& id)
{
    int n = 0;
    return TryStrToInt(id.trimmed(), n) ? n : 0;
}

QString AssocTag(const QString& prefix, int k)
{
    return prefix + QStringLiteral("-2.") + QString::number(k);
}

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
    Int(IDValue(id), 10);
}

void TModelFileWriter::Bool(bool value)
{
    Int(value ? 1 : 0, 5);
}

void TModelFileWriter::Real(double value)
{
    Text(FloatToFileText(value));
}

void TModelFileWriter::Text(const QString& text)
{
    bytes_ += text.toLatin1();
}

void TModelFileWriter::EndLine()
{
    bytes_ += "\r\n";
}

namespace {

// Reals of one record, three blanks apart, the line ending in one blank.
void RealRecord(TModelFileWriter& w, std::initializer_list<double> values)
{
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

bool TModelFileReader::Fail()
{
    Failed = true;
    return false;
}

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

bool TModelFileReader::ReadBool(bool& value)
{
    int n = 0;
    if (!ReadInt(n))
        return false;
    value = n == 1;
    return true;
}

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

QString TModelFileReader::ReadLine()
{
    qsizetype end = bytes_.indexOf('\n', pos_);
    if (end < 0)
        end = bytes_.size();
    qsizetype stop = end;
    if (stop > pos_ && bytes_[stop - 1] == '\r')
        --stop;
    const QString line = pos_ < stop ? QString::fromLatin1(bytes_.constData() + pos_, stop - pos_) : QString();
    pos_ = std::min(end + 1, bytes_.size());
    return line;
}

// ------------------------------------------------------------ records

void WriteSpeciesRecord(TModelFileWriter& file, int n, std::span<const TModelSpeciesSpec> species)
{
    const TModelSpeciesSpec& s = species[static_cast<std::size_t>(n)];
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
    const QString tag = QStringLiteral("SP-2.") + QString::number(n) + QLatin1Char('.');
    file.Tag = tag + QLatin1Char('1');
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
    const int last = std::clamp(cellCount, 0, static_cast<int>(list.size()) - 1);
    int used = 0;
    for (int b = 1; b <= last; ++b)
        if (SlotUsed(list[static_cast<std::size_t>(b)]))
            ++used;
    file.Int(used, 10);
    file.EndLine();
    for (int b = 1; b <= last; ++b) {
        const TCellStnAssocSpec& a = list[static_cast<std::size_t>(b)];
        if (!SlotUsed(a))
            continue;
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
    const int capacity = static_cast<int>(list.size()) - 1;
    file.Tag = prefix + QStringLiteral("-1");
    int n = 0;
    if (!file.ReadInt(n))
        return false;
    if (n < 0 || n > capacity)
        return file.Fail();
    file.SkipLine();
    count = n;
    for (int k = 1; k <= n; ++k) {
        file.Tag = AssocTag(prefix, k);
        int slot = 0;
        QString id;
        double x = 0.0;
        if (!file.ReadInt(slot) || !file.ReadID(id) || !file.ReadReal(x))
            return false;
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
    TModelFileWriter w;
    w.Line(QStringLiteral("UNITS"));
    for (const QString* id : {&ModelConcUnitID, &ModelLengthUnitID, &ModelTimeUnitID, &ModelChemTemplateID,
                              &VelocityLengthUnitID, &VelocityTimeUnitID})
        w.ID(*id);
    w.EndLine();

    const int cellCount = std::clamp(GridCellCount, 0, MaxCellStnAssocs);
    w.Line(QStringLiteral("GRID PROPERTIES"));
    w.Int(GridCellCount, 10);
    w.Text(QStringLiteral("  "));
    RealRecord(w, {GridLength, GridWidth, GridHeight});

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
    if (VelocityInputMode == 0)
        RealRecord(w, {Conductivity, Gradient, EffectivePorosity});
    else if (VelocityInputMode == 1)
        RealRecord(w, {SpecificDischarge, EffectivePorosity});

    w.Line(QStringLiteral("SOIL PROPERTIES"));
    RealRecord(w, {Foc, BulkDensity, TotalPorosity, Dispersivity});
    w.Line(QStringLiteral("TIME PROPERTIES"));
    RealRecord(w, {SimulationTime, TimeStep});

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
    return file.write(text) == text.size();
}

namespace {

// One section's header line.
void Header(TModelFileReader& r, const char* section, const char* tag)
{
    r.Section = QString::fromLatin1(section);
    r.Tag = QString::fromLatin1(tag);
    r.SkipLine();
}

bool Record(TModelFileReader& r, const char* tag)
{
    r.Tag = QString::fromLatin1(tag);
    return true;
}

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
    if (cells < 0 || cells > MaxCellStnAssocs)
        return r.Fail();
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
    for (int n = 1; n <= species; ++n)
        if (!ReadSpeciesRecord(r, n, ModelSpecies))
            return false;

    Header(r, "SOURCE LOCATION", "S-0");
    Record(r, "S-1");
    if (!ReadReals(r, {&SourceX, &SourceY}))
        return false;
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
    if (!ReadBody(r, saveTimes)) {
        pd::showWarning(QStringLiteral("ERROR IN ") + r.Section + QStringLiteral(": Record ") + r.Tag
                        + QLatin1Char('.'));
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

void ParseBlankSeparatedReals(QString& line, int n1, int n2, std::span<double> values)
{
    const int count = std::min(n1 + n2, static_cast<int>(values.size()) - 1);
    if (count <= 0)
        return;
    line = TrimControls(line);
    double v = 0.0;
    const qsizetype firstBlank = line.indexOf(QLatin1Char(' '));
    if (firstBlank >= 0 && TryStrToFloat(line.left(firstBlank), v))
        line = line.mid(firstBlank);
    for (int i = 1; i <= count; ++i) {
        line = TrimControls(line);
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        double& out = values[static_cast<std::size_t>(i)];
        if (blank >= 0) {
            if (TryStrToFloat(line.left(blank), v)) {
                out = v;
                line = line.mid(blank);
            } else {
                out = 1e31;
            }
        } else {
            out = TryStrToFloat(line, v) ? v : 1e31;
        }
    }
}
