/*
 * Edits the two coordinates of every station and the project's coordinate names, length unit and
 * template. TCoordsEditor does the work without a window. FormShow opens COORDSYS with cached
 * updates and reads its first row, collects the template list, scans CRD00001 for ranges, and
 * builds a scratch table of STATIONS rows with their coordinates, shown in ByStnAN order. Grid
 * edits go through the editor's hooks: inserts and deletes are refused, and posts are validated.
 * OKBtnClick writes the scratch coordinates and the COORDSYS row under one TProjectCommit; on
 * failure it rolls back and reopens the scratch table for a retry. TProjCoordsForm::Execute wraps
 * FormShow, the modal showing and FormClose.
 */
#include "ProjCoords.h"

#include "CheckOnLeaving.h"
#include "DataModules.h"
#include "DbfGrid.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "ListEditor.h"
#include "MainForm.h"
#include "RefreshFlags.h"
#include "Units.h"
#include "WorkTables.h"
#include "ProjectLock.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The single window, created by GetProjCoordsForm and cleared by its destructor.
TProjCoordsForm* ProjCoordsForm = nullptr;

namespace {

// Creates the shared data module on first use and returns the table member named by the
// pointer-to-member.
pd::DbfTable& DM(pd::DbfTable TProjBaseDM::*member)
{
    if (!ProjBaseDM)
        ProjBaseDM = new TProjBaseDM;
    return ProjBaseDM->*member;
}

// A stored coordinate as a real; '.' whatever the locale.
bool ReadCoord(const QString& text, double& value)
{
    return TryStrToFloat(text.trimmed(), value);
}

} // namespace

// ------------------------------------------------------------ editor

TCoordsEditor::TCoordsEditor()
    : TCachedEditor(QStringLiteral("Modified Table"), QStringLiteral("Table Updates Posted"))
{
}

// The COORDSYS table lives in the shared data module, so it stays open between FormShow and OK or
// Cancel.
pd::DbfTable& TCoordsEditor::CoordsDescTable()
{
    return DM(&TProjBaseDM::CoordsDescTable);
}

void TCoordsEditor::SetGrid(TDbfGrid* grid)
{
    grid_ = grid;
    if (!grid_)
        return;
    // The three hooks route every grid insert, delete and post through this editor's checks.
    grid_->FixedRows = true;
    grid_->BeforeInsert = [this] { return BeforeInsertProc(); };
    grid_->BeforeDelete = [this] { return BeforeDeleteProc(); };
    grid_->BeforePost = [this] { return BeforePostProc(); };
}

bool TCoordsEditor::FormShow()
{
    // These flags are reset on every showing.
    posted_ = modified_ = notUndone_ = false;

    // COORDSYS: names, unit, template, kept open with cached updates.
    pd::DbfTable& desc = CoordsDescTable();
    SetTableProperties(desc, ProjectFolder(), QStringLiteral("COORDSYS.dbf"), QString(), pd::DbfTableType::DBase,
                       true);
    OpenTable(desc, TableOpenError);
    if (TableOpenError)
        return false;
    // An empty COORDSYS gives blank names, no unit match and no template match.
    desc.first();
    const bool hasRow = !desc.isEmpty();
    names_[0] = hasRow ? FieldTextTrimmed(desc, QStringLiteral("CRD_FIELD1")) : QString();
    names_[1] = hasRow ? FieldTextTrimmed(desc, QStringLiteral("CRD_FIELD2")) : QString();
    const QString unitID = hasRow ? FieldTextTrimmed(desc, QStringLiteral("UNIT_ID")) : QString();
    const QString templID = hasRow ? FieldTextTrimmed(desc, QStringLiteral("TEMPLT_ID")) : QString();

    LengthUnitNames.clear();
    LengthUnitIndex = 0;
    // The unit arrays are 1-based and the combo is 0-based. For example, a match at i = 3 stores
    // index 2. With no match the index stays 0, the first unit.
    for (int i = 1; i <= LengthUnitCount; ++i) {
        LengthUnitNames << LengthUnitName[size_t(i)].trimmed();
        if (LengthUnitID[size_t(i)].trimmed() == unitID)
            LengthUnitIndex = i - 1;
    }
    // "None" keeps the combo from being empty; OKBtnClick skips writing UNIT_ID when
    // LengthUnitCount is 0.
    if (LengthUnitNames.isEmpty())
        LengthUnitNames << QStringLiteral("None");

    // The hidden template list.
    TemplateNames.clear();
    TemplateIDs.clear();
    {
        pd::DbfTable t;
        SetTableProperties(t, ProjectFolder(), QStringLiteral("TMP_STN.dbf"), QStringLiteral("ByGrpDsc"));
        OpenTable(t, TableOpenError);
        if (TableOpenError)
            return false;
        // At most 999 templates are read, before "All stations" is appended.
        for (t.first(); !t.eof() && TemplateNames.size() < 999; t.next()) {
            TemplateNames << FieldTextTrimmed(t, QStringLiteral("TMS_DESC"));
            TemplateIDs << FieldTextTrimmed(t, QStringLiteral("TMS_ID"));
        }
        CloseAndClearIndex(t);
    }
    TemplateNames << QStringLiteral("All stations");
    TemplateIDs << QStringLiteral("00000");
    // An unknown stored template gives indexOf -1, which is clamped to 0: the first template, not
    // "All stations". For example, IDs {A, B, "00000"} with a blank stored ID choose A.
    TemplateIndex = std::max<int>(0, int(TemplateIDs.indexOf(templID)));

    // Ranges; a stored coordinate that is not a number is blanked.
    MinX = MinY = 1e30;
    MaxX = MaxY = -1e30;
    try {
        pd::DbfTable crd;
        SetTableProperties(crd, ProjectFolder(), QStringLiteral("CRD00001.dbf"), QString(), pd::DbfTableType::DBase,
                           true);
        OpenTable(crd, TableOpenError);
        if (TableOpenError)
            return false;
        for (crd.first(); !crd.eof(); crd.next()) {
            double v[2] = {0, 0};
            bool usable = true;
            int i = 0;
            // i walks the two fields, so v[0] is X and v[1] is Y.
            for (const char* f : {"CRD_FIELD1", "CRD_FIELD2"}) {
                const QString text = FieldTextTrimmed(crd, f);
                // A blank coordinate is kept but left out of the ranges. Text that is not a number
                // is blanked in CRD00001 and also left out.
                if (text.isEmpty()) {
                    usable = false;
                } else if (!ReadCoord(text, v[i])) {
                    crd.edit();
                    SetFieldText(crd, f, QString());
                    crd.post();
                    usable = false;
                }
                ++i;
            }
            if (usable) {
                MinX = std::min(MinX, v[0]);
                MaxX = std::max(MaxX, v[0]);
                MinY = std::min(MinY, v[1]);
                MaxY = std::max(MaxY, v[1]);
            }
        }
        // The blanked fields reach the file only here.
        crd.applyUpdates();
        crd.close();

        // The scratch copy: the stations with their coordinates.
        pd::DbfTable& s = ScratchTable();
        // The scratch table is rebuilt on every showing; any earlier copy is deleted first.
        PointAtWorkTable(s, ScratchTableName());
        if (s.exists())
            s.deleteTable();
        using T = pd::DbfFieldType;
        s.createTable({ScratchField("STN_ID", T::Character, 5, true),
                       ScratchField("STN_NAME", T::Character, 30, true), ScratchField("ALPH_ORD", T::Character, 100),
                       ScratchField("SELECT_FLD", T::Logical, 1), ScratchField("FILTER_FLD", T::Logical, 1),
                       ScratchField("CRD_FIELD1", T::Character, 15), ScratchField("CRD_FIELD2", T::Character, 15)},
                      {{"ByStnID", "STN_ID"}, {"ByStnNM", "STN_NAME"}, {"ByStnAN", "ALPH_ORD"},
                       {"ByFld1", "CRD_FIELD1"}, {"ByFld2", "CRD_FIELD2"}});
        pd::DbfTable stations;
        SetTableProperties(stations, ProjectFolder(), QStringLiteral("STATIONS.dbf"), QString());
        OpenTable(stations, TableOpenError);
        if (TableOpenError)
            return false;
        // The station rows are appended into the fresh scratch table; their coordinates are filled
        // in below.
        pd::dbfBatchMove(stations, s, pd::DbfBatchMode::Append);
        stations.close();

        // Reopened indexed ByStnID, so LocateField can find each station.
        SetTableProperties(crd, ProjectFolder(), QStringLiteral("CRD00001.dbf"), QStringLiteral("ByStnID"));
        OpenTable(crd, TableOpenError);
        if (TableOpenError)
            return false;
        PointAtWorkTable(s, ScratchTableName(), QString(), true);
        s.open();
        for (s.first(); !s.eof(); s.next()) {
            // A station missing from CRD00001 keeps blank coordinates and gets a message, and the
            // loop goes on.
            if (LocateField(crd, QStringLiteral("STN_ID"), FieldTextTrimmed(s, QStringLiteral("STN_ID")), true)) {
                s.edit();
                SetFieldText(s, QStringLiteral("CRD_FIELD1"), FieldText(crd, QStringLiteral("CRD_FIELD1")));
                SetFieldText(s, QStringLiteral("CRD_FIELD2"), FieldText(crd, QStringLiteral("CRD_FIELD2")));
                s.post();
            } else {
                ShowMessage(QStringLiteral("ERROR - Station %1 could not be located in the Coordinates Table.  "
                                           "Cancel this operation and contact the programmer.")
                                .arg(FieldTextTrimmed(s, QStringLiteral("STN_NAME"))));
            }
        }
        s.applyUpdates();
        s.close();
        CloseAndClearIndex(crd);

        // Opened for editing in the natural order of the names.
        PointAtWorkTable(s, ScratchTableName(), QStringLiteral("ByStnAN"), true);
        OpenTable(s, TableOpenError);
        if (TableOpenError)
            return false;
        s.first();
    } catch (const pd::DbfError& e) {
        ShowMessage(QString::fromStdString(e.what()));
        return false;
    }
    if (grid_)
        grid_->SetTable(&ScratchTable());
    Notify();
    return true;
}

void TCoordsEditor::CloseCoordsDescTable()
{
    pd::DbfTable& desc = CoordsDescTable();
    desc.close();
    desc.setDatabaseName({});
    desc.setTableName({});
    desc.setCachedUpdates(false);
}

void TCoordsEditor::FormClose()
{
    // Editing is closed first, then the description, and only then is the work table removed.
    CloseTempTableForEditing();
    CloseCoordsDescTable();
    RemoveWorkTable(ScratchTable(), ScratchTableName());
}

QString TCoordsEditor::CoordNameCheck(int which) const
{
    if (CoordName(which).trimmed().isEmpty())
        return QStringLiteral("Coordinate field name must contain at least one character.");
    return {};
}

bool TCoordsEditor::BeforeInsertProc()
{
    ShowMessage(QStringLiteral("You cannot insert records into this table."));
    return false;
}

bool TCoordsEditor::BeforeDeleteProc()
{
    ShowMessage(QStringLiteral("You cannot delete records from this table."));
    return false;
}

bool TCoordsEditor::BeforePostProc()
{
    pd::DbfTable& s = ScratchTable();
    // Each coordinate is normalised by CheckRealString and written back. On the first bad value
    // the row edit is cancelled and the post refused; otherwise the editor is marked modified.
    for (const char* f : {"CRD_FIELD1", "CRD_FIELD2"}) {
        const QString typed = FieldText(s, f).trimmed();
        QString text = typed;
        bool error = false;
        CheckRealString(text, error);
        if (error) {
            ShowMessage(typed + QStringLiteral(" is not a valid coordinate value."));
            s.cancel();
            return false;
        }
        SetFieldText(s, f, text);
    }
    SetModified();
    return true;
}

bool TCoordsEditor::SetCurrentField(const QString& field, const QString& text)
{
    pd::DbfTable& s = ScratchTable();
    if (!s.active() || s.isEmpty())
        return false;
    // With a grid, the change goes through the grid's cell, so its BeforePost hook runs; a current
    // row of -1 is clamped to 0.
    if (grid_)
        return grid_->SetCell(std::max(0, grid_->CurrentRow()), field, text);
    s.edit();
    SetFieldText(s, field, text);
    if (!BeforePostProc())
        return false;
    s.post();
    return true;
}

bool TCoordsEditor::SetCoords(const QString& stnID, const QString& x, const QString& y)
{
    pd::DbfTable& s = ScratchTable();
    if (!s.active())
        return false;
    if (grid_) {
        // The grid's pending row is posted before moving; Reload then brings the grid to the
        // located station.
        if (!grid_->PostRow())
            return false;
        if (!LocateField(s, QStringLiteral("STN_ID"), stnID.trimmed(), true))
            return false;
        grid_->Reload();
        return grid_->SetCells(grid_->CurrentRow(), {{"CRD_FIELD1", x}, {"CRD_FIELD2", y}});
    }
    if (!LocateField(s, QStringLiteral("STN_ID"), stnID.trimmed(), true))
        return false;
    s.edit();
    SetFieldText(s, QStringLiteral("CRD_FIELD1"), x);
    SetFieldText(s, QStringLiteral("CRD_FIELD2"), y);
    if (!BeforePostProc())
        return false;
    s.post();
    return true;
}

bool TCoordsEditor::PostUpdatesToTempTable()
{
    // The grid's open row must post before the scratch updates are applied; a refused row stops
    // here.
    if (grid_ && !grid_->PostRow())
        return false;
    return ApplyScratchUpdates();
}

// CRD00001.dbf takes the scratch rows' coordinates, written once. False
// (nothing stored) when it cannot be opened. A failure within `commit` rolls
// it back, so that its message tells an undo that failed too.
bool TCoordsEditor::CopyTempToCoordsTable(TProjectCommit* commit)
{
    pd::DbfTable crd;
    // Opened with cached updates, so the copied coordinates reach the file only at applyUpdates.
    SetTableProperties(crd, ProjectFolder(), QStringLiteral("CRD00001.dbf"), QStringLiteral("ByStnID"),
                       pd::DbfTableType::DBase, true);
    OpenTable(crd, TableOpenError);
    if (TableOpenError)
        return false;
    // Editing is closed and the scratch table reopened without an index, then read start to end.
    CloseTempTableForEditing();
    pd::DbfTable& s = ScratchTable();
    try {
        PointAtWorkTable(s, ScratchTableName());
        s.open();
        for (s.first(); !s.eof(); s.next()) {
            // A station missing from CRD00001 is skipped with a message; the other rows are still
            // copied.
            if (!LocateField(crd, QStringLiteral("STN_ID"), FieldTextTrimmed(s, QStringLiteral("STN_ID")), true)) {
                ShowMessage(QStringLiteral("ERROR - Contact Programmer.  Station ID not located for %1 in "
                                           "Coordinates file.")
                                .arg(FieldTextTrimmed(s, QStringLiteral("STN_NAME"))));
                continue;
            }
            crd.edit();
            SetFieldText(crd, QStringLiteral("CRD_FIELD1"), FieldText(s, QStringLiteral("CRD_FIELD1")));
            SetFieldText(crd, QStringLiteral("CRD_FIELD2"), FieldText(s, QStringLiteral("CRD_FIELD2")));
            crd.post();
        }
        s.close();
        crd.applyUpdates();
    } catch (const pd::DbfError& e) {
        // Inside a commit, RollBack turns the error into the message. On the Cancel path, which
        // passes no commit, the raw error text is shown.
        ShowMessage(commit ? commit->RollBack(e) : QString::fromStdString(e.what()));
        s.close();
        return false;
    }
    CloseAndClearIndex(crd);
    return true;
}

bool TCoordsEditor::OKBtnClick()
{
    // Pending edits go to the scratch table first; on failure nothing is written and the window
    // stays open.
    if (!PostUpdatesToTempTable())
        return false;
    TProjectCommit commit; // the coordinates and their description, whole
    // A failure rolls both back; the edits stay in the scratch copy for a retry.
    const auto keepEditing = [&] {
        // Ended already when a failure was told.
        if (const QString undo = commit.RollBack(); !undo.isEmpty())
            ShowMessage(undo);
        // notUndone_ accumulates across retries once any rollback leaves something undone.
        notUndone_ = notUndone_ || commit.NotUndone;
        pd::DbfTable& s = ScratchTable();
        // The scratch table is reopened in ByStnAN order, so the user's edits are still there for
        // another OK.
        PointAtWorkTable(s, ScratchTableName(), QStringLiteral("ByStnAN"), true);
        OpenTable(s, TableOpenError);
        if (!TableOpenError)
            s.first();
        if (grid_)
            grid_->SetTable(&s);
        Notify();
        return false;
    };
    if (!CopyTempToCoordsTable(&commit))
        return keepEditing();
    pd::DbfTable& desc = CoordsDescTable();
    try {
        desc.first();
        desc.edit();
        SetFieldText(desc, QStringLiteral("CRD_FIELD1"), names_[0]);
        SetFieldText(desc, QStringLiteral("CRD_FIELD2"), names_[1]);
        // The 0-based combo index maps to the 1-based arrays: index 0 reads LengthUnitID[1]. With
        // no units, UNIT_ID is left unchanged.
        if (LengthUnitCount > 0 && LengthUnitIndex >= 0 && LengthUnitIndex < LengthUnitCount) {
            ProjectCoordUnitID = LengthUnitID[size_t(LengthUnitIndex + 1)].trimmed();
            SetFieldText(desc, QStringLiteral("UNIT_ID"), ProjectCoordUnitID);
        }
        if (TemplateIndex >= 0 && TemplateIndex < TemplateIDs.size())
            SetFieldText(desc, QStringLiteral("TEMPLT_ID"), TemplateIDs[TemplateIndex]);
        desc.post();
        desc.applyUpdates();
        // The commit happens only after both CRD00001 and COORDSYS have applied their updates.
        commit.Group.commit();
    } catch (const pd::DbfError& e) {
        ShowMessage(commit.RollBack(e));
        return keepEditing();
    }
    // Closed only after success; a failure keeps COORDSYS open for the retry.
    CloseCoordsDescTable();
    SetRefreshFlags(rcStationCoords);
    if (PropertyFormIsOpen)
        DiagramCoordsOutdated = true;
    return true;
}

bool TCoordsEditor::CancelBtnClick()
{
    // When the user saves the posted updates, the coordinates are copied without a commit. The
    // COORDSYS changes are dropped, because its table closes without applyUpdates.
    if (DropUnpostedAndAskToSave()) {
        CloseCoordsDescTable();
        // Cancel returns true even when the copy fails; the message has already been shown.
        if (!CopyTempToCoordsTable())
            return true; // the names are dropped in any case
        SetRefreshFlags(rcStationCoords);
        if (PropertyFormIsOpen)
            DiagramCoordsOutdated = true;
        return true;
    }
    // Otherwise all edits are discarded.
    CloseTempTableForEditing();
    CloseCoordsDescTable();
    return true;
}

// ------------------------------------------------------------ window

TProjCoordsForm::TProjCoordsForm(QWidget* parent) : TCachedEditorForm(parent)
{
    setObjectName("ProjCoordsForm");
    setWindowTitle("Monitoring Station Coordinates");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    CrdField1Box = new QLineEdit;
    CrdField1Box->setObjectName("CrdField1Box");
    CrdField1Box->setMaxLength(15);
    CrdField2Box = new QLineEdit;
    CrdField2Box->setObjectName("CrdField2Box");
    CrdField2Box->setMaxLength(15);
    LengthUnitComboBox = new QComboBox;
    LengthUnitComboBox->setObjectName("LengthUnitComboBox");
    form->addRow("Left Coordinates Field:", CrdField1Box);
    form->addRow("Right Coordinates Field:", CrdField2Box);
    form->addRow("Length Units:", LengthUnitComboBox);
    TemplateComboBox = new QComboBox(this);
    TemplateComboBox->setObjectName("TemplateComboBox");
    // Parented to the window but left out of the layout and hidden; it still feeds TemplateIndex.
    TemplateComboBox->hide(); // "Coordinates Template:", hidden
    top->addLayout(form);

    auto* row = new QHBoxLayout;
    CoordsDBGrid = new TDbfGrid;
    CoordsDBGrid->setObjectName("CoordsDBGrid");
    row->addWidget(CoordsDBGrid, 1);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const char* caption) {
        QPushButton* b = NamedButton(nullptr, name, caption);
        buttons->addWidget(b);
        return b;
    };
    PostBtn = button("PostBtn", "Post");
    OKBtn = button("OKBtn", "OK");
    CancelBtn = button("CancelBtn", "Cancel");
    buttons->addStretch();
    row->addLayout(buttons);
    top->addLayout(row, 1);

    AddStatusBar(top, 120);

    // Installs the grid hooks, so grid inserts, deletes and posts reach the editor.
    editor_.SetGrid(CoordsDBGrid);
    editor_.StateChanged = [this] { UpdateStatusPanels(); };
    ConnectEditorButtons(PostBtn, OKBtn, CancelBtn);
    // Execute blocks these signals while filling the combos, so only a user's choice changes the
    // editor's indexes.
    connect(LengthUnitComboBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { editor_.LengthUnitIndex = i; });
    connect(TemplateComboBox, &QComboBox::currentIndexChanged, this, [this](int i) { editor_.TemplateIndex = i; });
    // The boxes are data-aware: every change goes into the COORDSYS row.
    connect(CrdField1Box, &QLineEdit::textChanged, this, [this](const QString& t) { editor_.SetCoordName(1, t); });
    connect(CrdField2Box, &QLineEdit::textChanged, this, [this](const QString& t) { editor_.SetCoordName(2, t); });
    // On leaving a box, a blank name shows CoordNameCheck's message.
    CheckOnLeaving(CrdField1Box, [this](const QString&) { return editor_.CoordNameCheck(1); }, false);
    CheckOnLeaving(CrdField2Box, [this](const QString&) { return editor_.CoordNameCheck(2); }, false);
    resize(560, 520);
}

TProjCoordsForm::~TProjCoordsForm()
{
    if (ProjCoordsForm == this)
        ProjCoordsForm = nullptr;
    // The editor drops its grid pointer before the grid goes away.
    editor_.SetGrid(nullptr);
}

void TProjCoordsForm::AttachNameChangeHandlers()
{
    // The flag prevents duplicate connections; the stored handles let only these title handlers be
    // disconnected.
    if (handlersOn_)
        return;
    handlersOn_ = true;
    titleHandlers_[0] = connect(CrdField1Box, &QLineEdit::textChanged, this,
                                [this](const QString& t) { CoordsDBGrid->SetColumnTitle(1, t.trimmed()); });
    titleHandlers_[1] = connect(CrdField2Box, &QLineEdit::textChanged, this,
                                [this](const QString& t) { CoordsDBGrid->SetColumnTitle(2, t.trimmed()); });
}

void TProjCoordsForm::DetachNameChangeHandlers()
{
    if (!handlersOn_)
        return;
    handlersOn_ = false;
    disconnect(titleHandlers_[0]);
    disconnect(titleHandlers_[1]);
}

void TProjCoordsForm::SetGridColumns()
{
    CoordsDBGrid->SetColumns({{"STN_NAME", "Station Names", 215, true, {}},
                              {"CRD_FIELD1", editor_.CoordName(1), 125, false, {}},
                              {"CRD_FIELD2", editor_.CoordName(2), 125, false, {}}});
}

bool TProjCoordsForm::Execute()
{
    // Detached first, so the setText calls below update the editor's names without retitling the
    // grid; SetGridColumns then uses the loaded names.
    DetachNameChangeHandlers();
    SetGridColumns();
    // FormClose runs even when FormShow fails, so partly opened tables are closed.
    if (!editor_.FormShow()) {
        editor_.FormClose();
        return false;
    }
    CrdField1Box->setText(editor_.CoordName(1));
    CrdField2Box->setText(editor_.CoordName(2));
    for (QComboBox* box : {LengthUnitComboBox, TemplateComboBox}) {
        // Filling a list must not choose its first item for the editor.
        const int chosen = box == LengthUnitComboBox ? editor_.LengthUnitIndex : editor_.TemplateIndex;
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(box == LengthUnitComboBox ? editor_.LengthUnitNames : editor_.TemplateNames);
        box->setCurrentIndex(chosen);
    }
    SetGridColumns();
    UpdateStatusPanels();
    CoordsDBGrid->setFocus();
    AttachNameChangeHandlers();
    // Cleared before showing; Stored() reports what OK or Cancel recorded during exec.
    leaving_ = stored_ = false;
    exec();
    editor_.FormClose();
    DetachNameChangeHandlers();
    // After closing, the grid returns to its default columns.
    CoordsDBGrid->SetDefaultColumns();
    return Stored();
}

TProjCoordsForm* GetProjCoordsForm()
{
    if (!ProjCoordsForm)
        ProjCoordsForm = new TProjCoordsForm(MainForm);
    return ProjCoordsForm;
}
