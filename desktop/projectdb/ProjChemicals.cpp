/*
 * Configures the generic list editor for the project chemical table CHEMLIST.dbf and adds a
 * CHEMbase panel that copies a chosen chemical's global ID, long name and, for the properties
 * class, its unit into the current row. ChemicalListEditorConfig supplies the table, the scratch
 * layout and tags, the messages, the association tables and the hooks; the scratch hook fills in
 * unit names, the row hook turns the unit name back into D_UNITID, and the commit hook reloads the
 * project chemical arrays. The form loads one CHEMbase class into CHEMbase on showing and whenever
 * a class is picked. Link and Remove Link change the current row only through the editor's
 * SetCurrentFields.
 */
#include "ProjChemicals.h"

#include "DbfGrid.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "PropertyUtilityHooks.h"
#include "RefreshFlags.h"
#include "Units.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The single window, created lazily by GetProjChemicalsForm; its destructor clears this pointer
// when it points at that window.
TProjChemicalsForm* ProjChemicalsForm = nullptr;

namespace {

// Looks up the display name of a concentration unit by its ID in the shared unit arrays, trimmed.
QString UnitNameOf(const QString& id)
{
    return GetUnitNameFromID(::ConcUnitName, ConcUnitID, ConcUnitCount, id).trimmed();
}

// A blank or "00000" global ID counts as having no CHEMbase link.
bool Unlinked(const QString& gChemID)
{
    const QString g = gChemID.trimmed();
    return g.isEmpty() || g == QLatin1String("00000");
}

// The unit of a row: the id of the unit named, else the default unit.
bool PrepareChemicalRow(pd::DbfTable& t)
{
    // Maps the typed UNIT_NAME back to an ID. If the lookup gives blank or "00000", the default
    // unit is used and UNIT_NAME is rewritten, so the name and D_UNITID always agree.
    QString id = GetUnitIDFromName(ConcUnitName, ConcUnitID, ConcUnitCount,
                                   FieldTextTrimmed(t, QStringLiteral("UNIT_NAME")));
    if (id.trimmed().isEmpty() || id == QLatin1String("00000")) {
        id = DefaultConcUnitID;
        SetFieldText(t, QStringLiteral("UNIT_NAME"), UnitNameOf(id));
    }
    SetFieldText(t, QStringLiteral("D_UNITID"), id.trimmed());
    // Always true, so this hook never refuses a row.
    return true;
}

// Every scratch row shows its unit's name; rows without a unit get the default.
void PrepareChemicalScratch(pd::DbfTable& t)
{
    for (t.first(); !t.eof(); t.next()) {
        // Each scratch row is edited and posted in turn. An unlinked row also loses CHEM_LNAME, so
        // a long name never shows without a link.
        t.edit();
        const QString unit = FieldTextTrimmed(t, QStringLiteral("D_UNITID"));
        if (!unit.isEmpty() && unit != QLatin1String("00000")) {
            SetFieldText(t, QStringLiteral("UNIT_NAME"), UnitNameOf(unit));
        } else {
            SetFieldText(t, QStringLiteral("D_UNITID"), DefaultConcUnitID);
            SetFieldText(t, QStringLiteral("UNIT_NAME"), UnitNameOf(DefaultConcUnitID));
        }
        if (Unlinked(FieldText(t, QStringLiteral("G_CHEMID"))))
            SetFieldText(t, QStringLiteral("CHEM_LNAME"), QString());
        t.post();
    }
}

} // namespace

TListEditorConfig ChemicalListEditorConfig()
{
    using T = pd::DbfFieldType;
    TListEditorConfig c;
    c.TableName = "CHEMLIST.dbf";
    c.IDField = "CHEM_ID";
    c.NameField = "CHEM_SNAME";
    c.IDTag = "ByChemID";
    c.NameTag = "ByChemAN";
    c.ScratchFields = {ScratchField("CHEM_ID", T::Character, 5, true),
                       ScratchField("CHEM_SNAME", T::Character, 30, true),
                       ScratchField("CHEM_LNAME", T::Character, 75), ScratchField("CHEM_MW", T::Character, 15),
                       ScratchField("G_CHEMID", T::Character, 5), ScratchField("D_UNITID", T::Character, 5),
                       ScratchField("ALPH_ORD", T::Character, 100), ScratchField("SELECT_FLD", T::Logical, 1),
                       ScratchField("FILTER_FLD", T::Logical, 1), ScratchField("UNIT_NAME", T::Character, 15)};
    // ByChemAN indexes ALPH_ORD and is also the NameTag, so the name order comes from ALPH_ORD
    // rather than from CHEM_SNAME.
    c.ScratchTags = {{"ByChemID", "CHEM_ID"}, {"ByChemNM", "CHEM_SNAME"}, {"ByChemAN", "ALPH_ORD"}};
    c.BlankNameMessage = "Warning - Chemical names must not be left blank.";
    c.RestoreQuestion = "Restore Chemical %1?";
    c.SortQuestion = "You must Post all database updates prior to Sorting the stations list.  Do you wish to "
                     "Post the updates?";
    c.NotFoundMessage = "ERROR - Table Association File: %1; Chemical: %2; Chemical ID: %3";
    c.PerIDKeyField = "CHEM_ID";
    c.PerIDTag = "ByChemID";
    c.InsertTables = {{"ChmA_RNC.dbf", "ID_FLD", "RNC", true},
                      {"ChmA_TMC.dbf", "ID_FLD", "TMC", false},
                      {"ChmA_GRR.dbf", "ID_FLD", "GRR", true},
                      {"ChmA_MCL.dbf", "ID_FLD", "MCL", true},
                      {"ChmA_GRC.dbf", "ID_FLD", "GRC", false}};
    // The same five association tables serve both inserting and deleting.
    c.DeleteTables = c.InsertTables;
    c.RefreshCategory = rcChemicals;
    c.IndexOnDefault = &ChemEditorIndexOn;
    c.ItemCount = &ChemicalCount;
    c.PrepareRow = PrepareChemicalRow;
    c.PrepareScratch = PrepareChemicalScratch;
    // Deleted chemicals are first taken out of the properties, then the arrays are rebuilt from
    // the committed table.
    c.AfterCommit = [] {
        RemoveDeletedChemicalsFromProperties();
        DefineProjectChemicalArrays(TableOpenError);
    };
    return c;
}

bool LoadCHEMbaseClass(int k, TCHEMbaseList& list)
{
    // The list is reset first, so a failed open leaves it empty.
    list = {};
    // Class index k is stored as PARAM_ID k+1; for example, k = 2 gives IntToIDString(3).
    const QString paramID = IntToIDString(k + 1);
    pd::DbfTable t;
    SetTableProperties(t, GlobalFolder(), QStringLiteral("CHEMbase.dbf"), QStringLiteral("ByChemAN"));
    OpenTable(t, TableOpenError);
    if (TableOpenError)
        return false;
    // The whole table is scanned in ByChemAN order, and rows of other classes are skipped.
    for (t.first(); !t.eof(); t.next()) {
        if (FieldTextTrimmed(t, QStringLiteral("PARAM_ID")) != paramID)
            continue;
        // When the 10000th entry is reached, the message shows once and the scan stops, leaving
        // the list at exactly MaxCHEMbaseListEntries.
        if (list.GlobalIDs.size() >= MaxCHEMbaseListEntries) {
            ShowMessage(QStringLiteral("The CHEMbase list shows at most %1 chemicals of one class; the "
                                       "others are left out.")
                            .arg(MaxCHEMbaseListEntries));
            break;
        }
        list.GlobalIDs << FieldTextTrimmed(t, QStringLiteral("G_CHEMID"));
        list.ShortNames << FieldTextTrimmed(t, QStringLiteral("SHORT_NAME"));
        // LONG_NAME and D_UNITID may be absent from the table. A blank entry is then pushed, so
        // the four lists stay aligned by index.
        list.LongNames << (t.hasField("LONG_NAME") ? FieldTextTrimmed(t, QStringLiteral("LONG_NAME")) : QString());
        list.UnitIDs << (t.hasField("D_UNITID") ? FieldTextTrimmed(t, QStringLiteral("D_UNITID")) : QString());
    }
    CloseAndClearIndex(t);
    return true;
}

bool LinkCurrentChemical(TListEditor& editor, const TCHEMbaseList& list, int entry, bool properties)
{
    // QListWidget::currentRow gives -1 when nothing is selected, which lands here.
    if (entry < 0 || entry >= list.GlobalIDs.size()) {
        ShowMessage(QStringLiteral("Please select a chemical from the CHEMbase list."));
        return false;
    }
    std::vector<std::pair<QString, QString>> values = {{"G_CHEMID", list.GlobalIDs[entry].trimmed()},
                                                        {"CHEM_LNAME", list.LongNames[entry].trimmed()}};
    // A unit is copied only for the properties class; other classes keep the row's unit.
    if (properties) {
        const QString unit = list.UnitIDs[entry].trimmed();
        values.emplace_back("D_UNITID", unit);
        values.emplace_back("UNIT_NAME", UnitNameOf(unit));
    }
    return editor.SetCurrentFields(values);
}

void RemoveCurrentChemicalLink(TListEditor& editor)
{
    pd::DbfTable& s = editor.ScratchTable();
    // Does nothing when the scratch table is closed or is browsing with no current row.
    if (!s.active() || (s.state() == pd::DbfState::Browse && (s.isEmpty() || s.eof())))
        return;
    // An already unlinked row is left alone, so no needless edit is started.
    if (Unlinked(FieldText(s, QStringLiteral("G_CHEMID"))))
        return;
    editor.SetCurrentFields({{"G_CHEMID", QString()}, {"CHEM_LNAME", QString()}});
}

TProjChemicalsForm::TProjChemicalsForm(QWidget* parent)
    : TListEditorForm(ChemicalListEditorConfig(), "Number of Project Chemicals:", parent)
{
    setObjectName("ProjChemicalsForm");
    setWindowTitle("Project Chemical List");
    // The grid comes from the base form; this is only an alias for it.
    ChemicalsDBGrid = Grid;
    ChemicalsDBGrid->setObjectName("ChemicalsDBGrid");

    CHEMbaseGroupBox = new QGroupBox("CHEMbase Chemical List");
    CHEMbaseGroupBox->setObjectName("CHEMbaseGroupBox");
    auto* v = new QVBoxLayout(CHEMbaseGroupBox);
    ListItemsComboBox = new QComboBox;
    ListItemsComboBox->setObjectName("ListItemsComboBox");
    ListItemsComboBox->addItems({"organic chemicals", "inorganic chemicals", "properties"});
    ChemicalListBox = new QListWidget;
    ChemicalListBox->setObjectName("ChemicalListBox");
    SelectBtn = new QPushButton("Link");
    SelectBtn->setObjectName("SelectBtn");
    SelectBtn->setToolTip("Create link between project database and CHEMbase properties for chemical selected above");
    RemoveLinkBtn = new QPushButton("Remove Link");
    RemoveLinkBtn->setObjectName("RemoveLinkBtn");
    RemoveLinkBtn->setToolTip("Remove link between project database and CHEMbase properties");
    v->addWidget(ListItemsComboBox);
    v->addWidget(ChemicalListBox, 1);
    v->addWidget(SelectBtn);
    v->addWidget(RemoveLinkBtn);
    // The CHEMbase panel sits beside the grid in the base form's main row.
    MainRow->addWidget(CHEMbaseGroupBox);

    // activated fires only on a user's choice, not on setCurrentIndex in AfterFormShow, which
    // reloads the list itself.
    connect(ListItemsComboBox, &QComboBox::activated, this, [this] { UpdateChemicalListBox(); });
    connect(ChemicalListBox, &QListWidget::itemDoubleClicked, this, [this] { SelectCHEMbaseChemical(); });
    connect(SelectBtn, &QPushButton::clicked, this, &TProjChemicalsForm::SelectCHEMbaseChemical);
    connect(RemoveLinkBtn, &QPushButton::clicked, this, &TProjChemicalsForm::RemoveLinkBtnClick);
    resize(1024, 520); // the grid's three columns without a scroll bar
}

TProjChemicalsForm::~TProjChemicalsForm()
{
    if (ProjChemicalsForm == this)
        ProjChemicalsForm = nullptr;
}

void TProjChemicalsForm::SetGridColumns()
{
    QStringList units;
    for (int i = 1; i <= ConcUnitCount; ++i)
        units << ConcUnitName[size_t(i)].trimmed();
    ChemicalsDBGrid->SetColumns({{"CHEM_SNAME", "Short Name", 100, false, {}},
                                 {"UNIT_NAME", "Default Units", 80, false, units},
                                 {"CHEM_LNAME", "CHEMbase Long Name", 425, true, {}}});
}

void TProjChemicalsForm::AfterFormShow()
{
    // Every showing starts again at the organic class.
    ListItemsComboBox->setCurrentIndex(0);
    UpdateChemicalListBox();
}

void TProjChemicalsForm::UpdateChemicalListBox()
{
    ChemicalListBox->clear();
    // An empty combo gives index -1, which is clamped to class 0. A failed load leaves CHEMbase
    // empty, and so the list box is empty.
    LoadCHEMbaseClass(std::max(0, ListItemsComboBox->currentIndex()), CHEMbase);
    ChemicalListBox->addItems(CHEMbase.ShortNames);
}

void TProjChemicalsForm::SelectCHEMbaseChemical()
{
    // Index 2 is the properties class, the only one that also links the unit.
    LinkCurrentChemical(Editor(), CHEMbase, ChemicalListBox->currentRow(), ListItemsComboBox->currentIndex() == 2);
}

void TProjChemicalsForm::RemoveLinkBtnClick()
{
    RemoveCurrentChemicalLink(Editor());
}

TProjChemicalsForm* GetProjChemicalsForm()
{
    // Created on first use, with the main window as parent.
    if (!ProjChemicalsForm)
        ProjChemicalsForm = new TProjChemicalsForm(MainForm);
    return ProjChemicalsForm;
}
