// The tables a new project is made of, read back from disk, and the per-id
// table families.
#include "ProjDbTestSupport.h"
#include "ProjectSchema.h"
#include "ScriptedDialogs.h"

#include <QProgressBar>
#include <QPushButton>

using namespace projdb_test;

namespace {

// A table's layout as text: "NAME: FIELD TYPEwidth[ R], ... | Tag expression, ...".
std::string LayoutOnDisk(const QString& folder, const QString& name)
{
    // Opens the table by folder and file name, then walks fields and index tags in their stored
    // order. Only Character and Numeric fields carry a width, and " R" marks a required field.
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName(name.toStdString());
    t.open();
    std::string s = name.toStdString() + ":";
    bool first = true;
    for (const pd::DbfFieldDef& f : t.fields()) {
        s += first ? " " : ", ";
        first = false;
        s += f.name + " ";
        switch (f.type) {
        case pd::DbfFieldType::Character: s += "C" + std::to_string(f.width); break;
        case pd::DbfFieldType::Date: s += "D"; break;
        case pd::DbfFieldType::Logical: s += "L"; break;
        case pd::DbfFieldType::Integer: s += "I"; break;
        case pd::DbfFieldType::Numeric: s += "N" + std::to_string(f.width); break;
        }
        if (f.required)
            s += " R";
    }
    // The separator is always appended, so a table with no index tags ends in " |", which the
    // project description layouts below rely on.
    s += " |";
    first = true;
    for (const pd::DbfIndexDef& tag : t.indexDefs()) {
        // Each tag is written as name then expression, and the expression is copied verbatim, so a
        // compound key such as "RNC_SDATE;RNC_FDATE" appears exactly as stored.
        s += (first ? " " : ", ") + tag.name + " " + tag.expression;
        first = false;
    }
    t.close();
    return s;
}

// Shared tail of every association table; prefixing a file name gives, for example, "StnA_TMS.dbf:
// ID_FLD C5 R, ASSOC_ID C250 | ByID ID_FLD".
const char* const kAssoc = ": ID_FLD C5 R, ASSOC_ID C250 | ByID ID_FLD";

// Every table of a new project, in order of creation.
const std::vector<std::string> kNewProject = {
    "STATIONS.dbf: STN_ID C5 R, STN_NAME C30 R, ALPH_ORD C100, SELECT_FLD L, FILTER_FLD L | ByStnID STN_ID, "
    "ByStnNM STN_NAME, ByStnAN ALPH_ORD",
    std::string("StnA_TMS.dbf") + kAssoc,
    std::string("StnA_GRS.dbf") + kAssoc,
    std::string("StnA_RNC.dbf") + kAssoc,
    "COORDSYS.dbf: CRD_ID C5 R, CRD_DESC C40 R, UNIT_ID C5, CRD_FIELD1 C15, CRD_FIELD2 C15, TEMPLT_ID C5, "
    "DEFAULT L | ByCrdID CRD_ID, ByCrdDsc CRD_DESC",
    "CRD00001.dbf: STN_ID C5 R, CRD_FIELD1 C15, CRD_FIELD2 C15 | ByStnID Stn_ID, ByFld1 CRD_FIELD1, ByFld2 CRD_FIELD2",
    "TMP_STN.dbf: TMS_ID C5 R, TMS_DESC C40 R, DEFAULT L, SORT_FLD L | ByGrpID TMS_ID, ByGrpDsc TMS_DESC",
    "GRP_STN.dbf: GRS_ID C5 R, GRS_DESC C40 R, DEFAULT L | ByGrpID GRS_ID, ByGrpDsc GRS_DESC",
    "CHEMLIST.dbf: CHEM_ID C5 R, CHEM_SNAME C30 R, CHEM_LNAME C75, CHEM_MW C15, G_CHEMID C5, D_UNITID C5, "
    "ALPH_ORD C100, SELECT_FLD L, FILTER_FLD L | ByChemID CHEM_ID, ByChemSN CHEM_SNAME, ByChemAN ALPH_ORD",
    "GRP_CHEM.dbf: GRC_ID C5 R, GRC_DESC C40 R, DEFAULT L | ByGrpID GRC_ID, ByGrpDsc GRC_DESC",
    std::string("ChmA_GRC.dbf") + kAssoc,
    std::string("ChmA_RNC.dbf") + kAssoc,
    std::string("ChmA_TMC.dbf") + kAssoc,
    std::string("ChmA_GRR.dbf") + kAssoc,
    std::string("ChmA_MCL.dbf") + kAssoc,
    "GRP_MCL.dbf: MCL_ID C5 R, MCL_DESC C40 R, CTY_ID C5, STATE_ID C5, DEFAULT L | ByMCLID MCL_ID, "
    "ByMCLDsc MCL_DESC, ByMCLCty CTY_ID, ByMCLSt STATE_ID",
    "MCL00001.dbf: CHEM_ID C5 R, CONC C15, UNIT_ID C5 R | ByChemID CHEM_ID",
    "RND_CHEM.dbf: RNC_ID C5 R, RNC_SDATE D, RNC_FDATE D, RNC_DESC C40 R, DEFAULT L, UNIT_ID C5, COL_FLDS C15, "
    "TMPL_STN C5, TMPL_CHEM C5, DATESTR C16 | ByRncID RNC_ID, ByRncSD RNC_SDATE, ByRncSFD RNC_SDATE;RNC_FDATE, "
    "ByRncDsc RNC_DESC, ByDateStr DATESTR",
    std::string("StnA_RNG.dbf") + kAssoc,
    std::string("StnA_TMF.dbf") + kAssoc,
    "RND_GWE.dbf: RNG_ID C5 R, RNG_SDATE D, RNG_FDATE D, RNG_DESC C40 R, DEFAULT L, UNIT_ID C5, TMPL_STN C5, "
    "DATESTR C16 | ByRngID RNG_ID, ByRngSD RNG_SDATE, ByRngSFD RNG_SDATE;RNG_FDATE, ByRngDsc RNG_DESC, "
    "ByDateStr DATESTR",
    "TMP_FLWP.dbf: TMF_ID C5 R, TMF_DESC C40 R, DEFAULT L, SORT_FLD L | ByGrpID TMF_ID, ByGrpDsc TMF_DESC",
    "TMP_CHEM.dbf: TMC_ID C5 R, TMC_DESC C40 R, DEFAULT L, SORT_FLD L | ByGrpID TMC_ID, ByGrpDsc TMC_DESC",
    "GRP_REG.dbf: GRR_ID C5 R, GRR_DESC C40 R, DEFAULT L, UNIT_ID C5, TMPL_CHEM C5 | ByGrpID GRR_ID, "
    "ByGrpDsc GRR_DESC",
};

// Takes the text before the first colon, so "StnA_TMS.dbf: ID_FLD ..." yields "StnA_TMS.dbf"; with
// no colon, find returns npos and the whole string is kept.
QString NameOf(const std::string& layout)
{
    return QString::fromStdString(layout.substr(0, layout.find(':')));
}

} // namespace

class ProjectSchemaTest : public ProjDbTest {};

TEST_F(ProjectSchemaTest, CreationMakesExactlyTheTablesOfANewProject)
{
    // The run is expected to announce success through the scripted dialogs with this exact
    // message.
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("New Project created successfully!");
    TCreateProjectForm form;
    form.show();
    EXPECT_TRUE(form.StartBtn->isEnabled());
    EXPECT_FALSE(form.StopBtn->isEnabled());
    EXPECT_EQ(form.ProjectDirBox->text(), QDir::toNativeSeparators(proj));
    // Progress and ticks as each step ends: bar value, then the six visible
    // boxes and the hidden MCL box (1 ticked).
    std::vector<std::string> seen;
    // Called after each creation step. It records "step:bar value:ticks" and checks that only Stop
    // is usable while the run is in progress.
    TCreateProjectForm::AfterCreationStep = [&](int step) {
        std::string ticks;
        // The tick string follows this box order, so its last character is the hidden MCL box.
        for (QCheckBox* c : {form.StationsCheckBox, form.CoordsCheckBox, form.StnGrpCheckBox, form.ChemListCheckBox,
                             form.RoundsCheckBox, form.RegionsCheckBox, form.MCLsCheckBox})
            ticks += c->isChecked() ? '1' : '0';
        seen.push_back(std::to_string(step) + ":" + std::to_string(form.ProgressBar->value()) + ":" + ticks);
        EXPECT_TRUE(form.StopBtn->isEnabled());
        EXPECT_FALSE(form.StartBtn->isEnabled());
        EXPECT_FALSE(form.CancelBtn->isEnabled());
    };
    // The recorded steps are checked right after this call returns, so the whole creation must
    // finish inside it.
    form.StartBtnClick();
    ASSERT_TRUE(form.RegionsCheckBox->isChecked());
    // Twenty-two steps. "4:17:1000000" means that after step 4 the bar reads 17 and only the
    // stations box is ticked. Steps 5 and 16 leave the bar at the previous value, and boxes tick
    // only at the steps where their tables are done.
    const std::vector<std::string> expectedSteps = {
        "1:4:0000000",   "2:8:0000000",   "3:13:0000000",  "4:17:1000000",  "5:17:1000000",  "6:26:1000000",
        "7:30:1000000",  "8:34:1100000",  "9:39:1110000",  "10:43:1110000", "11:47:1111000", "12:52:1111000",
        "13:56:1111000", "14:60:1111000", "15:65:1111000", "16:65:1111000", "17:73:1111000", "18:78:1111001",
        "19:82:1111001", "20:86:1111001", "21:91:1111101", "22:95:1111101",
    };
    EXPECT_EQ(seen, expectedSteps);

    QStringList expectedNames;
    for (const std::string& layout : kNewProject)
        expectedNames << NameOf(layout);
    // Twenty-four tables are expected. The listing must equal the names sorted without regard to
    // case, so any extra or missing file, or a listing in another order, fails the check.
    ASSERT_EQ(expectedNames.size(), 24);
    QStringList sorted = expectedNames;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(FilesIn(proj), sorted);
    // Every table's fields, types, widths, required marks and index tags must match its listed
    // layout character for character.
    for (const std::string& layout : kNewProject)
        EXPECT_EQ(LayoutOnDisk(proj, NameOf(layout)), layout);

    // Starting rows: only COORDSYS and GRP_MCL have one, with DEFAULT False.
    EXPECT_EQ(Rows(proj, "COORDSYS.dbf"), std::vector<std::string>({"00001|Default|00022|Easting|Northing||False"}));
    EXPECT_EQ(Rows(proj, "GRP_MCL.dbf"), std::vector<std::string>({"00001|Default|00000|00000|False"}));
    // Every other table of a new project must start with no rows.
    for (const std::string& layout : kNewProject) {
        const QString name = NameOf(layout);
        if (name != "COORDSYS.dbf" && name != "GRP_MCL.dbf") {
            EXPECT_TRUE(Rows(proj, name).empty()) << name.toStdString();
        }
    }
    // The creation order of the tables is the order of the list.
    std::vector<std::string> made;
    // The schema list returned by NewProjectTables must give the same names in the same order as
    // the expected list, which is the order of creation.
    for (const TTableSchema& t : NewProjectTables())
        made.push_back(t.Name.toStdString());
    std::vector<std::string> expectedOrder;
    for (const QString& n : expectedNames)
        expectedOrder.push_back(n.toStdString());
    EXPECT_EQ(made, expectedOrder);
}

// The same X.prj is created three times, so each creation must replace the previous file for its
// layout to read back.
TEST_F(ProjectSchemaTest, ProjectDescriptionLayoutsDifferOnlyInRequiredFields)
{
    struct Case {
        TProjDescRequired required;
        const char* layout;
    };
    // None marks no field required, VersionOnly marks only DMS_VERNO, and AllButMap marks every
    // field except MAPSTNGRP. None of them has an index tag, so each layout ends in " |".
    const Case cases[] = {
        {TProjDescRequired::None, "X.prj: PRJ_ID C5, PRJ_REFNO C15, PRJ_NAME C50, PRJ_DESC C50, PRJ_LOCTN C50, "
                                  "PRJ_CLIENT C50, PRJ_MGR C30, DMS_VERNO C10, SITEMAP_FL C250, MAPSTNGRP C5 |"},
        {TProjDescRequired::VersionOnly, "X.prj: PRJ_ID C5, PRJ_REFNO C15, PRJ_NAME C50, PRJ_DESC C50, PRJ_LOCTN C50, "
                                         "PRJ_CLIENT C50, PRJ_MGR C30, DMS_VERNO C10 R, SITEMAP_FL C250, MAPSTNGRP C5 |"},
        {TProjDescRequired::AllButMap,
         "X.prj: PRJ_ID C5 R, PRJ_REFNO C15 R, PRJ_NAME C50 R, PRJ_DESC C50 R, PRJ_LOCTN C50 R, PRJ_CLIENT C50 R, "
         "PRJ_MGR C30 R, DMS_VERNO C10 R, SITEMAP_FL C250 R, MAPSTNGRP C5 |"},
    };
    for (const Case& c : cases) {
        pd::DbfTable t;
        t.setDatabaseName(proj.toStdString());
        t.setTableName("X.prj");
        t.createTable(ProjectDescFields(c.required));
        EXPECT_EQ(LayoutOnDisk(proj, "X.prj"), c.layout);
    }
}

TEST_F(ProjectSchemaTest, PerIDTableFamilies)
{
    // Each prefix is joined with the id "00007" to form the file name, giving for example
    // "RNC00007.dbf".
    const std::vector<std::pair<QString, std::string>> cases = {
        {"RNC", "RNC00007.dbf: STN_ID C5 R, CHEM_ID C5 R, CONC C15, UNIT_ID C5 | ByStnID STN_ID, ByChemID CHEM_ID, "
                "ByUnitID UNIT_ID"},
        {"RNG", "RNG00007.dbf: STN_ID C5 R, GWE_DEPTH C15, GWE_ELEV C15, UNIT_ID C5, COMMENT C40 | ByStnID STN_ID, "
                "ByUnitID UNIT_ID"},
        {"GRR", "GRR00007.dbf: CHEM_ID C5 R, CONC C15, UNIT_ID C5 | ByChemID CHEM_ID, ByUnitID UNIT_ID"},
        {"GRS", "GRS00007.dbf: Stn_ID C5 | ByStnID Stn_ID"},
        {"GRC", "GRC00007.dbf: Chem_ID C5 | ByChemID Chem_ID"},
        {"TMS", "TMS00007.dbf: Stn_ID C5, ORDER_FLD I, TEMP_FLD C100, UNIT_ID C5 | ByStnID Stn_ID, ByOrder ORDER_FLD"},
        {"TMF", "TMF00007.dbf: Stn_ID C5, ORDER_FLD I, TEMP_FLD C100, UNIT_ID C5 | ByStnID Stn_ID, ByOrder ORDER_FLD"},
        {"TMC", "TMC00007.dbf: Chem_ID C5, ORDER_FLD I, TEMP_FLD C100, UNIT_ID C5 | ByChemID Chem_ID, "
                "ByOrder ORDER_FLD"},
        {"CRD", "CRD00007.dbf: STN_ID C5 R, CRD_FIELD1 C15, CRD_FIELD2 C15 | ByStnID Stn_ID, ByFld1 CRD_FIELD1, "
                "ByFld2 CRD_FIELD2"},
        {"MCL", "MCL00007.dbf: CHEM_ID C5 R, CONC C15, UNIT_ID C5 R | ByChemID CHEM_ID"},
        {"PNC", "PNC00007.dbf: STN_ID C5 R, CHEM_ID C5, CONC C15, UNIT_ID C5 | ByStnID STN_ID, ByChemID CHEM_ID"},
    };
    // The number of known prefixes must equal the number of cases, so every prefix that can be
    // created has its layout checked here.
    ASSERT_EQ(PerIDTablePrefixes().size(), static_cast<qsizetype>(cases.size()));
    for (const auto& [prefix, layout] : cases) {
        ASSERT_TRUE(CreatePerIDTable(prefix, "00007")) << prefix.toStdString();
        EXPECT_EQ(LayoutOnDisk(proj, prefix + "00007.dbf"), layout);
    }
    // A second creation replaces the table (and its rows).
    MakeTable(proj, "RNC00008.dbf", {Fc("X", 1)}, {}, {{"a"}});
    ASSERT_TRUE(CreatePerIDTable("RNC", "00008"));
    EXPECT_TRUE(Rows(proj, "RNC00008.dbf").empty());
    // Deletion reports success and removes the file from the folder.
    EXPECT_TRUE(DeletePerIDTable("RNC", "00008"));
    EXPECT_FALSE(TableFileExists(proj, "RNC00008.dbf"));

    // Only five-digit ids and known prefixes name a file.
    const int before = FilesIn(proj).size();
    // The rejected ids are too short, a relative path, not all digits, and six digits long. An
    // unknown prefix is refused too, and the unchanged file count shows that no rejected call
    // wrote anything.
    for (const QString& bad : {QString("7"), QString("../../x"), QString("0000a"), QString("000001")})
        EXPECT_FALSE(CreatePerIDTable("RNC", bad)) << bad.toStdString();
    EXPECT_FALSE(CreatePerIDTable("XYZ", "00001"));
    EXPECT_EQ(FilesIn(proj).size(), before);
}
