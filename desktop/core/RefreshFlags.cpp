/*
 * Holds the category-by-window flag grid. Setting marks a whole row, but only for the window kinds
 * open at the moment of the call. Clearing resets every cell, the unused row and column 0
 * included.
 */
#include "RefreshFlags.h"

#include "Declare.h"

bool RefreshFlags[RefreshCategoryCount + 1][RefreshWindowCount + 1] = {};

void SetRefreshFlags(int category)
{
    if (category < 1 || category > RefreshCategoryCount)
        return;
    // Column 0 is a false filler, so each index kind lines up with its TRefreshWindow value; a
    // window opened later gets no flag.
    const bool open[RefreshWindowCount + 1] = {false,
                                               TrendsCvsXFormIsOpen,
                                               TrendsCvsTFormIsOpen,
                                               TracerFormIsOpen,
                                               BuschekFormIsOpen,
                                               ScoresheetFormIsOpen,
                                               PropertyFormIsOpen,
                                               QuorvantisInputFormIsOpen};
    for (int kind = 1; kind <= RefreshWindowCount; ++kind)
        if (open[kind])
            RefreshFlags[category][kind] = true;
}

void ClearRefreshFlags()
{
    for (auto& row : RefreshFlags)
        for (bool& cell : row)
            cell = false;
}
