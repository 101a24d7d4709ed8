#pragma once
// Change notification between the project editors and the analysis windows:
// an editor marks the category it changed for every open window kind; each
// window tests and clears its own column when it is next activated.

// Data categories (rows).
enum TRefreshCategory {
    rcStations = 1,
    rcStationCoords = 2,
    rcStationTemplates = 3,
    rcChemicalTemplates = 4,
    rcFlowpathTemplates = 5,
    rcChemicals = 6,
    rcMCLs = 7,
    rcChemistryEvents = 8,
    rcRegionalSeries = 9,
    rcGWElevEvents = 10,
    rcEventData = 11,
    rcRegionalData = 12,
    rcGWElevData = 13,
};

// Window kinds (columns).
enum TRefreshWindow {
    rwCvsX = 1,
    rwCvsT = 2,
    rwTracer = 3,
    rwBuschek = 4,
    rwScoresheet = 5,
    rwProperties = 6,
    rwModelInput = 7,
};

inline constexpr int RefreshCategoryCount = 13;
inline constexpr int RefreshWindowCount = 7;

// RefreshFlags[category][window], both 1-based; all False at start.
extern bool RefreshFlags[RefreshCategoryCount + 1][RefreshWindowCount + 1];

// Marks `category` (1..13) for every window kind whose window is open.
// A category out of range marks nothing.
void SetRefreshFlags(int category);
// Clears all 91 cells.
void ClearRefreshFlags();
