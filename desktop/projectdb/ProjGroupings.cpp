/*
 * Manages the project's groupings and templates of stations, chemicals or flowpaths. The shared
 * TGrpState holds the mode and, for the chosen type, its table names, prefixes and field names.
 * TGroupingsManager keeps that type's parallel lists of names, ids and sort flags, read from the
 * type's description table. TProjGroupingsForm sends type changes, choices, New, Edit Name, Delete
 * and the member editor to the manager, then redraws from the manager's lists. New and Delete run
 * inside a TProjectCommit and roll back on a table error. The commands registered at the end open
 * the dialog in a given mode.
 */
#include "ProjGroupings.h"

#include "Commands.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "GrpItemName.h"
#include "MainForm.h"
#include "ProjGroupingItems.h"
#include "ProjTemplateItems.h"
#include "ProjectLock.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "RefreshFlags.h"
#include "SiteMapForm.h"
#include "TextRoom.h"

#include <DialogSeam.h>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <QVBoxLayout>

TProjGroupingsForm* ProjGroupingsForm = nullptr;

// One state object, made on first use and shared by the manager, this form and both member
// editors.
TGrpState& GrpState()
{
    static TGrpState state;
    return state;
}

// Only TEMPLATE mode adds Flowpaths as a third type. Every other mode offers Stations and
// Chemicals, so a type index of 2 is valid only for templates.
QStringList GrpTypeNames(const QString& mode)
{
    if (mode == QLatin1String("TEMPLATE"))
        return {"Stations", "Chemicals", "Flowpaths"};
    return {"Stations", "Chemicals"};
}

namespace {

// No row of a description table carries DEFAULT.
void ClearDefaultMarks(pd::DbfTable& t)
{
    // Visits every row and clears each DEFAULT mark it finds. Callers then mark one row, so at
    // most one row of the table carries DEFAULT.
    for (t.first(); !t.eof(); t.next())
        if (t.getBool("DEFAULT")) {
            t.edit();
            t.setBool("DEFAULT", false);
            t.post();
        }
}

// %1 receives the grouping id that was not found.
QString NotFoundMessage(const QString& id)
{
    return QStringLiteral("ERROR:  Grouping ID %1 not found in database table.  Contact programmer for more details.")
        .arg(id);
}

} // namespace

// ---------------------------------------------------------------- settings

void TGroupingsManager::CreateSettingsForNewGroupType()
{
    // A negative index becomes 0. Outside template mode, an index above 1 (flowpaths) also falls
    // back to 0, which keeps the lookup into the two tables below in range.
    TGrpState& g = GrpState();
    if (g.TypeIndex < 0)
        g.TypeIndex = 0;
    if (!g.IsTemplate() && g.TypeIndex > 1)
        g.TypeIndex = 0;
    struct Row {
        const char *TypeName, *Desc, *Prefix;
    };
    static const Row grouping[] = {{"Station Grouping", "GRP_STN.dbf", "GRS"},
                                   {"Chemical Grouping", "GRP_CHEM.dbf", "GRC"}};
    static const Row templ[] = {{"Station Template", "TMP_STN.dbf", "TMS"},
                                {"Chemical Template", "TMP_CHEM.dbf", "TMC"},
                                {"Flowpath Template", "TMP_FLWP.dbf", "TMF"}};
    // Picks the row for the type. For example, template mode with index 2 gives "Flowpath
    // Template", TMP_FLWP.dbf and the prefix TMF.
    const Row& r = g.IsTemplate() ? templ[g.TypeIndex] : grouping[g.TypeIndex];
    g.GrpTypeName = r.TypeName;
    g.GrpDescFile = r.Desc;
    g.GrpItemPrefix = r.Prefix;
    // Only index 1 means chemicals. Stations and flowpaths both take their items from
    // STATIONS.dbf, by STN_NAME and STN_ID.
    const bool chem = g.TypeIndex == 1;
    g.GrpListFile = chem ? "CHEMLIST.dbf" : "STATIONS.dbf";
    g.GrpItemWord = chem ? "Chem" : "Stn";
    g.GrpNameField = chem ? "CHEM_SNAME" : "STN_NAME";
    g.GrpListIDField = chem ? "CHEM_ID" : "STN_ID";
    // For example, a chemical template uses ChmA_TMC.dbf and a station grouping uses StnA_GRS.dbf.
    g.GrpAssocFile = (chem ? QStringLiteral("ChmA_") : QStringLiteral("StnA_")) + g.GrpItemPrefix + ".dbf";
    g.GrpItemListTitle = chem ? "Project Chemicals" : "Monitoring Stations";

    // GetMaxDescIDvalue
    GrpMaxID = 0;
    // GrpMaxID stays 0 when the table cannot be opened or is empty, so the first new entry is
    // given id 1.
    pd::DbfTable t;
    if (OpenTableInProject(t, g.GrpDescFile, "ByGrpID")) {
        if (t.recordCount() > 0) {
            // Searches the ByGrpID order for 99999. If that leaves the table at eof, the last row
            // is used. The id of the row reached becomes GrpMaxID; for example, 00007 gives 7.
            t.findNearest({"99999"});
            if (t.eof())
                t.last();
            GrpMaxID = FieldTextTrimmed(t, g.IDField()).toInt();
        }
        t.close();
    }
    // Rebuilds the name list for the newly chosen type.
    FillGrpList();
}

void TGroupingsManager::FillGrpList()
{
    const TGrpState& g = GrpState();
    // Names, IDs and Sorted run in parallel by index, and Selected indexes all three; -1 means
    // that no row carries DEFAULT.
    Names.clear();
    IDs.clear();
    Sorted.clear();
    Selected = -1;
    pd::DbfTable t;
    // Rows are read in ByGrpDsc index order, so the combo box lists them in that order.
    if (OpenTableInProject(t, g.GrpDescFile, "ByGrpDsc")) {
        for (t.first(); !t.eof(); t.next()) {
            // The list stops at MaxGrpDescEntries rows with a single warning; later rows are not
            // listed at all.
            if (Names.size() >= MaxGrpDescEntries) {
                ShowMessage(QStringLiteral("Only the first %1 entries of %2 are listed.")
                                .arg(MaxGrpDescEntries)
                                .arg(g.GrpDescFile));
                break;
            }
            Names << FieldText(t, g.DescField());
            IDs << FieldTextTrimmed(t, g.IDField());
            // Outside template mode, every entry's sort flag is false.
            Sorted.push_back(g.IsTemplate() && t.getBool("SORT_FLD"));
            // If several rows carry DEFAULT, the last one read becomes Selected.
            if (t.getBool("DEFAULT"))
                Selected = int(Names.size()) - 1;
        }
        t.close();
    }
    // An empty or unopenable table yields one placeholder, "None" with id 00000, selected at index
    // 0.
    if (Names.isEmpty()) {
        Names << QStringLiteral("None");
        IDs << QStringLiteral("00000");
        Sorted.push_back(false);
        Selected = 0;
    }
}

void TGroupingsManager::ChooseEntry(int index)
{
    // Ignores the placeholder and out-of-range indexes. Otherwise it stores the choice and marks
    // that id as DEFAULT in the description table, so the next FillGrpList selects the same entry.
    if (IsEmpty() || index < 0 || index >= IDs.size())
        return;
    Selected = index;
    pd::DbfTable t;
    bool error = false;
    const TGrpState& g = GrpState();
    SetDefaultItemInDescTable(t, ProjectFolder(), g.GrpDescFile, "ByGrpDsc", pd::DbfTableType::DBase, g.IDField(),
                              IDs[index], error);
}

QStringList TGroupingsManager::OtherNames(bool newMode) const
{
    // For a rename, the entry's own name is left out, so keeping it unchanged is not counted as a
    // duplicate. For New, every name is compared.
    QStringList others = Names;
    if (!newMode && Selected >= 0 && Selected < others.size())
        others.removeAt(Selected);
    return others;
}

bool TGroupingsManager::CheckItemName(const QString& name, const QStringList& others, const QString& typeName)
{
    // Names are compared trimmed and uppercased, so " North " clashes with "NORTH". The duplicate
    // check runs before the blank check.
    const QString typed = name.trimmed();
    for (const QString& o : others)
        if (o.trimmed().toUpper() == typed.toUpper()) {
            ShowMessage(QStringLiteral("%1 already exists as a %2.").arg(typed, typeName));
            return false;
        }
    if (typed.isEmpty()) {
        ShowMessage(QStringLiteral("Please enter a NAME or press the Cancel button."));
        return false;
    }
    return true;
}

int TGroupingsManager::RefreshCategory() const
{
    // Used only for templates: index 0 means stations, 1 means chemicals and any other value means
    // flowpaths.
    switch (GrpState().TypeIndex) {
    case 0:
        return rcStationTemplates;
    case 1:
        return rcChemicalTemplates;
    default:
        return rcFlowpathTemplates;
    }
}

// ---------------------------------------------------------------- New, Edit Name, Delete

bool TGroupingsManager::NewEntry(const QString& name)
{
    TGrpState& g = GrpState();
    TProjectCommit commit; // the list and the new item table, whole
    // AppendItemToDescTable
    pd::DbfTable t;
    if (!OpenTableInProject(t, g.GrpDescFile, QString(), true))
        return false;
    try {
        // Clears every old mark, so the appended row becomes the only DEFAULT entry.
        ClearDefaultMarks(t);
        // The new id is one past the highest id found earlier, so a GrpMaxID of 7 gives the id for
        // 8.
        const QString id = IntToIDString(GrpMaxID + 1);
        t.append();
        SetFieldText(t, g.IDField(), id);
        SetFieldText(t, g.DescField(), name.trimmed());
        t.setBool("DEFAULT", true);
        if (g.IsTemplate())
            t.setBool("SORT_FLD", true);
        t.post();
        t.applyUpdates();
        t.close();
        // The reread puts Selected on the new row, because it alone carries DEFAULT. Its id then
        // names the member table made next, built from GrpItemPrefix.
        FillGrpList();
        if (Selected >= 0 && !CreatePerIDTable(g.GrpItemPrefix, IDs[Selected]))
            ShowMessage(QStringLiteral("ERROR: Could not create %1%2.dbf.").arg(g.GrpItemPrefix, IDs[Selected]));
        // Commits the description row and the new member table together; a DbfError at any step
        // above rolls both back.
        commit.Group.commit();
    } catch (const pd::DbfError& e) {
        const QString failure = commit.RollBack(e);
        t.close();
        ShowMessage(failure);
        FillGrpList();
        return false;
    }
    // GrpMaxID advances only after a successful commit, so a failed New reuses the same id next
    // time.
    ++GrpMaxID;
    if (g.IsTemplate()) {
        if (g.TypeIndex == 0)
            ++StnTemplateCount;
        SetRefreshFlags(RefreshCategory());
    }
    // Opens the member editor on the new entry straight away.
    SB_SelectionsClick();
    return true;
}

bool TGroupingsManager::EditEntryName(const QString& name)
{
    const TGrpState& g = GrpState();
    if (IsEmpty() || Selected < 0)
        return false;
    // The id is taken before any reread can change Selected.
    const QString id = IDs[Selected];
    pd::DbfTable t;
    if (!OpenTableInProject(t, g.GrpDescFile, QString(), true))
        return false;
    bool found = false;
    try {
        // The renamed entry also becomes the DEFAULT row, so it stays selected after FillGrpList.
        ClearDefaultMarks(t);
        if (LocateField(t, g.IDField(), id, true)) {
            t.edit();
            SetFieldText(t, g.DescField(), name.trimmed());
            t.setBool("DEFAULT", true);
            t.post();
            found = true;
        }
        // Updates are applied even when the id was not found, because ClearDefaultMarks may
        // already have changed rows.
        t.applyUpdates();
    } catch (const pd::DbfError& e) {
        t.close();
        ShowMessage(QString::fromStdString(e.what()));
        FillGrpList();
        return false;
    }
    t.close();
    if (!found)
        ShowMessage(NotFoundMessage(id));
    FillGrpList();
    return found;
}

bool TGroupingsManager::DeleteBtnClick()
{
    if (IsEmpty() || Selected < 0)
        return false;
    // Only a Yes answer deletes; No and Cancel both leave every table untouched.
    if (pd::askYesNoCancel(QStringLiteral("Delete this %1?").arg(GrpState().GrpTypeName)) != pd::Answer::Yes)
        return false;
    return DeleteEntry();
}

bool TGroupingsManager::DeleteEntry()
{
    const TGrpState& g = GrpState();
    if (IsEmpty() || Selected < 0)
        return false;
    const QString id = IDs[Selected];
    const QString itemTable = g.GrpItemPrefix + id + ".dbf";
    TProjectCommit commit; // the list, the association lists and the item table, whole

    // Every table first: a failure stops Delete with nothing changed. A
    // missing item table counts as an empty one.
    pd::DbfTable desc, assoc, items;
    if (!OpenTableInProject(desc, g.GrpDescFile, "ByGrpDsc", true))
        return false;
    if (!OpenTableInProject(assoc, g.GrpAssocFile, "ByID", true))
        return false;
    // hasItems decides two things: whether members are checked against the association file, and
    // whether the member table is deleted.
    const bool hasItems = TableFileExists(ProjectFolder(), itemTable);
    if (hasItems && !OpenTableInProject(items, itemTable, QString()))
        return false;

    // DeleteItemFromDescTable
    if (!LocateField(desc, g.IDField(), id, true)) {
        ShowMessage(NotFoundMessage(id));
        return false;
    }
    try {
        // If the deleted row was the default, the first remaining row takes the mark, so
        // FillGrpList still finds a selection.
        const bool wasDefault = desc.getBool("DEFAULT");
        desc.deleteRecord();
        desc.first();
        if (wasDefault && !desc.eof()) {
            desc.edit();
            desc.setBool("DEFAULT", true);
            desc.post();
        }
        desc.applyUpdates();
        desc.close();

        // DeleteGroupingTable: members without an association row are reported;
        // the id leaves every list that holds it.
        if (hasItems) {
            // Each member is expected to have a row in the association file; a missing row is only
            // reported and does not stop the delete.
            for (items.first(); !items.eof(); items.next()) {
                const QString member = FieldTextTrimmed(items, g.ItemField());
                if (!LocateField(assoc, "ID_FLD", member, true))
                    ShowMessage(QStringLiteral("ERROR - ID %1 not found in %2: DeleteGroupingTable.")
                                    .arg(member, g.GrpAssocFile));
            }
            items.close();
        }
        // The id is removed from every association row's ASSOC_ID list, and a row is written only
        // when its list actually changed.
        for (assoc.first(); !assoc.eof(); assoc.next()) {
            const QString list = FieldTextTrimmed(assoc, "ASSOC_ID");
            const QString cut = RemoveIDFromAssociationList(id, list);
            if (cut != list) {
                assoc.edit();
                SetFieldText(assoc, "ASSOC_ID", cut);
                assoc.post();
            }
        }
        assoc.applyUpdates();
        assoc.close();
        if (hasItems)
            DeletePerIDTable(g.GrpItemPrefix, id);
        commit.Group.commit();
    } catch (const pd::DbfError& e) {
        const QString failure = commit.RollBack(e);
        // Their cached changes go; the list is read again.
        desc.close();
        assoc.close();
        items.close();
        ShowMessage(failure);
        FillGrpList();
        return false;
    }

    // After the reread, Selected is cleared unless only the placeholder remains, in which case it
    // stays at 0.
    FillGrpList();
    if (!IsEmpty())
        Selected = -1;
    // Keeps the shared station-template count in step with the increment made in NewEntry.
    if (g.IsTemplate() && g.TypeIndex == 0)
        --StnTemplateCount;
    return true;
}

// ---------------------------------------------------------------- members, OK

bool TGroupingsManager::SB_SelectionsClick()
{
    // A negative type index is treated as stations before the title is chosen.
    TGrpState& g = GrpState();
    if (g.TypeIndex < 0)
        g.TypeIndex = 0;
    g.GrpItemListTitle = g.TypeIndex == 1 ? "Project Chemicals" : "Monitoring Stations";
    if (Selected < 0 || Selected >= IDs.size())
        return false;
    // The member editors read the chosen id, name and sort flag from GrpState.
    g.CurrentGrpID = IDs[Selected];
    g.CurrentGrpName = Names[Selected];
    if (g.IsTemplate())
        g.CurrentGrpSorted = Sorted[size_t(Selected)];
    // Without an OpenMemberEditor hook, the result is false.
    const bool ok = OpenMemberEditor && OpenMemberEditor();
    // Groupings and cancelled edits stop here. For a template, the sort flag the editor may have
    // changed is copied into Sorted and into the row's SORT_FLD.
    if (!ok || !g.IsTemplate())
        return ok;
    Sorted[size_t(Selected)] = g.CurrentGrpSorted;
    pd::DbfTable t;
    if (!OpenTableInProject(t, g.GrpDescFile, QString()))
        return ok;
    if (LocateField(t, g.IDField(), g.CurrentGrpID.trimmed(), true)) {
        t.edit();
        t.setBool("SORT_FLD", g.CurrentGrpSorted);
        t.post();
    } else {
        ShowMessage(QStringLiteral("ERROR: ID %1 not found in %2: SB_SelectionsClick").arg(g.CurrentGrpID, g.GrpDescFile));
    }
    t.close();
    return ok;
}

void TGroupingsManager::OKBtnClick()
{
    // Only templates raise refresh flags on OK, in the category matching the current type.
    if (GrpState().IsTemplate())
        SetRefreshFlags(RefreshCategory());
}

// ---------------------------------------------------------------- the window

TProjGroupingsForm::TProjGroupingsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ProjGroupingsForm");
    resize(412, 341);
    Label1 = new QLabel("Grouping Type:");
    GrpTypeComboBox = new QComboBox;
    GrpTypeComboBox->setObjectName("GrpTypeComboBox");
    GrpTypeComboBox->addItems(GrpTypeNames("TEMPLATE"));
    SelectionsGroupBox = new QGroupBox;
    SelectionsGroupBox->setObjectName("SelectionsGroupBox");
    GrpListComboBox = new QComboBox;
    GrpListComboBox->setObjectName("GrpListComboBox");
    GrpListComboBox->setMaxVisibleItems(12);
    SB_Selections = new QToolButton;
    SB_Selections->setObjectName("SB_Selections");
    SB_Selections->setText("...");
    auto* sel = new QHBoxLayout(SelectionsGroupBox);
    sel->addWidget(GrpListComboBox, 1);
    sel->addWidget(SB_Selections);
    OptionsGroupBox = new QGroupBox("Grouping List Options");
    OptionsGroupBox->setObjectName("OptionsGroupBox");
    NewBtn = new QPushButton("New");
    NewBtn->setObjectName("NewBtn");
    EditNameBtn = new QPushButton("Edit Name");
    EditNameBtn->setObjectName("EditNameBtn");
    DeleteBtn = new QPushButton("Delete");
    DeleteBtn->setObjectName("DeleteBtn");
    auto* opts = new QHBoxLayout(OptionsGroupBox);
    opts->addWidget(NewBtn);
    opts->addWidget(EditNameBtn);
    opts->addWidget(DeleteBtn);
    opts->addStretch();
    OKBtn = new QPushButton("OK");
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    auto* type = new QHBoxLayout;
    type->addWidget(Label1);
    type->addWidget(GrpTypeComboBox, 1);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(OKBtn);
    auto* main = new QVBoxLayout(this);
    main->addLayout(type);
    main->addWidget(SelectionsGroupBox);
    main->addWidget(OptionsGroupBox, 0, Qt::AlignLeft);
    main->addStretch();
    main->addLayout(okRow);

    // Templates and groupings have different member editors; either returns true on OK.
    Manager.OpenMemberEditor = [] {
        return GrpState().IsTemplate() ? GetProjTemplateItemsForm()->Execute()
                                       : GetProjGroupingItemsForm()->Execute();
    };
    connect(GrpTypeComboBox, &QComboBox::activated, this, [this] { GrpTypeComboBoxChange(); });
    connect(GrpListComboBox, &QComboBox::activated, this, &TProjGroupingsForm::GrpListComboBoxChange);
    connect(SB_Selections, &QToolButton::clicked, this, &TProjGroupingsForm::SB_SelectionsClick);
    connect(NewBtn, &QPushButton::clicked, this, &TProjGroupingsForm::NewBtnClick);
    connect(EditNameBtn, &QPushButton::clicked, this, &TProjGroupingsForm::EditNameBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TProjGroupingsForm::DeleteBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TProjGroupingsForm::OKBtnClick);
}

void TProjGroupingsForm::SetGroupType(int itemIndex)
{
    GrpState().TypeIndex = itemIndex;
}

int TProjGroupingsForm::Execute()
{
    FormShow();
    return exec();
}

void TProjGroupingsForm::FormShow()
{
    TGrpState& g = GrpState();
    // Any mode other than GROUPING is treated as TEMPLATE.
    g.Mode = GroupingsFormMode == QLatin1String("GROUPING") ? QStringLiteral("GROUPING") : QStringLiteral("TEMPLATE");
    setWindowTitle(g.IsTemplate() ? "Templates Form" : "Groupings Form");
    Manager.CreateSettingsForNewGroupType();
    // filling_ is set while the combo boxes are refilled, so both change handlers return at once
    // during the refill.
    filling_ = true;
    GrpTypeComboBox->clear();
    GrpTypeComboBox->addItems(GrpTypeNames(g.Mode));
    // CreateSettingsForNewGroupType has already clamped TypeIndex, so it names a valid row of the
    // refilled box.
    GrpTypeComboBox->setCurrentIndex(g.TypeIndex);
    filling_ = false;
    ShowList();
    // Each showing starts on the type, not on the button left focused last time.
    GrpTypeComboBox->setFocus();
}

void TProjGroupingsForm::ShowList()
{
    const TGrpState& g = GrpState();
    SelectionsGroupBox->setTitle(g.GrpTypeName);
    SB_Selections->setToolTip("Edit the selections list for this " + g.GrpTypeName);
    NewBtn->setToolTip("Create a new " + g.GrpTypeName);
    EditNameBtn->setToolTip("Edit the name for the above " + g.GrpTypeName);
    DeleteBtn->setToolTip("Delete the above " + g.GrpTypeName);
    filling_ = true;
    GrpListComboBox->clear();
    GrpListComboBox->addItems(Manager.Names);
    GrpListComboBox->setCurrentIndex(Manager.Selected);
    filling_ = false;
    // When AllOptions is false, Edit Name, Delete and the selections button are hidden, and only
    // New remains.
    const bool all = Manager.AllOptions();
    // The options box is made as wide as the larger of the manager's width and the width its
    // contents need.
    OptionsGroupBox->setFixedWidth(std::max(Manager.OptionsWidth(), GroupBoxWidthFor(OptionsGroupBox)));
    EditNameBtn->setVisible(all);
    DeleteBtn->setVisible(all);
    SB_Selections->setVisible(all);
}

void TProjGroupingsForm::GrpTypeComboBoxChange()
{
    if (filling_)
        return;
    GrpState().TypeIndex = GrpTypeComboBox->currentIndex();
    Manager.CreateSettingsForNewGroupType();
    ShowList();
}

void TProjGroupingsForm::GrpListComboBoxChange(int index)
{
    if (filling_)
        return;
    // Choosing an entry also writes it as DEFAULT, so the next showing starts on the same entry.
    Manager.ChooseEntry(index);
    ShowList();
}

void TProjGroupingsForm::NewBtnClick()
{
    TGrpItemNameForm* dialog = GetGrpItemNameForm();
    dialog->Prepare(true, GrpState().GrpTypeName, QString(), Manager.OtherNames(true));
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QString name = dialog->NameEditBox->text();
    // The list shows the new entry while its member editor is open.
    auto editor = Manager.OpenMemberEditor;
    // Wraps the hook for this one call, so the combo box is redrawn with the new entry before the
    // member editor opens.
    Manager.OpenMemberEditor = [this, editor] {
        ShowList();
        return editor && editor();
    };
    Manager.NewEntry(name);
    // The original hook is restored whether NewEntry succeeded or not.
    Manager.OpenMemberEditor = editor;
    ShowList();
}

void TProjGroupingsForm::EditNameBtnClick()
{
    // With no entry chosen, there is nothing to rename.
    if (Manager.Selected < 0)
        return;
    TGrpItemNameForm* dialog = GetGrpItemNameForm();
    dialog->Prepare(false, GrpState().GrpTypeName, Manager.Names[Manager.Selected], Manager.OtherNames(false));
    if (dialog->exec() != QDialog::Accepted)
        return;
    Manager.EditEntryName(dialog->NameEditBox->text());
    ShowList();
}

void TProjGroupingsForm::DeleteBtnClick()
{
    Manager.DeleteBtnClick();
    ShowList();
}

void TProjGroupingsForm::SB_SelectionsClick()
{
    Manager.SB_SelectionsClick();
}

void TProjGroupingsForm::OKBtnClick()
{
    Manager.OKBtnClick();
    // OK always closes the dialog, after the manager has raised any refresh flags.
    accept();
}

TProjGroupingsForm::~TProjGroupingsForm()
{
    if (ProjGroupingsForm == this)
        ProjGroupingsForm = nullptr;
}

TProjGroupingsForm* GetProjGroupingsForm()
{
    if (!ProjGroupingsForm)
        ProjGroupingsForm = new TProjGroupingsForm(MainForm);
    return ProjGroupingsForm;
}

bool ShowGroupingsManager(const QString& mode, int typeIndex)
{
    // FormShow reads the mode from GroupingsFormMode. A negative typeIndex keeps the type used
    // last time.
    GroupingsFormMode = mode;
    if (typeIndex >= 0)
        GetProjGroupingsForm()->SetGroupType(typeIndex);
    return GetProjGroupingsForm()->Execute() == QDialog::Accepted;
}

void RegisterGroupingsCommands()
{
    // Lets other code choose the grouping type through the command hooks before the dialog is
    // shown.
    CommandHooks().SetGroupingsType = [](int itemIndex) { GetProjGroupingsForm()->SetGroupType(itemIndex); };
    RegisterCommand("ProjGroupingsForm.ShowModal", [] {
        const QString mode = GroupingsFormMode;
        ShowGroupingsManager(mode);
        // The project window's map shows the members of a station template.
        if (mode == QLatin1String("TEMPLATE") && SiteMapForm)
            SiteMapForm->StationTemplatesChanged();
    });
}
