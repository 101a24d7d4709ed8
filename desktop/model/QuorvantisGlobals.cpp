/*
 * Holds the model globals declared in the header, with start values that match a new, undefined
 * model. InitializeModelGlobals puts them back to those values for a new model, and it also
 * empties both association lists through ClearCellAssocList. DeriveModelGlobals is meant to run
 * after a model has been read. It recomputes GridDefined, SourceDefined and GridCellLength from
 * the values that were read.
 */
#include "QuorvantisGlobals.h"

#include "MapUtils.h"

#include <ProgramFolder.h>

#include <QFileInfo>

int ModelSpeciesCount = 0, SelectedSpecies = 0;
QString ModelLengthUnitID, ModelTimeUnitID, ModelChemTemplateID = QStringLiteral("00000"), VelocityLengthUnitID,
    VelocityTimeUnitID;

int GridCellCount = 0;
// The grid dimensions start at UndefinedReal (-1e31), which fails the checks in DeriveModelGlobals
// that need values above 0, so a fresh grid reads as undefined.
double GridLength = UndefinedReal, GridWidth = UndefinedReal, GridHeight = UndefinedReal, GridCellLength = 0.0;
bool GridDefined = false;
double SourceX = UndefinedReal, SourceY = UndefinedReal;
bool SourceDefined = false;

std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1> ObsNodes;
int ObsNodeCount = 0, SelectedObsNode = 0;

// Mode 2 means the velocity is entered directly, following the header's list of modes.
int VelocityInputMode = 2;
double Velocity = UndefinedReal, Conductivity = UndefinedReal, Gradient = UndefinedReal,
       EffectivePorosity = UndefinedReal, SpecificDischarge = UndefinedReal;
double Dispersivity = UndefinedReal, Diffusion = 0.0, Foc = UndefinedReal, BulkDensity = UndefinedReal,
       TotalPorosity = UndefinedReal;
bool RetardationIncluded = false;
double SimulationTime = UndefinedReal, TimeStep = 0.0;

QString ModelBaseMapFile, ModelBaseMapExtFile, ModelBaseMapMapFile;
bool ModelBaseMapDefined = false, ShowGWContours = false, ShowStnLabels = true, ShowStnSymbols = true,
     BaseMapChanged = false, ContourGridChanged = false, FlowpathGridChanged = false;
QString ContourGridFile, FlowpathGridFile, ModelMapSpareText, ModelMapTitle = QStringLiteral("Model Domain");
double ContourMin = UndefinedReal, ContourMax = UndefinedReal, ContourInterval = UndefinedReal;
double ModelMapPanOffset = 10.0, ModelMapXMin = 0.0, ModelMapXMax = 0.0, ModelMapYMin = 0.0, ModelMapYMax = 0.0,
       FlowpathAngle = 0.0;
QString ModelMapStnTemplateID = QStringLiteral("00000");
int FlowpathOption = 1;
int DomainDisplayOption = 1;

bool ModelModified = false, SpeciesListChanged = false, FlowpathRunPending = false, ContourRunPending = false;
bool OutputChartOutdated = false;

void ClearCellAssocList(std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1>& list, int& count)
{
    // Every slot is reset, element 0 included even though it is unused, so no id or X from an
    // earlier model is left behind.
    for (TCellStnAssocSpec& a : list) {
        a.StnID = QStringLiteral("00000");
        a.GridX = UndefinedReal;
    }
    count = 0;
}

void InitializeModelGlobals(const QString& projectBaseMapFile)
{
    ModelLengthUnitID = ProjectCoordUnitID;
    ModelTimeUnitID = DefaultModelTimeUnitID;
    ModelConcUnitID = DefaultConcUnitID;
    VelocityLengthUnitID = DefaultDistanceUnitID;
    VelocityTimeUnitID = DefaultVelocityTimeUnitID;

    // SelectedStnAssoc is reset here along with this file's selections, because it indexes
    // CellStnAssocs, which is cleared below.
    ModelSpeciesCount = SelectedSpecies = SelectedStnAssoc = SelectedObsNode = 0;
    ModelModified = false;
    ModelTimeSavesChanged = true;
    ModelOutputsStale = true;

    SourceX = SourceY = UndefinedReal;
    SourceDefined = false;
    GridLength = GridWidth = GridHeight = UndefinedReal;
    GridCellCount = 0;
    GridCellLength = 0.0;
    GridDefined = false;
    ClearCellAssocList(CellStnAssocs, StnAssocCount);
    ClearCellAssocList(ObsNodes, ObsNodeCount);

    VelocityInputMode = 2;
    Velocity = Conductivity = Gradient = EffectivePorosity = SpecificDischarge = UndefinedReal;
    Foc = BulkDensity = TotalPorosity = Dispersivity = UndefinedReal;
    Diffusion = 0.0;
    SimulationTime = UndefinedReal;
    TimeStep = 0.0;

    // The run folder ends in a separator, which the run-file builders expect when they add plain
    // file names to it.
    ModelRunFolder = pd::programFolderPath() + QStringLiteral("/FENMAR/");

    ModelBaseMapFile = projectBaseMapFile.trimmed();
    // The base map is kept only when the trimmed name is non-empty and MapFileExists accepts it.
    // Otherwise all three names are cleared, so no .EXT or .MAP name is left from an earlier map.
    if (!ModelBaseMapFile.isEmpty() && MapFileExists(ModelBaseMapFile)) {
        ModelBaseMapDefined = true;
        ModelBaseMapExtFile = BaseMapExtFileName(ModelBaseMapFile);
        ModelBaseMapMapFile = BaseMapMapFileName(ModelBaseMapFile);
    } else {
        ModelBaseMapFile.clear();
        ModelBaseMapExtFile.clear();
        ModelBaseMapMapFile.clear();
        ModelBaseMapDefined = false;
    }

    ContourGridFile.clear();
    ModelMapSpareText.clear();
    ModelMapStnTemplateID = QStringLiteral("00000");
    ShowGWContours = false;
    ShowStnSymbols = ShowStnLabels = true;
    DomainDisplayOption = 1;
    ModelMapPanOffset = DefaultPanOffset;
    ModelMapTitle = QStringLiteral("Model Domain");
    FlowpathAngle = 0.0;
    FlowpathOption = 1;
    BaseMapChanged = ContourGridChanged = FlowpathGridChanged = false;
    // A new model has no contour or flowpath results yet, so both runs are marked pending.
    ContourRunPending = FlowpathRunPending = true;
    ContourMin = ContourMax = ContourInterval = UndefinedReal;
    SpeciesListChanged = true;
}

void DeriveModelGlobals()
{
    // Undefined values (-1e31) and zero both fail the tests. For example, GridLength 100 with
    // GridCellCount 20 gives GridCellLength 5. When the grid is not defined, GridCellLength keeps
    // its earlier value.
    GridDefined = GridLength > 0 && GridWidth > 0 && GridHeight > 0 && GridCellCount > 0;
    // This matches IsUndefinedReal: a coordinate of 0 counts as defined, and only values at or
    // below -1e30 count as undefined.
    SourceDefined = SourceX > -1e30 && SourceY > -1e30;
    if (GridDefined)
        GridCellLength = GridLength / GridCellCount;
}
