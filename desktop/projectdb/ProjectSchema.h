#pragma once
// The project database as data: every table of a project folder with its
// fields, widths, required flags and index tags, the rows a new project starts
// with, the per-id table families and the work tables; and the routines that
// create them.

#include <DbfTable.h>

#include <QString>

#include <string>
#include <vector>

// One table: file name, fields, tags and the rows it starts with (texts in
// field order).
struct TTableSchema {
    QString Name;
    std::vector<pd::DbfFieldDef> Fields;
    std::vector<pd::DbfIndexDef> Tags;
    std::vector<std::vector<std::string>> StartRows;
};

// One step of the creation of a new project: its number (1..22) and the table
// it makes; steps 5 and 16 make nothing (Table.Name empty).
struct TCreationStep {
    int Number = 0;
    TTableSchema Table;
};

inline constexpr int CreationStepCount = 23;   // the progress denominator
inline constexpr int LastNumberedStep = 22;
inline constexpr int Version22AfterStep = 20;  // the version-2.2 tables follow this step

// The database version written by this program.
inline const QString CurrentDatabaseVersion = QStringLiteral("2.2");

// ---- Layouts -----------------------------------------------------------------
// The project-description table (<name>.prj). Which fields are required:
enum class TProjDescRequired {
    None,        // a new .prj
    VersionOnly, // the scratch copy in TEMPTABL.dbf
    AllButMap,   // a .prj re-created from its scratch copy
};
std::vector<pd::DbfFieldDef> ProjectDescFields(TProjDescRequired required);

// ID_FLD C 5 required, ASSOC_ID C 250; tag ByID.
TTableSchema AssociationTableSchema(const QString& tableName);

// Steps 1..22 in order (steps 5 and 16 included, empty).
const std::vector<TCreationStep>& ProjectCreationSteps();
// StnA_RNG, StnA_TMF, RND_GWE, TMP_FLWP, in this order.
const std::vector<TTableSchema>& Version22Tables();
// Every table of a new project (the 20 tables of the steps, with the four
// version-2.2 tables after step 20), in order of creation.
std::vector<TTableSchema> NewProjectTables();

// The per-id table families: RNC, RNG, GRR, GRS, GRC, TMS, TMF, TMC, CRD, MCL, PNC.
QStringList PerIDTablePrefixes();
// The layout of <prefix><id>.dbf; an empty Name for an unknown prefix or an
// id that is not five digits.
TTableSchema PerIDTableSchema(const QString& prefix, const QString& id);

// ---- Creation ----------------------------------------------------------------
// Deletes an existing file of the schema's name in `folder` (any case) and
// creates the table with its fields and tags, then adds the start rows.
// Throws pd::DbfError.
void CreateTableFromSchema(const QString& folder, const TTableSchema& schema);

// <prefix><id>.dbf in the project folder, made empty (an existing one is
// replaced). False, with nothing touched, for an unknown prefix or a bad id.
bool CreatePerIDTable(const QString& prefix, const QString& id);
// Removes <prefix><id>.dbf of `folder` (empty: the project folder) when it exists.
bool DeletePerIDTable(const QString& prefix, const QString& id, const QString& folder = QString());

// Deletes the table file and its index sidecar in `folder` (any case).
void DeleteTableFiles(const QString& folder, const QString& tableName);
bool TableFileExists(const QString& folder, const QString& tableName);
