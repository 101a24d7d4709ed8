/*
 * Builds the point data of the concentration-versus-distance and concentration-versus-time charts
 * from the project's dbf tables, and fits the log-linear regressions that the rate windows use.
 * FillCvsXAbscissaArray or DefineCvsTAbscissaValues first fills the station or event list and the
 * abscissa, and counts only usable entries. The matching series functions then write each series'
 * point texts at the same usable-entry index k, so both must run on the same list. Those texts are
 * read back as numbers by Regress and FillCorrectedDataPoints. All arrays are spans read from
 * index 1.
 */
#include "TrendUtils.h"

#include "Declare.h"
#include "GeneralUtils.h"
#include "NumberFormat.h"
#include "ProjectUtils.h"
#include "Units.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kNoID = QStringLiteral("00000");

// Entries 1..count of a 1-based span, within the span and the limit.
int Bound(int count, std::size_t size, int limit)
{
    // Entry 0 of each span is not used, so a span of size s holds s - 1 entries. With count 30,
    // size 21 and limit 50, n is 20 and 20 entries are used. An empty span gives n = -1, which the
    // max turns into 0 entries.
    const int n = std::min<int>(limit, static_cast<int>(std::min<std::size_t>(size, 100000)) - 1);
    return std::clamp(count, 0, std::max(0, n));
}

bool IsUsableEvent(const TCvsXAbscissaSpec& e)
{
    // The date check ignores case, so "undefined" and "Undefined" also mark an event as unusable.
    return !IsNoID(e.ID) && e.DateText.trimmed().toUpper() != QLatin1String("UNDEFINED");
}

QString EventTableName(const QString& eventID)
{
    return QStringLiteral("RNC") + eventID.trimmed() + QStringLiteral(".dbf");
}

// Opens the event's chemistry table in `index` order; false when it would not open.
bool OpenEventTable(pd::DbfTable& table, const QString& eventID, const QString& index)
{
    SetTableProperties(table, ProjectFolder(), EventTableName(eventID), index);
    OpenTable(table, TableOpenError);
    return !TableOpenError;
}

// Empties the point texts 1..nk of the series 1..ns.
void ClearPointTexts(std::span<TgChartSeriesSpec> Series, TChartConcTexts TgChartSeriesSpec::*texts, int ns, int nk)
{
    // The member pointer lets one loop clear either ConcTexts or SourceConcTexts.
    for (int i = 1; i <= ns; ++i)
        for (int k = 1; k <= nk; ++k)
            (Series[i].*texts)[k].clear();
}

// The CONC of the current row in the chart unit as its point text; empty for
// a value that was never measured.
QString CurrentConcText(const pd::DbfTable& table, const QString& chartUnitID, const QString& chemID)
{
    // Every empty result means "no point here": a conversion error (after its message) and a value
    // that was never measured both give an empty text.
    double v = 0.0;
    try {
        v = ConvertConcString(FieldText(table, QStringLiteral("CONC")), FieldText(table, QStringLiteral("UNIT_ID")),
                              chartUnitID);
    } catch (const EConvertError& e) {
        ShowMessage(e.text());
        return QString();
    }
    if (IsNotMeasuredConc(v))
        return QString();
    return ConcValueText(v, IsChemicalAProperty(chemID));
}

// The station's row in a table narrowed to one chemical.
bool FindStation(pd::DbfTable& table, const QString& stationID)
{
    return LocateField(table, QStringLiteral("STN_ID"), stationID.trimmed(), true);
}

double ConvertLength(double value, const QString& fromID, const QString& toID)
{
    // Compares trimmed IDs, so padded and unpadded forms of the same unit need no conversion
    // factor.
    if (fromID.trimmed() == toID.trimmed())
        return value;
    return value * GetUnitConversionFactor(LengthUnitID, LengthUnitBase, LengthUnitConv, LengthUnitCount, fromID, toID);
}

} // namespace

QString ConcValueText(double Value, bool Property)
{
    QString text;
    // Shortens the precision one digit at a time until the text fits in 15 characters. A value
    // that already fits keeps all 15 significant digits.
    for (int digits = 15; digits >= 1; --digits) {
        text = FloatToStrF(Value, ffGeneral, digits, 0).trimmed();
        if (text.size() <= 15)
            break;
    }
    // A negative chemical value is written with a leading '<'. GetConcValueFromConcString and
    // Regress read '<' and '-' texts alike as non-detects. Property values keep their minus sign.
    if (!Property && text.startsWith(QLatin1Char('-')))
        text[0] = QLatin1Char('<');
    return text;
}

void InitializeChartSeries(int Number, std::span<TgChartSeriesSpec> Series, int Kind, const QString& UnitID,
                           TSymbolsInUse& UsedSymbols, bool PickSymbol)
{
    // Number must also be below the span size, because the entry is written at index Number.
    if (Number < 1 || Number > MaxChartSeries || Number >= static_cast<int>(Series.size()))
        return;
    TgChartSeriesSpec& s = Series[Number];
    s.Show = true;
    s.Title = QString::number(Number) + QStringLiteral(".  undefined");
    s.StationID = kNoID;
    s.ChemicalID = kNoID;
    s.EventID = kNoID;
    s.Reserved = -1;
    s.Kind = Kind;
    s.Defined = false;
    s.UnitID = UnitID;
    s.LegendTitle = QStringLiteral("undefined");
    s.Number = Number;
    s.ShowLine = true;
    s.LineColor = clBlack;
    s.LineWidth = 1;
    s.LineStyle = 1;
    s.ShowMCL = false;
    s.MCLLine = DefaultChartLine;
    s.MCLLine.Style = Qt::DashLine;
    s.MCLText.clear();
    s.MCLValue = 0.0;
    s.NDOption = DefaultNDOption;
    s.ShowSymbols = true;
    s.SymbolColor = clBlack;
    s.SymbolShape = SymbolShapeCount + 1;
    s.SymbolSize = DefaultSymbolSize;
    s.SymbolSolid = false;
    if (!PickSymbol)
        return;
    // Each colour has S hollow slots, then S solid slots, then one slot for the extra shape S + 1,
    // where S is SymbolShapeCount. UsedSymbols slot k maps to colour (k - 1) / (2S + 1) + 1 and to
    // a position inside that colour.
    const int perColour = 2 * SymbolShapeCount + 1;
    const int last = perColour * ColorTableCount;
    int k = 1;
    // Takes the first free slot. When every slot below `last` is taken, k stops at `last`, which
    // is never marked. That slot maps to the last colour with shape S + 1 and can be handed out
    // any number of times.
    while (k < last && UsedSymbols[k])
        ++k;
    if (k < last)
        UsedSymbols[k] = true;
    const int colour = (k - 1) / perColour + 1;
    const int slot = k - perColour * (colour - 1);
    s.LineColor = ColorTable[colour];
    s.SymbolColor = ColorTable[colour];
    if (slot <= SymbolShapeCount) {
        s.SymbolShape = slot;
        s.SymbolSolid = false;
    } else if (slot <= 2 * SymbolShapeCount) {
        s.SymbolShape = slot - SymbolShapeCount;
        s.SymbolSolid = true;
    } else {
        s.SymbolShape = SymbolShapeCount + 1;
    }
}

int FillCvsXAbscissaArray(int& StationCount, std::span<TCvsXAbscissaSpec> Stations,
                          std::span<TAbscissaValuesSpec> Abscissa, QString& CoordUnitID, const QString& ChartLengthUnitID,
                          const QString& TemplateID)
{
    // Capacity is bounded by both output spans, because Stations and Abscissa are indexed in step
    // up to the station count.
    const int capacity = Bound(MaxAbscissaValues, std::min(Stations.size(), Abscissa.size()), MaxAbscissaValues);
    pd::DbfTable table;
    const QString name = QStringLiteral("TMF") + TemplateID.trimmed() + QStringLiteral(".dbf");
    SetTableProperties(table, ProjectFolder(), name, QStringLiteral("ByOrder"));
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return 0;
    int count = 0;
    {
        // Each block closes the table before the same table object is pointed at the next file.
        TableCloser closer{table};
        const int rows = table.recordCount();
        // A longer template is only reported; its extra rows are left out.
        if (rows > capacity)
            ShowMessage(QStringLiteral("The flowpath template holds %1 stations; only the first %2 are used.")
                            .arg(rows)
                            .arg(capacity));
        table.first();
        while (!table.eof() && count < capacity) {
            // Entries are reset before they are filled, so fields left over from an earlier call
            // cannot leak into a station whose lookups fail.
            TCvsXAbscissaSpec& e = Stations[++count];
            e = TCvsXAbscissaSpec{};
            e.ID = FieldTextTrimmed(table, QStringLiteral("STN_ID"));
            table.next();
        }
    }
    // StationCount counts every template row read, including stations rejected later. The return
    // value counts only the usable ones.
    StationCount = count;

    SetTableProperties(table, ProjectFolder(), QStringLiteral("STATIONS.dbf"), QStringLiteral("ByStnID"));
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return 0;
    {
        TableCloser closer{table};
        for (int k = 1; k <= count; ++k) {
            TCvsXAbscissaSpec& e = Stations[k];
            if (IsNoID(e.ID))
                continue;
            if (table.findKey({ToTableText(e.ID)})) {
                e.Name = FieldText(table, QStringLiteral("STN_NAME")).left(50);
            } else {
                ShowMessage(QStringLiteral("ERROR: Station ID %1 was not found in STATIONS.dbf: "
                                           "TrendUtils.FillCvsXAbscissaArray")
                                .arg(e.ID));
                // A station with no STATIONS row is set to the no-ID, so the coordinate pass and
                // the abscissa pass skip it.
                e.ID = kNoID;
                e.Name = QStringLiteral("undefined");
            }
        }
    }

    CoordUnitID = ProjectCoordUnitID;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("CRD00001.dbf"), QStringLiteral("ByStnID"));
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return 0;
    {
        TableCloser closer{table};
        for (int k = 1; k <= count; ++k) {
            TCvsXAbscissaSpec& e = Stations[k];
            if (IsNoID(e.ID))
                continue;
            if (!table.findKey({ToTableText(e.ID)})) {
                ShowMessage(QStringLiteral("ERROR: Station ID %1 was not found in COORDSYS.dbf: "
                                           "TrendUtils.FillCvsXAbscissaArray")
                                .arg(e.ID));
                e.ID = kNoID;
                continue;
            }
            const QString x = FieldTextTrimmed(table, QStringLiteral("CRD_FIELD1"));
            const QString y = FieldTextTrimmed(table, QStringLiteral("CRD_FIELD2"));
            // A station without two readable coordinates is dropped from the flowpath in the same
            // way.
            if (x.isEmpty() || y.isEmpty() || !TryStrToFloat(x, e.CoordX) || !TryStrToFloat(y, e.CoordY))
                e.ID = kNoID;
        }
    }

    int n = 0;
    const TCvsXAbscissaSpec* previous = nullptr;
    for (int k = 1; k <= count; ++k) {
        const TCvsXAbscissaSpec& e = Stations[k];
        if (IsNoID(e.ID))
            continue;
        TAbscissaValuesSpec& a = Abscissa[++n];
        a.Label = e.Name.trimmed();
        a.MaxY = -1e30;
        // X is the running sum of straight-line legs between consecutive usable stations. Stations
        // at (0,0), (3,4) and (3,10) give 0, 5 and 11, and a dropped station is bridged by one
        // straight leg.
        a.X = previous ? Abscissa[n - 1].X + std::hypot(e.CoordX - previous->CoordX, e.CoordY - previous->CoordY)
                       : 0.0;
        previous = &e;
    }
    // Converted at the end, so the sums keep full precision.
    for (int j = 1; j <= n; ++j)
        Abscissa[j].X = ConvertLength(Abscissa[j].X, CoordUnitID, ChartLengthUnitID);
    return n;
}

void FillCvsXSeriesValues(int SeriesCount, int StationCount, std::span<TgChartSeriesSpec> Series,
                          const QString& ChartUnitID, std::span<const TCvsXAbscissaSpec> Stations)
{
    // Both bounds use the same rules as the abscissa fill, so k stays inside the texts written
    // there.
    const int ns = Bound(SeriesCount, Series.size(), MaxChartSeries);
    const int nk = Bound(StationCount, Stations.size(), MaxAbscissaValues);
    ClearPointTexts(Series, &TgChartSeriesSpec::ConcTexts, ns, nk);
    for (int i = 1; i <= ns; ++i) {
        TgChartSeriesSpec& s = Series[i];
        if (IsNoID(s.ChemicalID) || IsNoID(s.EventID))
            continue;
        pd::DbfTable table;
        if (!OpenEventTable(table, s.EventID, QStringLiteral("ByChemID")))
            return;
        TableCloser closer{table};
        table.setRange({ToTableText(s.ChemicalID.trimmed())}, {ToTableText(s.ChemicalID.trimmed())});
        int k = 0;
        for (int j = 1; j <= nk; ++j) {
            if (IsNoID(Stations[j].ID))
                continue;
            // k counts only usable stations, so ConcTexts[k] lines up with Abscissa[k] from
            // FillCvsXAbscissaArray. A station without a row leaves its text empty.
            ++k;
            if (FindStation(table, Stations[j].ID))
                s.ConcTexts[k] = CurrentConcText(table, ChartUnitID, s.ChemicalID);
        }
        table.cancelRange();
    }
}

int DefineCvsTAbscissaValues(int& EventCount, std::span<const QString> EventIDs, std::span<const QString> EventNames,
                             int LabelType, const QString& ChartTimeUnitID, std::span<TAbscissaValuesSpec> Abscissa,
                             std::span<TCvsXAbscissaSpec> Events, std::span<const QString> EventDates)
{
    const std::size_t size = std::min({EventIDs.size(), EventNames.size(), EventDates.size(), Events.size(),
                                       Abscissa.size()});
    const int capacity = Bound(MaxAbscissaValues, size, MaxAbscissaValues);
    // Trims the caller's EventCount in place, so the series fill that follows uses the same
    // reduced count.
    if (EventCount > capacity) {
        ShowMessage(QStringLiteral("%1 events are selected; only the first %2 are used.").arg(EventCount).arg(capacity));
        EventCount = capacity;
    }
    EventCount = std::max(0, EventCount);
    for (int k = 1; k <= EventCount; ++k) {
        Events[k] = TCvsXAbscissaSpec{};
        Events[k].ID = EventIDs[k];
        Events[k].Name = EventNames[k].left(50);
        Events[k].DateText = EventDates[k];
    }
    int n = 0;
    QDate previous;
    // X is the running count of days between consecutive valid event dates, taken in list order.
    // Three events 10 and then 30 days apart give 0, 10 and 40.
    for (int k = 1; k <= EventCount; ++k) {
        const TCvsXAbscissaSpec& e = Events[k];
        if (!IsUsableEvent(e))
            continue;
        const QDate date = StrToDate(e.DateText.trimmed());
        TAbscissaValuesSpec& a = Abscissa[++n];
        a.MaxY = -1e30;
        a.Label = LabelType == 1 ? e.Name.trimmed() : LabelType == 2 ? e.DateText : QString();
        // An invalid date still gets an abscissa entry at the previous X, so the series texts keep
        // their positions. `previous` is left unchanged, so the next valid date is measured from
        // the last valid one.
        if (!date.isValid()) {
            ShowMessage(QStringLiteral("ERROR: Invalid start date (%1) of event %2: TrendUtils.DefineCvsTAbscissaValues")
                            .arg(e.DateText.trimmed(), e.Name.trimmed()));
            a.X = n > 1 ? Abscissa[n - 1].X : 0.0;
            continue;
        }
        const double before = n > 1 ? Abscissa[n - 1].X : 0.0;
        a.X = previous.isValid() ? before + static_cast<double>(previous.daysTo(date)) : before;
        previous = date;
    }
    for (int j = 1; j <= n; ++j)
        Abscissa[j].X = ConvertTimeValue(QStringLiteral("00103"), ChartTimeUnitID, Abscissa[j].X);
    return n;
}

void DefineCvsTSeriesValues(int SeriesCount, int EventCount, std::span<TgChartSeriesSpec> Series,
                            const QString& ChartUnitID, std::span<const TCvsXAbscissaSpec> Events)
{
    const int ns = Bound(SeriesCount, Series.size(), MaxChartSeries);
    const int nk = Bound(EventCount, Events.size(), MaxAbscissaValues);
    ClearPointTexts(Series, &TgChartSeriesSpec::ConcTexts, ns, nk);
    for (int i = 1; i <= ns; ++i) {
        TgChartSeriesSpec& s = Series[i];
        if (IsNoID(s.StationID) || IsNoID(s.ChemicalID))
            continue;
        int k = 0;
        for (int j = 1; j <= nk; ++j) {
            // Uses the same usability test as the abscissa fill, so k matches Abscissa[k].
            if (!IsUsableEvent(Events[j]))
                continue;
            ++k;
            pd::DbfTable table;
            // Opens one event table per usable event for every series. A table that fails to open
            // ends the whole fill.
            if (!OpenEventTable(table, Events[j].ID, QStringLiteral("ByChemID")))
                return;
            TableCloser closer{table};
            table.setRange({ToTableText(s.ChemicalID.trimmed())}, {ToTableText(s.ChemicalID.trimmed())});
            if (FindStation(table, s.StationID))
                s.ConcTexts[k] = CurrentConcText(table, ChartUnitID, s.ChemicalID);
            table.cancelRange();
        }
    }
}

double GetConcValueFromConcString(const QString& Text, int NDOption)
{
    const QString t = Text.trimmed();
    double value = 0.0;
    bool error = false;
    // A leading '<' or '-' marks a non-detect. The marker is replaced by '<' and the NDOption
    // chooses the plotted value, so "-0.5" is handled as "<0.5".
    if (t.startsWith(QLatin1Char('<')) || t.startsWith(QLatin1Char('-'))) {
        GetNonDetectPlotValue(QLatin1Char('<') + t.mid(1), value, NDOption, error);
    } else {
        error = !TryStrToFloat(t, value);
    }
    if (error || t.isEmpty()) {
        ShowMessage(QStringLiteral("ERROR: Invalid concentration value (%1); TrendUtils.GetConcValueFromConcString.")
                        .arg(t));
        // The -1.0 failure value stays apart from the result below, which is an absolute value and
        // so is never negative.
        return -1.0;
    }
    return std::fabs(value);
}

namespace {

// The travel time of each entry's distance, for the regression over time.
struct TTravel {
    // The series' velocity and the unit IDs that GetTravelTime needs. A null TTravel makes Regress
    // use the abscissa distance or time as X unchanged.
    double Velocity;
    const QString *LenID, *TimeID, *ChartLenID, *ResultID;
};

void Regress(std::span<const TgChartSeriesSpec> Series, int SeriesCount, int AbscissaCount, int b, double& R2,
             double& Slope, double& Intercept, std::span<const TAbscissaValuesSpec> Abscissa, int& ErrorCode,
             const TTravel* travel)
{
    const int ns = Bound(SeriesCount, Series.size(), MaxChartSeries);
    // Out-of-range, undefined or hidden series return without setting ErrorCode, so the caller's
    // value stays.
    if (b < 1 || b > ns || !Series[b].Defined || !Series[b].Show)
        return;
    const TgChartSeriesSpec& s = Series[b];
    const int na = Bound(AbscissaCount, Abscissa.size(), MaxChartPoints);
    std::vector<double> xs, ys;
    for (int j = 1; j <= na; ++j) {
        const QString t = s.ConcTexts[j].trimmed();
        // Empty texts are points that were never measured and are skipped without a message.
        // Unreadable texts are skipped after a message.
        if (t.isEmpty())
            continue;
        double c = 0.0;
        bool bad = false;
        if (t.startsWith(QLatin1Char('<')) || t.startsWith(QLatin1Char('-'))) {
            GetNonDetectPlotValue(QLatin1Char('<') + t.mid(1), c, s.NDOption, bad);
            c = std::fabs(c);
        } else {
            bad = !TryStrToFloat(t, c);
        }
        if (bad) {
            ShowMessage(QStringLiteral("ERROR: Invalid concentration value for Series: %1, X = %2; "
                                       "TrendUtils.CalcRegressionCoefficients")
                            .arg(s.Title, FloatToStr(Abscissa[j].X)));
            continue;
        }
        // A zero or negative concentration has no logarithm, so one such point fails the whole
        // fit.
        if (!(c > 0) || !std::isfinite(c)) {
            ErrorCode = RegressionFailed;
            return;
        }
        const double x = travel ? GetTravelTime(*travel->LenID, *travel->TimeID, *travel->ChartLenID, travel->Velocity,
                                                Abscissa[j].X, *travel->ResultID)
                                : Abscissa[j].X;
        xs.push_back(x);
        ys.push_back(std::log(c));
    }
    const double n = static_cast<double>(xs.size());
    if (xs.empty()) {
        ErrorCode = RegressionNoPoint;
        return;
    }
    // When all X are equal the slope's denominator is 0, so the fit fails. With one point this is
    // always the case.
    if (std::all_of(xs.begin(), xs.end(), [&](double x) { return x == xs.front(); })) {
        ErrorCode = RegressionFailed;
        return;
    }
    double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        sx += xs[i];
        sy += ys[i];
        sxy += xs[i] * ys[i];
        sxx += xs[i] * xs[i];
        syy += ys[i] * ys[i];
    }
    const double dx = n * sxx - sx * sx;
    double k = 0.0, c0 = 0.0, r2 = -1.0;
    // Equal Y values make the correlation 0 / 0. The fit then reports slope 0, the shared
    // concentration as intercept, and R2 -1.
    if (std::all_of(ys.begin(), ys.end(), [&](double y) { return y == ys.front(); })) {
        c0 = std::exp(ys.front());
    } else {
        const double num = n * sxy - sx * sy;
        const double dy = n * syy - sy * sy;
        k = num / dx;
        // The intercept is returned as a concentration, exp of the log intercept. Points (0, 10)
        // and (2, 5) give slope -0.347 and intercept 10.
        c0 = std::exp(sy / n - k * sx / n);
        const double r = num / std::sqrt(dy * dx);
        r2 = r * r;
    }
    if (!std::isfinite(k) || !std::isfinite(c0) || !std::isfinite(r2) || !(dx > 0)) {
        ErrorCode = RegressionFailed;
        return;
    }
    // The outputs change only on success, so callers must check ErrorCode before reading them.
    Slope = k;
    Intercept = c0;
    R2 = r2;
    ErrorCode = RegressionDone;
}

} // namespace

void CalcRegressionCoefficients(std::span<const TgChartSeriesSpec> Series, int SeriesCount, int AbscissaCount,
                                int SeriesNumber, double& R2, double& Slope, double& Intercept,
                                std::span<const TAbscissaValuesSpec> Abscissa, int& ErrorCode)
{
    Regress(Series, SeriesCount, AbscissaCount, SeriesNumber, R2, Slope, Intercept, Abscissa, ErrorCode, nullptr);
}

void CalcRegressionCoefficients(std::span<const TgChartSeriesSpec> Series, int SeriesCount, int AbscissaCount,
                                int SeriesNumber, double& R2, double& Slope, double& Intercept,
                                std::span<const TAbscissaValuesSpec> Abscissa, int& ErrorCode,
                                std::span<const double> Velocities, const QString& VelocityLengthUnitID,
                                const QString& VelocityTimeUnitID, const QString& ChartLengthUnitID,
                                const QString& ResultTimeUnitID)
{
    // The velocity is indexed by series number. An out-of-range number returns without setting
    // ErrorCode.
    if (SeriesNumber < 1 || SeriesNumber >= static_cast<int>(Velocities.size()))
        return;
    const TTravel travel{Velocities[SeriesNumber], &VelocityLengthUnitID, &VelocityTimeUnitID, &ChartLengthUnitID,
                         &ResultTimeUnitID};
    Regress(Series, SeriesCount, AbscissaCount, SeriesNumber, R2, Slope, Intercept, Abscissa, ErrorCode, &travel);
}

void ConvertSeriesDistanceToTravelTime(int SeriesCount, std::span<TgChartSeriesSpec> Series,
                                       const QString& VelocityLengthUnitID, const QString& VelocityTimeUnitID,
                                       const QString& ChartLengthUnitID, const QString& ResultTimeUnitID,
                                       std::span<const double> Velocities, double& XMin, double& XMax)
{
    // Starts XMin high and XMax low so the first converted point replaces both. With no converted
    // point the two are left at these seeds.
    XMin = 1e30;
    XMax = 1e-30;
    const int ns = Bound(SeriesCount, std::min(Series.size(), Velocities.size()), MaxChartSeries);
    for (int i = 1; i <= ns; ++i) {
        TgChartSeriesSpec& s = Series[i];
        // A series without a positive velocity loses its points, because it cannot be placed on a
        // travel-time axis.
        if (!(Velocities[i] > 0)) {
            s.PointCount = 0;
            continue;
        }
        const int np = std::clamp(s.PointCount, 0, MaxChartPoints);
        for (int p = 1; p <= np; ++p) {
            const double t = GetTravelTime(VelocityLengthUnitID, VelocityTimeUnitID, ChartLengthUnitID, Velocities[i],
                                           s.Points[p].X, ResultTimeUnitID);
            // Converted in place, so the points must still hold distances; a second call would
            // convert them again.
            s.Points[p].X = t;
            XMin = std::min(XMin, t);
            XMax = std::max(XMax, t);
        }
    }
}

void FillCorrectedDataPoints(int SeriesCount, int StationCount, std::span<TgChartSeriesSpec> Series,
                             bool OrganicHalogen, const TgChart& Chart, const QString& TracerID,
                             const QString& ChartUnitID, std::span<const TCvsXAbscissaSpec> Stations)
{
    const int ns = Bound(SeriesCount, Series.size(), MaxChartSeries);
    const int nk = Bound(StationCount, Stations.size(), MaxAbscissaValues);
    // SourceConcTexts is cleared first, so stations without a corrected value show no point.
    ClearPointTexts(Series, &TgChartSeriesSpec::SourceConcTexts, ns, nk);
    // A point text as a value, or nothing for an empty or unreadable one.
    auto pointValue = [&](const QString& text, double& value) {
        if (text.trimmed().isEmpty())
            return false;
        value = GetConcValueFromConcString(text, Chart.NDOption);
        // GetConcValueFromConcString returns -1.0 on failure, which this test rejects. A value of
        // 0 is accepted.
        return value >= 0;
    };
    for (int i = 1; i <= ns; ++i) {
        TgChartSeriesSpec& s = Series[i];
        if (IsNoID(s.ChemicalID) || IsNoID(s.EventID))
            continue;
        // The tracer texts of the usable stations (k), empty where no row.
        std::vector<QString> tracer(1);
        std::vector<QString> station(1);
        {
            pd::DbfTable table;
            if (!OpenEventTable(table, s.EventID, QStringLiteral("ByChemID")))
                return;
            TableCloser closer{table};
            table.setRange({ToTableText(TracerID.trimmed())}, {ToTableText(TracerID.trimmed())});
            for (int j = 1; j <= nk; ++j) {
                if (IsNoID(Stations[j].ID))
                    continue;
                station.push_back(Stations[j].ID);
                // tracer and station grow in step over the usable stations, so tracer[k] and
                // station[k] pair with ConcTexts[k]. Index 0 is a placeholder.
                tracer.push_back(FindStation(table, Stations[j].ID) ? CurrentConcText(table, ChartUnitID, TracerID)
                                                                    : QString());
            }
            table.cancelRange();
        }
        const int usable = static_cast<int>(tracer.size()) - 1;
        // The first usable station is the reference, so without a tracer value there the series
        // gets no corrected points at all.
        if (usable < 1 || tracer[1].isEmpty())
            continue;
        double c = 0.0;
        if (pointValue(s.ConcTexts[1], c))
            s.SourceConcTexts[1] = ConcValueText(c, true);
        for (int k = 2; k <= usable; ++k) {
            if (tracer[k].isEmpty())
                continue;
            double ta = GetConcValueFromConcString(tracer[1], Chart.NDOption);
            double tb = GetConcValueFromConcString(tracer[k], Chart.NDOption);
            if (OrganicHalogen) {
                // Each side is raised only by a positive organic-halogen content. A zero or failed
                // content shows the message and leaves that tracer value as it was.
                for (const auto& [value, stn] : {std::pair<double*, QString>{&ta, station[1]}, {&tb, station[k]}}) {
                    const double h = GetOrganicHalogenContent(s.EventID, stn, TracerID, Chart.NDOption, ChartUnitID);
                    if (h > 0)
                        *value += h;
                    else
                        ShowMessage(QStringLiteral("ERROR: Invalid organic halogen content; "
                                                   "TrendUtils.FillCorrectedDataPoints."));
                }
            }
            double factor = -1.0;
            if (ta > 0 && tb > 0) {
                factor = ta / tb;
                if (!std::isfinite(factor)) {
                    ShowMessage(QStringLiteral("ERROR: invalid AF calculation; FO_Tracer.DrawWellPairRatesGridValues."));
                    factor = -1.0;
                }
            }
            // The factor is tracer at the reference over tracer at station k. Tracer 100 against
            // 50 doubles a concentration of 4 to 8.
            if (factor > 0 && pointValue(s.ConcTexts[k], c))
                s.SourceConcTexts[k] = ConcValueText(c * factor, true);
        }
    }
}

double GetOrganicHalogenContent(const QString& EventID, const QString& StationID, const QString& TracerID,
                                int NDOption, const QString& ChartUnitID)
{
    pd::DbfTable table;
    // Returns -1.0 when the event table will not open, the same value as a missing molecular
    // weight.
    if (!OpenEventTable(table, EventID, QStringLiteral("ByStnID")))
        return -1.0;
    TableCloser closer{table};
    const int ti = GetProjectChemicalIndex(TracerID);
    const QString tracerGlobal = ti > 0 ? ProjChemGlobalID[ti].trimmed() : QString();
    const double tracerMW = ti > 0 ? ProjChemMW[ti] : MissingProperty;
    table.setRange({ToTableText(StationID.trimmed())}, {ToTableText(StationID.trimmed())});
    double sum = 0.0;
    bool missing = false;
    for (table.first(); !table.eof(); table.next()) {
        const QString chem = FieldTextTrimmed(table, QStringLiteral("CHEM_ID"));
        if (chem == TracerID.trimmed() || IsNoID(chem))
            continue;
        const int ci = GetProjectChemicalIndex(chem);
        // A chemical counts only when its parameter ID is "00001", its halogen ID equals the
        // tracer's global ID and it carries at least one halogen. The tracer itself is excluded
        // above.
        if (ci < 1 || ProjChemParamID[ci].trimmed() != QLatin1String("00001") || IsNoID(tracerGlobal)
            || ProjChemHaloID[ci].trimmed() != tracerGlobal || !(ProjChemNHalogens[ci] > 0))
            continue;
        const QString text = CurrentConcText(table, ChartUnitID, chem);
        if (text.isEmpty())
            continue;
        const double c = GetConcValueFromConcString(text, NDOption);
        // Adds the halogen mass as tracer: c times the number of halogens times the tracer's
        // weight over the chemical's weight. For example, 2 x 3 x 35 / 140 = 1.5.
        if (tracerMW > 0 && ProjChemMW[ci] > 0) {
            if (!missing)
                sum += c * ProjChemNHalogens[ci] * tracerMW / ProjChemMW[ci];
        } else {
            // One qualifying chemical without a molecular weight stops all further adding and
            // makes the whole result -1.0.
            missing = true;
        }
    }
    table.cancelRange();
    return missing ? -1.0 : sum;
}

void GetChemicalKocValues(int SeriesCount, std::span<const TgChartSeriesSpec> Series, std::span<double> Koc)
{
    const int ns = Bound(SeriesCount, std::min(Series.size(), Koc.size()), MaxChartSeries);
    pd::DbfTable table;
    SetTableProperties(table, GlobalFolder(), QStringLiteral("CHB00001.dbf"), QStringLiteral("ByChemID"));
    OpenTable(table, TableOpenError);
    // A table that will not open leaves Koc exactly as the caller passed it, without the -1.0
    // reset.
    if (TableOpenError)
        return;
    TableCloser closer{table};
    for (int i = 1; i <= ns; ++i) {
        // -1.0 marks "no Koc" for a series without a chemical, a global ID or a KOC value, and for
        // an unreadable KOC text.
        Koc[i] = -1.0;
        if (IsNoID(Series[i].ChemicalID))
            continue;
        const QString g = GetGlobalChemIDFromProjectChemID(Series[i].ChemicalID).trimmed();
        if (IsNoID(g) || !table.findKey({ToTableText(g)}))
            continue;
        const QString text = FieldTextTrimmed(table, QStringLiteral("KOC"));
        if (text.isEmpty())
            continue;
        double v = 0.0;
        if (TryStrToFloat(text, v))
            Koc[i] = v;
        else
            ShowMessage(QStringLiteral("ERROR: Invalid numerical value in KOC field for G_CHEMID %1: "
                                       "TrendUtils.GetChemicalKocValues")
                            .arg(g));
    }
}

void FillStationNameComboBox(QComboBox* ComboBox, std::span<QString> StationIDs)
{
    ComboBox->clear();
    pd::DbfTable table;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("STATIONS.dbf"), QStringLiteral("ByStnAN"));
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return;
    TableCloser closer{table};
    int k = 0;
    // Combo row r pairs with StationIDs[r + 1]. Stations that do not fit the span are left out of
    // both.
    for (table.first(); !table.eof() && k + 1 < static_cast<int>(StationIDs.size()); table.next()) {
        ComboBox->addItem(FieldText(table, QStringLiteral("STN_NAME")));
        StationIDs[++k] = FieldText(table, QStringLiteral("STN_ID"));
    }
}

bool ListTemplateItems(const TTemplateItemTables& tables, const QString& TemplateID,
                       const std::function<void(const QString& id, const QString& name)>& add)
{
    const QString noID = QStringLiteral("00000");
    pd::DbfTable master;
    SetTableProperties(master, ProjectFolder(), tables.Table, tables.NameIndex);
    OpenTable(master, TableOpenError);
    if (TableOpenError)
        return false;
    // An empty master table gives one "none" entry with the no-ID, so the list is never empty.
    if (master.isEmpty()) {
        add(noID, QStringLiteral("none"));
    } else if (TemplateID == noID || TemplateID.trimmed().isEmpty()) {
        for (master.first(); !master.eof(); master.next())
            add(FieldTextTrimmed(master, tables.IDField), FieldTextTrimmed(master, tables.NameField));
    } else {
        pd::DbfTable tmpl;
        SetTableProperties(tmpl, ProjectFolder(), tables.TemplatePrefix + TemplateID + QStringLiteral(".dbf"),
                           QStringLiteral("ByOrder"));
        OpenTable(tmpl, TableOpenError);
        // With a template, items follow the template's record order and take their names from the
        // master table. Template IDs missing from the master are reported and left out. A template
        // that will not open still returns true with no items.
        if (!TableOpenError) {
            for (tmpl.first(); !tmpl.eof(); tmpl.next()) {
                const QString id = FieldTextTrimmed(tmpl, tables.IDField);
                if (LocateField(master, tables.IDField, id, true))
                    add(id, FieldTextTrimmed(master, tables.NameField));
                else
                    ShowMessage(tables.MissingBefore + id + tables.MissingAfter);
            }
            tmpl.close();
        }
    }
    master.close();
    return true;
}
