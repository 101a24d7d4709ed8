#pragma once
// Test helpers of the list editors: a new project (every table of a new
// project, units loaded), a private copy of the example site with its own
// program folder, and readers of stored rows.

#include "ImportUtils.h"
#include "ListEditor.h"
#include "ProjDbTestSupport.h"
#include "ProjRounds.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "ScriptedDialogs.h"
#include "Units.h"
#include "WorkTables.h"

#include "../../testsupport/ProjectCopies.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <set>
#include <tuple>

namespace projdb_test {

// The build folder, above the test programs' folder.
inline QString BuildFolder()
{
    return QCoreApplication::applicationDirPath() + "/..";
}

// The import's columns of the tests: stations (1), the first coordinate (2),
// two chemicals of event 1 (3, 4) and one of event 2 (5), "Overwrite existing
// data".
inline TImportWizardState TwoEventImportState()
{
    TImportWizardState state;
    state.DuplicateOption = 2;
    auto& c = state.ImportColumns;
    c[1].ColType = ImportColStations;
    c[1].TableCol = 1;
    c[2].ColType = ImportColCoords;
    c[2].ItemID = "00001";
    c[2].TableCol = 2;
    for (auto [n, chem, event] : {std::tuple{3, "00002", "00001"}, {4, "00003", "00001"}, {5, "00002", "00002"}}) {
        c[size_t(n)].ColType = ImportColChem;
        c[size_t(n)].ItemID = chem;
        c[size_t(n)].GroupID = event;
        c[size_t(n)].UnitID = "00011";
        c[size_t(n)].TableCol = n;
    }
    return state;
}

class EditorTest : public ProjDbTest {
protected:
    void SetUp() override
    {
        ProjDbTest::SetUp();
        dlg = std::make_unique<pd::ScriptedDialogs>();
    }
    void TearDown() override
    {
        dlg.reset();
        ProjDbTest::TearDown();
    }
    // A new project: every table of a new project in proj, the units loaded.
    void NewProject()
    {
        for (const TTableSchema& t : NewProjectTables())
            CreateTableFromSchema(proj, t);
        bool err = false;
        DefineUnitArrays(err);
        ASSERT_FALSE(err);
        StationCount = ChemicalCount = 0;
    }
    // A private copy of the example site with the program folder's tables,
    // its units loaded; a step that fails fails the test. A test skips first
    // when the build has not written the example (projectcopy::ExampleBuilt).
    void ExampleCopy()
    {
        ASSERT_TRUE(projectcopy::CopyProject(projectcopy::ExampleFolder(), proj));
        ASSERT_NO_THROW(pdtest::copyGlobalTables(prog.toStdString()));
        ProjectFileName = proj + "/AttenuationSite.prj";
        bool err = false;
        DefineUnitArrays(err);
        ASSERT_FALSE(err);
    }
    // The example copy opened through Project > Open.
    void OpenExample()
    {
        ASSERT_NO_FATAL_FAILURE(ExampleCopy());
        dlg->expectFile(ProjectFileName);
        MainForm->PM_Open->trigger();
        ASSERT_TRUE(SiteMapFormIsOpen);
    }
    // Stored rows as "field=value" maps are overkill here: rows joined by "|".
    std::vector<std::string> Stored(const QString& table, const std::string& tag = {})
    {
        return Rows(proj, table, tag);
    }
    // The rows of one of this process's work tables (InsRecs.dbf, ...).
    std::vector<std::string> WorkRows(const QString& table) { return Rows(WorkTableFolder(), table); }
    // The rows of a table whose first field is `key`.
    int RowsWith(const QString& table, int field, const std::string& value)
    {
        int n = 0;
        for (const std::string& r : Stored(table)) {
            std::vector<std::string> parts;
            size_t start = 0;
            for (size_t p; (p = r.find('|', start)) != std::string::npos; start = p + 1)
                parts.push_back(r.substr(start, p - start));
            parts.push_back(r.substr(start));
            if (field < int(parts.size()) && parts[size_t(field)] == value)
                ++n;
        }
        return n;
    }
    // A stored field of the row whose keyField is key; "?" when there is none.
    QString StoredField(const QString& table, const QString& keyField, const QString& key, const QString& field)
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, table, QString());
        t.open();
        const QString v = LocateField(t, keyField, key, true) ? FieldTextTrimmed(t, field) : QStringLiteral("?");
        t.close();
        return v;
    }
    void SetField(const QString& table, const QString& keyField, const QString& key, const QString& field,
                  const QString& value)
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, table, QString());
        t.open();
        ASSERT_TRUE(LocateField(t, keyField, key, true)) << key.toStdString();
        t.edit();
        SetFieldText(t, field, value);
        t.post();
        t.close();
    }
    void AddRow(const QString& table, const std::vector<std::pair<QString, QString>>& values)
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, table, QString());
        t.open();
        t.append();
        for (const auto& [f, v] : values)
            SetFieldText(t, f, v);
        t.post();
        t.close();
    }
    // A station (or chemical) template with its members in order.
    void AddTemplate(bool stations, const QString& id, const QString& name, const QStringList& members)
    {
        AddRow(stations ? "TMP_STN.dbf" : "TMP_CHEM.dbf",
               {{stations ? "TMS_ID" : "TMC_ID", id}, {stations ? "TMS_DESC" : "TMC_DESC", name}, {"DEFAULT", "F"}});
        ASSERT_TRUE(CreatePerIDTable(stations ? "TMS" : "TMC", id));
        for (int i = 0; i < members.size(); ++i)
            AddRow((stations ? "TMS" : "TMC") + id + ".dbf",
                   {{stations ? "STN_ID" : "CHEM_ID", members[i]}, {"ORDER_FLD", QString::number(i + 1)}});
    }
    // In a list editor: `gone` deleted and `added` appended, both posted; one
    // more row typed but not posted; Cancel answered Yes to "Save Posted
    // Updates?"; the window closed.
    void CancelAfterPosting(const TListEditorConfig& config, const QString& gone, const QString& added)
    {
        TListEditor e(config);
        ASSERT_TRUE(e.FormShow());
        ASSERT_TRUE(e.GoToName(gone));
        e.DeleteBtnClick();
        ASSERT_TRUE(e.AppendBtnClick());
        ASSERT_TRUE(e.SetCurrentName(added));
        e.PostBtnClick();
        ASSERT_TRUE(e.AppendBtnClick());
        ASSERT_TRUE(e.SetCurrentName("Not posted"));
        dlg->expectQuestion("Save Posted Updates?", pd::Answer::Yes);
        ASSERT_TRUE(e.CancelBtnClick());
        e.FormClose();
    }
    bool WorkTablesLeft()
    {
        for (const QString& folder : {proj, WorkTableFolder()})
            for (const char* name : {"TEMPTABL.dbf", "InsRecs.dbf", "DelRecs.dbf"})
                if (TableFileExists(folder, name))
                    return true;
        return false;
    }
    std::unique_ptr<pd::ScriptedDialogs> dlg;
};

// A chooser window (events, series) whose Edit Data grids are recorded
// instead of shown.
template <class TForm, class TBase = EditorTest>
class ChooserTestBase : public TBase {
protected:
    void MakeChooser()
    {
        form = std::make_unique<TForm>();
        form->ShowDataGrid = [this](const TColumnGridConfig& c, const QString& caption) {
            grids.push_back(c);
            captions << caption;
        };
    }
    void TearDown() override
    {
        form.reset();
        TBase::TearDown();
    }
    // Picks an entry of the event list as the user does.
    void Choose(int index)
    {
        form->RoundComboBox->setCurrentIndex(index);
        form->RoundComboBoxChange(index);
    }
    std::unique_ptr<TForm> form;
    std::vector<TColumnGridConfig> grids;
    QStringList captions;
};

} // namespace projdb_test
