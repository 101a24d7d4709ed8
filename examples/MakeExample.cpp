// pd_make_example: writes the example project of KALDORIN from its parameter
// file, through the program's own project-creation and table routines.
//
//   pd_make_example --params <file> --bin <program folder> --out <project folder>
//                   [--set "section/key=value"]...
//   pd_make_example <project folder>
//
// The parameters and the program folder default to the build's own (the
// second form writes a private copy of the example wherever the user wants it;
// its base map lies in that folder).
//
// The program folder holds the global tables (CHEMbase, units). The project
// folder is replaced when it holds an earlier example (or is empty); any other
// folder is refused. Exit code 0 on success; every message the program's
// routines show is printed and makes the run fail.

#include "ExampleParams.h"
#include "PlumeModel.h"
#include "SiteBaseMap.h"

#include "DataModules.h"
#include "FirstOrderRates.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "ProjChemicals.h"
#include "ProjGroupings.h"
#include "ProjRounds.h"
#include "ProjRoundsDesc.h"
#include "ProjGWElevRounds.h"
#include "ProjGWElevRoundsDesc.h"
#include "ProjRegions.h"
#include "ProjRegionsDesc.h"
#include "RoundSingleColumn.h"
#include "ProjTemplateItems.h"
#include "ProjCoords.h"
#include "ProjStations.h"
#include "ProgramFolder.h"
#include "ProjectOpen.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisMapUtils.h"
#include "QuorvantisUtils.h"
#include "Units.h"

#include <DialogSeam.h>
#include <crellin.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include <unistd.h>

using namespace example;

namespace {

// An editor refused what the generator typed.
class TCommitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value of a single-column grid: the row's station or chemical id, the
// text as typed, and its unit id.
struct TCellValue {
    QString RowID;
    QString Text;
    QString UnitID;
};

// ---- The station, coordinate and chemical editors, driven without a window --------
// Each list is typed into its editor as a user would (Append, a name, ...) and
// stored with OK; a refusal ends the generation.

[[noreturn]] void EditorRefused(const QString& what)
{
    // Throws rather than returning; main's std::exception handler prints the text and ends the run
    // with exit code 1.
    throw TCommitError(what.toStdString());
}

// The ids of the given names in a stored list.
QStringList IDsOfNames(const QString& table, const QString& idField, const QString& nameField,
                       const QStringList& names)
{
    // Opened without a tag; each name is then found with LocateField on its trimmed text.
    pd::DbfTable t;
    SetTableProperties(t, ProjectFolder(), table, QString());
    OpenTable(t, TableOpenError);
    if (TableOpenError)
        EditorRefused("cannot open " + table);
    QStringList ids;
    for (const QString& n : names) {
        if (!LocateField(t, nameField, n.trimmed(), true))
            EditorRefused(n + " was not stored in " + table);
        // The ids follow the order of names, so callers pair them with their own lists by index. A
        // name that was not stored stops the run.
        ids << FieldTextTrimmed(t, idField);
    }
    t.close();
    return ids;
}

QStringList StoreStationsThroughEditor(const QStringList& names)
{
    TListEditor editor(StationListEditorConfig());
    // Each name is typed into a newly appended row. The stored ids are read back from STATIONS.dbf
    // by name after OK.
    if (!editor.FormShow())
        EditorRefused("the station list editor did not open");
    for (const QString& n : names)
        if (!editor.AppendBtnClick() || !editor.SetCurrentName(n))
            EditorRefused("the station list editor refused " + n);
    const bool ok = editor.OKBtnClick();
    // The editor is closed even when OK failed, before the refusal is thrown.
    editor.FormClose();
    if (!ok)
        EditorRefused("the station list was not stored");
    return IDsOfNames("STATIONS.dbf", "STN_ID", "STN_NAME", names);
}

void StoreCoordsThroughEditor(const std::vector<std::pair<QString, std::pair<QString, QString>>>& coords,
                              const QString& lengthUnitID)
{
    TCoordsEditor editor;
    if (!editor.FormShow())
        EditorRefused("the coordinates editor did not open");
    for (const auto& c : coords)
        if (!editor.SetCoords(c.first, c.second.first, c.second.second))
            EditorRefused("the coordinates editor refused station " + c.first);
    // LengthUnitID is indexed from 1 to LengthUnitCount while LengthUnitIndex counts from 0, hence
    // i - 1. If no unit matches, the index keeps the editor's own value.
    for (int i = 1; i <= LengthUnitCount; ++i)
        if (LengthUnitID[size_t(i)].trimmed() == lengthUnitID)
            editor.LengthUnitIndex = i - 1;
    // The position of template "00000" in the editor's list; indexOf gives -1 when it is not
    // offered.
    editor.TemplateIndex = int(editor.TemplateIDs.indexOf("00000"));
    const bool ok = editor.OKBtnClick();
    editor.FormClose();
    if (!ok)
        EditorRefused("the coordinates were not stored");
}

// The templates manager's New with the name typed into its name dialog, then
// the member editor opened by New: "Sort Alphabetically" cleared unless the
// template is sorted, each member included in turn, OK. Type 0 stations, 1
// chemicals, 2 flowpaths. The template's id.
QString StoreTemplateThroughEditors(int type, const QString& name, const QStringList& memberIDs, bool sorted)
{
    // Template mode and the type go into the shared GrpState() before the manager is made. The
    // member hook reads CurrentGrpSorted from that state, and the new template's id is read back
    // from CurrentGrpID.
    GroupingsFormMode = QStringLiteral("TEMPLATE");
    GrpState().Mode = GroupingsFormMode;
    GrpState().TypeIndex = type;
    TGroupingsManager manager;
    manager.CreateSettingsForNewGroupType();
    // The name is checked against the manager's other names first, so a refused name fails with
    // its own message.
    if (!TGroupingsManager::CheckItemName(name, manager.OtherNames(true), GrpState().GrpTypeName))
        EditorRefused("the templates manager refused " + name);
    bool stored = false;
    // The hook stands in for the member editor window that New opens. It reports through stored
    // whether that editor's OK stored the members.
    manager.OpenMemberEditor = [&] {
        TGrpItemsEditor editor(true);
        editor.Sorted = GrpState().CurrentGrpSorted;
        if (!editor.DefineItemListArrays())
            return false;
        editor.FillSrcDestListBoxes();
        editor.SetSorted(sorted);
        for (const QString& id : memberIDs) {
            // The source line is looked up again for each member. If more than one line holds the
            // id, the last one is used.
            int line = -1;
            for (size_t i = 0; i < editor.SrcMap.size(); ++i)
                if (editor.Items[size_t(editor.SrcMap[i])].ID == id)
                    line = int(i);
            if (line < 0)
                EditorRefused("the template editor does not offer " + id);
            editor.SetSrcSelected(line, true);
            editor.StnIncludeBtnClick();
        }
        stored = editor.OKBtnClick();
        // The editor's final sorted flag is written back to the shared state.
        GrpState().CurrentGrpSorted = editor.Sorted;
        return stored;
    };
    // Both New and the member editor must succeed before the manager's OK commits the template.
    if (!manager.NewEntry(name) || !stored)
        EditorRefused("the template " + name + " was not stored");
    manager.OKBtnClick();
    return GrpState().CurrentGrpID;
}

// The event list editor: each event appended with its name and date, OK.
// The events' ids in the order given.
QStringList StoreEventsThroughEditor(const std::vector<std::pair<QString, QString>>& events)
{
    TListEditor editor(RoundListEditorConfig());
    if (!editor.FormShow())
        EditorRefused("the event list editor did not open");
    QStringList names;
    for (const auto& [name, date] : events) {
        // The name and date are typed together into RNC_DESC and RNC_SDATE of the appended row.
        if (!editor.AppendBtnClick() || !editor.SetCurrentFields({{"RNC_DESC", name}, {"RNC_SDATE", date}}))
            EditorRefused("the event list editor refused " + name);
        names << name;
    }
    const bool ok = editor.OKBtnClick();
    editor.FormClose();
    if (!ok)
        EditorRefused("the event list was not stored");
    // Ids are read back from RND_CHEM.dbf by description, in the order of events.
    return IDsOfNames("RND_CHEM.dbf", "RNC_ID", "RNC_DESC", names);
}

// One value typed into the event grid: station, text, unit id.
struct TTypedValue {
    QString StnID, Text, UnitID;
};

// The event chooser with the event chosen and "Edit Data": the grid with
// chemical columns over every station, each column typed in turn (Next
// stores it), OK; then Close.
void StoreEventDataThroughGrid(const QString& eventID, const std::map<QString, std::vector<TTypedValue>>& columns)
{
    TProjRoundsForm chooser;
    bool stored = false;
    // Stands in for the grid window that "Edit Data" opens. It sets stored only when the grid's OK
    // succeeds.
    chooser.ShowDataGrid = [&](const TColumnGridConfig& config, const QString&) {
        TColumnGrid grid(config);
        if (!grid.FormShow())
            EditorRefused("the event grid did not open");
        const QStringList ids = grid.ColumnIDs();
        for (int i = 0; i < ids.size(); ++i) {
            // Before each column after the first, Next stores the column just typed. A column with
            // no values is still passed with Next, but nothing is typed in it.
            if (i > 0 && !grid.NextBtnClick())
                EditorRefused("the event grid did not store a column");
            const auto it = columns.find(ids[i]);
            if (it == columns.end())
                continue;
            for (const TTypedValue& v : it->second) {
                // The grid takes unit names, so each unit id is turned into its trimmed
                // concentration unit name.
                const QString unit = GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, v.UnitID).trimmed();
                if (!grid.SetRowFields(v.StnID, {{"CONC", v.Text}, {"UNIT_NAME", unit}}))
                    EditorRefused("the event grid refused " + v.Text);
            }
        }
        stored = grid.OKBtnClick();
    };
    chooser.FormShow();
    // The chooser's RoundIDs follow the combo box's order. The change handler is called directly
    // after the index is set.
    const int index = int(chooser.RoundIDs.indexOf(eventID));
    if (index < 0)
        EditorRefused("the event chooser does not offer " + eventID);
    chooser.RoundComboBox->setCurrentIndex(index);
    chooser.RoundComboBoxChange(index);
    chooser.DataBtnClick();
    chooser.CloseBtnClick();
    // stored stays false if the grid never opened or its OK failed, and that is caught only after
    // Close.
    if (!stored)
        EditorRefused("the event data were not stored");
}

// The groundwater-elevation event list editor: each event appended with its
// name and date, OK. The events' ids in the order given.
QStringList StoreGWEventsThroughEditor(const std::vector<std::pair<QString, QString>>& events)
{
    TListEditor editor(GWElevRoundListEditorConfig());
    if (!editor.FormShow())
        EditorRefused("the groundwater-elevation event list editor did not open");
    QStringList names;
    for (const auto& [name, date] : events) {
        // The name and date are typed into RNG_DESC and RNG_SDATE of the appended row.
        if (!editor.AppendBtnClick() || !editor.SetCurrentFields({{"RNG_DESC", name}, {"RNG_SDATE", date}}))
            EditorRefused("the groundwater-elevation event list editor refused " + name);
        names << name;
    }
    const bool ok = editor.OKBtnClick();
    editor.FormClose();
    if (!ok)
        EditorRefused("the groundwater-elevation event list was not stored");
    return IDsOfNames("RND_GWE.dbf", "RNG_ID", "RNG_DESC", names);
}

// A single-column grid (regional series, MCLs, elevations): each value typed
// with its unit, OK.
void StoreSingleColumnThroughGrid(const TColumnGridConfig& config, const std::vector<TCellValue>& values)
{
    TColumnGrid grid(config);
    if (!grid.FormShow())
        EditorRefused("the grid did not open");
    for (const TCellValue& v : values) {
        // Grids flagged with LengthUnits take length unit names; every other grid takes
        // concentration unit names.
        const QString unit = config.LengthUnits
                                 ? GetUnitNameFromID(LengthUnitName, LengthUnitID, LengthUnitCount, v.UnitID).trimmed()
                                 : GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, v.UnitID).trimmed();
        // The value goes into the field the grid's configuration names, and the unit into
        // UNIT_NAME.
        if (!grid.SetRowFields(v.RowID, {{config.ValueField, v.Text}, {"UNIT_NAME", unit}}))
            EditorRefused("the grid refused " + v.Text);
    }
    if (!grid.OKBtnClick())
        EditorRefused("the grid's values were not stored");
}

// A chooser (regional series or groundwater-elevation events) with the item
// chosen and "Edit Data": the grid typed and stored with OK; then Close.
void StoreThroughChooser(TProjRoundsForm& chooser, const QString& id, const std::vector<TCellValue>& values)
{
    bool stored = false;
    chooser.ShowDataGrid = [&](const TColumnGridConfig& config, const QString&) {
        // StoreSingleColumnThroughGrid throws on any refusal, so reaching the next line means the
        // values were stored.
        StoreSingleColumnThroughGrid(config, values);
        stored = true;
    };
    chooser.FormShow();
    const int index = int(chooser.RoundIDs.indexOf(id));
    if (index < 0)
        EditorRefused("the chooser does not offer " + id);
    chooser.RoundComboBox->setCurrentIndex(index);
    chooser.RoundComboBoxChange(index);
    chooser.DataBtnClick();
    chooser.CloseBtnClick();
    if (!stored)
        EditorRefused("the chooser did not open the grid of " + id);
}

// The regional series list editor: the series appended, OK; its id.
QString StoreRegionThroughEditor(const QString& name)
{
    TListEditor editor(RegionListEditorConfig());
    if (!editor.FormShow())
        EditorRefused("the regional series list editor did not open");
    if (!editor.AppendBtnClick() || !editor.SetCurrentName(name))
        EditorRefused("the regional series list editor refused " + name);
    const bool ok = editor.OKBtnClick();
    editor.FormClose();
    if (!ok)
        EditorRefused("the regional series list was not stored");
    // The single name yields a one-element list, and front() is its id.
    return IDsOfNames("GRP_REG.dbf", "GRR_ID", "GRR_DESC", {name}).front();
}


struct TNewChemical {
    // The short name and unit are typed into the editor. GlobalID and LongName are used only for
    // the CHEMbase link.
    QString ShortName, GlobalID, LongName, UnitID;
};

QStringList StoreChemicalsThroughEditor(const std::vector<TNewChemical>& chemicals)
{
    TListEditor editor(ChemicalListEditorConfig());
    if (!editor.FormShow())
        EditorRefused("the chemical list editor did not open");
    QStringList names;
    for (const auto& c : chemicals) {
        names << c.ShortName;
        if (!editor.AppendBtnClick())
            EditorRefused("the chemical list editor refused a row");
        // The short name and default unit typed, then the CHEMbase link.
        const QString unit = GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, c.UnitID).trimmed();
        if (!editor.SetCurrentFields({{"CHEM_SNAME", c.ShortName}, {"UNIT_NAME", unit}}))
            EditorRefused("the chemical list editor refused " + c.ShortName);
        // A blank GlobalID or "00000" leaves the chemical unlinked. Otherwise the row is found
        // again by short name and linked to a one-entry list at index 0.
        if (!c.GlobalID.trimmed().isEmpty() && c.GlobalID.trimmed() != "00000") {
            TCHEMbaseList link;
            link.GlobalIDs << c.GlobalID;
            link.ShortNames << c.ShortName;
            link.LongNames << c.LongName;
            link.UnitIDs << c.UnitID;
            if (!editor.GoToName(c.ShortName) || !LinkCurrentChemical(editor, link, 0, false))
                EditorRefused("the chemical list editor did not link " + c.ShortName);
        }
    }
    const bool ok = editor.OKBtnClick();
    editor.FormClose();
    if (!ok)
        EditorRefused("the chemical list was not stored");
    // Ids are read from CHEMLIST.dbf by short name, in the order chemicals were given.
    return IDsOfNames("CHEMLIST.dbf", "CHEM_ID", "CHEM_SNAME", names);
}

// Messages of the program's routines go to stderr and fail the run.
class TConsoleDialogs : public pd::DialogSeam {
public:
    // Counts every message and request. main fails the run when it is above 0 at the end, even if
    // every step returned success.
    int Count = 0;
    void message(pd::MessageKind, const QString& text, const QString&) override { Report(text); }
    // Every question is answered Cancel.
    pd::Answer question(pd::MessageKind, const QString& text, pd::Buttons, const QString&) override
    {
        Report(text);
        return pd::Answer::Cancel;
    }
    // Every input, folder, font, colour and print request returns false from Report, so each
    // counts as cancelled.
    bool input(const QString&, const QString& prompt, QString&) override { return Report(prompt); }
    pd::FileDialogResult file(const pd::FileDialogRequest& r) override
    {
        Report(r.title);
        // An empty result: no file chosen.
        return {};
    }
    bool folder(const QString& title, QString&) override { return Report(title); }
    bool font(const QString& title, QFont&, QColor*) override { return Report(title); }
    bool color(const QString& title, QColor&) override { return Report(title); }
    bool print(QPrinter*) override { return Report("print"); }
    bool printerSetup(QPrinter*) override { return Report("printer setup"); }

private:
    bool Report(const QString& text)
    {
        ++Count;
        std::fprintf(stderr, "pd_make_example: message: %s\n", qPrintable(text));
        return false;
    }
};

[[noreturn]] void Fail(const QString& text)
{
    // Caught by main, which prints the text and returns 1.
    throw std::runtime_error(text.toStdString());
}

struct TChem {
    // Points into Params.Sections; it stays valid because the sections are not changed after
    // Setup.
    const TParamSection* P = nullptr;
    QString Role;               // chain, chloride, tracer, geochem, property
    QString GlobalID, ShortName, LongName, UnitID, ParamID;
    // -1 means the value was not read: a property, a missing entry, or a field ReadNumber could
    // not parse.
    double MolWeight = -1, Koc = -1;
    int Halogens = 0;
    // Set only for non-properties; properties keep 1.
    double ToMgL = 1;           // 1 unit of the chemical in mg/L
    // Position in Model.Chain; -1 for every chemical whose role is not chain.
    int ChainIndex = -1;
    QString ID;                 // project CHEM_ID
    // ReadChemical stops after CHEMbase for this parameter id, so a property has no molecular
    // weight, Koc or halogen count.
    bool IsProperty() const { return ParamID == "00003"; }
};

struct TWell {
    QString Name;
    // Along and Across lie in the flow frame from the source; X and Y are the rounded map
    // coordinates.
    double Along = 0, Across = 0, X = 0, Y = 0;
    // The 1-based chemistry event from which the well is sampled.
    int FirstEvent = 1;
    QString ID;
};

struct TEvent {
    QString Name, Date, ID;
    // Years since FirstDate, the earliest date in either event list.
    double Years = 0;
};

double ReadNumber(const pd::DbfTable& t, const char* field)
{
    bool ok = false;
    const double v = FieldTextTrimmed(t, field).toDouble(&ok);
    // -1 for text that is not a number. Callers treat values of 0 or less as missing.
    return ok ? v : -1.0;
}

// CHEMbase names and unit, CHB00001/CHB00002 molecular weight, Koc and halogens.
void ReadChemical(TChem& c)
{
    pd::DbfTable t;
    SetTableProperties(t, GlobalFolder(), "CHEMbase.dbf", "ByChemID");
    OpenTable(t, TableOpenError);
    if (TableOpenError)
        Fail("CHEMbase.dbf cannot be opened (build the target seed_global_tables first)");
    // The chemical is looked up by its global id through the ByChemID tag. An unknown id stops the
    // run.
    if (!t.findKey({c.GlobalID.toStdString()}))
        Fail(QStringLiteral("CHEMbase has no chemical %1 (%2)").arg(c.GlobalID, c.P->Name));
    c.ShortName = FieldTextTrimmed(t, "SHORT_NAME");
    c.LongName = FieldTextTrimmed(t, "LONG_NAME");
    c.UnitID = FieldTextTrimmed(t, "D_UNITID");
    c.ParamID = FieldTextTrimmed(t, "PARAM_ID");
    t.close();
    if (c.ParamID == "00003")
        return;
    // Parameter id 00001 reads CHB00001.dbf and any other reads CHB00002.dbf.
    SetTableProperties(t, GlobalFolder(), c.ParamID == "00001" ? "CHB00001.dbf" : "CHB00002.dbf", "ByChemID");
    OpenTable(t, TableOpenError);
    if (TableOpenError)
        Fail("the CHEMbase property tables cannot be opened");
    // A chemical absent from the property table keeps -1 for MW and Koc and 0 halogens, without
    // failing.
    if (t.findKey({c.GlobalID.toStdString()})) {
        c.MolWeight = ReadNumber(t, "MW");
        c.Koc = ReadNumber(t, "KOC");
        if (t.hasField("NHALOGENS"))
            c.Halogens = std::max(0, static_cast<int>(ReadNumber(t, "NHALOGENS")));
    }
    t.close();
}

// Three significant digits, as a laboratory reports them.
QString Sig3(double v)
{
    // Zero, negative and NaN values all give "0".
    if (!(v > 0))
        return "0";
    const int e = static_cast<int>(std::floor(std::log10(v)));
    const int dec = std::max(0, 2 - e);
    const double scale = std::pow(10.0, 2 - e);
    const double r = std::round(v * scale) / scale;
    // e is the decimal exponent. 0.04567 has e = -2, so it keeps 4 decimals and prints "0.0457".
    // 1234 has e = 3, so it keeps 0 decimals, scale is 0.1, and it prints "1230".
    return QString::number(r, 'f', dec);
}

QString Plain(double v)
{
    // Up to 10 significant digits without trailing zeros: 0.5 gives "0.5" and 3.0 gives "3".
    return QString::number(v, 'g', 10);
}

QStringList SplitList(const QString& text)
{
    QStringList out;
    // "MW-1; ;MW-2 " gives MW-1 and MW-2: parts are trimmed and blank ones dropped.
    for (const QString& s : text.split(';'))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

bool IsYes(const QString& text)
{
    const QString t = text.trimmed().toLower();
    // Only yes, true or 1 count as yes, ignoring case and blanks; anything else is no.
    return t == "yes" || t == "true" || t == "1";
}

// Replaces an earlier example (a folder with our .prj, or an empty one).
void PrepareFolder(const QString& folder, const QString& prjName)
{
    QDir dir(folder);
    if (dir.exists()) {
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // A folder is replaced only when it is empty or holds the .prj name (case ignored), and
        // then it is removed in full.
        bool ours = entries.isEmpty();
        for (const QString& e : entries)
            if (e.compare(prjName, Qt::CaseInsensitive) == 0)
                ours = true;
        if (!ours)
            Fail(QStringLiteral("%1 holds files but no %2; not replaced").arg(folder, prjName));
        if (!dir.removeRecursively())
            Fail(QStringLiteral("cannot remove %1").arg(folder));
    }
    // mkpath also creates missing parent folders, and it covers a folder that did not exist.
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("cannot create %1").arg(folder));
}

// Uses ProjectFolder() and ProjectFileName, so Write must set ProjectFileName first.
void CreateProject(const TParamSection& site)
{
    const QString folder = ProjectFolder();
    TTableSchema prj;
    prj.Name = QFileInfo(ProjectFileName).fileName();
    prj.Fields = ProjectDescFields(TProjDescRequired::None);
    CreateTableFromSchema(folder, prj);
    pd::DbfTable t;
    SetTableProperties(t, folder, prj.Name, QString());
    OpenTable(t, TableOpenError);
    if (TableOpenError)
        Fail("cannot open the new .prj");
    // The .prj table holds a single row. project_name is required and throws when missing; the
    // other fields fall back to empty text.
    t.append();
    SetFieldText(t, "PRJ_REFNO", site.Text("reference", QString()));
    SetFieldText(t, "PRJ_NAME", site.Text("project_name"));
    SetFieldText(t, "PRJ_DESC", site.Text("description", QString()));
    SetFieldText(t, "PRJ_LOCTN", site.Text("location", QString()));
    SetFieldText(t, "PRJ_CLIENT", site.Text("client", QString()));
    SetFieldText(t, "PRJ_MGR", site.Text("manager", QString()));
    SetFieldText(t, "DMS_VERNO", CurrentDatabaseVersion);
    SetFieldText(t, "SITEMAP_FL", RangeSelectionText(TRangeSelectionSettings{0, 1, 0, 0}));
    t.post();
    t.close();
    // The remaining project tables are created empty after the .prj row is posted.
    for (const TTableSchema& s : NewProjectTables())
        CreateTableFromSchema(folder, s);
}

struct TGenerator {
    // Setup must run before Write: Write, WriteModel and WriteAnswers read the chemicals, wells,
    // events and model that Setup fills.
    TExampleParams Params;
    TPlumeModel Model;
    std::vector<TChem> Chems;
    std::vector<TWell> Wells;
    std::vector<TEvent> ChemEvents, GWEvents;
    double GradientAngle = 0;   // radians, flow direction counter-clockwise from east
    double SourceX = 0, SourceY = 0;
    double Gradient = 0, HeadAtSource = 0;
    QDate FirstDate;
    // Filled by Write as each template is stored and read by WriteModel.
    std::map<QString, QString> TemplateIDs;   // by template name

    TChem& ChemByName(const QString& name)
    {
        // A chemical matches by its section name or its CHEMbase short name, ignoring case; the
        // first match wins.
        for (auto& c : Chems)
            if (c.P->Name.compare(name, Qt::CaseInsensitive) == 0 ||
                c.ShortName.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        Fail(QStringLiteral("no chemical named %1").arg(name));
    }
    TWell& WellByName(const QString& name)
    {
        for (auto& w : Wells)
            if (w.Name.compare(name, Qt::CaseInsensitive) == 0)
                return w;
        Fail(QStringLiteral("no well named %1").arg(name));
    }

    void Setup();
    void Write(const QString& outFolder);
    QString Value(const TChem& c, const TWell& w, double years, TNoise& noise) const;
    void WriteAnswers(const QString& path) const;
    double HeadAt(double x, double y) const;
    void WriteHeadGrid(const QString& path) const;
    void WriteModel(const QString& path, const QString& baseMap, const QString& grid, double mapX0, double mapX1,
                    double mapY0, double mapY1) const;
};

void TGenerator::Setup()
{
    const TParamSection& site = Params.Section("site");
    const TParamSection& aq = Params.Section("aquifer");
    SourceX = site.Number("source_easting");
    SourceY = site.Number("source_northing");
    // Degrees are turned into radians, measured counter-clockwise from east.
    GradientAngle = site.Number("flow_direction") * M_PI / 180.0;

    const double K = aq.Number("hydraulic_conductivity");   // m/d
    Gradient = aq.Number("hydraulic_gradient");
    const double ne = aq.Number("effective_porosity");
    const double nt = aq.Number("total_porosity");
    const double rho = aq.Number("bulk_density");
    const double foc = aq.Number("foc");
    HeadAtSource = aq.Number("head_at_source");
    // K in m/d times the gradient over porosity gives m/d, and 365.25 turns it into m/yr. K 10, i
    // 0.005 and n_e 0.25 give 0.2 m/d, which is 73.05 m/yr.
    Model.SeepageVelocity = K * Gradient / ne * 365.25;     // m/yr
    Model.AlphaX = aq.Number("longitudinal_dispersivity");
    Model.AlphaY = aq.Number("transverse_dispersivity");
    Model.SourceWidth = aq.Number("source_width");
    // These three keys are optional and default to 0.
    Model.DilutionLength = aq.Number("dilution_length", 0);
    Model.RedoxLength = aq.Number("redox_length", 0);
    Model.SourceDecay = aq.Number("source_decay", 0);

    // Chemicals keep file order. ChainIndex follows the order of the chain sections, so the chain
    // runs parent first as listed.
    for (const TParamSection* p : Params.OfType("chemical")) {
        TChem c;
        c.P = p;
        c.GlobalID = p->Text("id");
        c.Role = p->Text("role").toLower();
        ReadChemical(c);
        if (!c.IsProperty())
            c.ToMgL = ConvertConcString("1", c.UnitID, "00010");
        if (c.Role == "chain") {
            TChainSpecies s;
            s.Name = c.ShortName.toStdString();
            // The model works in mg/L, so the source value is converted with ToMgL.
            s.SourceConc = p->Number("source") * c.ToMgL;
            s.Rate = p->Number("rate");
            // R = 1 + Koc rho foc / n_t. Koc 100, rho 1.7, foc 0.001 and n_t 0.3 give R = 1.567;
            // without a Koc, R is 1.
            s.Retardation = c.Koc > 0 ? 1.0 + c.Koc * rho * foc / nt : 1.0;
            s.MolWeight = c.MolWeight;
            s.Halogens = c.Halogens;
            if (s.MolWeight <= 0)
                Fail(QStringLiteral("CHEMbase gives no molecular weight for %1").arg(c.ShortName));
            c.ChainIndex = static_cast<int>(Model.Chain.size());
            Model.Chain.push_back(s);
        } else if (c.Role == "chloride") {
            // CHEMbase's molecular weight is used when it is above 0, otherwise 35.45.
            Model.ChlorideMolWeight = c.MolWeight > 0 ? c.MolWeight : 35.45;
        } else if (c.Role != "tracer" && c.Role != "geochem" && c.Role != "property") {
            Fail(QStringLiteral("[chemical %1]: unknown role %2").arg(p->Name, c.Role));
        }
        Chems.push_back(c);
    }
    // Called once the whole chain has been added.
    Model.Prepare();

    const double ca = std::cos(GradientAngle), sa = std::sin(GradientAngle);
    for (const TParamSection* p : Params.OfType("well")) {
        TWell w;
        w.Name = p->Name;
        // along points downflow and across 90° counter-clockwise from it. With angle 0, along 100
        // and across 20 give X = SourceX + 100 and Y = SourceY + 20.
        const double along = p->Number("along"), across = p->Number("across");
        // Map coordinates to 0.1 m, as surveyed; the model then uses the rounded position.
        w.X = std::round((SourceX + along * ca - across * sa) * 10.0) / 10.0;
        w.Y = std::round((SourceY + along * sa + across * ca) * 10.0) / 10.0;
        // The rounded map position is rotated back, so model values match the stored coordinates.
        w.Along = (w.X - SourceX) * ca + (w.Y - SourceY) * sa;
        w.Across = -(w.X - SourceX) * sa + (w.Y - SourceY) * ca;
        // Defaults to 1: the well is sampled from the first event.
        w.FirstEvent = p->Integer("first_event", 1);
        Wells.push_back(w);
    }

    auto readEvents = [this](const QString& type, std::vector<TEvent>& out) {
        for (const TParamSection* p : Params.OfType(type))
            for (const QString& e : p->All("event")) {
                const QStringList parts = e.split(';');
                // Exactly two parts are required, so an event name cannot contain ';'.
                if (parts.size() != 2)
                    Fail(QStringLiteral("[%1]: event needs \"name ; yyyy-mm-dd\": %2").arg(type, e));
                TEvent ev;
                ev.Name = parts[0].trimmed();
                ev.Date = parts[1].trimmed();
                const QDate d = QDate::fromString(ev.Date, "yyyy-MM-dd");
                if (!d.isValid())
                    Fail(QStringLiteral("[%1]: not a date: %2").arg(type, ev.Date));
                // FirstDate ends up as the earliest date across both lists.
                if (!FirstDate.isValid() || d < FirstDate)
                    FirstDate = d;
                out.push_back(ev);
            }
    };
    readEvents("chemistry_events", ChemEvents);
    readEvents("groundwater_events", GWEvents);
    // Years can only be computed after both lists are read, when FirstDate is final. 365 days give
    // 0.9993.
    for (auto* list : {&ChemEvents, &GWEvents})
        for (auto& ev : *list)
            ev.Years = FirstDate.daysTo(QDate::fromString(ev.Date, "yyyy-MM-dd")) / 365.25;
}

QString TGenerator::Value(const TChem& c, const TWell& w, double years, TNoise& noise) const
{
    const TParamSection& p = *c.P;
    // The noise percentage is a fraction of 1: 20 gives 0.2.
    const double sd = Params.Section("noise").Number("concentration_percent") / 100.0;
    const double x = w.Along, y = w.Across;
    if (c.IsProperty()) {
        const double bg = p.Number("background"), plume = p.Number("plume");
        // RedoxZone weights the value between background and plume.
        double v = bg + (plume - bg) * Model.RedoxZone(x, y, years);
        const double amp = p.Number("seasonal_amplitude", 0);
        if (amp != 0) {
            // The sample's date is FirstDate plus the years, rounded to whole days.
            const QDate d = FirstDate.addDays(static_cast<qint64>(std::round(years * 365.25)));
            const double peak = p.Number("seasonal_peak_month", 8);
            // Months are taken as 30 days. The cosine is 1 on the 1st of the peak month: with peak
            // 8, 16 August gives 8.0 - 7.5 = 0.5 months and a factor of cos(2π × 0.5 / 12) =
            // 0.966.
            v += amp * std::cos(2 * M_PI * ((d.month() - 0.5 + (d.day() - 1) / 30.0) - (peak - 0.5)) / 12.0);
        }
        // Normal() is drawn even when noise is 0, so every value takes exactly one draw and later
        // values do not shift with the noise settings.
        v += p.Number("noise", 0) * noise.Normal();
        // Properties are printed with the given decimals, default 1, and no detection limit.
        return QString::number(v, 'f', p.Integer("decimals", 1));
    }
    double v = 0;
    // Chain and chloride model values are in mg/L and are divided by ToMgL to return to the
    // chemical's unit. The tracer value is added as the model gives it, and geochem uses the redox
    // weighting.
    if (c.Role == "chain")
        v = Model.ChainConc(static_cast<std::size_t>(c.ChainIndex), x, y, years) / c.ToMgL;
    else if (c.Role == "chloride")
        v = p.Number("background") + Model.ReleasedChloride(x, y, years) / c.ToMgL;
    else if (c.Role == "tracer")
        v = p.Number("background", 0) + Model.TracerConc(p.Number("source"), x, y, years);
    else
        v = p.Number("background") + (p.Number("plume") - p.Number("background")) * Model.RedoxZone(x, y, years);
    // The noise multiplies by a lognormal factor: sd 0.2 with a draw of 1 gives × e^0.2 = 1.221.
    v *= std::exp(sd * noise.Normal());
    const double dl = p.Number("detection_limit");
    // Below the limit the text is "<" and the limit: 0.5 gives "<0.5".
    if (v < dl)
        return "<" + Plain(dl);
    return Sig3(v);
}

void TGenerator::Write(const QString& outFolder)
{
    const TParamSection& site = Params.Section("site");
    const QString prjName = site.Text("prj_file");
    PrepareFolder(outFolder, prjName);
    // ProjectFileName is set before CreateProject and every editor, all of which work on the
    // project it names.
    ProjectFileName = QDir(outFolder).absoluteFilePath(prjName);
    CreateProject(site);

    // Stations and coordinates.
    QStringList names;
    for (const auto& w : Wells)
        names << w.Name;
    const QStringList stnIDs = StoreStationsThroughEditor(names);
    std::vector<std::pair<QString, std::pair<QString, QString>>> coords;
    for (std::size_t i = 0; i < Wells.size(); ++i) {
        // IDsOfNames keeps the order of names, so ids pair with Wells by index.
        Wells[i].ID = stnIDs[static_cast<int>(i)];
        // Coordinates are typed with one decimal, matching the 0.1 m rounding in Setup.
        coords.push_back({Wells[i].ID, {QString::number(Wells[i].X, 'f', 1), QString::number(Wells[i].Y, 'f', 1)}});
    }
    StoreCoordsThroughEditor(coords, QStringLiteral("00022"));

    // Chemicals and their limits.
    std::vector<TNewChemical> newChems;
    for (const auto& c : Chems)
        newChems.push_back({c.ShortName, c.GlobalID, c.LongName, c.UnitID});
    const QStringList chemIDs = StoreChemicalsThroughEditor(newChems);
    for (std::size_t i = 0; i < Chems.size(); ++i)
        Chems[i].ID = chemIDs[static_cast<int>(i)];
    // The grids list the chemicals in natural name order.
    std::vector<const TChem*> chemOrder;
    for (const auto& c : Chems)
        chemOrder.push_back(&c);
    // GetAlphaOrderString gives the natural order keys; a stable sort keeps file order for equal
    // keys.
    std::stable_sort(chemOrder.begin(), chemOrder.end(), [](const TChem* a, const TChem* b) {
        return GetAlphaOrderString(a->ShortName) < GetAlphaOrderString(b->ShortName);
    });
    std::vector<TCellValue> limits;
    // Only chemicals with an mcl key get a row in the MCL grid.
    for (const TChem* c : chemOrder)
        if (c->P->Has("mcl"))
            limits.push_back({c->ID, c->P->Text("mcl"), c->UnitID});
    StoreSingleColumnThroughGrid(MCLGridConfig(), limits);
    // As the project window does after the grid.
    CreateGeneralTempTable();
    DeleteTempTable();

    // Templates, through the templates manager and the template member editor.
    auto makeTemplates = [this](const QString& type, int typeIndex) {
        for (const TParamSection* p : Params.OfType(type)) {
            QStringList members;
            for (const QString& m : SplitList(p->Text("members")))
                members << (typeIndex == 1 ? ChemByName(m).ID : WellByName(m).ID);
            TemplateIDs[p->Name] =
                StoreTemplateThroughEditors(typeIndex, p->Name, members, IsYes(p->Text("sorted", "no")));
        }
    };
    makeTemplates("station_template", 0);
    makeTemplates("chemical_template", 1);
    makeTemplates("flowpath_template", 2);

    // Chemistry events: the list, then each event's data entered column by
    // column (chemicals in name order, stations in name order).
    std::vector<std::pair<QString, QString>> evRows;
    for (const auto& e : ChemEvents)
        evRows.emplace_back(e.Name, e.Date);
    const QStringList evIDs = StoreEventsThroughEditor(evRows);
    std::vector<const TWell*> wellOrder;
    for (const auto& w : Wells)
        wellOrder.push_back(&w);
    std::stable_sort(wellOrder.begin(), wellOrder.end(), [](const TWell* a, const TWell* b) {
        return GetAlphaOrderString(a->Name) < GetAlphaOrderString(b->Name);
    });
    // One seeded stream serves every chemistry value and then every head value. A given seed
    // always yields the same project, provided the parameters are unchanged.
    TNoise noise(static_cast<std::uint64_t>(site.Number("seed")));
    for (std::size_t e = 0; e < ChemEvents.size(); ++e) {
        ChemEvents[e].ID = evIDs[static_cast<int>(e)];
        // Values are drawn in file order (events, wells, chemicals) so that
        // the data do not depend on the order of entry.
        std::map<std::pair<const TWell*, const TChem*>, QString> values;
        // Values are drawn in file order and only then regrouped by name order for entry.
        for (const auto& w : Wells) {
            // e counts from 0 and FirstEvent from 1: FirstEvent 3 skips events 0 and 1.
            if (w.FirstEvent > static_cast<int>(e) + 1)
                continue;
            for (const auto& c : Chems)
                values[{&w, &c}] = Value(c, w, ChemEvents[e].Years, noise);
        }
        std::map<QString, std::vector<TTypedValue>> columns;
        // Columns are keyed by chemical id, with rows in well name order. A chemical with no
        // sampled well has no entry, and the grid passes its column over.
        for (const TChem* c : chemOrder)
            for (const TWell* w : wellOrder) {
                auto it = values.find({w, c});
                if (it != values.end())
                    columns[c->ID].push_back({w->ID, it->second, c->UnitID});
            }
        StoreEventDataThroughGrid(ChemEvents[e].ID, columns);
    }

    // Groundwater elevations, consistent with the uniform flow field.
    const TParamSection& aq = Params.Section("aquifer");
    std::vector<std::pair<QString, QString>> gwRows;
    for (const auto& e : GWEvents)
        gwRows.emplace_back(e.Name, e.Date);
    const QStringList gwIDs = StoreGWEventsThroughEditor(gwRows);
    for (std::size_t e = 0; e < GWEvents.size(); ++e) {
        GWEvents[e].ID = gwIDs[static_cast<int>(e)];
        const QDate d = QDate::fromString(GWEvents[e].Date, "yyyy-MM-dd");
        // The seasonal head term peaks on high_water_day (default 90) over a period of 365.25
        // days; the amplitude defaults to 0.
        const double season =
            aq.Number("seasonal_head_amplitude", 0) *
            std::cos(2 * M_PI * (d.dayOfYear() - aq.Number("high_water_day", 90)) / 365.25);
        std::vector<TCellValue> elevs;
        for (const TWell* w : wellOrder) {
            // A well is left out while its first chemistry event is more than 7 days after this
            // date. With that event on 10 June, a groundwater event on 1 June skips the well, but
            // one on 5 June includes it.
            if (w->FirstEvent > 1 && QDate::fromString(ChemEvents[static_cast<std::size_t>(w->FirstEvent) - 1].Date,
                                                       "yyyy-MM-dd") > d.addDays(7))
                continue;
            // The head falls by the gradient along the flow and is typed with two decimals:
            // HeadAtSource 100, gradient 0.005 and along 200 give 99.00 before season and noise.
            const double h = HeadAtSource - Gradient * w->Along + season + aq.Number("head_noise", 0) * noise.Normal();
            elevs.push_back({w->ID, QString::number(h, 'f', 2), QStringLiteral("00022")});
        }
        // A new chooser is made for each event.
        TProjGWElevRoundsForm chooser;
        StoreThroughChooser(chooser, GWEvents[e].ID, elevs);
    }

    // Regional background series.
    for (const TParamSection* p : Params.OfType("regional")) {
        const QString id = StoreRegionThroughEditor(p->Name);
        std::vector<TCellValue> vals;
        std::vector<const TChem*> members;
        for (const QString& m : SplitList(p->Text("chemicals")))
            members.push_back(&ChemByName(m));
        std::stable_sort(members.begin(), members.end(), [](const TChem* a, const TChem* b) {
            return GetAlphaOrderString(a->ShortName) < GetAlphaOrderString(b->ShortName);
        });
        for (const TChem* member : members) {
            const TChem& c = *member;
            const double bg = c.P->Number("background");
            // Background values are formatted like samples but without noise: properties get their
            // decimals, and the others get "<" with the limit or three significant digits.
            vals.push_back({c.ID, c.IsProperty() ? QString::number(bg, 'f', c.P->Integer("decimals", 1))
                                                 : (bg < c.P->Number("detection_limit")
                                                        ? "<" + Plain(c.P->Number("detection_limit"))
                                                        : Sig3(bg)),
                            c.UnitID});
        }
        TProjRegionsForm chooser;
        StoreThroughChooser(chooser, id, vals);
    }

    // The base map, converted as the project window does when it is chosen,
    // and the site map settings.
    const QString dxf = QDir(outFolder).absoluteFilePath(site.Text("basemap_file"));
    if (!WriteSiteDxf(dxf, {SourceX, SourceY}))
        Fail(QStringLiteral("cannot write %1").arg(dxf));
    const QByteArray dxfPath = QFile::encodeName(dxf);
    // dxf_2_bin returns 1 on success and writes the extents file beside the drawing, with the same
    // name and the extension .ext.
    if (dxf_2_bin(dxfPath.constData()) != 1)
        Fail(QStringLiteral("dxf_2_bin could not convert %1").arg(dxf));
    const QString ext = dxf.left(dxf.lastIndexOf('.')) + ".ext";
    double x0, x1, y0, y1;
    // The extents serve both the site map settings and the model's map window.
    if (!SiteMapExtents(ext, x0, x1, y0, y1))
        Fail(QStringLiteral("cannot read %1").arg(ext));
    if (!WriteSiteMapSettings(outFolder, dxf, x0, x1, y0, y1, DefaultPanOffset, QStringLiteral("00000")))
        Fail("cannot write SiteMap.set");

    // The groundwater-elevation grid and the example model beside the project.
    const QString grid = QDir(outFolder).absoluteFilePath("GWElevations.grd");
    // The grid must exist before WriteModel, which reads its range with GetGRDproperties.
    WriteHeadGrid(grid);
    WriteModel(QDir(outFolder).absoluteFilePath("AttenuationSite.QV"), dxf, grid, x0, x1, y0, y1);

    WriteAnswers(QDir(outFolder).absoluteFilePath("ExpectedResults.txt"));
}

// The steady head field without seasons or noise.
double TGenerator::HeadAt(double x, double y) const
{
    // The distance downflow from the source, so the head is HeadAtSource at the source and falls
    // by Gradient per metre.
    const double along = (x - SourceX) * std::cos(GradientAngle) + (y - SourceY) * std::sin(GradientAngle);
    return HeadAtSource - Gradient * along;
}

// A DSAA grid of 10 m around the wells with 150 m to spare, rows from the
// south, an empty line between rows (as every grid reader takes it). The
// nodes lie half a step off the source, so that no node holds a contour
// level exactly.
void TGenerator::WriteHeadGrid(const QString& path) const
{
    // The bounding box of the rounded well positions.
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const auto& w : Wells) {
        xmin = std::min(xmin, w.X), xmax = std::max(xmax, w.X);
        ymin = std::min(ymin, w.Y), ymax = std::max(ymax, w.Y);
    }
    const double step = 10, spare = 150;
    // Both edges are snapped to nodes at SourceX or SourceY plus 5 plus a multiple of 10. With
    // SourceX 1000, down(823) is 825 and up(1177) is 1185, so a margin can shrink by up to 5 m.
    auto down = [&](double v, double s0) { return s0 + std::floor((v - s0) / step) * step + step / 2; };
    auto up = [&](double v, double s0) { return s0 + std::ceil((v - s0) / step) * step + step / 2; };
    xmin = down(xmin - spare, SourceX), xmax = up(xmax + spare, SourceX);
    ymin = down(ymin - spare, SourceY), ymax = up(ymax + spare, SourceY);
    // lround absorbs floating error in the division, and the + 1 counts both end nodes.
    const int nx = static_cast<int>(std::lround((xmax - xmin) / step)) + 1;
    const int ny = static_cast<int>(std::lround((ymax - ymin) / step)) + 1;
    double zmin = 1e300, zmax = -1e300;
    QByteArray rows;
    // j = 0 is the southern row at ymin, and y rises with j.
    for (int j = 0; j < ny; ++j) {
        QStringList row;
        for (int i = 0; i < nx; ++i) {
            const double z = HeadAt(xmin + i * step, ymin + j * step);
            zmin = std::min(zmin, z), zmax = std::max(zmax, z);
            row << QString::number(z, 'f', 4);
        }
        // A CR LF before every row after the first, plus one after each row, leaves one empty line
        // between rows.
        if (j > 0)
            rows += "\r\n";
        rows += row.join(' ').toLatin1() + "\r\n";
    }
    QByteArray text = "DSAA\r\n";
    // The header gives the node counts, then the x, y and z ranges.
    text += QStringLiteral("%1 %2\r\n%3 %4\r\n%5 %6\r\n%7 %8\r\n")
                .arg(nx)
                .arg(ny)
                .arg(Plain(xmin), Plain(xmax), Plain(ymin), Plain(ymax))
                .arg(QString::number(zmin, 'f', 4), QString::number(zmax, 'f', 4))
                .toLatin1();
    QFile f(path);
    // A short write counts as failure as much as a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text + rows) != text.size() + rows.size())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

// The example model: the chain from the source along the flow, the wells of
// the flowpath template associated with their cell blocks.
void TGenerator::WriteModel(const QString& path, const QString& baseMap, const QString& grid, double mapX0,
                            double mapX1, double mapY0, double mapY1) const
{
    const TParamSection& aq = Params.Section("aquifer");
    // The settings below are written into the model's globals, which WriteModelFile writes out at
    // the end.
    InitializeModelGlobals(baseMap);
    ModelConcUnitID = QStringLiteral("00010");
    ModelLengthUnitID = QStringLiteral("00022");
    ModelTimeUnitID = QStringLiteral("00106");
    ModelChemTemplateID = QStringLiteral("00000");
    // Only the template named Chlorinated Ethenes replaces "00000"; its id is in TemplateIDs
    // because Write stored every chemical template.
    for (const TParamSection* p : Params.OfType("chemical_template"))
        if (p->Name == QLatin1String("Chlorinated Ethenes"))
            ModelChemTemplateID = TemplateIDs.at(p->Name);

    ::SourceX = SourceX;
    ::SourceY = SourceY;
    // The model grid is fixed here, and DeriveModelGlobals runs after it is set.
    GridLength = 500;
    GridCellCount = 100;
    GridWidth = 60;
    GridHeight = 10;
    DeriveModelGlobals();

    // Velocity by K, i and n in m/d.
    VelocityInputMode = 0;
    Conductivity = aq.Number("hydraulic_conductivity");
    ::Gradient = aq.Number("hydraulic_gradient");
    EffectivePorosity = aq.Number("effective_porosity");
    // Here the velocity is in m/d, unlike Model.SeepageVelocity, which is in m/yr.
    Velocity = Conductivity * ::Gradient / EffectivePorosity;
    VelocityLengthUnitID = QStringLiteral("00022");
    VelocityTimeUnitID = QStringLiteral("00133");
    Dispersivity = aq.Number("longitudinal_dispersivity");
    Diffusion = 0;
    RetardationIncluded = true;
    Foc = aq.Number("foc");
    BulkDensity = aq.Number("bulk_density");
    TotalPorosity = aq.Number("total_porosity");
    SimulationTime = 30;
    TimeStep = 0;

    // chain is ordered by ChainIndex. Species n in ModelSpecies, counted from 1, is chain[n - 1].
    std::vector<const TChem*> chain(Model.Chain.size());
    for (const auto& c : Chems)
        if (c.ChainIndex >= 0)
            chain[static_cast<std::size_t>(c.ChainIndex)] = &c;
    ModelSpeciesCount = static_cast<int>(chain.size());
    for (int n = 1; n <= ModelSpeciesCount; ++n) {
        const TChem& c = *chain[static_cast<std::size_t>(n - 1)];
        const TChainSpecies& s = Model.Chain[static_cast<std::size_t>(n - 1)];
        InitializeModelSpecies(n, ModelSpecies, ModelConcUnitID);
        TModelSpeciesSpec& m = ModelSpecies[static_cast<std::size_t>(n)];
        // The title the model editor gives the solute.
        m.Title = QStringLiteral("%1.  %2 (Co = %3 %4)")
                      .arg(n)
                      .arg(c.ShortName, FloatToText4(s.SourceConc),
                           GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, ModelConcUnitID).trimmed());
        m.ChemID = c.ID;
        m.ChemName = c.ShortName;
        m.Defined = true;
        m.SourceConc = s.SourceConc;
        m.SourceOffTime = UndefinedReal;
        m.MW = c.MolWeight;
        m.Koc = c.Koc > 0 ? c.Koc : 0.0;
        m.Transformation = true;
        // The rate is stored with the opposite sign to the chain's rate.
        m.Rate = -s.Rate;
        m.SorbedDegradation = true;
        // Each species names the next one in the chain as its daughter; the last names none.
        if (n < ModelSpeciesCount) {
            m.DaughterID = chain[static_cast<std::size_t>(n)]->ID;
            m.DaughterName = chain[static_cast<std::size_t>(n)]->ShortName;
        }
        m.Halogen = false;
        m.NHalogens = 0;
    }

    // The wells of the flowpath template at their distance along the flow.
    for (const TParamSection* p : Params.OfType("flowpath_template")) {
        if (p->Name != QLatin1String("Plume Axis"))
            continue;
        for (const QString& name : SplitList(p->Text("members"))) {
            const TWell* w = nullptr;
            for (const auto& ww : Wells)
                if (ww.Name.compare(name, Qt::CaseInsensitive) == 0)
                    w = &ww;
            // Wells that are missing, upgradient of the source or beyond GridLength get no cell
            // block.
            if (!w || w->Along < 0 || w->Along > GridLength)
                continue;
            const int block = GetCellBlockNumber(GridCellCount, GridLength, w->Along);
            // The count rises only when the block was still "00000", so a second well in the same
            // block replaces the first without being counted twice.
            if (CellStnAssocs[static_cast<std::size_t>(block)].StnID == QLatin1String("00000"))
                ++StnAssocCount;
            CellStnAssocs[static_cast<std::size_t>(block)] = {w->ID, w->Along};
        }
    }

    // Contours of the head grid every 0.5 m and the flowpath along them, grid blocks shown.
    int nx = 0, ny = 0;
    double gx0, gx1, gy0, gy1, z0 = 0, z1 = 0;
    if (!GetGRDproperties(grid, nx, ny, gx0, gx1, gy0, gy1, z0, z1))
        Fail(QStringLiteral("cannot read %1").arg(grid));
    ShowGWContours = true;
    ContourGridFile = grid;
    ContourInterval = 0.5;
    // Levels at least half an interval inside the grid's range, so that each
    // crosses more than a corner cell.
    ContourMin = std::ceil((z0 + ContourInterval / 2) / ContourInterval) * ContourInterval;
    // With z0 95.3 and z1 104.1 the levels run from 96.0 (ceil of 95.55 / 0.5 = 192 steps) to
    // 103.5 (floor of 103.85 / 0.5 = 207 steps).
    ContourMax = std::floor((z1 - ContourInterval / 2) / ContourInterval) * ContourInterval;
    FlowpathOption = 2;
    FlowpathGridFile = grid;
    FlowpathAngle = GradientAngle;
    DomainDisplayOption = 3;
    ModelMapTitle = Params.Section("site").Text("project_name");
    ModelMapXMin = mapX0, ModelMapXMax = mapX1, ModelMapYMin = mapY0, ModelMapYMax = mapY1;
    ExpandExtents(0.15, ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax);

    // The save times lie within SimulationTime, which is 30.
    const std::vector<double> saveTimes{1, 10, 30};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !WriteModelFile(f, saveTimes))
        Fail(QStringLiteral("cannot write %1").arg(path));
}

void TGenerator::WriteAnswers(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        Fail(QStringLiteral("cannot write %1").arg(path));
    QTextStream out(&f);
    // Model.SeepageVelocity is in m/yr; V / 365.25 below gives it in m/d.
    const double V = Model.SeepageVelocity;
    out << "Expected results of the example site (noise-free model values)\n"
        << "Generated by pd_make_example from its parameter file; see the comments there.\n\n";
    out << "Seepage velocity V = K i / n_e = " << Plain(V) << " m/yr (" << Plain(V / 365.25) << " m/d)\n";
    out << "Flow direction " << Plain(GradientAngle * 180 / M_PI) << " deg counter-clockwise from east; "
        << "hydraulic gradient " << Plain(Gradient) << "\n\n";
    out << "Chain species: rate lambda (1/yr), R = 1 + Koc rho_b foc / n, vc = V/R (m/yr),\n"
           "gamma = (1 - sqrt(1 + 4 ax lambda R / V)) / (2 ax) (1/m): the slope of ln C with\n"
           "distance that the species' own term has, before dilution.\n";
    for (const auto& s : Model.Chain)
        out << "  " << QString::fromStdString(s.Name).leftJustified(16) << " lambda " << Plain(s.Rate) << "  R "
            << Plain(s.Retardation) << "  vc " << Plain(V / s.Retardation) << "  gamma " << Plain(s.Gamma)
            << "  lambda*R " << Plain(s.Rate * s.Retardation) << "\n";

    // The flowpath template's wells, on the first chemistry event.
    const TParamSection* fp = nullptr;
    for (const TParamSection* p : Params.OfType("flowpath_template"))
        fp = fp ? fp : p;
    // Without a flowpath or a chain, only the velocity and species lines are written.
    if (!fp || Model.Chain.empty())
        return;
    std::vector<const TWell*> flow;
    // Wells are taken in member order, and names that match no well are skipped.
    for (const QString& m : SplitList(fp->Text("members")))
        for (const auto& w : Wells)
            if (w.Name.compare(m, Qt::CaseInsensitive) == 0)
                flow.push_back(&w);
    const TChem* tracer = nullptr;
    for (const auto& c : Chems)
        if (c.Role == "tracer")
            tracer = &c;
    out << "\nFlowpath template \"" << fp->Name << "\", first event, noise-free (chemical units):\n";
    out << "  well       distance_m";
    for (const auto& s : Model.Chain)
        out << "  " << QString::fromStdString(s.Name).rightJustified(14);
    if (tracer)
        out << "  " << tracer->ShortName.rightJustified(14);
    out << "\n";
    std::vector<double> dist;
    std::vector<std::vector<double>> conc(Model.Chain.size());
    std::vector<double> tr;
    for (const TWell* w : flow) {
        // The straight-line distance from the first flowpath well, not the distance along the
        // flow.
        const double d = std::hypot(w->X - flow.front()->X, w->Y - flow.front()->Y);
        dist.push_back(d);
        out << "  " << w->Name.leftJustified(10) << QString::number(d, 'f', 1).rightJustified(11);
        for (std::size_t i = 0; i < Model.Chain.size(); ++i) {
            const TChem* c = nullptr;
            for (const auto& cc : Chems)
                if (cc.ChainIndex == static_cast<int>(i))
                    c = &cc;
            // Noise-free values at the first event date (years 0), in the chemical's own unit.
            const double v = Model.ChainConc(i, w->Along, w->Across, 0) / c->ToMgL;
            conc[i].push_back(v);
            out << "  " << QString::number(v, 'g', 6).rightJustified(14);
        }
        if (tracer) {
            const double t = Model.TracerConc(tracer->P->Number("source"), w->Along, w->Across, 0) +
                             tracer->P->Number("background", 0);
            tr.push_back(t);
            out << "  " << QString::number(t, 'g', 6).rightJustified(14);
        }
        out << "\n";
    }
    const auto& parent = Model.Chain.front();
    const double vc = V / parent.Retardation;
    out << "\nParent " << QString::fromStdString(parent.Name) << ":\n";
    out << "  true first-order rate lambda           = " << Plain(parent.Rate) << " /yr\n";
    // gamma is negative, so -Gamma is its magnitude.
    out << "  rate without dispersion, vc*|gamma|    = " << Plain(vc * -parent.Gamma) << " /yr\n";
    if (tracer && flow.size() >= 2) {
        out << "  tracer-corrected well pairs (retardation on), k = -ln(Cb AF / Ca) / (x / vc):\n";
        // Each pair's travel time is the distance step over vc. The downgradient value is scaled
        // by the tracer attenuation factor between the two wells.
        for (std::size_t i = 1; i < flow.size(); ++i)
            out << "    " << flow[i - 1]->Name << " -> " << flow[i]->Name << ": "
                << Plain(TracerWellPairRate(QStringLiteral("00136"), QStringLiteral("00106"),
                                            (dist[i] - dist[i - 1]) / vc, conc[0][i - 1],
                                            conc[0][i] * TracerAttenuationFactor(tr[i - 1], tr[i], false, 0, 0)))
                << " /yr\n";
    }
    if (flow.size() >= 2) {
        const double m = LogSlope(dist, conc[0]);
        std::vector<double> corrected;
        // Each value is scaled by the first tracer over the well's tracer, which removes dilution:
        // a tracer falling from 100 to 50 doubles the value.
        for (std::size_t i = 0; i < flow.size(); ++i)
            corrected.push_back(tracer ? conc[0][i] * tr.front() / tr[i] : conc[0][i]);
        const double mc = LogSlope(dist, corrected);
        out << "  slope of ln C over distance (raw)            = " << Plain(m) << " /m\n";
        out << "  slope of ln C over distance (tracer-corrected) = " << Plain(mc) << " /m\n";
        out << "  tracer rate from the corrected slope, vc*m     = " << Plain(vc * mc) << " /yr\n";
        // The formula rate is reported from both slopes, raw and tracer-corrected.
        out << "  Buscheck-Alcantar, rate window formula -vc/(4a)((1-2a m)^2-1) = vc m (1 - a m):\n"
            << "    raw slope       = " << Plain(BuscheckRateFromSlope(vc, Model.AlphaX, m))
            << " /yr (dilution included)\n"
            << "    corrected slope = " << Plain(BuscheckRateFromSlope(vc, Model.AlphaX, mc))
            << " /yr (equals -lambda)\n";
    }
    out << "\nSequential tool: with the total rates measured in the groundwater's time frame\n"
           "(retardation off), its degradation rates are -lambda*R of each species (column above).\n";
}

} // namespace

int main(int argc, char** argv)
{
    // Runs without a display unless a platform is already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // A private runtime folder, so that Qt does not warn during the build.
        const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/pd_make_example-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QFile::setPermissions(QString::fromLocal8Bit(dir), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    QApplication app(argc, argv);
    QString paramsPath, binDir, outFolder;
    QStringList overrides;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // An option followed by a value consumes it. An option with nothing after it, a second
        // bare folder or an unknown option prints the usage and returns 2.
        if (i + 1 < args.size() && (a == "--params" || a == "--bin" || a == "--out" || a == "--set")) {
            const QString v = args[++i];
            if (a == "--params")
                paramsPath = v;
            else if (a == "--bin")
                binDir = v;
            else if (a == "--out")
                outFolder = v;
            else
                overrides << v;
        } else if (!a.startsWith("--") && outFolder.isEmpty()) {
            outFolder = a;
        } else {
            std::fprintf(stderr, "usage: pd_make_example [--params <file>] [--bin <program folder>] "
                                 "[--out] <project folder> [--set \"section/key=value\"]...\n");
            return 2;
        }
    }
#ifdef PD_EXAMPLE_PARAMS_DEFAULT
    // A build that defines these macros makes --params and --bin optional.
    if (paramsPath.isEmpty())
        paramsPath = QString::fromUtf8(PD_EXAMPLE_PARAMS_DEFAULT);
#endif
#ifdef PD_PROGRAM_FOLDER_DEFAULT
    if (binDir.isEmpty())
        binDir = QString::fromUtf8(PD_PROGRAM_FOLDER_DEFAULT);
#endif
    if (paramsPath.isEmpty() || binDir.isEmpty() || outFolder.isEmpty()) {
        std::fprintf(stderr, "pd_make_example: --params, --bin and --out are required\n");
        return 2;
    }

    TConsoleDialogs dialogs;
    // Installed before any program routine runs, so every message is counted, and removed before
    // dialogs goes out of scope.
    pd::installDialogs(&dialogs);
    SetBuiltInDefaults();
    pd::setProgramFolderOverride(QDir(binDir).absolutePath());
    ProjBaseDM = new TProjBaseDM;
    GlobalBaseDM = new TGlobalBaseDM;
    DozaRorDM = new TDozaRorDM;
    int rc = 0;
    try {
        TGenerator g;
        g.Params.Load(paramsPath);
        // Overrides apply in command-line order, so a later --set of the same key wins.
        for (const QString& o : overrides)
            g.Params.Override(o);
        // The unit tables are needed before Setup, which converts units through them.
        DefineUnitArrays(TableOpenError);
        if (TableOpenError)
            Fail("the unit tables of the program folder cannot be read (build seed_global_tables first)");
        g.Setup();
        g.Write(QDir(outFolder).absolutePath());
        // The project must open as the program opens it.
        if (!LoadProjectArrays())
            Fail("the generated project does not load");
        if (dialogs.Count > 0)
            Fail(QStringLiteral("%1 message(s) shown while writing the example").arg(dialogs.Count));
        std::printf("pd_make_example: wrote %s\n", qPrintable(ProjectFileName));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pd_make_example: %s\n", e.what());
        rc = 1;
    }
    pd::installDialogs(nullptr);
    return rc;
}
