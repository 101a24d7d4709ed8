// Unit lists, conversions, unit combo boxes and abbreviations.
#include "Units.h"

#include "Declare.h"
#include "GeneralUtils.h"
#include "NumberFormat.h"

#include <QComboBox>

#include <algorithm>
#include <cmath>

// Marks a concentration that was not measured. ConvertConcString returns it for an empty text, and
// IsNotMeasuredConc tests for it by exact equality.
double NMConcValue = -999.0;
int ConcUnitCount = 0;
// Five parallel arrays for each kind of unit: row k of each holds one unit, for k from 1 to the
// count. No loop here reads slot 0.
TUnitArray ConcUnitID, ConcUnitType, ConcUnitName, ConcUnitBase, ConcUnitConv;
int LengthUnitCount = 0;
TUnitArray LengthUnitID, LengthUnitType, LengthUnitName, LengthUnitBase, LengthUnitConv;
int TimeUnitCount = 0;
TUnitArray TimeUnitID, TimeUnitType, TimeUnitName, TimeUnitBase, TimeUnitConv;

namespace {

// References to one kind's globals, so that a single loader can fill any of the three kinds.
struct UnitList {
    int& count;
    TUnitArray& id;
    TUnitArray& type;
    TUnitArray& name;
    TUnitArray& base;
    TUnitArray& conv;
};

// Loads one unit table; false when it could not be opened or read whole.
bool loadUnitTable(const QString& fileName, const QString& kind, UnitList list)
{
    bool openError = false;
    pd::DbfTable table;
    // Opens the table with the index named "ByOrdFld", so the records can be located by ORDER_FLD.
    SetTableProperties(table, GlobalFolder(), fileName, QStringLiteral("ByOrdFld"));
    OpenTable(table, openError);
    if (openError)
        return false;
    const int count = table.recordCount();
    // A table with more units than MaxUnits is refused whole, and the count and arrays keep what
    // they held before.
    if (count > MaxUnits) {
        ShowMessage(QStringLiteral("ERROR:  %1 Database holds %2 units; at most %3 can be used.  The units were not loaded.")
                        .arg(kind)
                        .arg(count)
                        .arg(MaxUnits));
        CloseAndClearIndex(table);
        return false;
    }
    list.count = count;
    // An empty table puts "00000" in slot 1, the same ID that GetUnitIDFromName returns when no
    // unit matches.
    if (count == 0)
        list.id[1] = QStringLiteral("00000");
    for (int k = 1; k <= count; ++k) {
        // Unit k is the record whose ORDER_FLD is k. When one is missing, its slot keeps its
        // earlier contents and the load still counts as a success.
        if (!LocateField(table, QStringLiteral("ORDER_FLD"), QString::number(k), false)) {
            ShowMessage(QStringLiteral("ERROR:  %1 Database may be corrupt or missing data.  Contact programmer for further instructions.")
                            .arg(kind));
            continue;
        }
        // Each field is cut to its width: 5, 30, 30, 5 and 15 characters.
        list.id[k] = FieldTextTrimmed(table, QStringLiteral("UNIT_ID")).left(5);
        list.type[k] = FieldTextTrimmed(table, QStringLiteral("UNIT_TYPE")).left(30);
        list.name[k] = FieldTextTrimmed(table, QStringLiteral("UNIT_NAME")).left(30);
        list.base[k] = FieldTextTrimmed(table, QStringLiteral("UNIT_BASE")).left(5);
        list.conv[k] = FieldTextTrimmed(table, QStringLiteral("UNIT_CONV")).left(15);
    }
    CloseAndClearIndex(table);
    return true;
}

} // namespace

void DefineUnitArrays(bool& openError)
{
    // All three tables are loaded even when one fails, and openError is true if any of them
    // failed.
    bool failed = false;
    failed |= !loadUnitTable(QStringLiteral("CN_UNITS.dbf"), QStringLiteral("Concentration Units"),
                             {ConcUnitCount, ConcUnitID, ConcUnitType, ConcUnitName, ConcUnitBase, ConcUnitConv});
    failed |= !loadUnitTable(QStringLiteral("LN_UNITS.dbf"), QStringLiteral("Length Units"),
                             {LengthUnitCount, LengthUnitID, LengthUnitType, LengthUnitName, LengthUnitBase,
                              LengthUnitConv});
    failed |= !loadUnitTable(QStringLiteral("TM_UNITS.dbf"), QStringLiteral("Time Units"),
                             {TimeUnitCount, TimeUnitID, TimeUnitType, TimeUnitName, TimeUnitBase, TimeUnitConv});
    openError = failed;
}

int GetUnitIndexFromID(std::span<const QString> ids, int count, const QString& unitID)
{
    // The count is bounded through ClampListCount by the span's size. The comparison trims and
    // ignores case, and 0 means not found, since units start at 1.
    count = ClampListCount(count, ids.size());
    const QString wanted = unitID.trimmed();
    for (int i = 1; i <= count; ++i)
        if (ids[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

double GetUnitConversionFactor(std::span<const QString> ids, std::span<const QString> bases,
                               std::span<const QString> convs, int count, const QString& fromUnitID,
                               const QString& toUnitID)
{
    count = ClampListCount(count, std::min({ids.size(), bases.size(), convs.size()}));
    const int f = GetUnitIndexFromID(ids, count, fromUnitID);
    const int t = GetUnitIndexFromID(ids, count, toUnitID);
    const QString message = QStringLiteral("ERROR in GeneralUtils.GetUnitConversionFactor - units were not converted.");
    double result = -1.0;
    // Each missing unit shows the message, so two missing units show it twice; the factor is then
    // 1.0.
    if (f == 0) {
        ShowMessage(message);
        result = 1.0;
    }
    if (t == 0) {
        ShowMessage(message);
        result = 1.0;
    }
    // Units with different bases cannot be converted, so the factor is 1.0 and no message is
    // shown.
    if (result < 0 && bases[f].trimmed() != bases[t].trimmed())
        result = 1.0;
    if (result < 0) {
        double from = 0.0;
        double to = 0.0;
        // The factor is the from unit's conversion value over the to unit's: "1000" and "1" give
        // 1000. A value that cannot be parsed, or a zero divisor, gives 1.0.
        if (!TryStrToFloat(convs[f], from) || !TryStrToFloat(convs[t], to) || to == 0.0)
            return 1.0;
        result = from / to;
        // An infinite or NaN ratio also falls back to 1.0.
        if (!std::isfinite(result))
            return 1.0;
    }
    return result;
}

bool IsNotMeasuredConc(double value)
{
    return value == NMConcValue;
}

double ConvertConcString(const QString& concText, const QString& fromUnitID, const QString& toUnitID)
{
    // An empty text is not measured, not zero.
    QString text = concText.trimmed();
    if (text.isEmpty())
        return NMConcValue;
    // A leading '<' becomes a minus sign, so "<5" is read as -5.
    if (text.startsWith(QLatin1Char('<')))
        text[0] = QLatin1Char('-');
    // Trimmed IDs that are equal need no factor and no lookup.
    if (fromUnitID.trimmed() != toUnitID.trimmed()) {
        const double factor =
            GetUnitConversionFactor(ConcUnitID, ConcUnitBase, ConcUnitConv, ConcUnitCount, fromUnitID, toUnitID);
        return StrToFloat(text) * factor;
    }
    return StrToFloat(text);
}

double ConvertLengthString(const QString& valueText, const QString& fromUnitID, const QString& toUnitID)
{
    const QString text = valueText.trimmed();
    // Unlike a concentration, an empty length is 0.0.
    if (text.isEmpty())
        return 0.0;
    if (fromUnitID.trimmed() != toUnitID.trimmed()) {
        const double factor = GetUnitConversionFactor(LengthUnitID, LengthUnitBase, LengthUnitConv, LengthUnitCount,
                                                      fromUnitID, toUnitID);
        return StrToFloat(text) * factor;
    }
    return StrToFloat(text);
}

double ConvertTimeValue(const QString& fromTimeID, const QString& toTimeID, double value)
{
    // Equal IDs return the value unchanged, without a table lookup.
    if (fromTimeID.trimmed() == toTimeID.trimmed())
        return value;
    return value * GetUnitConversionFactor(TimeUnitID, TimeUnitBase, TimeUnitConv, TimeUnitCount, fromTimeID, toTimeID);
}

double ConvertVelocityValue(const QString& fromLenID, const QString& fromTimeID, const QString& toLenID,
                            const QString& toTimeID, double value)
{
    double lengthFactor = 1.0;
    double timeFactor = 1.0;
    // Each factor is looked up only when its IDs differ, and the value is multiplied by both.
    if (fromLenID.trimmed() != toLenID.trimmed())
        lengthFactor = GetUnitConversionFactor(LengthUnitID, LengthUnitBase, LengthUnitConv, LengthUnitCount,
                                               fromLenID, toLenID);
    if (fromTimeID.trimmed() != toTimeID.trimmed())
        timeFactor =
            GetUnitConversionFactor(TimeUnitID, TimeUnitBase, TimeUnitConv, TimeUnitCount, fromTimeID, toTimeID);
    return value * lengthFactor * timeFactor;
}

double GetTravelTime(const QString& velLenID, const QString& velTimeID, const QString& distLenID,
                     double velocity, double distance, const QString& resultTimeID)
{
    double result = -1.0;
    // The velocity's time unit is converted to the unit whose number is the result unit's number
    // plus 30: "00103" gives 133, passed to IntToIDString.
    const QString inverseID = IntToIDString(StrToInt(resultTimeID) + 30);
    const double v = ConvertVelocityValue(velLenID, velTimeID, distLenID, inverseID, velocity);
    // A velocity of zero or less leaves the result at -1.
    if (v > 0)
        result = distance / v;
    return result;
}

QString GetUnitNameFromID(std::span<const QString> names, std::span<const QString> ids, int count,
                          const QString& unitID)
{
    count = ClampListCount(count, std::min(names.size(), ids.size()));
    const QString wanted = unitID.trimmed();
    // Unlike GetUnitIndexFromID, this match keeps case. No match gives an empty string.
    for (int i = 1; i <= count; ++i)
        if (ids[i].trimmed() == wanted)
            return names[i];
    return QString();
}

QString GetUnitIDFromName(std::span<const QString> names, std::span<const QString> ids, int count,
                          const QString& unitName)
{
    count = ClampListCount(count, std::min(names.size(), ids.size()));
    const QString wanted = unitName.trimmed();
    for (int i = 1; i <= count; ++i)
        if (names[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return ids[i];
    // "00000" when no name matches.
    return QStringLiteral("00000");
}

namespace {

void fillNames(QComboBox* comboBox, const TUnitArray& names, int count)
{
    comboBox->clear();
    // With no units loaded the combo holds the single item "None", which isNoneList recognises.
    count = std::clamp(count, 0, MaxUnits);
    if (count == 0) {
        comboBox->addItem(QStringLiteral("None"));
        return;
    }
    for (int i = 1; i <= count; ++i)
        comboBox->addItem(names[i]);
}

bool isNoneList(const QComboBox* comboBox)
{
    // The first item reads "None" when spaces and case are ignored.
    return comboBox->count() > 0 && comboBox->itemText(0).trimmed().toUpper() == QLatin1String("NONE");
}

} // namespace

void FillConcUnitComboBox(QComboBox* comboBox)
{
    fillNames(comboBox, ConcUnitName, ConcUnitCount);
}

void FillLengthUnitComboBox(QComboBox* comboBox)
{
    fillNames(comboBox, LengthUnitName, LengthUnitCount);
}

void FillTimeUnitComboBox(QComboBox* comboBox, const QString& unitType)
{
    comboBox->clear();
    const int count = std::clamp(TimeUnitCount, 0, MaxUnits);
    if (count == 0) {
        comboBox->addItem(QStringLiteral("None"));
        return;
    }
    const QString wanted = unitType.trimmed();
    // Only units of the given type are listed, so combo rows do not match array slots;
    // SetItemIndexForTimeUnitComboBox counts its way to the row.
    for (int i = 1; i <= count; ++i)
        if (TimeUnitType[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            comboBox->addItem(TimeUnitName[i]);
}

void SetItemIndexForConcUnitComboBox(QComboBox* comboBox, const QString& unitID)
{
    if (isNoneList(comboBox)) {
        comboBox->setCurrentIndex(0);
        return;
    }
    const int count = std::clamp(ConcUnitCount, 0, MaxUnits);
    const QString wanted = unitID.trimmed();
    for (int i = 1; i <= count; ++i)
        if (ConcUnitID[i].trimmed() == wanted) {
            // Combo row i - 1 matches array slot i, because FillConcUnitComboBox adds every unit
            // in order from slot 1.
            comboBox->setCurrentIndex(i - 1);
            return;
        }
    comboBox->setCurrentIndex(0);
}

void SetItemIndexForLengthUnitComboBox(QComboBox* comboBox, const QString& unitID)
{
    if (isNoneList(comboBox)) {
        comboBox->setCurrentIndex(0);
        return;
    }
    const int count = std::clamp(LengthUnitCount, 0, MaxUnits);
    for (int i = 1; i <= count; ++i)
        if (LengthUnitID[i] == unitID) {
            comboBox->setCurrentIndex(i - 1);
            return;
        }
    comboBox->setCurrentIndex(0);
}

void SetItemIndexForTimeUnitComboBox(QComboBox* comboBox, const QString& unitID, const QString& unitType)
{
    if (isNoneList(comboBox)) {
        comboBox->setCurrentIndex(0);
        return;
    }
    const int count = std::clamp(TimeUnitCount, 0, MaxUnits);
    const QString wanted = unitType.trimmed();
    int ofType = 0;
    // ofType counts the units of the wanted type met before slot i. With types A, B, A and wanted
    // A, a match at slot 3 selects row 1, the second A item.
    for (int i = 1; i <= count; ++i) {
        if (TimeUnitID[i] == unitID) {
            comboBox->setCurrentIndex(ofType);
            return;
        }
        if (TimeUnitType[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            ++ofType;
    }
    // An ID not found selects the first item.
    comboBox->setCurrentIndex(0);
}

QString GetTimeUnitAbbrev(const QString& unitID)
{
    static const char* const ids[] = {"00100", "00101", "00102", "00103", "00104", "00105", "00106"};
    static const char* const names[] = {"sec", "min", "hr", "day", "wk", "mo", "yr"};
    const QString id = unitID.trimmed();
    // The ID is looked up in the fixed table above; an unknown ID gives an empty string.
    for (int i = 0; i < 7; ++i)
        if (id == QLatin1String(ids[i]))
            return QString::fromLatin1(names[i]);
    return QString();
}

QString GetLengthUnitAbbrev(const QString& unitID)
{
    static const char* const ids[] = {"00020", "00021", "00022", "00023", "00030", "00031", "00032", "00033"};
    static const char* const names[] = {"mm", "cm", "m", "km", "in", "ft", "yd", "mi"};
    const QString id = unitID.trimmed();
    // Same lookup for length units, with an empty string for an unknown ID.
    for (int i = 0; i < 8; ++i)
        if (id == QLatin1String(ids[i]))
            return QString::fromLatin1(names[i]);
    return QString();
}
