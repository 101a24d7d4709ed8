#pragma once
// The transport model held in memory: the model globals beside the shared
// ones of Declare (ModelSpecies, CellStnAssocs, ModelConcUnitID, ...), their
// values for a new model and the values derived after a model is read.
//
// An undefined real holds -1e31 and counts as undefined at or below -1e30.
// Arrays are 1-based: element 0 is not used.

#include "Declare.h"

#include <QString>

#include <array>

inline constexpr double UndefinedReal = -1e31;
inline constexpr int MaxTimeSaves = 1001;

extern int ModelSpeciesCount, SelectedSpecies;
extern QString ModelLengthUnitID, ModelTimeUnitID, ModelChemTemplateID, VelocityLengthUnitID,
    VelocityTimeUnitID;

// Grid and source point.
extern int GridCellCount;
extern double GridLength, GridWidth, GridHeight, GridCellLength;
extern bool GridDefined;
extern double SourceX, SourceY;
extern bool SourceDefined;

// Observation nodes, indexed by cell block.
extern std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1> ObsNodes;
extern int ObsNodeCount, SelectedObsNode;

// Velocity, dispersion, soil and time.
extern int VelocityInputMode;   // 0 K, i, n; 1 q, n; 2 V
extern double Velocity, Conductivity, Gradient, EffectivePorosity, SpecificDischarge;
extern double Dispersivity, Diffusion, Foc, BulkDensity, TotalPorosity;
extern bool RetardationIncluded;
extern double SimulationTime, TimeStep;

// Maps.
extern QString ModelBaseMapFile, ModelBaseMapExtFile, ModelBaseMapMapFile;
extern bool ModelBaseMapDefined, ShowGWContours, ShowStnLabels, ShowStnSymbols, BaseMapChanged,
    ContourGridChanged, FlowpathGridChanged;
extern QString ContourGridFile, FlowpathGridFile, ModelMapSpareText, ModelMapTitle;
extern double ContourMin, ContourMax, ContourInterval;
extern double ModelMapPanOffset, ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax, FlowpathAngle;
extern QString ModelMapStnTemplateID;
extern int FlowpathOption;        // 1 uniform direction, 2 follow the contours
extern int DomainDisplayOption;   // 1 source + flowpath, 2 boundary, 3 grid blocks, 4 none

// Change tracking.
extern bool ModelModified, SpeciesListChanged, FlowpathRunPending, ContourRunPending;
// Set by a run from the editor; the output viewer rebuilds its chart then.
extern bool OutputChartOutdated;

// The new-model values. `projectBaseMapFile` is the project window's base-map
// drawing: kept (trimmed) with its .EXT and .MAP names when the file exists,
// else no base map. Values marked kept (ModelChemTemplateID, FlowpathGridFile,
// RetardationIncluded, the map extents) are left alone. The conversion of the
// drawing and the map dimensions are the editor's.
void InitializeModelGlobals(const QString& projectBaseMapFile);

// After a model is read: GridDefined, SourceDefined and GridCellLength.
void DeriveModelGlobals();

// Every association slot empty ("00000" at X -1e31), the count 0.
void ClearCellAssocList(std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1>& list, int& count);

// True for an undefined real (at or below -1e30).
inline bool IsUndefinedReal(double value) { return value <= -1e30; }
