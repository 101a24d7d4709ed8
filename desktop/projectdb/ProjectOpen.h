#pragma once
// Project > New, Open and Close, the load of a project's arrays, and the
// project's four range-selection choices kept in SITEMAP_FL of its .prj.

#include <QString>

// Project > New (isNew) and Project > Open.
void PM_OpenClick(bool isNew);
// Project > Close: closes the project window, which ends the project.
void PM_CloseClick();
// Closes an open project window (as Project > Close does); false when the
// window refused to close and the project stays open.
bool CloseProjectWindow();

// The common load steps of New and Open: refresh marks cleared, version
// upgrade, coordinate unit, unit, HALObase, REFbase and chemical arrays.
// Stops at the first failure after its message; false then.
bool LoadProjectArrays();

// The item indexes of the axis-range dialog's four combo boxes.
struct TRangeSelectionSettings {
    int Stations = 1; // "Selected Stations", "All Stations"
    int MinMax = 1;   // "Measured Values Only", "Measured + Non-Detects"
    int Rounds = 1;   // "Selected Rounds", "All Rounds", "No Rounds"
    int Regions = 1;  // "Selected Regions", "All Regions", "No Regions"
};
extern TRangeSelectionSettings RangeSelectionSettings;

// The four digits of SITEMAP_FL for the settings ("0100").
QString RangeSelectionText(const TRangeSelectionSettings& settings);
// Reads four digits; anything else (or a digit beyond its box's items) gives
// item 1 in all four boxes.
TRangeSelectionSettings ParseRangeSelectionText(const QString& text);
// Writes RangeSelectionSettings into SITEMAP_FL of the .prj's first row.
void SaveRangeSelectionSettings();
// Reads SITEMAP_FL of the .prj's first row into RangeSelectionSettings.
void LoadRangeSelectionSettings();

// Longest project path the program keeps.
inline constexpr int MaxProjectFileNameLength = 250;

// Registers the routines that the main window's menus call (Project > New,
// Open, Close, Description, and the project window's open routine), and makes
// the description and creation windows when the start-up has not.
void RegisterProjectDbCommands();
