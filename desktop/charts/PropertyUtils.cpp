/*
 * Fills the radial-diagram property state (per-station diagrams, their series and axes) with
 * concentration values from per-id value tables and from model hooks, sets each diagram's X and Y
 * from the project's coordinate tables, and removes stations, chemicals, station templates, events
 * and regions that the project's list tables no longer hold. All functions work on shared global
 * arrays indexed from 1, with counts such as NumDiagrams, NumDiagramSeries and NumDiagramAxes.
 * Series follow a fixed order: region series first, round series next, model series last. The
 * Outdated flags and PropertiesModified record what a caller must redo or save, and
 * RegisterPropertyUtilities exposes the removals through PropertyUtilityHooks.
 */
#include "PropertyUtils.h"

#include "Declare.h"
#include "DiagramProperties.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "ModelHooks.h"
#include "NumberFormat.h"
#include "PerIDTables.h"
#include "PropertyUtilityHooks.h"
#include "Units.h"

#include <DbfTable.h>

#include <QHash>
#include <QPair>

#include <algorithm>

namespace {

// IsRealID treats an id equal to this text, after trimming, the same as an empty one.
const QString kNoID = QStringLiteral("00000");

bool IsRealID(const QString& id)
{
    const QString t = id.trimmed();
    return !t.isEmpty() && t != kNoID;
}

// Lookups ignore surrounding blanks and case, so " cl " and "CL" give the same key.
QString Key(const QString& s)
{
    return s.trimmed().toUpper();
}

using TConcRow = QPair<QString, QString>; // CONC, UNIT_ID

// Reads a value table once: the first row of each key. False when it cannot
// be opened (OpenTable showed the message).
bool LoadValueTable(const QString& tableName, bool byStation, QHash<QString, TConcRow>& rows)
{
    // The table is opened with an empty tag and read front to back, so row order decides which
    // duplicate wins.
    pd::DbfTable t;
    SetTableProperties(t, ProjectFolder(), tableName, QString());
    bool err = false;
    OpenTable(t, err);
    if (err)
        return false;
    for (t.first(); !t.eof(); t.next()) {
        QString key = Key(FieldText(t, QStringLiteral("CHEM_ID")));
        // Round tables hold one value per station, so the key becomes "STATION|CHEM". For example,
        // STN_ID " s1 " with CHEM_ID "cl" gives "S1|CL".
        if (byStation)
            key = Key(FieldText(t, QStringLiteral("STN_ID"))) + QLatin1Char('|') + key;
        // Only the first row of a key counts, and later rows with the same key are ignored.
        if (!rows.contains(key))
            rows.insert(key, {FieldTextTrimmed(t, QStringLiteral("CONC")), FieldTextTrimmed(t, QStringLiteral("UNIT_ID"))});
    }
    t.close();
    return true;
}

// A CONC text that is no number counts as not measured; the first such
// text's message is kept in `unreadable` for the caller to show once.
double ValueOf(const QHash<QString, TConcRow>& rows, const QString& key, const QString& axisUnitID,
               QString& unreadable)
{
    // A key with no row gives the not-measured value rather than an error.
    const auto it = rows.constFind(key);
    if (it == rows.constEnd())
        return NMConcValue;
    try {
        return ConvertConcString(it->first, it->second, axisUnitID);
    } catch (const EConvertError& e) {
        // Only the first conversion failure is kept, so a table full of bad texts leads to one
        // message.
        if (unreadable.isEmpty())
            unreadable = e.text();
        return NMConcValue;
    }
}

QString PropertyFileTitle()
{
    return ExtractFileName(PropertyFileName).trimmed();
}

// Opens a list table with its id tag; false (after OpenTable's message) when it cannot.
bool OpenListTable(pd::DbfTable& t, const QString& tableName, const QString& tag)
{
    // On failure TableOpenError is set globally as well, so callers further up can tell that a
    // list table could not be read.
    SetTableProperties(t, ProjectFolder(), tableName, tag);
    bool err = false;
    OpenTable(t, err);
    if (err)
        TableOpenError = true;
    return !err;
}

// Shifts series j+1..NumDiagramSeries down one place, both in SeriesSpecs and in every diagram's
// Values, then shrinks the count. For example, with 4 series and j = 2, series 3 becomes 2 and
// series 4 becomes 3, leaving 3. The old last slot keeps a copy of its entry.
void RemoveSeries(int j)
{
    for (int m = j; m < NumDiagramSeries; ++m)
        SeriesSpecs[std::size_t(m)] = SeriesSpecs[std::size_t(m + 1)];
    for (int k = 1; k <= NumDiagrams; ++k) {
        auto& v = DiagramSpecs[std::size_t(k)].Values;
        for (int m = j; m < NumDiagramSeries; ++m)
            v[std::size_t(m)] = v[std::size_t(m + 1)];
    }
    --NumDiagramSeries;
}

// Closes the gap at `index` in a 1-based id list the same way and decrements `count`.
void RemoveListEntry(std::array<QString, MaxRDListIDs + 1>& ids, int& count, int index)
{
    for (int i = index; i < count; ++i)
        ids[std::size_t(i)] = ids[std::size_t(i + 1)];
    --count;
}

void SeriesFollowUp()
{
    // The form-side state is reset only while the property form is open, and the current series
    // goes back to none (0).
    if (!PropertyFormIsOpen)
        return;
    DiagramHasSeries = NumDiagramSeries > 0;
    CurrentSeries = 0;
}

QString SeriesDeletedMessage(const QString& name)
{
    return name + QStringLiteral(" has been deleted from the Project List.  This series has also been deleted "
                                 "from the properties file (")
           + PropertyFileTitle() + QStringLiteral(").");
}

// The series of the region or event list `ids` (series offset + 1 ..
// offset + count) whose id (`id`, a real one) is no longer in `tableName`
// (field `idField`) are removed from the properties with a message each; the
// others take their description (`descField`) as their name.
void RemoveDeletedListSeries(const QString& tableName, const QString& tag, QString TSeriesSpec::*id,
                             const QString& idField, const QString& descField,
                             std::array<QString, MaxRDListIDs + 1>& ids, int& count, int offset)
{
    // An empty list needs no table and no check.
    if (count <= 0)
        return;
    pd::DbfTable t;
    if (!OpenListTable(t, tableName, tag))
        return;
    bool removed = false;
    // j advances only when a series is kept. After a removal the next series has moved into slot
    // j, so it is checked without skipping.
    int j = 1;
    // The bound is recomputed on every pass because removals lower NumDiagramSeries and, through
    // `count`, possibly RDRegionIDCount or RDRoundIDCount. Every region and round series is
    // visited, and series whose `id` member is not a real id are skipped.
    while (j <= std::min(RDRegionIDCount + RDRoundIDCount, NumDiagramSeries)) {
        TSeriesSpec& s = SeriesSpecs[std::size_t(j)];
        if (!IsRealID(s.*id)) {
            ++j;
            continue;
        }
        // A series whose id is still listed keeps its place, and its name is refreshed from the
        // list's description, cut to RDSeriesNameLength.
        if (LocateField(t, idField, (s.*id).trimmed(), true)) {
            s.SeriesName = FieldTextTrimmed(t, descField).left(RDSeriesNameLength);
            ++j;
            continue;
        }
        ShowMessage(SeriesDeletedMessage(s.SeriesName.trimmed()));
        // Maps the series position to a position in `ids`. For rounds the offset is
        // RDRegionIDCount, so with 2 regions the series at j = 4 is round 2.
        const int index = j - offset;
        RemoveSeries(j);
        if (index >= 1 && index <= count)
            RemoveListEntry(ids, count, index);
        PropertiesModified = true;
        DiagramValuesOutdated = true;
        removed = true;
    }
    // The table's properties are set again with an empty tag once the scan is done.
    SetTableProperties(t, ProjectFolder(), tableName, QString());
    if (removed)
        SeriesFollowUp();
}

} // namespace

namespace PropertyUtils {

// ------------------------------------------------------------ values

void UpdateDiagramConcentrations()
{
    // Each count is clamped to its array size. Rounds are clamped to the slots left after the
    // regions, so regions + rounds never exceed MaxDiagramSeries.
    const int axes = std::clamp(NumDiagramAxes, 0, MaxDiagramAxes);
    const int stations = std::clamp(RDStationIDCount, 0, MaxDiagrams);
    const int regions = std::clamp(RDRegionIDCount, 0, MaxDiagramSeries);
    const int rounds = std::clamp(RDRoundIDCount, 0, MaxDiagramSeries - regions);
    QString unreadable;

    // Region series take slots 1..regions. A region table is keyed by chemical only, so every
    // station's diagram gets the same value for an axis.
    for (int j = 1; j <= regions; ++j) {
        QHash<QString, TConcRow> rows;
        // If the table cannot be opened, every station and axis of this series gets the
        // not-measured value.
        const bool ok = LoadValueTable(PerIDTableName(QStringLiteral("GRR"), RDRegionIDs[std::size_t(j)]), false, rows);
        for (int k = 1; k <= stations; ++k)
            for (int a = 1; a <= axes; ++a) {
                const TAxisSpec& ax = AxisSpecs[std::size_t(a)];
                DiagramSpecs[std::size_t(k)].Values[std::size_t(j)][std::size_t(a)] =
                    ok ? ValueOf(rows, Key(ax.ChemID), ax.UnitID, unreadable) : NMConcValue;
            }
    }
    // Round series follow the region series (j = regions + r). Their values are looked up per
    // station.
    for (int r = 1; r <= rounds; ++r) {
        const int j = regions + r;
        QHash<QString, TConcRow> rows;
        const bool ok = LoadValueTable(PerIDTableName(QStringLiteral("RNC"), RDRoundIDs[std::size_t(r)]), true, rows);
        for (int k = 1; k <= stations; ++k) {
            const QString stn = Key(RDStationIDs[std::size_t(k)]) + QLatin1Char('|');
            for (int a = 1; a <= axes; ++a) {
                const TAxisSpec& ax = AxisSpecs[std::size_t(a)];
                DiagramSpecs[std::size_t(k)].Values[std::size_t(j)][std::size_t(a)] =
                    ok ? ValueOf(rows, stn + Key(ax.ChemID), ax.UnitID, unreadable) : NMConcValue;
            }
        }
    }
    // One message for all unreadable CONC texts, shown after every series has been filled.
    if (!unreadable.isEmpty())
        ShowMessage(unreadable);
    // Model series come after the region and round series and are filled by the model hooks.
    if (RDModelSeriesCount > 0)
        UpdateModelSeriesValues();
    DiagramValuesOutdated = false;
}

int FindStationAssociation(const QString& stationID)
{
    // Without the GetAssocStnConcStr hook there is no model, so no station has an association.
    if (!ModelHooks().GetAssocStnConcStr)
        return 0;
    const QString id = stationID.trimmed();
    if (!IsRealID(id))
        return 0;
    // The associations themselves, not a list of them made earlier: a grid
    // change moves stations to other cell blocks.
    for (int c = 1; c <= MaxCellStnAssocs; ++c)
        if (CellStnAssocs[std::size_t(c)].StnID.trimmed() == id)
            return c;
    // 0 also covers a station with no association. The cell blocks counted by the loop start at 1.
    return 0;
}

int FindModelSeriesTime(const QString& timeText, const QStringList& times)
{
    // simplified() trims the ends and collapses inner runs of blanks, so "12:00  day" matches
    // "12:00 day". An empty text matches nothing.
    const QString t = timeText.simplified();
    if (t.isEmpty())
        return 0;
    for (int i = 0; i < times.size(); ++i)
        if (times[i].simplified() == t)
            return i + 1;
    return 0;
}

namespace {

bool ModelTimesListed()
{
    // Save-time positions are reliable only while the model input form is open and the hook is
    // set.
    return QuorvantisInputFormIsOpen && bool(ModelHooks().TimeSaveTexts);
}

// The save-time number of model series m: its position in the open model
// editor's list, else the number stored with it (0 = unknown).
int ModelSeriesTimeNo(int m)
{
    const TTimeSaveListSpec& t = RDModelSeriesTimes[std::size_t(m)];
    // A position of 0 or below makes UpdateModelSeriesValues leave that series unchanged.
    return ModelTimesListed() ? FindModelSeriesTime(t.TimeText, ModelHooks().TimeSaveTexts()) : t.TimeSaveNo;
}

} // namespace

void MatchModelSeriesToModelTimes()
{
    if (!ModelTimesListed())
        return;
    const QStringList times = ModelHooks().TimeSaveTexts();
    // Compacts the list in place. Because kept ≤ m, writing to ++kept never overwrites an entry
    // still to be read. For example, with 3 series where the second time is gone, the third moves
    // to slot 2 and the count becomes 2.
    int kept = 0;
    for (int m = 1; m <= std::clamp(RDModelSeriesCount, 0, MaxRDListIDs); ++m) {
        TTimeSaveListSpec t = RDModelSeriesTimes[std::size_t(m)];
        t.TimeSaveNo = FindModelSeriesTime(t.TimeText, times);
        if (t.TimeSaveNo > 0)
            RDModelSeriesTimes[std::size_t(++kept)] = t;
    }
    RDModelSeriesCount = kept;
}

bool MarkModelSeriesOutdated()
{
    // Nothing to refresh without model series. The caller learns this from the false result.
    if (RDModelSeriesCount <= 0)
        return false;
    DiagramValuesOutdated = true;
    return true;
}

void UpdateModelSeriesValues()
{
    const int axes = std::clamp(NumDiagramAxes, 0, MaxDiagramAxes);
    // Model series m sits at series slot first + m, after all region and round series.
    const int first = RDRegionIDCount + RDRoundIDCount;
    // Model series never reach past the series in use.
    const int count = std::clamp(std::min(RDModelSeriesCount, NumDiagramSeries - first), 0, MaxDiagramSeries);
    const TModelHooks& hooks = ModelHooks();
    const int simulated = PrimarySpeciesCount + ProductSpeciesCount;
    std::array<int, MaxDiagramAxes + 1> species{};
    // Species positions are looked up once per axis. -1 (no hook) or any value below 1 later gives
    // the not-measured value.
    for (int a = 1; a <= axes; ++a)
        species[std::size_t(a)] = hooks.GetSpeciesListPosition
                                      ? hooks.GetSpeciesListPosition(AxisSpecs[std::size_t(a)].ChemID, ModelSpecies,
                                                                     SpeciesIndexList, simulated)
                                      : -1;
    std::array<int, MaxDiagramSeries + 1> times{};
    for (int m = 1; m <= count; ++m)
        times[std::size_t(m)] = ModelSeriesTimeNo(m);
    // Outputs of earlier inputs give no value, as a missing run: their lines
    // are the cell blocks of the grid they were run on.
    const bool runOfThisModel = !ModelOutputsStale;
    // Messages from the hook are shown once each for the whole update, not once per station,
    // series or axis.
    QStringList shown;
    for (int k = 1; k <= std::clamp(RDStationIDCount, 0, MaxDiagrams); ++k) {
        auto& values = DiagramSpecs[std::size_t(k)].Values;
        // A nonzero block is only found when GetAssocStnConcStr is set, since
        // FindStationAssociation returns 0 otherwise. Block 0 writes the not-measured value for
        // every axis of this station.
        const int block = runOfThisModel ? FindStationAssociation(RDStationIDs[std::size_t(k)]) : 0;
        for (int m = 1; m <= count; ++m) {
            const int j = first + m;
            // A save time the model does not give (a set read from its file
            // while the model is closed) keeps the values the set holds.
            const int time = times[std::size_t(m)];
            if (time < 1)
                continue;
            for (int a = 1; a <= axes; ++a) {
                const int p = species[std::size_t(a)];
                if (block == 0 || p < 1) {
                    values[std::size_t(j)][std::size_t(a)] = NMConcValue;
                    continue;
                }
                QString text;
                QStringList messages;
                // The hook returns the concentration text in ModelConcUnitID. It is converted to
                // the axis unit below.
                hooks.GetAssocStnConcStr(time, block, p, text, messages);
                for (const QString& msg : messages)
                    if (!shown.contains(msg)) {
                        shown << msg;
                        ShowMessage(msg);
                    }
                values[std::size_t(j)][std::size_t(a)] =
                    ConvertConcString(text.trimmed(), ModelConcUnitID, AxisSpecs[std::size_t(a)].UnitID);
            }
        }
    }
}

// ------------------------------------------------------------ positions

void UpdateDiagramCoordinates()
{
    pd::DbfTable t;
    bool err = false;
    // Only the first row of COORDSYS.dbf is read to find which CRD table to use.
    SetTableProperties(t, ProjectFolder(), QStringLiteral("COORDSYS.dbf"), QString());
    OpenTable(t, err);
    QString crdID;
    if (!err) {
        t.first();
        if (!t.eof())
            crdID = FieldTextTrimmed(t, QStringLiteral("CRD_ID"));
        t.close();
    }
    // PerIDTableName can give an empty name, and that is reported as an open failure of
    // CRD<id>.dbf.
    const QString crdTable = PerIDTableName(QStringLiteral("CRD"), crdID);
    if (!err && !crdTable.isEmpty()) {
        SetTableProperties(t, ProjectFolder(), crdTable, QString());
        OpenTable(t, err);
    } else if (!err) {
        err = true;
        ShowMessage(QStringLiteral("ERROR: Could not open CRD") + crdID
                    + QStringLiteral(".dbf - file may be missing or in use by another program."));
    }
    // Every diagram is set to 0, 0 first, so any failure leaves zeros instead of earlier
    // coordinates.
    for (int k = 1; k <= std::clamp(NumDiagrams, 0, MaxDiagrams); ++k) {
        TDiagramSpec& d = DiagramSpecs[std::size_t(k)];
        d.X = d.Y = 0.0;
        if (err)
            continue;
        if (!LocateField(t, QStringLiteral("STN_ID"), RDStationIDs[std::size_t(k)].trimmed(), true)) {
            ShowMessage(QStringLiteral("Coordinates not found for Station: ") + d.StationName);
            continue;
        }
        double x = 0.0, y = 0.0;
        // Both fields must parse, otherwise X and Y stay 0 for this station.
        if (!TryStrToFloat(FieldTextTrimmed(t, QStringLiteral("CRD_FIELD1")), x)
            || !TryStrToFloat(FieldTextTrimmed(t, QStringLiteral("CRD_FIELD2")), y)) {
            ShowMessage(QStringLiteral("An error occurred trying to read the coordinates for Monitoring Station ")
                        + d.StationName.trimmed() + QStringLiteral(" - these values were set to zero."));
            continue;
        }
        d.X = x;
        d.Y = y;
    }
    t.close();
    DiagramCoordsOutdated = false;
}

// ------------------------------------------------------------ removals

void RemoveDeletedStationsFromProperties()
{
    if (NumDiagrams <= 0)
        return;
    pd::DbfTable t;
    if (!OpenListTable(t, QStringLiteral("STATIONS.dbf"), QStringLiteral("ByStnID")))
        return;
    bool removed = false;
    int k = 1;
    // k only advances for kept stations. A removal shifts the next station into slot k and lowers
    // NumDiagrams, which the bound reads again.
    while (k <= std::min(NumDiagrams, MaxDiagrams)) {
        TDiagramSpec& d = DiagramSpecs[std::size_t(k)];
        if (!IsRealID(d.StationID)) {
            ++k;
            continue;
        }
        if (LocateField(t, QStringLiteral("STN_ID"), d.StationID.trimmed(), true)) {
            // A station still listed keeps its place, and its name is refreshed from STN_NAME, cut
            // to RDStationNameLength.
            d.StationName = FieldTextTrimmed(t, QStringLiteral("STN_NAME")).left(RDStationNameLength);
            ++k;
            continue;
        }
        ShowMessage(d.StationName.trimmed()
                    + QStringLiteral(" has been deleted from the Project Stations List.  This station has also been "
                                     "deleted from the properties file (")
                    + PropertyFileTitle() + QStringLiteral(")."));
        // DiagramSpecs and RDStationIDs shift together, so diagram k keeps matching station id k.
        for (int i = k; i < NumDiagrams; ++i) {
            DiagramSpecs[std::size_t(i)] = DiagramSpecs[std::size_t(i + 1)];
            RDStationIDs[std::size_t(i)] = RDStationIDs[std::size_t(i + 1)];
        }
        --NumDiagrams;
        // RDStationIDCount never drops below 0, even if it was already smaller than NumDiagrams.
        RDStationIDCount = std::max(0, RDStationIDCount - 1);
        PropertiesModified = true;
        removed = true;
    }
    SetTableProperties(t, ProjectFolder(), QStringLiteral("STATIONS.dbf"), QString());
    // DiagramHasStations is form state and is only updated while the property form is open.
    if (removed && PropertyFormIsOpen)
        DiagramHasStations = RDStationIDCount > 0;
}

void RemoveDeletedStationTemplatesFromProperties()
{
    if (RDStnGroupingIDCount <= 0)
        return;
    pd::DbfTable t;
    if (!OpenListTable(t, QStringLiteral("TMP_STN.dbf"), QStringLiteral("ByGrpID")))
        return;
    int k = 1;
    while (k <= std::min(RDStnGroupingIDCount, MaxRDListIDs)) {
        const QString id = RDStnGroupingIDs[std::size_t(k)];
        // Ids that are not real are kept, as are ids still found in TMS_ID. Neither case shows a
        // message.
        if (!IsRealID(id) || LocateField(t, QStringLiteral("TMS_ID"), id.trimmed(), true)) {
            ++k;
            continue;
        }
        // No k++ after a removal: the next id has moved into slot k.
        RemoveListEntry(RDStnGroupingIDs, RDStnGroupingIDCount, k);
        PropertiesModified = true;
    }
    SetTableProperties(t, ProjectFolder(), QStringLiteral("TMP_STN.dbf"), QString());
}

void RemoveDeletedChemicalsFromProperties()
{
    if (NumDiagramAxes > 0) {
        pd::DbfTable t;
        if (!OpenListTable(t, QStringLiteral("CHEMLIST.dbf"), QStringLiteral("ByChemID")))
            return;
        int k = 1;
        // The bound reads NumDiagramAxes again after each removal.
        while (k <= std::min(NumDiagramAxes, MaxDiagramAxes)) {
            TAxisSpec& a = AxisSpecs[std::size_t(k)];
            if (!IsRealID(a.ChemID)) {
                ++k;
                continue;
            }
            if (LocateField(t, QStringLiteral("CHEM_ID"), a.ChemID.trimmed(), true)) {
                a.AxisName = FieldTextTrimmed(t, QStringLiteral("CHEM_SNAME")).left(RDAxisNameLength);
                ++k;
                continue;
            }
            ShowMessage(a.AxisName.trimmed()
                        + QStringLiteral(" has been deleted from the Project Chemical List.  This axis has also been "
                                         "deleted from the properties file (")
                        + PropertyFileTitle() + QStringLiteral(")."));
            for (int i = k; i < NumDiagramAxes; ++i) {
                AxisSpecs[std::size_t(i)] = AxisSpecs[std::size_t(i + 1)];
                // Shifted axes get the default title of their new number, so the titles stay "Axis
                // No. 1", "Axis No. 2" and so on in order.
                AxisSpecs[std::size_t(i)].AxisTitle = (QStringLiteral("Axis No. ") + QString::number(i)).left(RDAxisTitleLength);
                // Each diagram's values for every series slot, including slot 0, shift their axis
                // columns to match the shifted AxisSpecs.
                for (int d = 1; d <= NumDiagrams; ++d)
                    for (auto& series : DiagramSpecs[std::size_t(d)].Values)
                        series[std::size_t(i)] = series[std::size_t(i + 1)];
            }
            --NumDiagramAxes;
            PropertiesModified = true;
            DiagramValuesOutdated = true;
        }
        SetTableProperties(t, ProjectFolder(), QStringLiteral("CHEMLIST.dbf"), QString());
    }
    // A set keeps at least one axis and a reference axis among its axes.
    if (NumDiagramAxes < 1) {
        NumDiagramAxes = 1;
        SetDefaultAxisSpec(1, AxisSpecs);
        CurrentAxis = 1;
    }
    // A reference axis past the new count falls back to axis 1.
    if (RefAxis < 1 || RefAxis > NumDiagramAxes)
        RefAxis = 1;
    if (PropertyFormIsOpen)
        CurrentAxis = 1;
}

void RemoveDeletedRoundsFromProperties()
{
    // Round series follow the region series, so their list position is the series slot minus
    // RDRegionIDCount.
    RemoveDeletedListSeries(QStringLiteral("RND_CHEM.dbf"), QStringLiteral("ByRncID"), &TSeriesSpec::RoundID,
                            QStringLiteral("RNC_ID"), QStringLiteral("RNC_DESC"), RDRoundIDs, RDRoundIDCount,
                            RDRegionIDCount);
}

void RemoveDeletedRegionsFromProperties()
{
    // Region series start at slot 1, so no offset is needed.
    RemoveDeletedListSeries(QStringLiteral("GRP_REG.dbf"), QStringLiteral("ByGrpID"), &TSeriesSpec::RegionID,
                            QStringLiteral("GRR_ID"), QStringLiteral("GRR_DESC"), RDRegionIDs, RDRegionIDCount, 0);
}

} // namespace PropertyUtils

void RegisterPropertyUtilities()
{
    TPropertyUtilityHooks& h = PropertyUtilityHooks();
    // Each hook only forwards to the PropertyUtils removal of the same name.
    h.RemoveDeletedStationsFromProperties = [] { PropertyUtils::RemoveDeletedStationsFromProperties(); };
    h.RemoveDeletedChemicalsFromProperties = [] { PropertyUtils::RemoveDeletedChemicalsFromProperties(); };
    h.RemoveDeletedStationTemplatesFromProperties = [] { PropertyUtils::RemoveDeletedStationTemplatesFromProperties(); };
    h.RemoveDeletedRoundsFromProperties = [] { PropertyUtils::RemoveDeletedRoundsFromProperties(); };
    h.RemoveDeletedRegionsFromProperties = [] { PropertyUtils::RemoveDeletedRegionsFromProperties(); };
}
