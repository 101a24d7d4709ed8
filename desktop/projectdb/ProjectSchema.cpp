/*
 * Describes every table of a new project as data, and turns those descriptions into dBase files.
 * Short helpers (C, D, L, I, Tag, Table, Association) keep the step list readable. BuildSteps and
 * BuildVersion22Tables are each built once, into function-local statics. NewProjectTables splices
 * the version-2.2 tables in after step 20 to give the order of creation. PerIDTableSchema maps a
 * family prefix and an id to the layout of one per-id table. CreateTableFromSchema,
 * CreatePerIDTable and DeletePerIDTable write or remove those files, sweeping up any leftover
 * sidecar too.
 */
#include "ProjectSchema.h"

#include "PerIDTables.h"

#include "Declare.h"
#include "GeneralUtils.h"

#include <CaseFile.h>

#include <QStringList>

namespace {

using pd::DbfFieldDef;
using pd::DbfFieldType;
using pd::DbfIndexDef;

// A character field of the given width; it is flagged required only when asked, and most fields
// below leave the flag off.
DbfFieldDef C(const char* name, int width, bool required = false)
{
    return CharField(name, width, required);
}

DbfFieldDef D(const char* name)
{
    // Date fields take eight characters, the dBase width for a date.
    return ScratchField(name, DbfFieldType::Date, 8);
}

DbfFieldDef L(const char* name)
{
    return ScratchField(name, DbfFieldType::Logical, 1);
}

DbfFieldDef I(const char* name)
{
    // Integer fields pass width 0 and leave the sizing to ScratchField.
    return ScratchField(name, DbfFieldType::Integer, 0);
}

DbfIndexDef Tag(const char* name, const char* expression)
{
    return DbfIndexDef{name, expression};
}

TTableSchema Table(const char* name, std::vector<DbfFieldDef> fields, std::vector<DbfIndexDef> tags,
                   std::vector<std::vector<std::string>> rows = {})
{
    // Start rows default to none; each row gives its texts in the order of `fields`, one text per
    // field.
    return TTableSchema{QString::fromLatin1(name), std::move(fields), std::move(tags), std::move(rows)};
}

TTableSchema Association(const char* name)
{
    return AssociationTableSchema(QString::fromLatin1(name));
}

// Item tables of groupings and templates: the item word plus "_ID".
std::string ItemField(const char* word)
{
    // For example, "Stn" gives "Stn_ID" and "Chem" gives "Chem_ID". The GRS, GRC, TMS, TMF and TMC
    // per-id layouts use this mixed-case key field, not STN_ID or CHEM_ID.
    return std::string(word) + "_ID";
}

std::vector<TCreationStep> BuildSteps()
{
    // These defaults are read while the steps are built, and ProjectCreationSteps builds them only
    // on its first call. A later change to DefaultCoordField1Name, DefaultCoordField2Name or
    // DefaultCoordUnitID therefore does not reach the COORDSYS start row. An empty name falls back
    // to "Easting" or "Northing".
    const std::string field1 = DefaultCoordField1Name.isEmpty() ? "Easting" : DefaultCoordField1Name.toStdString();
    const std::string field2 = DefaultCoordField2Name.isEmpty() ? "Northing" : DefaultCoordField2Name.toStdString();
    // An empty default coordinate unit id puts the fixed id 00022 into the COORDSYS start row.
    const std::string coordUnit = DefaultCoordUnitID.isEmpty() ? "00022" : DefaultCoordUnitID.toStdString();
    std::vector<TCreationStep> s;
    // STN_ID and STN_NAME are required; ALPH_ORD, 100 wide, is the sort text behind tag ByStnAN,
    // which the grids use for name order.
    s.push_back({1, Table("STATIONS.dbf",
                          {C("STN_ID", 5, true), C("STN_NAME", 30, true), C("ALPH_ORD", 100), L("SELECT_FLD"),
                           L("FILTER_FLD")},
                          {Tag("ByStnID", "STN_ID"), Tag("ByStnNM", "STN_NAME"), Tag("ByStnAN", "ALPH_ORD")})});
    s.push_back({2, Association("StnA_TMS.dbf")});
    s.push_back({3, Association("StnA_GRS.dbf")});
    s.push_back({4, Association("StnA_RNC.dbf")});
    // Step 5 pushes an empty schema so that the step numbers keep counting; NewProjectTables skips
    // it, as it skips step 16.
    s.push_back({5, {}});
    // One start row, with texts in field order: CRD_ID 00001, CRD_DESC "Default", the coordinate
    // unit, the two coordinate field names, an empty TEMPLT_ID and DEFAULT "F".
    s.push_back({6, Table("COORDSYS.dbf",
                          {C("CRD_ID", 5, true), C("CRD_DESC", 40, true), C("UNIT_ID", 5), C("CRD_FIELD1", 15),
                           C("CRD_FIELD2", 15), C("TEMPLT_ID", 5), L("DEFAULT")},
                          {Tag("ByCrdID", "CRD_ID"), Tag("ByCrdDsc", "CRD_DESC")},
                          {{"00001", "Default", coordUnit, field1, field2, "", "F"}})});
    // Makes the per-id coordinate table for id 00001, the same id as the COORDSYS start row, so
    // that row has its table from the start.
    s.push_back({7, PerIDTableSchema("CRD", "00001")});
    s.push_back({8, Table("TMP_STN.dbf",
                          {C("TMS_ID", 5, true), C("TMS_DESC", 40, true), L("DEFAULT"), L("SORT_FLD")},
                          {Tag("ByGrpID", "TMS_ID"), Tag("ByGrpDsc", "TMS_DESC")})});
    s.push_back({9, Table("GRP_STN.dbf", {C("GRS_ID", 5, true), C("GRS_DESC", 40, true), L("DEFAULT")},
                          {Tag("ByGrpID", "GRS_ID"), Tag("ByGrpDsc", "GRS_DESC")})});
    s.push_back({10, Table("CHEMLIST.dbf",
                           {C("CHEM_ID", 5, true), C("CHEM_SNAME", 30, true), C("CHEM_LNAME", 75), C("CHEM_MW", 15),
                            C("G_CHEMID", 5), C("D_UNITID", 5), C("ALPH_ORD", 100), L("SELECT_FLD"),
                            L("FILTER_FLD")},
                           {Tag("ByChemID", "CHEM_ID"), Tag("ByChemSN", "CHEM_SNAME"), Tag("ByChemAN", "ALPH_ORD")})});
    s.push_back({11, Table("GRP_CHEM.dbf", {C("GRC_ID", 5, true), C("GRC_DESC", 40, true), L("DEFAULT")},
                           {Tag("ByGrpID", "GRC_ID"), Tag("ByGrpDsc", "GRC_DESC")})});
    s.push_back({12, Association("ChmA_GRC.dbf")});
    s.push_back({13, Association("ChmA_RNC.dbf")});
    s.push_back({14, Association("ChmA_TMC.dbf")});
    s.push_back({15, Association("ChmA_GRR.dbf")});
    s.push_back({16, {}});
    s.push_back({17, Association("ChmA_MCL.dbf")});
    // Starts with list 00001 "Default"; step 19 makes its MCL table, which MCLGridConfig edits as
    // MCL00001.dbf.
    s.push_back({18, Table("GRP_MCL.dbf",
                           {C("MCL_ID", 5, true), C("MCL_DESC", 40, true), C("CTY_ID", 5), C("STATE_ID", 5),
                            L("DEFAULT")},
                           {Tag("ByMCLID", "MCL_ID"), Tag("ByMCLDsc", "MCL_DESC"), Tag("ByMCLCty", "CTY_ID"),
                            Tag("ByMCLSt", "STATE_ID")},
                           {{"00001", "Default", "00000", "00000", "F"}})});
    s.push_back({19, PerIDTableSchema("MCL", "00001")});
    // Tag ByRncSFD is a compound key on the start date, then the finish date; ByDateStr indexes
    // the 16-character DATESTR text.
    s.push_back({20, Table("RND_CHEM.dbf",
                           {C("RNC_ID", 5, true), D("RNC_SDATE"), D("RNC_FDATE"), C("RNC_DESC", 40, true),
                            L("DEFAULT"), C("UNIT_ID", 5), C("COL_FLDS", 15), C("TMPL_STN", 5), C("TMPL_CHEM", 5),
                            C("DATESTR", 16)},
                           {Tag("ByRncID", "RNC_ID"), Tag("ByRncSD", "RNC_SDATE"), Tag("ByRncSFD", "RNC_SDATE;RNC_FDATE"),
                            Tag("ByRncDsc", "RNC_DESC"), Tag("ByDateStr", "DATESTR")})});
    s.push_back({21, Table("TMP_CHEM.dbf",
                           {C("TMC_ID", 5, true), C("TMC_DESC", 40, true), L("DEFAULT"), L("SORT_FLD")},
                           {Tag("ByGrpID", "TMC_ID"), Tag("ByGrpDsc", "TMC_DESC")})});
    s.push_back({22, Table("GRP_REG.dbf",
                           {C("GRR_ID", 5, true), C("GRR_DESC", 40, true), L("DEFAULT"), C("UNIT_ID", 5),
                            C("TMPL_CHEM", 5)},
                           {Tag("ByGrpID", "GRR_ID"), Tag("ByGrpDsc", "GRR_DESC")})});
    return s;
}

std::vector<TTableSchema> BuildVersion22Tables()
{
    // The four tables of database version 2.2, in the order in which NewProjectTables inserts them
    // after step 20.
    return {
        Association("StnA_RNG.dbf"),
        Association("StnA_TMF.dbf"),
        Table("RND_GWE.dbf",
              {C("RNG_ID", 5, true), D("RNG_SDATE"), D("RNG_FDATE"), C("RNG_DESC", 40, true), L("DEFAULT"),
               C("UNIT_ID", 5), C("TMPL_STN", 5), C("DATESTR", 16)},
              {Tag("ByRngID", "RNG_ID"), Tag("ByRngSD", "RNG_SDATE"), Tag("ByRngSFD", "RNG_SDATE;RNG_FDATE"),
               Tag("ByRngDsc", "RNG_DESC"), Tag("ByDateStr", "DATESTR")}),
        Table("TMP_FLWP.dbf", {C("TMF_ID", 5, true), C("TMF_DESC", 40, true), L("DEFAULT"), L("SORT_FLD")},
              {Tag("ByGrpID", "TMF_ID"), Tag("ByGrpDsc", "TMF_DESC")}),
    };
}

} // namespace

std::vector<pd::DbfFieldDef> ProjectDescFields(TProjDescRequired required)
{
    // AllButMap marks every field except MAPSTNGRP as required; VersionOnly marks only DMS_VERNO;
    // None marks none. MAPSTNGRP is never required.
    const bool all = required == TProjDescRequired::AllButMap;
    std::vector<pd::DbfFieldDef> f = {
        C("PRJ_ID", 5, all),     C("PRJ_REFNO", 15, all), C("PRJ_NAME", 50, all),
        C("PRJ_DESC", 50, all),  C("PRJ_LOCTN", 50, all), C("PRJ_CLIENT", 50, all),
        C("PRJ_MGR", 30, all),   C("DMS_VERNO", 10, all || required == TProjDescRequired::VersionOnly),
        C("SITEMAP_FL", 250, all), C("MAPSTNGRP", 5, false),
    };
    return f;
}

TTableSchema AssociationTableSchema(const QString& tableName)
{
    // Every association table shares this layout; only the file name differs.
    return TTableSchema{tableName, {C("ID_FLD", 5, true), C("ASSOC_ID", 250)}, {Tag("ByID", "ID_FLD")}, {}};
}

const std::vector<TCreationStep>& ProjectCreationSteps()
{
    // Built on the first call only; every later call returns the same vector, so references to it
    // stay valid for the life of the program.
    static const std::vector<TCreationStep> steps = BuildSteps();
    return steps;
}

const std::vector<TTableSchema>& Version22Tables()
{
    static const std::vector<TTableSchema> tables = BuildVersion22Tables();
    return tables;
}

std::vector<TTableSchema> NewProjectTables()
{
    std::vector<TTableSchema> all;
    // Steps are walked in number order, and the empty steps 5 and 16 are skipped. The four
    // version-2.2 tables are appended right after step 20's RND_CHEM, so TMP_CHEM and GRP_REG
    // follow them. That gives 20 step tables plus 4, 24 in all.
    for (const TCreationStep& step : ProjectCreationSteps()) {
        if (!step.Table.Name.isEmpty())
            all.push_back(step.Table);
        if (step.Number == Version22AfterStep)
            for (const TTableSchema& t : Version22Tables())
                all.push_back(t);
    }
    return all;
}

QStringList PerIDTablePrefixes()
{
    return PerIDTablePrefixList();
}

TTableSchema PerIDTableSchema(const QString& prefix, const QString& id)
{
    // PerIDTableName decides whether the prefix and id are acceptable; an empty name ends here
    // with an empty schema.
    const QString tableName = PerIDTableName(prefix, id);
    if (tableName.isEmpty())
        return {};
    // The prefix is compared in upper case, so "rnc" selects the same layout as "RNC".
    const QString p = prefix.toUpper();
    const std::string name = tableName.toStdString();
    const std::string stn = ItemField("Stn");
    const std::string chem = ItemField("Chem");
    auto table = [&](std::vector<DbfFieldDef> fields, std::vector<DbfIndexDef> tags) {
        return TTableSchema{QString::fromStdString(name), std::move(fields), std::move(tags), {}};
    };
    // Builds the key field straight from the std::string that ItemField returns, since C takes a
    // const char*. The matching tags are made with DbfIndexDef directly for the same reason.
    auto field = [](const std::string& n, int width) {
        DbfFieldDef f;
        f.name = n;
        f.type = DbfFieldType::Character;
        f.width = width;
        return f;
    };
    if (p == "RNC")
        return table({C("STN_ID", 5, true), C("CHEM_ID", 5, true), C("CONC", 15), C("UNIT_ID", 5)},
                     {Tag("ByStnID", "STN_ID"), Tag("ByChemID", "CHEM_ID"), Tag("ByUnitID", "UNIT_ID")});
    if (p == "RNG")
        return table({C("STN_ID", 5, true), C("GWE_DEPTH", 15), C("GWE_ELEV", 15), C("UNIT_ID", 5), C("COMMENT", 40)},
                     {Tag("ByStnID", "STN_ID"), Tag("ByUnitID", "UNIT_ID")});
    if (p == "GRR")
        return table({C("CHEM_ID", 5, true), C("CONC", 15), C("UNIT_ID", 5)},
                     {Tag("ByChemID", "CHEM_ID"), Tag("ByUnitID", "UNIT_ID")});
    if (p == "GRS")
        return table({field(stn, 5)}, {DbfIndexDef{"ByStnID", stn}});
    if (p == "GRC")
        return table({field(chem, 5)}, {DbfIndexDef{"ByChemID", chem}});
    // TMS and TMF share one layout: a station member, its integer position in ORDER_FLD (read back
    // through tag ByOrder), a 100-wide text and a unit.
    if (p == "TMS" || p == "TMF")
        return table({field(stn, 5), I("ORDER_FLD"), C("TEMP_FLD", 100), C("UNIT_ID", 5)},
                     {DbfIndexDef{"ByStnID", stn}, Tag("ByOrder", "ORDER_FLD")});
    if (p == "TMC")
        return table({field(chem, 5), I("ORDER_FLD"), C("TEMP_FLD", 100), C("UNIT_ID", 5)},
                     {DbfIndexDef{"ByChemID", chem}, Tag("ByOrder", "ORDER_FLD")});
    if (p == "CRD")
        return table({C("STN_ID", 5, true), C("CRD_FIELD1", 15), C("CRD_FIELD2", 15)},
                     {Tag("ByStnID", "Stn_ID"), Tag("ByFld1", "CRD_FIELD1"), Tag("ByFld2", "CRD_FIELD2")});
    if (p == "MCL")
        return table({C("CHEM_ID", 5, true), C("CONC", 15), C("UNIT_ID", 5, true)}, {Tag("ByChemID", "CHEM_ID")});
    if (p == "PNC")
        return table({C("STN_ID", 5, true), C("CHEM_ID", 5), C("CONC", 15), C("UNIT_ID", 5)},
                     {Tag("ByStnID", "STN_ID"), Tag("ByChemID", "CHEM_ID")});
    return {};
}

bool TableFileExists(const QString& folder, const QString& tableName)
{
    // The joined path is tested without regard to case, so "stations.DBF" matches STATIONS.dbf.
    return pd::fileExistsNoCase((folder + QLatin1Char('/') + tableName).toStdString());
}

void DeleteTableFiles(const QString& folder, const QString& tableName)
{
    pd::dbfRemoveTableFiles((folder + QLatin1Char('/') + tableName).toStdString());
}

void CreateTableFromSchema(const QString& folder, const TTableSchema& schema)
{
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName(schema.Name.toStdString());
    t.setTableType(pd::DbfTableType::DBase);
    // An existing table is deleted through the table object first; DeleteTableFiles then removes
    // any file of that name that remains, in any case, before the new table and its start rows are
    // written.
    if (t.exists())
        t.deleteTable();
    DeleteTableFiles(folder, schema.Name); // a sidecar left without its table
    t.createTable(schema.Fields, schema.Tags, schema.StartRows);
}

bool CreatePerIDTable(const QString& prefix, const QString& id)
{
    // The id is trimmed, so " 00001 " names the same table as "00001". The table always goes into
    // ProjectFolder(), and an existing one is replaced.
    const TTableSchema schema = PerIDTableSchema(prefix, id.trimmed());
    if (schema.Name.isEmpty())
        return false;
    CreateTableFromSchema(ProjectFolder(), schema);
    return true;
}

bool DeletePerIDTable(const QString& prefix, const QString& id, const QString& inFolder)
{
    // Returns true whenever the name is valid, even if no such table existed; false only for a
    // rejected prefix or id.
    const TTableSchema schema = PerIDTableSchema(prefix, id.trimmed());
    if (schema.Name.isEmpty())
        return false;
    // An empty folder argument means the current project folder.
    const QString folder = inFolder.isEmpty() ? ProjectFolder() : inFolder;
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName(schema.Name.toStdString());
    if (t.exists())
        t.deleteTable();
    DeleteTableFiles(folder, schema.Name);
    return true;
}
