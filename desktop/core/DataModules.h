#pragma once
// The three data modules: the table components of the project database, of
// the global database in the program folder, and the general table of the
// sequential decay-rate tool. No table has a folder or file name until a use
// sets them; every table is dBASE and opened exclusively.

#include "DbfTable.h"

class TProjBaseDM {
public:
    pd::DbfTable ProjectTable, StationsTable, CoordsDescTable, CoordsTable, ChemListTable, ChemRndDescTable,
        ChemRndTable, StnGrpDescTable, StnGrpTable, ChemGrpDescTable, ChemGrpTable, ProjMCLTable,
        RegGrpDescTable, RegGrpTable, StationAssnTable, ChemicalAssnTable, TemplateDescTable, TemplateTable,
        GeneralTable, DeletedRecordsTable, InsertedRecordsTable, ImportTable, EPAscoresheetTable;
};

class TGlobalBaseDM {
public:
    pd::DbfTable UnitsTable, CHEMbaseTable, CHEMpropTable, GeneralTable, CHEMbaseBackupTable, RDXbaseTable,
        RDXbaseBackupTable, REFbaseTable;
};

class TDozaRorDM {
public:
    pd::DbfTable GeneralTable;
};

// Created at start-up in the program's order; live until the program ends.
extern TProjBaseDM* ProjBaseDM;
extern TGlobalBaseDM* GlobalBaseDM;
extern TDozaRorDM* DozaRorDM;
