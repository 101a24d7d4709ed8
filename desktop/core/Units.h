#pragma once
// Units: the three unit tables in memory, conversions between units of one
// table, the unit combo boxes and the unit abbreviations.
//
// Unit arrays are 1-based (element 0 unused), at most MaxUnits entries, in
// ORDER_FLD order, each text trimmed and cut to its element width
// (id 5, type 30, name 30, base 5, conv 15).

#include <QString>

#include <array>
#include <span>

class QComboBox;

inline constexpr int MaxUnits = 200;
using TUnitArray = std::array<QString, MaxUnits + 1>;

// Value stored for a concentration that was not measured (the radial
// diagrams' not-measured value); starts at -999.0.
extern double NMConcValue;
// True for the value ConvertConcString gives for an empty text: no value,
// neither a measurement nor a non-detect.
bool IsNotMeasuredConc(double value);

extern int ConcUnitCount;
extern TUnitArray ConcUnitID, ConcUnitType, ConcUnitName, ConcUnitBase, ConcUnitConv;
extern int LengthUnitCount;
extern TUnitArray LengthUnitID, LengthUnitType, LengthUnitName, LengthUnitBase, LengthUnitConv;
extern int TimeUnitCount;
extern TUnitArray TimeUnitID, TimeUnitType, TimeUnitName, TimeUnitBase, TimeUnitConv;

// Loads CN_UNITS.dbf, LN_UNITS.dbf and TM_UNITS.dbf of the program folder. A
// table that cannot be opened keeps its previous lists and the next one is
// still loaded; openError is True when any of the three failed to open.
void DefineUnitArrays(bool& openError);

// Ratio of the two units' conversion values (value in From x factor = value in
// To). An unknown id shows "ERROR in GeneralUtils.GetUnitConversionFactor -
// units were not converted." (once per unknown id) and gives 1.0; units of
// different base units, an unreadable conversion text or a zero divisor give
// 1.0 silently.
double GetUnitConversionFactor(std::span<const QString> ids, std::span<const QString> bases,
                               std::span<const QString> convs, int count, const QString& fromUnitID,
                               const QString& toUnitID);

// Concentration text to number in ToUnitID: empty gives NMConcValue, "<x"
// gives -x (converted). A text that is not a number raises EConvertError.
double ConvertConcString(const QString& concText, const QString& fromUnitID, const QString& toUnitID);
// Length text to number in ToUnitID; empty gives 0.0; raises EConvertError.
double ConvertLengthString(const QString& valueText, const QString& fromUnitID, const QString& toUnitID);
double ConvertTimeValue(const QString& fromTimeID, const QString& toTimeID, double value);
// Velocities take inverse-time ids for the time parts.
double ConvertVelocityValue(const QString& fromLenID, const QString& fromTimeID, const QString& toLenID,
                            const QString& toTimeID, double value);
// Distance / velocity as a time in ResultTimeID; -1.0 when the velocity is not
// positive.
double GetTravelTime(const QString& velLenID, const QString& velTimeID, const QString& distLenID,
                     double velocity, double distance, const QString& resultTimeID);

QString GetUnitNameFromID(std::span<const QString> names, std::span<const QString> ids, int count,
                          const QString& unitID);
QString GetUnitIDFromName(std::span<const QString> names, std::span<const QString> ids, int count,
                          const QString& unitName);
int GetUnitIndexFromID(std::span<const QString> ids, int count, const QString& unitID);

void FillConcUnitComboBox(QComboBox* comboBox);
void FillLengthUnitComboBox(QComboBox* comboBox);
void FillTimeUnitComboBox(QComboBox* comboBox, const QString& unitType);
void SetItemIndexForConcUnitComboBox(QComboBox* comboBox, const QString& unitID);
void SetItemIndexForLengthUnitComboBox(QComboBox* comboBox, const QString& unitID);
void SetItemIndexForTimeUnitComboBox(QComboBox* comboBox, const QString& unitID, const QString& unitType);

QString GetTimeUnitAbbrev(const QString& unitID);
QString GetLengthUnitAbbrev(const QString& unitID);
