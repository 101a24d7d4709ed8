/*
 * Runs the CHEMbase editing dialog and its companion windows over working copies of the global
 * chemical tables. FormShow loads the global name arrays, builds a work folder of temporary
 * tables, and opens the chemical copy limited to the class picked in the combo. The grid, the
 * property editors and InsertCHEMbaseChemical all edit that one table through ChemTable(), and
 * record what they changed in the shared flags CHEMbaseListPending and the *Modified globals. OK
 * applies held list edits, copies the temporaries back and deletes them; Cancel and the close box
 * only delete them. Each window is built on first use with the main window as parent and tracked
 * by a QPointer.
 */
#include "CHEMbaseForm.h"

#include "CHEMbaseProps.h"
#include "CHEMbaseUtils.h"
#include "CheckOnLeaving.h"
#include "Commands.h"
#include "DataModules.h"
#include "DbfGrid.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "Units.h"
#include "TextRoom.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Guarded pointers: if Qt deletes a window along with its parent, the pointer turns null and the
// matching getter builds a new window.
QPointer<TCHEMbaseForm> g_chemForm;
QPointer<TCHEMbaseInsertForm> g_insertForm;
QPointer<TCASNoForm> g_casForm;
QPointer<TREFbaseForm> g_refForm;
QPointer<TUNITbaseForm> g_unitForm;

// The chemical table shared by the list, the insert routine and the property editors;
// OpenTempTableForEditing points it at the work copy before any of them use it.
pd::DbfTable& ChemTable()
{
    return GlobalBaseDM->CHEMbaseBackupTable;
}

const QString kDuplicateName =
    QStringLiteral("That name is already used for another chemical in CHEMbase.  Please enter a new name.");
const QString kDuplicateCas = QStringLiteral("That CAS No. is already used for another chemical in CHEMbase.  "
                                             "Please enter a unique CAS No., or leave the field blank.");

// The CAS check of the insert and CAS number windows.
QString CasCheck(const QString& text)
{
    // Only a non-blank CAS number is checked. It is compared in its alpha-order form and
    // CurrentChemID is passed in, so the chemical's own record can be left out of the comparison.
    // An empty return means the text is accepted.
    if (!text.trimmed().isEmpty() && CasIDExistsInCHEMbase(CurrentChemID, GetAlphaOrderString(text.trimmed()),
                                                           CHEMbaseCount))
        return kDuplicateCas;
    return {};
}

} // namespace

// ------------------------------------------------------------ CHEMbase window
TCHEMbaseForm::TCHEMbaseForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CHEMbaseForm"));
    setWindowTitle(QStringLiteral("CHEMbase"));
    setModal(true);

    CHEMlistDBGrid = new TDbfGrid(this);
    CHEMlistDBGrid->setObjectName(QStringLiteral("CHEMlistDBGrid"));
    // Whole-row selection with no in-grid editing: rows change only through the buttons and the
    // table calls below.
    CHEMlistDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    CHEMlistDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* listGroup = new QGroupBox(QStringLiteral("List items"), this);
    ListItemsComboBox = new QComboBox(listGroup);
    ListItemsComboBox->setObjectName(QStringLiteral("ListItemsComboBox"));
    (new QVBoxLayout(listGroup))->addWidget(ListItemsComboBox);

    SortItemsRadioGroup = new QGroupBox(QStringLiteral("Sort by"), this);
    SortItemsRadioGroup->setObjectName(QStringLiteral("SortItemsRadioGroup"));
    SortByNameRadio = new QRadioButton(QStringLiteral("Name"), SortItemsRadioGroup);
    SortByCasRadio = new QRadioButton(QStringLiteral("CAS No."), SortItemsRadioGroup);
    auto* sortLayout = new QHBoxLayout(SortItemsRadioGroup);
    sortLayout->addWidget(SortByNameRadio);
    sortLayout->addWidget(SortByCasRadio);

    EditBtn = NamedButton(this, "EditBtn", QStringLiteral("Edit"));
    InsertBtn = NamedButton(this, "InsertBtn", QStringLiteral("Insert"));
    DeleteBtn = NamedButton(this, "DeleteBtn", QStringLiteral("Delete"));
    OkBtn = NamedButton(this, "OkBtn", QStringLiteral("OK"));
    CancelBtn = NamedButton(this, "CancelBtn", QStringLiteral("Cancel"));
    PostBtn = NamedButton(this, "PostBtn", QStringLiteral("Post"));
    ExportBtn = NamedButton(this, "ExportBtn", QStringLiteral("Export"));
    // Post and Export are created but stay hidden, and no handler is connected to either.
    PostBtn->hide();
    ExportBtn->hide();
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(listGroup);
    left->addWidget(SortItemsRadioGroup);
    for (QPushButton* b : {EditBtn, InsertBtn, DeleteBtn})
        left->addWidget(b);
    left->addStretch();
    for (QPushButton* b : {OkBtn, CancelBtn, PostBtn, ExportBtn})
        left->addWidget(b);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(CHEMlistDBGrid, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(StatusBar);
    resize(620, 420);

    // Every handler runs at the command boundary: a table error ends it with one message.
    auto on = [this](QPushButton* b, void (TCHEMbaseForm::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { RunAtCommandBoundary([this, handler] { (this->*handler)(); }); });
    };
    on(EditBtn, &TCHEMbaseForm::EditBtnClick);
    on(InsertBtn, &TCHEMbaseForm::InsertBtnClick);
    on(DeleteBtn, &TCHEMbaseForm::DeleteBtnClick);
    on(OkBtn, &TCHEMbaseForm::OkBtnClick);
    on(CancelBtn, &TCHEMbaseForm::CancelBtnClick);
    // activated fires only on a user choice, not on the setCurrentIndex call in FormShow, so
    // filling the combo does not reload the table.
    connect(ListItemsComboBox, &QComboBox::activated, this,
            [this](int i) { RunAtCommandBoundary([this, i] { ListItemsComboBoxChange(i); }); });
    // toggled fires for both radios on a switch, one turning off and one turning on. Only the
    // checked one runs the handler, and settingSort_ silences it while CheckComponentSettings sets
    // a default.
    for (QRadioButton* r : {SortByNameRadio, SortByCasRadio})
        connect(r, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked && !settingSort_)
                RunAtCommandBoundary([this] { SortItemsRadioGroupClick(); });
        });
}

// When FormShow fails, Rejected is returned without the window ever being shown.
int TCHEMbaseForm::ShowModal()
{
    if (!FormShow())
        return QDialog::Rejected;
    return exec();
}

bool TCHEMbaseForm::FormShow()
{
    bool error = false;
    // The highest chemical ID is kept in the global MaxChemID, which InsertCHEMbaseChemical later
    // uses to build new IDs.
    MaxChemID = GetCHEMbaseMaxChemID(error);
    // Each array-loading step runs only if the ones before it succeeded, so TableOpenError ends up
    // holding the first failure.
    if (!error) {
        TableOpenError = false;
        DefineCHEMbaseArrays(TableOpenError);
        if (!TableOpenError)
            DefineHALObaseArrays(TableOpenError);
        if (!TableOpenError)
            DefineREFbaseArrays(TableOpenError);
        if (!TableOpenError)
            DefineUnitArrays(TableOpenError);
        error = TableOpenError;
    }
    if (error)
        return false;
    // The class list is filled only on the first opening. Later openings keep the class and
    // CurrentParamID of the previous session.
    if (!classChosen_) {
        ListItemsComboBox->clear();
        ListItemsComboBox->addItems(
            {QStringLiteral("Organic chemicals"), QStringLiteral("Inorganic chemicals"), QStringLiteral("Properties")});
        ListItemsComboBox->setCurrentIndex(0);
        // This matches combo index 0, because ListItemsComboBoxChange builds the ID as
        // IntToIDString(index + 1).
        CurrentParamID = QStringLiteral("00001");
        classChosen_ = true;
    }
    // Cleared so that CheckComponentSettings sets it from the radios, or leaves it empty for the
    // Properties class. OpenTempTableForEditing then picks the index tag from it.
    CHEMbaseSortIndex.clear();
    CheckComponentSettings();
    // If making the copies or opening the work table fails, the partly built work folder is
    // removed before the window gives up.
    if (!CreateSetOfTempTables() || !OpenTempTableForEditing()) {
        DeleteCHEMbaseTempTables();
        return false;
    }
    CHEMlistDBGrid->SetTable(&ChemTable());
    CHEMlistDBGrid->SetColumns({{QStringLiteral("LONG_NAME"), QStringLiteral("Chemical Name"), 273, true, {}},
                                {QStringLiteral("CAS_NO"), QStringLiteral("CAS No."), 100, true, {}}});
    // The CAS column is hidden for the Properties class, "00003".
    CHEMlistDBGrid->setColumnHidden(1, CurrentParamID == QLatin1String("00003"));
    ReloadGrid();
    return true;
}

bool TCHEMbaseForm::CreateSetOfTempTables()
{
    if (!CreateCHEMbaseWorkFolder())
        return false;
    bool error = false;
    CreateCHEMbaseTempTable(error);
    if (!error)
        CreateRDXbaseTempTable(error);
    if (!error)
        CreatePROPbaseTempTables(error);
    // Fresh copies start with no held or written changes.
    CHEMbaseListPending = CHEMbaseModified = RDXbaseModified = OrganicPropsModified = InorganicPropsModified =
        false;
    return !error;
}

bool TCHEMbaseForm::OpenTempTableForEditing()
{
    pd::DbfTable& t = ChemTable();
    // The CAS index tag is used only when the CAS radio set the sort. An empty or name sort uses
    // the name tag.
    const QString tag = CHEMbaseSortIndex == QLatin1String("ByCasID") ? TmpChemByCas : TmpChemByName;
    SetTableProperties(t, CHEMbaseWorkFolder(), TmpChemName, tag, pd::DbfTableType::DBase, true);
    bool error = false;
    OpenTable(t, error);
    if (error)
        return false;
    const std::string param = ToTableText(CurrentParamID);
    // The range limits the table to records whose index key matches the current parameter ID, so
    // the grid and the editors' Top, Back, Next and Bottom steps stay within one class.
    t.setRange({param}, {param});
    // first() is called only when a record exists; an empty class is left for ReloadGrid to give
    // its blank row.
    if (!t.isEmpty())
        t.first();
    return true;
}

void TCHEMbaseForm::DropEmptyRow()
{
    // Cancels any insert or edit still open, chiefly the blank row that ReloadGrid adds to an
    // empty class, so that row is never posted.
    if (ChemTable().active() && ChemTable().state() != pd::DbfState::Browse)
        ChemTable().cancel();
}

void TCHEMbaseForm::CloseTempTableForEditing()
{
    DropEmptyRow();
    ResetTempTable(ChemTable());
}

void TCHEMbaseForm::PostUpdatesToTempTable()
{
    DropEmptyRow();
    // With nothing held, the table is left as it is and CHEMbaseModified keeps its value.
    if (!CHEMbaseListPending)
        return;
    try {
        // A failure of applyUpdates is shown as a message instead of ending the command; the flags
        // below are set in either case.
        ChemTable().applyUpdates();
    } catch (const std::exception& e) {
        ShowMessage(QString::fromStdString(e.what()));
    }
    CHEMbaseModified = true;
    CHEMbaseListPending = false;
}

void TCHEMbaseForm::ReloadGrid()
{
    CHEMlistDBGrid->Reload();
    // A class without chemicals shows one new, empty row.
    pd::DbfTable& t = ChemTable();
    // The Browse test keeps a second reload over an already open empty row from inserting another
    // one.
    if (CHEMlistDBGrid->Table() && t.active() && t.isEmpty() && t.state() == pd::DbfState::Browse)
        CHEMlistDBGrid->InsertRow();
}

void TCHEMbaseForm::CheckComponentSettings()
{
    // The Properties class has no CAS sort. The radios hide and CHEMbaseSortIndex is left
    // unchanged.
    if (CurrentParamID == QLatin1String("00003")) {
        SortItemsRadioGroup->hide();
        return;
    }
    SortItemsRadioGroup->show();
    // settingSort_ keeps this programmatic check from running SortItemsRadioGroupClick, which
    // would reset and reopen the table in the middle of setup.
    settingSort_ = true;
    if (!SortByNameRadio->isChecked() && !SortByCasRadio->isChecked())
        SortByNameRadio->setChecked(true);
    settingSort_ = false;
    CHEMbaseSortIndex = SortByCasRadio->isChecked() ? QStringLiteral("ByCasID") : QStringLiteral("ByChemAN");
}

void TCHEMbaseForm::ListItemsComboBoxChange(int index)
{
    // Only the three entries added by FormShow are accepted; any other index changes nothing.
    if (index < 0 || index > 2)
        return;
    // Held edits of the old class are applied before the table is reset, or the reset would
    // discard them.
    PostUpdatesToTempTable();
    CurrentParamID = IntToIDString(index + 1);
    ResetTempTable(ChemTable());
    CheckComponentSettings();
    CHEMlistDBGrid->Freeze();
    OpenTempTableForEditing();
    CHEMlistDBGrid->Unfreeze();
    CHEMlistDBGrid->setColumnHidden(1, CurrentParamID == QLatin1String("00003"));
    ReloadGrid();
}

void TCHEMbaseForm::SortItemsRadioGroupClick()
{
    CHEMbaseSortIndex = SortByCasRadio->isChecked() ? QStringLiteral("ByCasID") : QStringLiteral("ByChemAN");
    // Held edits are applied first, so the new order shows them.
    PostUpdatesToTempTable();
    ResetTempTable(ChemTable());
    OpenTempTableForEditing();
    ReloadGrid();
}

TCHEMbasePropsForm* TCHEMbaseForm::OpenPropertyEditor()
{
    pd::DbfTable& t = ChemTable();
    // No editor is opened for the Properties class, a closed table, a row being inserted or edited
    // (such as the blank row of an empty class), or an empty class.
    if (CurrentParamID == QLatin1String("00003") || !t.active() || t.state() != pd::DbfState::Browse || t.isEmpty())
        return nullptr;
    CurrentChemID = FieldTextTrimmed(t, QStringLiteral("G_CHEMID"));
    const bool organic = CurrentParamID == QLatin1String("00001");
    // GeneralTable is pointed at either the organic or the inorganic properties copy. Both it and
    // the redox copy are opened on their ByChemID tag so the editor can seek by ID.
    SetTableProperties(GlobalBaseDM->GeneralTable, CHEMbaseWorkFolder(), organic ? TmpOrganicName : TmpInorganicName,
                       QStringLiteral("ByChemID"));
    SetTableProperties(GlobalBaseDM->RDXbaseBackupTable, CHEMbaseWorkFolder(), TmpRdxName, QStringLiteral("ByChemID"));
    bool error = false;
    OpenTable(GlobalBaseDM->GeneralTable, error);
    if (!error)
        OpenTable(GlobalBaseDM->RDXbaseBackupTable, error);
    // On failure the properties table, the one that may have opened, is closed again. Nothing is
    // left open and no editor is returned.
    if (error) {
        GlobalBaseDM->GeneralTable.close();
        return nullptr;
    }
    // Both editor classes derive from TCHEMbasePropsForm; the casts only give the two branches a
    // common type.
    TCHEMbasePropsForm* editor = organic ? static_cast<TCHEMbasePropsForm*>(GetCHEMbaseOrganicsForm())
                                         : static_cast<TCHEMbasePropsForm*>(GetCHEMbaseInorganicsForm());
    // FormShow fills the combos and shows the record of CurrentChemID. The caller decides how to
    // run the window.
    editor->FormShow();
    return editor;
}

void TCHEMbaseForm::AfterPropertyEditor()
{
    // The tables are closed here as well as by the editor's own OK and Cancel.
    GlobalBaseDM->GeneralTable.close();
    GlobalBaseDM->RDXbaseBackupTable.close();
    ReloadGrid();
}

void TCHEMbaseForm::EditBtnClick()
{
    if (TCHEMbasePropsForm* editor = OpenPropertyEditor()) {
        editor->exec();
        AfterPropertyEditor();
    }
}

void TCHEMbaseForm::InsertBtnClick()
{
    TCHEMbaseInsertForm* form = GetCHEMbaseInsertForm();
    form->FormShow();
    form->exec();
    // The grid is reloaded whether or not a chemical was inserted.
    ReloadGrid();
}

void TCHEMbaseForm::DeleteBtnClick()
{
    pd::DbfTable& t = ChemTable();
    if (!t.active() || t.state() != pd::DbfState::Browse || t.isEmpty())
        return;
    // A nonzero ZMR_INDEX marks a chemical that calculations require. It is refused with a message
    // and nothing is deleted.
    if (FieldTextTrimmed(t, QStringLiteral("ZMR_INDEX")).toInt() != 0) {
        ShowMessage(FieldTextTrimmed(t, QStringLiteral("LONG_NAME"))
                    + QStringLiteral(" cannot be deleted from CHEMbase - it is required for calculations included "
                                     "in the Pelk Tool Kit."));
        return;
    }
    // The ID is read before deleteRecord moves the cursor; DeleteChemicalProperties then removes
    // that chemical's property rows by this ID.
    CurrentChemID = FieldTextTrimmed(t, QStringLiteral("G_CHEMID"));
    t.deleteRecord();
    DeleteChemicalProperties(CurrentChemID);
    // A delete touches the list and every properties copy, so every flag is set.
    CHEMbaseListPending = CHEMbaseModified = RDXbaseModified = OrganicPropsModified = InorganicPropsModified = true;
    ReloadGrid();
}

void TCHEMbaseForm::OkBtnClick()
{
    // Held list edits go into the copy first, because CopyTempTablesToCHEMbase copies the
    // temporary tables.
    if (CHEMbaseListPending)
        PostUpdatesToTempTable();
    // Closing ends any open row. If the copy back fails, the table is reopened below.
    CloseTempTableForEditing();
    if (!CopyTempTablesToCHEMbase()) {
        // Nothing was written: the window stays open with its edits.
        OpenTempTableForEditing();
        ReloadGrid();
        return;
    }
    DeleteCHEMbaseTempTables();
    // The grid is detached before the next session; FormShow attaches it again.
    CHEMlistDBGrid->SetTable(nullptr);
    done(QDialog::Accepted);
}

void TCHEMbaseForm::CancelBtnClick()
{
    CloseTempTableForEditing();
    DeleteCHEMbaseTempTables();
    CHEMlistDBGrid->SetTable(nullptr);
    done(QDialog::Rejected);
}

void TCHEMbaseForm::reject()
{
    // Escape and the close box take the same path as Cancel, so the temporaries are deleted on
    // that path too.
    CancelBtnClick();
}

// ------------------------------------------------------------ insertion
bool InsertCHEMbaseChemical(const QString& longName, const QString& shortName, const QString& casNo)
{
    // The insert stops at either limit: the name arrays are full, or a new chemical ID would go
    // past 99999.
    if (CHEMbaseCount >= MaxCHEMbaseChemicals || MaxChemID >= 99999) {
        ShowMessage(QStringLiteral("CHEMbase cannot hold more than %1 chemicals - the insert process has been "
                                   "aborted.")
                        .arg(MaxCHEMbaseChemicals));
        return false;
    }
    pd::DbfTable& t = ChemTable();
    // An open row, such as the blank one of an empty class, is cancelled so that append starts a
    // fresh record.
    if (t.state() != pd::DbfState::Browse)
        t.cancel();
    const QString id = IncrementIDString(MaxChemID);
    // CurrentChemID takes the new ID, so later name checks and the property editor refer to this
    // chemical.
    CurrentChemID = id;
    // CHEMbaseCount is raised before the arrays are written, so the new entry goes to the new last
    // slot. For example, with 120 chemicals the new one is written at index 121.
    ++CHEMbaseCount;
    const QString name = longName.trimmed(), shortText = shortName.trimmed(), cas = casNo.trimmed();
    t.append();
    SetFieldText(t, QStringLiteral("G_CHEMID"), id);
    SetFieldText(t, QStringLiteral("LONG_NAME"), name);
    SetFieldText(t, QStringLiteral("ALPH_ORD"), GetAlphaOrderString(name));
    SetFieldText(t, QStringLiteral("SHORT_NAME"), shortText);
    SetFieldText(t, QStringLiteral("CAS_NO"), cas);
    // CAS_ID holds the alpha-order form used for sorting and duplicate checks. An empty CAS number
    // stays empty instead of being converted.
    SetFieldText(t, QStringLiteral("CAS_ID"), cas.isEmpty() ? QString() : GetAlphaOrderString(cas));
    SetFieldText(t, QStringLiteral("D_UNITID"), DefaultCHEMbaseUnitID);
    // PARAM_ID puts the chemical in the class now shown, so it falls inside the table's range and
    // appears in the grid.
    SetFieldText(t, QStringLiteral("PARAM_ID"), CurrentParamID);
    t.post();
    EditListIDs[CHEMbaseCount] = id;
    EditListNames[CHEMbaseCount] = name;
    CHEMbaseShortNames[CHEMbaseCount] = shortText;
    CHEMbaseCasIDs[CHEMbaseCount] = cas.isEmpty() ? QString() : GetAlphaOrderString(cas);
    // Each properties copy and the redox copy get a row holding only the ID, so the property
    // editor's seek by G_CHEMID finds it. A copy that fails to open is skipped.
    for (const QString& copy : {TmpOrganicName, TmpInorganicName, TmpRdxName}) {
        pd::DbfTable p;
        SetTableProperties(p, CHEMbaseWorkFolder(), copy, QString());
        bool error = false;
        OpenTable(p, error);
        if (error)
            continue;
        p.append();
        SetFieldText(p, QStringLiteral("G_CHEMID"), id);
        p.post();
        p.close();
    }
    CHEMbaseListPending = CHEMbaseModified = RDXbaseModified = OrganicPropsModified = InorganicPropsModified = true;
    return true;
}

TCHEMbaseInsertForm::TCHEMbaseInsertForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CHEMbaseInsertForm"));
    setWindowTitle(QStringLiteral("CHEMbase Insert Form"));
    setModal(true);
    auto* group = new QGroupBox(QStringLiteral("Chemical Identification"), this);
    LongNameEditBox = NamedEdit(group, "LongNameEditBox", 75);
    ShortNameEditBox = NamedEdit(group, "ShortNameEditBox", 15);
    CASNoEditBox = NamedEdit(group, "CASNoEditBox", 0);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Long Name*:"), group), 0, 0);
    grid->addWidget(LongNameEditBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Short Name*:"), group), 1, 0);
    grid->addWidget(ShortNameEditBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("CAS No:"), group), 2, 0);
    grid->addWidget(CASNoEditBox, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("* Required field"), group), 3, 0, 1, 2);
    OkBtn = NamedButton(this, "OkBtn", QStringLiteral("OK"));
    CancelBtn = NamedButton(this, "CancelBtn", QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(460, 190);

    // Duplicate checks run when focus leaves a box, and dying_ skips them during destruction.
    // CurrentChemID is the ID passed to the lookup; FormShow sets it to "00000" for a new
    // chemical.
    CheckOnLeaving(LongNameEditBox, [this](const QString& text) {
        return !dying_ && LongNameExistsInCHEMbase(CurrentChemID, text, CHEMbaseCount) ? kDuplicateName : QString();
    });
    CheckOnLeaving(ShortNameEditBox, [this](const QString& text) {
        return !dying_ && ShortNameExistsInCHEMbase(CurrentChemID, text, CHEMbaseCount) ? kDuplicateName : QString();
    });
    CheckOnLeaving(CASNoEditBox, [this](const QString& text) { return dying_ ? QString() : CasCheck(text); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TCHEMbaseInsertForm::~TCHEMbaseInsertForm()
{
    // The edits lose the focus while they go: no check then.
    dying_ = true;
    // The boxes are deleted here, while dying_ is already set, rather than later by QDialog's
    // destructor.
    delete LongNameEditBox;
    delete ShortNameEditBox;
    delete CASNoEditBox;
}

void TCHEMbaseInsertForm::FormShow()
{
    // A new chemical has no ID yet. This value is the one the duplicate checks receive while the
    // window is open.
    CurrentChemID = QStringLiteral("00000");
    for (QLineEdit* e : {LongNameEditBox, ShortNameEditBox, CASNoEditBox}) {
        const QSignalBlocker block(e);
        e->clear();
    }
    // The boxes' checks remember the emptied texts.
    for (QLineEdit* e : {LongNameEditBox, ShortNameEditBox, CASNoEditBox})
        CheckEditNow(e);
    LongNameEditBox->setFocus();
}

void TCHEMbaseInsertForm::OkBtnClick()
{
    // Each box is checked again, since OK can be clicked without focus ever leaving the last box.
    // A failing check stops here and leaves the window open.
    for (QLineEdit* e : {LongNameEditBox, ShortNameEditBox, CASNoEditBox})
        if (!CheckEditNow(e))
            return;
    if (LongNameEditBox->text().trimmed().isEmpty())
        ShowMessage(
            QStringLiteral("You did not specify the long chemical name - the insert process has been aborted."));
    else if (ShortNameEditBox->text().trimmed().isEmpty())
        ShowMessage(
            QStringLiteral("You did not specify the short chemical name - the insert process has been aborted."));
    else if (InsertCHEMbaseChemical(LongNameEditBox->text(), ShortNameEditBox->text(), CASNoEditBox->text())) {
        accept();
        return;
    }
    // Reached after either missing-name message or a refused insert: the window closes as
    // rejected, and the user starts the insert again.
    reject();
}

// ------------------------------------------------------------ CAS number window
TCASNoForm::TCASNoForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CASNoForm"));
    setWindowTitle(QStringLiteral("CAS No. Entry Form"));
    setModal(true);
    ChemicalEditBox = NamedEdit(this, "ChemicalEditBox", 0);
    ChemicalEditBox->setReadOnly(true);
    CASNoEditBox = NamedEdit(this, "CASNoEditBox", 20);
    OkBtn = NamedButton(this, "OkBtn", QStringLiteral("OK"));
    CancelBtn = NamedButton(this, "CancelBtn", QStringLiteral("Cancel"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Chemical:"), this), 0, 0);
    grid->addWidget(ChemicalEditBox, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("CAS No:"), this), 1, 0);
    grid->addWidget(CASNoEditBox, 1, 1, 1, 2);
    grid->addWidget(OkBtn, 2, 1);
    grid->addWidget(CancelBtn, 2, 2);
    // On a duplicate the box goes back to CASNoValue, the number the window opened with, with
    // signals blocked, and the message is returned.
    CheckOnLeaving(CASNoEditBox, [this](const QString& text) {
        if (dying_)
            return QString();
        const QString message = CasCheck(text);
        if (!message.isEmpty()) {
            const QSignalBlocker block(CASNoEditBox);
            CASNoEditBox->setText(CASNoValue);
        }
        return message;
    }, false);
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TCASNoForm::~TCASNoForm()
{
    dying_ = true;
    // Only the box with a leave check needs this early deletion; ChemicalEditBox has no check.
    delete CASNoEditBox;
}

void TCASNoForm::FormShow()
{
    // Reads the globals CASNoChemName and CASNoValue, so the caller must set them before calling
    // FormShow.
    ChemicalEditBox->setText(CASNoChemName);
    CASNoEditBox->setText(CASNoValue);
    CASNoEditBox->setFocus();
}

void TCASNoForm::OkBtnClick()
{
    // The check runs once more for a number typed without leaving the box. A duplicate keeps the
    // window open.
    if (CheckEditNow(CASNoEditBox))
        accept();
}

// ------------------------------------------------------------ reference and units windows
TREFbaseForm::TREFbaseForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("REFbaseForm"));
    setWindowTitle(QStringLiteral("REFbaseForm"));
    setModal(true);
    OkBtn = NamedButton(this, "OkBtn", QStringLiteral("OK"));
    CancelBtn = NamedButton(this, "CancelBtn", QStringLiteral("Cancel"));
    auto* layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(OkBtn);
    layout->addWidget(CancelBtn);
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        bool error = false;
        // On OK the reference arrays are reloaded, so callers can refill their reference combos
        // from them.
        DefineREFbaseArrays(error);
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TUNITbaseForm::TUNITbaseForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UNITbaseForm"));
    setWindowTitle(QStringLiteral("UNITbase"));
    setModal(true);
    HoldCaption(this);
}

// ------------------------------------------------------------ the windows
TCHEMbaseForm* GetCHEMbaseForm()
{
    // Built on first use; the QPointer test also rebuilds the window if it has been deleted.
    if (!g_chemForm)
        g_chemForm = new TCHEMbaseForm(MainForm);
    return g_chemForm;
}

TCHEMbaseInsertForm* GetCHEMbaseInsertForm()
{
    if (!g_insertForm)
        g_insertForm = new TCHEMbaseInsertForm(MainForm);
    return g_insertForm;
}

TCASNoForm* GetCASNoForm()
{
    if (!g_casForm)
        g_casForm = new TCASNoForm(MainForm);
    return g_casForm;
}

TREFbaseForm* GetREFbaseForm()
{
    if (!g_refForm)
        g_refForm = new TREFbaseForm(MainForm);
    return g_refForm;
}

TUNITbaseForm* GetUNITbaseForm()
{
    if (!g_unitForm)
        g_unitForm = new TUNITbaseForm(MainForm);
    return g_unitForm;
}

void SB_CHEMbaseClick()
{
    // The result of the modal run is not used.
    GetCHEMbaseForm()->ShowModal();
}

void SB_UNITbaseClick()
{
    GetUNITbaseForm()->exec();
}
