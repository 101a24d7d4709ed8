/*
 * Loads fixed unit tables into the global unit arrays so analysis tests can name and convert units
 * without a project database. SetUnitRows rewrites one unit kind; SetTestUnits applies it to
 * concentration, length and time and sets NMConcValue.
 */
#pragma once
// Test helpers of the analyses: unit lists in memory and a scratch project.

#include "Declare.h"
#include "ProjectUtils.h"
#include "Units.h"

#include "../../core/tests/CoreTestSupport.h"

#include <initializer_list>

namespace analyses_test {

// Rows fill the arrays from index 1, leaving count equal to the number of rows (two rows give
// entries 1 and 2, count 2). Each row is ordered id, name, base id, conversion factor, unlike the
// parameter order.
inline void SetUnitRows(int& count, TUnitArray& ids, TUnitArray& bases, TUnitArray& convs, TUnitArray& names,
                        std::initializer_list<std::array<const char*, 4>> rows)
{
    count = 0;
    for (const auto& r : rows) {
        ++count;
        ids[count] = r[0];
        names[count] = r[1];
        bases[count] = r[2];
        convs[count] = r[3];
    }
}

// mg/L and ug/L; m and ft; days, years and their inverses.
inline void SetTestUnits()
{
    SetUnitRows(ConcUnitCount, ConcUnitID, ConcUnitBase, ConcUnitConv, ConcUnitName,
                {{{"00010", "mg/L", "00010", "1.0"}}, {{"00011", "ug/L", "00010", "1.0E-03"}}});
    SetUnitRows(LengthUnitCount, LengthUnitID, LengthUnitBase, LengthUnitConv, LengthUnitName,
                {{{"00022", "m", "00022", "1.0"}}, {{"00031", "ft", "00022", "0.3048"}}});
    SetUnitRows(TimeUnitCount, TimeUnitID, TimeUnitBase, TimeUnitConv, TimeUnitName,
                {{{"00103", "days", "00103", "1.0"}},
                 {{"00106", "years", "00103", "365.25"}},
                 {{"00133", "per day", "00133", "1.0"}},
                 {{"00136", "per year", "00133", "2.737850787E-03"}}});
    NMConcValue = -999.0;
}

} // namespace analyses_test
