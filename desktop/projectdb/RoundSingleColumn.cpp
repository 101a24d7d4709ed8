/*
 * TColumnGrid edits one column of a per-id value table through a scratch work table shown in a
 * TDbfGrid; TRoundSingleColumnForm is the modal window around it. Execute builds a TColumnGrid
 * from a TColumnGridConfig. FormShow then creates the scratch table, fills one row per station or
 * chemical and loads the current column's values. Each post of a row is checked by BeforePostProc.
 * A column move, OK, or a Cancel that chooses to save first copies the scratch rows back into the
 * data table and the association lists, committed whole or rolled back. Three configurations set
 * up the single-column grids: regional series, MCL values and groundwater elevations.
 */
#include "RoundSingleColumn.h"

#include "DataModules.h"
#include "DbfGrid.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "PerIDTables.h"
#include "ProjectLock.h"
#include "ProjectUtils.h"
#include "RefreshFlags.h"
#include "TextRoom.h"
#include "Units.h"
#include "WaitCursor.h"
#include "WorkTables.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// The one shared window, made by GetRoundSingleColumnForm and cleared by its destructor.
TRoundSingleColumnForm* RoundSingleColumnForm = nullptr;

namespace {

const QString kID = QStringLiteral("ID_FLD");
const QString kOrder = QStringLiteral("ORDER_FLD");
const QString kName = QStringLiteral("NAME_FLD");
const QString kUnitID = QStringLiteral("UNIT_ID");
const QString kUnitName = QStringLiteral("UNIT_NAME");

pd::DbfTable& DM(pd::DbfTable TProjBaseDM::*member)
{
    // Creates the shared ProjBaseDM the first time any of its tables is needed here, so the member
    // tables can be reached without a prior set-up.
    if (!ProjBaseDM)
        ProjBaseDM = new TProjBaseDM;
    return ProjBaseDM->*member;
}

bool NoTemplate(const QString& id)
{
    // A blank id or "00000" means no template: the whole station or chemical list is used. The
    // configurations pass "00000" for the side they do not use.
    const QString t = id.trimmed();
    return t.isEmpty() || t == QLatin1String("00000");
}

// The grid's unit list: concentration or length units.
struct TUnitList {
    // References to the global unit arrays, so the list always shows their current contents; the
    // arrays are read from index 1 up to Count, capped at MaxUnits.
    const int& Count;
    const TUnitArray& IDs;
    const TUnitArray& Names;
};
TUnitList Units(bool length)
{
    if (length)
        return {LengthUnitCount, LengthUnitID, LengthUnitName};
    return {ConcUnitCount, ConcUnitID, ConcUnitName};
}

QString UnitNameOf(const QString& id, bool length)
{
    const TUnitList u = Units(length);
    const QString t = id.trimmed();
    // A linear search on trimmed ids from index 1; an unknown or blank id gives an empty name.
    for (int i = 1; i <= u.Count && i <= MaxUnits; ++i)
        if (u.IDs[size_t(i)].trimmed() == t)
            return u.Names[size_t(i)].trimmed();
    return {};
}

// The unit id of a name typed in any case; empty when unknown.
QString UnitIDOfName(const QString& name, bool length)
{
    const TUnitList u = Units(length);
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return {};
    // The first name that matches wins; the trimmed id is returned.
    for (int i = 1; i <= u.Count && i <= MaxUnits; ++i)
        if (u.Names[size_t(i)].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return u.IDs[size_t(i)].trimmed();
    return {};
}

QString ChemDefaultUnit(const QString& chemID)
{
    // The chemical's own unit from ProjChemUnitID when it is found (index above 0) and has one;
    // otherwise DefaultConcUnitID.
    const int i = GetProjectChemicalIndex(chemID);
    if (i > 0 && !ProjChemUnitID[size_t(i)].trimmed().isEmpty())
        return ProjChemUnitID[size_t(i)].trimmed();
    return DefaultConcUnitID;
}

// The station or chemical table of an entity.
struct TEntity {
    // Prefix is the template family of the entity (TMS for stations, TMC for chemicals); Kind is
    // the word used in error messages.
    QString Table, IDField, NameField, NameTag, Prefix, Kind;
};
TEntity Stations()
{
    return {"STATIONS.dbf", "STN_ID", "STN_NAME", "ByStnAN", "TMS", "STATIONS"};
}
TEntity Chemicals()
{
    return {"CHEMLIST.dbf", "CHEM_ID", "CHEM_SNAME", "ByChemAN", "TMC", "CHEMICALS"};
}

// The members of a template in its order (none when it has no table); false
// when its table cannot be opened.
bool ReadTemplateIDs(const TEntity& e, const QString& tmpl, QStringList& ids)
{
    pd::DbfTable t;
    // A template id that PerIDTableName rejects gives an empty name, and the result is success
    // with no members. The ByOrder tag returns members in their template order.
    const QString name = PerIDTableName(e.Prefix, tmpl.trimmed());
    SetTableProperties(t, ProjectFolder(), name, QStringLiteral("ByOrder"));
    if (!name.isEmpty() && t.exists()) {
        OpenTable(t, TableOpenError);
        if (TableOpenError)
            return false;
        for (t.first(); !t.eof(); t.next())
            ids << FieldTextTrimmed(t, e.IDField);
        CloseAndClearIndex(t);
    }
    return true;
}

} // namespace

TColumnGrid::TColumnGrid(TColumnGridConfig config) : cfg_(std::move(config)) {}

TColumnGrid::~TColumnGrid() = default;

void TColumnGrid::SetGrid(TDbfGrid* grid)
{
    // With a null grid only the pointer is cleared; the hooks on the previous TDbfGrid are not
    // changed here.
    grid_ = grid;
    if (!grid_)
        return;
    grid_->FixedRows = true;
    // Rows are fixed: inserts are always refused, and deletes are refused with the configured
    // message.
    grid_->BeforeInsert = [] {
        ShowMessage(QStringLiteral("You cannot insert records into this table."));
        return false;
    };
    grid_->BeforeDelete = [this] {
        ShowMessage(cfg_.DeleteRefusal);
        return false;
    };
    // Values are checked only while attached_. DetachGrid clears that flag, so the bulk loops
    // (loading values, Apply to All) can post rows without the check.
    grid_->BeforePost = [this] { return !attached_ || BeforePostProc(); };
    grid_->AfterPost = [this] { Notify(); };
}

QString TColumnGrid::CurrentColumnID() const
{
    // Empty before a column list exists (column_ is -1) or for an index past the list.
    return column_ >= 0 && column_ < columnIDs_.size() ? columnIDs_[column_] : QString();
}

QString TColumnGrid::ValueTitle() const
{
    // A single-column grid shows the configured title whatever the column names hold.
    if (SingleColumn())
        return cfg_.SingleTitle.trimmed();
    return column_ >= 0 && column_ < columnNames_.size() ? columnNames_[column_].trimmed() : QString();
}

QString TColumnGrid::GroupCaption() const
{
    return StationColumns() ? QStringLiteral("Monitoring Station Selection:") : QStringLiteral("Chemical Selection:");
}

// ------------------------------------------------------------ showing

bool TColumnGrid::FormShow()
{
    // Each showing starts from a clean state. The scratch table is deleted and created again, with
    // fields in this order: ID_FLD, ORDER_FLD, NAME_FLD, the leading blank fields, the value
    // field, UNIT_ID, UNIT_NAME, then the trailing blank fields. For the groundwater configuration
    // that gives ID_FLD, ORDER_FLD, NAME_FLD, GWE_DEPTH (15), GWE_ELEV (15), UNIT_ID, UNIT_NAME,
    // COMMENT (40).
    posted_ = modified_ = notUndone_ = false;
    open_ = false;
    columnIDs_.clear();
    columnNames_.clear();
    column_ = -1;
    try {
        pd::DbfTable& s = ScratchTable();
        PointAtWorkTable(s, ScratchTableName());
        if (s.exists())
            s.deleteTable();
        std::vector<pd::DbfFieldDef> fields{CharField("ID_FLD", 5, true), CharField("ORDER_FLD", 100),
                                            CharField("NAME_FLD", 30)};
        for (const QString& f : cfg_.LeadingBlankFields)
            fields.push_back(CharField(f.toLatin1().constData(), 15));
        fields.push_back(CharField(cfg_.ValueField.toLatin1().constData(), 15));
        fields.push_back(CharField("UNIT_ID", 5));
        fields.push_back(CharField("UNIT_NAME", 15));
        for (const QString& f : cfg_.TrailingBlankFields)
            fields.push_back(CharField(f.toLatin1().constData(), 40));
        s.createTable(fields, {{"ByID", "ID_FLD"}, {"ByName", "NAME_FLD"}, {"ByOrder", "ORDER_FLD"}});
    } catch (const pd::DbfError& e) {
        ShowMessage(QString::fromStdString(e.what()));
        return false;
    }
    if (SingleColumn()) {
        // A single column's only id is ListID, so CurrentColumnID returns the series or event id.
        columnIDs_ << cfg_.ListID;
        columnNames_ << cfg_.SingleTitle;
        column_ = 0;
    }
    // Columns are filled before rows, and rows before the table is opened for editing. Any failure
    // closes the tables through AbortEditProcess, and Execute does not show the window.
    if ((!SingleColumn() && !FillColumnComboBox()) || !FillTempTable() || !OpenTempTableForEditing()) {
        AbortEditProcess();
        return false;
    }
    // Values are loaded only after the table is open, because SetTempTableConcField detaches and
    // re-attaches the grid around its loops.
    SetTempTableConcField();
    open_ = true;
    Notify();
    return true;
}

bool TColumnGrid::FillColumnComboBox()
{
    // The column entity is the station table when StationColumns() is true, otherwise the chemical
    // table.
    const TEntity e = StationColumns() ? Stations() : Chemicals();
    const QString tmpl = StationColumns() ? cfg_.StnTemplateID : cfg_.ChemTemplateID;
    const auto tooMany = [] {
        ShowMessage(QStringLiteral("The grid shows at most %1 columns; choose a template with fewer entries.")
                        .arg(MaxGridColumns));
        return false;
    };
    pd::DbfTable items;
    if (NoTemplate(tmpl)) {
        // Without a template every item becomes a column, in name order through the entity's
        // ALPH_ORD tag.
        SetTableProperties(items, ProjectFolder(), e.Table, e.NameTag);
        OpenTable(items, TableOpenError);
        if (TableOpenError)
            return false;
        for (items.first(); !items.eof(); items.next()) {
            // The limit is checked before each item is added. With MaxGridColumns at N, the
            // refusal comes on item N+1, and no columns are kept for use.
            if (columnIDs_.size() >= MaxGridColumns)
                return tooMany();
            columnNames_ << FieldTextTrimmed(items, e.NameField);
            columnIDs_ << FieldTextTrimmed(items, e.IDField);
        }
        CloseAndClearIndex(items);
    } else {
        QStringList ids;
        if (!ReadTemplateIDs(e, tmpl, ids))
            return false;
        if (ids.isEmpty()) {
            ShowMessage(QStringLiteral("There are no columns in this table."));
            return false;
        }
        if (ids.size() > MaxGridColumns)
            return tooMany();
        SetTableProperties(items, ProjectFolder(), e.Table, QString());
        OpenTable(items, TableOpenError);
        if (TableOpenError)
            return false;
        // Template members keep their template order. Ids missing from the entity table are
        // reported and skipped, so the list can end up shorter than the template.
        for (const QString& id : ids) {
            if (LocateField(items, e.IDField, id, true)) {
                columnNames_ << FieldTextTrimmed(items, e.NameField);
                columnIDs_ << id;
            } else {
                ShowMessage(QStringLiteral("ERROR - %1 ID %2 not located in ID Table: FillColumnComboBox.")
                                .arg(e.Kind, id));
            }
        }
        CloseAndClearIndex(items);
    }
    if (columnIDs_.isEmpty()) {
        ShowMessage(QStringLiteral("There are no columns in this table."));
        return false;
    }
    column_ = 0;
    return true;
}

bool TColumnGrid::FillTempTable()
{
    // Rows are chemicals when ChemicalRows() is true, otherwise stations; their template comes
    // from the matching configuration field.
    const TEntity e = ChemicalRows() ? Chemicals() : Stations();
    const QString tmpl = ChemicalRows() ? cfg_.ChemTemplateID : cfg_.StnTemplateID;
    pd::DbfTable& s = ScratchTable();
    PointAtWorkTable(s, ScratchTableName());
    pd::DbfTable items;
    try {
        s.open();
        s.emptyTable();
        if (NoTemplate(tmpl)) {
            // Without a template every item becomes a row. ORDER_FLD takes the item's ALPH_ORD
            // text, so the ByOrder view follows name order.
            SetTableProperties(items, ProjectFolder(), e.Table, SingleColumn() ? e.NameTag : QString());
            OpenTable(items, TableOpenError);
            if (TableOpenError)
                return false;
            for (items.first(); !items.eof(); items.next()) {
                s.append();
                SetFieldText(s, kID, FieldTextTrimmed(items, e.IDField));
                SetFieldText(s, kName, FieldTextTrimmed(items, e.NameField));
                SetFieldText(s, kOrder, FieldTextTrimmed(items, QStringLiteral("ALPH_ORD")));
                s.post();
            }
            CloseAndClearIndex(items);
        } else {
            QStringList ids;
            if (!ReadTemplateIDs(e, tmpl, ids))
                return false;
            if (ids.isEmpty()) {
                s.close();
                ShowMessage(QStringLiteral("There are no rows in this table."));
                return false;
            }
            SetTableProperties(items, ProjectFolder(), e.Table, QString());
            OpenTable(items, TableOpenError);
            if (TableOpenError)
                return false;
            // With a template, ORDER_FLD holds the member's position from IntToIDString (1 for the
            // first member), so ByOrder keeps template order.
            for (int i = 0; i < ids.size(); ++i) {
                s.append();
                SetFieldText(s, kID, ids[i]);
                SetFieldText(s, kOrder, IntToIDString(i + 1));
                // A member missing from the entity table still gets its row, with NAME_FLD left
                // blank. The message takes only the id in single-column mode, and the entity kind
                // plus the id otherwise.
                if (LocateField(items, e.IDField, ids[i], true))
                    SetFieldText(s, kName, FieldTextTrimmed(items, e.NameField));
                else if (SingleColumn())
                    ShowMessage(cfg_.MissingRowName.arg(ids[i]));
                else
                    ShowMessage(cfg_.MissingRowName.arg(e.Kind, ids[i]));
                s.post();
            }
            CloseAndClearIndex(items);
        }
        s.close();
    } catch (const pd::DbfError& err) {
        ShowMessage(QString::fromStdString(err.what()));
        s.close();
        return false;
    }
    return true;
}

bool TColumnGrid::OpenTempTableForEditing()
{
    pd::DbfTable& s = ScratchTable();
    // The table is reopened on tag ByOrder, so the grid lists rows in ORDER_FLD order, starting at
    // the first row.
    PointAtWorkTable(s, ScratchTableName(), QStringLiteral("ByOrder"), true);
    OpenTable(s, TableOpenError);
    if (TableOpenError)
        return false;
    s.first();
    if (grid_)
        grid_->SetTable(&s);
    // From here on, each post of a row is checked by BeforePostProc.
    attached_ = true;
    return true;
}

void TColumnGrid::CloseTempTableForEditing()
{
    // open_ is cleared as well, so Execute does not close the table a second time after OK or
    // Cancel.
    TCachedEditor::CloseTempTableForEditing();
    open_ = false;
}

QString TColumnGrid::DetachGrid()
{
    // Always paired with AttachGrid around bulk edits. The returned row id lets AttachGrid come
    // back to the same row.
    if (grid_)
        grid_->Freeze();
    attached_ = false;
    return CurrentRowID();
}

void TColumnGrid::AttachGrid(const QString& keep)
{
    pd::DbfTable& s = ScratchTable();
    // The kept row is looked up again; if it is blank or gone, the first row is shown.
    if (keep.isEmpty() || !LocateField(s, kID, keep, true))
        s.first();
    attached_ = true;
    if (grid_)
        grid_->Unfreeze();
    Reload();
}

void TColumnGrid::AbortEditProcess()
{
    CloseTempTableForEditing();
    // Also closes the four shared ProjBaseDM tables and clears their names, so later users set
    // them up afresh.
    for (pd::DbfTable TProjBaseDM::*t : {&TProjBaseDM::ChemRndTable, &TProjBaseDM::ChemRndDescTable,
                                         &TProjBaseDM::TemplateDescTable, &TProjBaseDM::TemplateTable}) {
        DM(t).close();
        DM(t).setTableName({});
    }
}

QString TColumnGrid::ColumnChemID(pd::DbfTable& s) const
{
    // The chemical of a row: its own id when rows are chemicals, otherwise the current column's
    // id. It decides the default unit and the property rule.
    return ChemicalRows() ? FieldTextTrimmed(s, kID) : CurrentColumnID();
}

void TColumnGrid::SetTempTableConcField()
{
    pd::DbfTable& s = ScratchTable();
    // The first pass blanks the value, unit id and unit name in every row, so nothing from the
    // previous column remains.
    const QString keep = DetachGrid();
    for (s.first(); !s.eof(); s.next()) {
        s.edit();
        SetFieldText(s, cfg_.ValueField, QString());
        SetFieldText(s, kUnitID, QString());
        SetFieldText(s, kUnitName, QString());
        s.post();
    }
    const QString rowField = RowField();
    pd::DbfTable& data = DM(&TProjBaseDM::ChemRndTable);
    SetTableProperties(data, ProjectFolder(), cfg_.DataTable, DataTag());
    OpenTable(data, TableOpenError);
    if (!TableOpenError) {
        const std::string col = ToTableText(CurrentColumnID());
        // In a multi-column grid the data table is limited to records whose DataTag key equals the
        // current column id; a single column reads the whole table.
        if (!SingleColumn())
            data.setRange({col}, {col});
        for (data.first(); !data.eof(); data.next()) {
            const QString conc = FieldTextTrimmed(data, cfg_.ValueField);
            if (conc.isEmpty())
                continue;
            // Data records with an empty value, or whose row id is not a scratch row (for example,
            // outside the template), are skipped.
            if (!LocateField(s, kID, FieldTextTrimmed(data, rowField), true))
                continue;
            const QString unit = FieldTextTrimmed(data, kUnitID);
            s.edit();
            SetFieldText(s, cfg_.ValueField, conc);
            SetFieldText(s, kUnitID, unit);
            SetFieldText(s, kUnitName, UnitNameOf(unit, cfg_.LengthUnits));
            s.post();
        }
        data.cancelRange();
        CloseAndClearIndex(data);
    }
    // Rows still without a value get a default unit: the configured DefaultUnitID when set,
    // otherwise the row chemical's own unit. The groundwater grid thus gives every empty row
    // DefaultLengthUnitID.
    for (s.first(); !s.eof(); s.next()) {
        if (!FieldTextTrimmed(s, cfg_.ValueField).isEmpty())
            continue;
        const QString unit = cfg_.DefaultUnitID.isEmpty() ? ChemDefaultUnit(ColumnChemID(s)) : cfg_.DefaultUnitID;
        s.edit();
        SetFieldText(s, kUnitID, unit);
        SetFieldText(s, kUnitName, UnitNameOf(unit, cfg_.LengthUnits));
        s.post();
    }
    s.applyUpdates();
    AttachGrid(keep);
    // Loading a column is not an edit, so the posted and modified flags are reset after it.
    posted_ = modified_ = false;
    Notify();
}

// ------------------------------------------------------------ rows

int TColumnGrid::RowCount()
{
    pd::DbfTable& s = ScratchTable();
    // Zero while the scratch table is closed.
    return s.active() ? s.recordCount() : 0;
}

QStringList TColumnGrid::RowIDs()
{
    QStringList ids;
    pd::DbfTable& s = ScratchTable();
    // A pending row edit is posted first; if that post is refused, the list comes back empty.
    if (!s.active() || !PostCurrentRow())
        return ids;
    const QString keep = CurrentRowID();
    for (s.first(); !s.eof(); s.next())
        ids << FieldTextTrimmed(s, kID);
    GoToRowID(keep);
    return ids;
}

QString TColumnGrid::CurrentRowID()
{
    pd::DbfTable& s = ScratchTable();
    if (!s.active() || s.isEmpty() || s.eof())
        return {};
    return FieldTextTrimmed(s, kID);
}

bool TColumnGrid::GoToRowID(const QString& rowID)
{
    pd::DbfTable& s = ScratchTable();
    if (!s.active() || !PostCurrentRow())
        return false;
    // False for a blank id, a refused post or an id that is not found. The grid is reloaded in
    // every one of these cases.
    const bool found = !rowID.isEmpty() && LocateField(s, kID, rowID, true);
    Reload();
    return found;
}

QString TColumnGrid::RowText(const QString& rowID, const QString& field)
{
    // Empty when the row cannot be reached.
    if (!GoToRowID(rowID))
        return {};
    return FieldTextTrimmed(ScratchTable(), field);
}

bool TColumnGrid::PostCurrentRow()
{
    // With a grid, the grid posts the row, and its BeforePost hook does the checking.
    if (grid_)
        return grid_->PostRow();
    pd::DbfTable& s = ScratchTable();
    // Without a grid, browse state means there is nothing to post.
    if (!s.active() || s.state() == pd::DbfState::Browse)
        return true;
    if (attached_ && !BeforePostProc())
        return false;
    s.post();
    return true;
}

bool TColumnGrid::SetRowFields(const QString& rowID, const std::vector<std::pair<QString, QString>>& values)
{
    if (!GoToRowID(rowID))
        return false;
    pd::DbfTable& s = ScratchTable();
    // With a grid the cells are written through it, so its post path and checks run as they do for
    // typing.
    if (grid_)
        return grid_->SetCells(grid_->CurrentRow(), values);
    s.edit();
    for (const auto& [field, text] : values)
        SetFieldText(s, field, text);
    return PostCurrentRow();
}

bool TColumnGrid::SetRowValue(const QString& rowID, const QString& conc)
{
    return SetRowFields(rowID, {{cfg_.ValueField, conc}});
}

bool TColumnGrid::SetRowUnit(const QString& rowID, const QString& unitName)
{
    return SetRowFields(rowID, {{kUnitName, unitName}});
}

bool TColumnGrid::BeforePostProc()
{
    pd::DbfTable& s = ScratchTable();
    const QString chem = ColumnChemID(s);
    const int i = GetProjectChemicalIndex(chem);
    // The property rule applies only when the configuration enables it and the chemical is found
    // with ProjChemParamID 00003; that chemical's value may then be any real number from -1e30 to
    // 1e30.
    const bool property =
        cfg_.PropertyRule && i > 0 && ProjChemParamID[size_t(i)].trimmed() == QLatin1String("00003");
    const QString typed = FieldText(s, cfg_.ValueField);
    QString text = typed;
    bool error = false;
    // RealValues takes precedence over the property rule; every other case is checked as a
    // concentration, with non-detects allowed only when the configuration says so.
    if (cfg_.RealValues) {
        CheckRealString(text, error);
    } else if (property) {
        text = text.trimmed();
        error = !IsRealInRange(text, -1e30, 1e30);
    } else {
        CheckConcString(cfg_.NonDetects, text, error);
    }
    if (error) {
        ShowMessage(typed.trimmed() + (cfg_.RealValues ? QStringLiteral(" is not a valid real number.")
                                                       : QStringLiteral(" is not a valid concentration value.")));
        // On a bad value the row's whole pending edit is cancelled, not just the value, and the
        // post is refused.
        s.cancel();
        return false;
    }
    SetFieldText(s, cfg_.ValueField, text);
    const QString unitName = FieldTextTrimmed(s, kUnitName);
    // The unit name is matched in any case, and UNIT_ID is set from it, so a unit picked in the
    // grid's unit column is what gets stored.
    const QString unit = UnitIDOfName(unitName, cfg_.LengthUnits);
    if (unit.isEmpty()) {
        ShowMessage(unitName + QStringLiteral(" is not a valid unit."));
        s.cancel();
        return false;
    }
    SetFieldText(s, kUnitID, unit);
    SetModified();
    return true;
}

// ------------------------------------------------------------ storing

bool TColumnGrid::PostUpdatesToTempTable()
{
    // Both the current row's post and the scratch table's pending updates must succeed before a
    // move or OK goes on.
    return PostCurrentRow() && ApplyScratchUpdates();
}

bool TColumnGrid::CopyTempTableToChemRndTable()
{
    pd::DbfTable& s = ScratchTable();
    const QString keep = DetachGrid();
    pd::DbfTable stnA, chmA;
    pd::DbfTable& data = DM(&TProjBaseDM::ChemRndTable);
    const QString colField = StationColumns() ? QStringLiteral("STN_ID") : QStringLiteral("CHEM_ID");
    const QString rowField = RowField();
    bool ok = true;
    TProjectCommit commit; // the values and both association lists, whole
    SetTableProperties(stnA, ProjectFolder(), cfg_.StnAssocTable, QStringLiteral("ByID"), pd::DbfTableType::DBase,
                       true);
    SetTableProperties(chmA, ProjectFolder(), cfg_.ChemAssocTable, QStringLiteral("ByID"), pd::DbfTableType::DBase,
                       true);
    SetTableProperties(data, ProjectFolder(), cfg_.DataTable, DataTag(), pd::DbfTableType::DBase, true);
    // A single column has the association list of its rows only.
    if (!SingleColumn() || !ChemicalRows()) {
        OpenTable(stnA, TableOpenError);
        ok = !TableOpenError;
    }
    // A multi-column grid opens both association tables; a single column opens only the list of
    // its row entity.
    if (ok && (!SingleColumn() || ChemicalRows())) {
        OpenTable(chmA, TableOpenError);
        ok = !TableOpenError;
    }
    if (ok) {
        OpenTable(data, TableOpenError);
        ok = !TableOpenError;
    }
    // Adds the list id to one item's association list; false on overflow.
    const auto associate = [&](pd::DbfTable& assoc, const QString& id, const QString& missing) {
        // An item missing from the association table is reported, but the copy goes on.
        if (!LocateField(assoc, QStringLiteral("ID_FLD"), id, true)) {
            ShowMessage(missing.arg(id));
            return true;
        }
        QString list = FieldTextTrimmed(assoc, QStringLiteral("ASSOC_ID"));
        const QString before = list;
        // A false from TryAddIDToAssociationList stops the whole copy; an unchanged list is not
        // rewritten.
        if (!TryAddIDToAssociationList(cfg_.ListID, list, id))
            return false;
        if (list != before) {
            assoc.edit();
            SetFieldText(assoc, QStringLiteral("ASSOC_ID"), list);
            assoc.post();
        }
        return true;
    };
    if (ok) {
        try {
            const QString colID = CurrentColumnID();
            const std::string col = ToTableText(colID);
            if (!SingleColumn())
                data.setRange({col}, {col});
            bool first = true;
            for (s.first(); ok && !s.eof(); s.next()) {
                const QString unitName = FieldTextTrimmed(s, kUnitName);
                const QString unit = UnitIDOfName(unitName, cfg_.LengthUnits);
                // Rows whose unit name matches no unit are skipped and leave their data record as
                // it was.
                if (unit.isEmpty())
                    continue;
                const QString rowID = FieldTextTrimmed(s, kID);
                const QString conc = FieldTextTrimmed(s, cfg_.ValueField);
                // An existing record with an emptied value is deleted; otherwise its value and
                // unit are updated. A new record is appended only for a row with a value.
                if (LocateField(data, rowField, rowID, true)) {
                    if (conc.isEmpty()) {
                        data.deleteRecord();
                    } else {
                        data.edit();
                        SetFieldText(data, cfg_.ValueField, conc);
                        SetFieldText(data, kUnitID, unit);
                        data.post();
                    }
                } else if (!conc.isEmpty()) {
                    data.append();
                    SetFieldText(data, rowField, rowID);
                    if (!SingleColumn())
                        SetFieldText(data, colField, colID);
                    SetFieldText(data, cfg_.ValueField, conc);
                    SetFieldText(data, kUnitID, unit);
                    data.post();
                    if (SingleColumn()) {
                        ok = ChemicalRows() ? associate(chmA, rowID, cfg_.ChemAssocMissing)
                                            : associate(stnA, rowID, cfg_.StnAssocMissing);
                        continue;
                    }
                    // In a multi-column grid each new record's row item gets ListID. The column
                    // item gets it only with the first record appended in this pass.
                    const bool stnRow = !StationColumns();
                    ok = stnRow ? associate(stnA, rowID, cfg_.StnAssocMissing)
                                : associate(chmA, rowID, cfg_.ChemAssocMissing);
                    if (ok && first)
                        ok = stnRow ? associate(chmA, colID, cfg_.ChemAssocMissing)
                                    : associate(stnA, colID, cfg_.StnAssocMissing);
                    first = false;
                }
            }
            if (ok) {
                // All three tables are applied, and then the group is committed; a DbfError at any
                // point goes to RollBack instead.
                data.applyUpdates();
                if (stnA.active())
                    stnA.applyUpdates();
                if (chmA.active())
                    chmA.applyUpdates();
                commit.Group.commit();
            }
        } catch (const pd::DbfError& e) {
            ShowMessage(commit.RollBack(e)); // the values stay in the grid for a retry
            notUndone_ = notUndone_ || commit.NotUndone;
            ok = false;
        }
    }
    if (!ok) {
        // Nothing was written; an undo that fails still says so.
        if (const QString undo = commit.RollBack(); !undo.isEmpty())
            ShowMessage(undo);
        // notUndone_ stays set once any rollback reports that something could not be undone.
        notUndone_ = notUndone_ || commit.NotUndone;
    }
    // Closing drops whatever was not applied: nothing partial is stored.
    data.cancelUpdates();
    data.close();
    // The shared ChemRndTable is left without an index and without cached updates for its next
    // user.
    data.setIndexName({});
    data.setCachedUpdates(false);
    stnA.close();
    chmA.close();
    AttachGrid(keep);
    return ok;
}

// ------------------------------------------------------------ moving

bool TColumnGrid::MoveTo(int index, const QString& handler)
{
    // An index outside the column list is refused. The current column is stored in full before the
    // switch, and a failed store keeps the grid on the current column.
    if (index < 0 || index >= columnIDs_.size())
        return false;
    const QString keep = CurrentRowID();
    if (!PostUpdatesToTempTable() || !CopyTempTableToChemRndTable())
        return false;
    column_ = index;
    // Loads the new column's values; the same row id is then sought again, so the cursor stays on
    // the same station or chemical.
    SetTempTableConcField();
    if (!keep.isEmpty() && !GoToRowID(keep))
        ShowMessage(QStringLiteral("ERROR - Could not locate Record ID %1: %2.").arg(keep, handler));
    return true;
}

bool TColumnGrid::PrevBtnClick()
{
    if (columnIDs_.isEmpty())
        return false;
    // Wraps around: with 5 columns, Previous from column 0 goes to 4.
    return MoveTo(column_ <= 0 ? int(columnIDs_.size()) - 1 : column_ - 1, QStringLiteral("PrevBtnClick"));
}

bool TColumnGrid::NextBtnClick()
{
    if (columnIDs_.isEmpty())
        return false;
    // Wraps around: with 5 columns, Next from column 4 goes to 0.
    return MoveTo(column_ >= int(columnIDs_.size()) - 1 ? 0 : column_ + 1, QStringLiteral("NextBtnClick"));
}

bool TColumnGrid::ColumnComboBoxChange(int index)
{
    // Choosing the column already shown does nothing and counts as success.
    if (index == column_)
        return true;
    return MoveTo(index, QStringLiteral("ColumnComboBoxChange"));
}

// ------------------------------------------------------------ buttons

void TColumnGrid::ApplyBtnClick(const QString& unitName)
{
    // The unit name is resolved before anything changes; an unknown name leaves every row as it
    // was.
    const QString unit = UnitIDOfName(unitName, cfg_.LengthUnits);
    if (unit.isEmpty()) {
        ShowMessage(cfg_.ApplyUnitMissing);
        return;
    }
    if (!PostCurrentRow())
        return;
    pd::DbfTable& s = ScratchTable();
    const QString keep = DetachGrid();
    // Every row gets the unit, including rows without a value. The grid is detached, so these
    // posts skip BeforePostProc.
    for (s.first(); !s.eof(); s.next()) {
        s.edit();
        SetFieldText(s, kUnitID, unit);
        SetFieldText(s, kUnitName, UnitNameOf(unit, cfg_.LengthUnits));
        s.post();
    }
    AttachGrid(keep);
    // The regional and MCL configurations turn ApplyModifies off, so a unit change alone does not
    // mark them modified.
    if (cfg_.ApplyModifies)
        modified_ = true;
    Notify();
}

bool TColumnGrid::OKBtnClick()
{
    // Storing must succeed before the table is closed and the refresh flags are set.
    if (!PostUpdatesToTempTable())
        return false; // the refusal was shown; nothing stored, the window stays
    if (!CopyTempTableToChemRndTable())
        return false;
    CloseTempTableForEditing();
    SetRefreshFlags(cfg_.RefreshCategory);
    // Diagram values are marked outdated only for configurations with DiagramFlag and while the
    // property window is open.
    if (cfg_.DiagramFlag && PropertyFormIsOpen)
        DiagramValuesOutdated = true;
    return true;
}

bool TColumnGrid::CancelBtnClick()
{
    // When DropUnpostedAndAskToSave returns true, the scratch rows are stored as OK would store
    // them; a failed store keeps the window open.
    if (DropUnpostedAndAskToSave()) {
        if (!CopyTempTableToChemRndTable())
            return false;
        SetRefreshFlags(cfg_.RefreshCategory);
        if (cfg_.DiagramFlag && PropertyFormIsOpen)
            DiagramValuesOutdated = true;
    }
    CloseTempTableForEditing();
    return true;
}

QStringList TColumnGrid::UnitNames() const
{
    // The configured unit list in index order from 1. It fills both the grid's unit column choices
    // and the default-units combo box.
    const TUnitList u = Units(cfg_.LengthUnits);
    QStringList names;
    for (int i = 1; i <= u.Count && i <= MaxUnits; ++i)
        names << u.Names[size_t(i)].trimmed();
    return names;
}

// ------------------------------------------------------------ configurations

TColumnGridConfig RegionalGridConfig(const QString& seriesID, const QString& seriesName, const QString& chemTemplateID)
{
    // One column, for series `seriesID`, in GRR<id>.dbf. Rows are chemicals from the chemical
    // template; the station side is fixed to "00000", and only ChmA_GRR.dbf takes associations.
    TColumnGridConfig c;
    c.DataTable = PerIDTableName(QStringLiteral("GRR"), seriesID.trimmed());
    c.ListID = seriesID.trimmed();
    c.ChemTemplateID = chemTemplateID;
    c.StnTemplateID = QStringLiteral("00000");
    c.ChemAssocTable = QStringLiteral("ChmA_GRR.dbf");
    c.ChemAssocMissing = QStringLiteral("ERROR - Chemical ID %1 not located in ChmA_GRR.dbf: AddChemicalAssociations.");
    c.RefreshCategory = 12;
    c.SingleTitle = seriesName.trimmed();
    c.MissingRowName = QStringLiteral("ERROR - ID %1 not located in ID Table: FillColumnComboBox.");
    c.ApplyModifies = false;
    c.DefaultUnitsCaption = QStringLiteral("Default Concentration Units");
    c.ApplyCaption = QStringLiteral("Apply to All");
    c.ApplyHint.clear();
    return c;
}

TColumnGridConfig MCLGridConfig()
{
    TColumnGridConfig c;
    // A fixed table, MCL00001.dbf, for list 00001. Values are concentrations without non-detects
    // and without the property rule; there is no hourglass, and Apply stays visible.
    c.DataTable = QStringLiteral("MCL00001.dbf");
    c.ListID = QStringLiteral("00001");
    c.ChemTemplateID = QStringLiteral("00000");
    c.StnTemplateID = QStringLiteral("00000");
    c.ChemAssocTable = QStringLiteral("ChmA_MCL.dbf");
    c.ChemAssocMissing = QStringLiteral("ERROR - Chemical ID %1 not located in ChmA_MCL.dbf: AddChemicalAssociations.");
    c.RefreshCategory = 7;
    c.SingleTitle = QStringLiteral("MCL Value");
    c.NonDetects = false;
    c.PropertyRule = false;
    c.ApplyModifies = false;
    c.DeleteRefusal = QStringLiteral("You cannot delete records from this table.");
    c.DiagramFlag = false;
    c.ApplyAlwaysVisible = true;
    c.Hourglass = false;
    c.DefaultUnitsCaption = QStringLiteral("Default Concentration Units");
    c.ApplyCaption = QStringLiteral("Apply to All");
    c.ApplyHint.clear();
    return c;
}

TColumnGridConfig GWElevGridConfig(const QString& eventID, const QString& stnTemplateID)
{
    TColumnGridConfig c;
    // Station rows from the station template, with values that are real numbers in length units.
    // GWE_DEPTH and COMMENT are added to the scratch table as blank fields, and empty rows default
    // to DefaultLengthUnitID as it stands when the configuration is built.
    c.DataTable = PerIDTableName(QStringLiteral("RNG"), eventID.trimmed());
    c.ListID = eventID.trimmed();
    c.StationRows = true;
    c.StnTemplateID = stnTemplateID;
    c.ChemTemplateID = QStringLiteral("00000");
    c.StnAssocTable = QStringLiteral("StnA_RNG.dbf");
    c.StnAssocMissing = QStringLiteral("ERROR - Station ID %1 not located in StnA_RNG.dbf: AddStationAssociations.");
    c.RefreshCategory = 13;
    c.SingleTitle = QStringLiteral("GW Elevation");
    c.ValueField = QStringLiteral("GWE_ELEV");
    c.LeadingBlankFields = {QStringLiteral("GWE_DEPTH")};
    c.TrailingBlankFields = {QStringLiteral("COMMENT")};
    c.LengthUnits = true;
    c.RealValues = true;
    c.PropertyRule = false;
    c.DefaultUnitID = DefaultLengthUnitID;
    c.ApplyUnitMissing = QStringLiteral("ERROR: Unit ID not found in database (TGWElevRoundForm.ApplyBtnClick)");
    c.MissingRowName = QStringLiteral("ERROR - Station ID %1 not located in ID Table: FillColumnComboBox.");
    c.DefaultUnitsCaption = QStringLiteral("Default Units");
    return c;
}

// ------------------------------------------------------------ window

TRoundSingleColumnForm::TRoundSingleColumnForm(QWidget* parent) : TCachedEditorForm(parent)
{
    // Lays out the window: a top row with the column selection and default units, the grid beside
    // Post, OK and Cancel, then a status bar.
    setObjectName("RoundSingleColumnForm");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    ColumnGroupBox = new QGroupBox("Chemical Selection:");
    ColumnGroupBox->setObjectName("ColumnGroupBox");
    auto* cg = new QHBoxLayout(ColumnGroupBox);
    ColumnComboBox = new QComboBox;
    ColumnComboBox->setObjectName("ColumnComboBox");
    ColumnComboBox->setMaxVisibleItems(20);
    PrevBtn = new QPushButton("Previous");
    PrevBtn->setObjectName("PrevBtn");
    NextBtn = new QPushButton("Next");
    NextBtn->setObjectName("NextBtn");
    cg->addWidget(ColumnComboBox, 1);
    cg->addWidget(PrevBtn);
    cg->addWidget(NextBtn);
    DefaultUnitsGroupBox = new QGroupBox("Default Column Units");
    DefaultUnitsGroupBox->setObjectName("DefaultUnitsGroupBox");
    auto* ug = new QHBoxLayout(DefaultUnitsGroupBox);
    DefaultUnitsComboBox = new QComboBox;
    DefaultUnitsComboBox->setObjectName("DefaultUnitsComboBox");
    DefaultUnitsComboBox->setMaxVisibleItems(12);
    ApplyBtn = new QPushButton("Apply");
    ApplyBtn->setObjectName("ApplyBtn");
    ApplyBtn->setToolTip("Apply to all rows (for this column only)");
    ug->addWidget(DefaultUnitsComboBox, 1);
    ug->addWidget(ApplyBtn);
    row->addWidget(ColumnGroupBox, 2);
    row->addWidget(DefaultUnitsGroupBox, 1);
    row->addStretch(0); // the unit box alone keeps its width
    top->addLayout(row);

    auto* mid = new QHBoxLayout;
    RoundDBGrid = new TDbfGrid;
    RoundDBGrid->setObjectName("RoundDBGrid");
    mid->addWidget(RoundDBGrid, 1);
    auto* buttons = new QVBoxLayout;
    PostBtn = new QPushButton("Post");
    PostBtn->setObjectName("PostBtn");
    OKBtn = new QPushButton("OK");
    OKBtn->setObjectName("OKBtn");
    CancelBtn = new QPushButton("Cancel");
    CancelBtn->setObjectName("CancelBtn");
    for (QPushButton* b : {PrevBtn, NextBtn, ApplyBtn, PostBtn, OKBtn, CancelBtn})
        b->setAutoDefault(false);
    buttons->addWidget(PostBtn);
    buttons->addSpacing(12);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    mid->addLayout(buttons);
    top->addLayout(mid, 1);

    AddStatusBar(top, 100);

    // After a move the typing goes on in the grid's current cell.
    connect(PrevBtn, &QPushButton::clicked, this, [this] {
        // After a successful move the titles and the combo box follow the new column; focus goes
        // back to the grid either way.
        if (grid_ && grid_->PrevBtnClick())
            SetDBGridTitles();
        RoundDBGrid->setFocus();
    });
    connect(NextBtn, &QPushButton::clicked, this, [this] {
        if (grid_ && grid_->NextBtnClick())
            SetDBGridTitles();
        RoundDBGrid->setFocus();
    });
    connect(ColumnComboBox, &QComboBox::activated, this, [this](int index) {
        if (grid_ && grid_->ColumnComboBoxChange(index))
            SetDBGridTitles();
        else if (grid_)
            SetDBGridTitles(); // a refused move keeps the column on screen
    });
    // Picking a default unit shows Apply; clicking Apply resets the combo box and shows Apply
    // again only when the configuration keeps it visible.
    connect(DefaultUnitsComboBox, &QComboBox::activated, this, [this] { ApplyBtn->setVisible(true); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] {
        if (grid_ && DefaultUnitsComboBox->currentIndex() >= 0)
            grid_->ApplyBtnClick(DefaultUnitsComboBox->currentText());
        DefaultUnitsComboBox->setCurrentIndex(-1);
        ApplyBtn->setVisible(grid_ && grid_->Config().ApplyAlwaysVisible);
    });
    ConnectEditorButtons(PostBtn, OKBtn, CancelBtn);
    // The filter catches the grid's focus-in to reset the default-units choice.
    RoundDBGrid->installEventFilter(this);
    resize(560, 480);
}

TRoundSingleColumnForm::~TRoundSingleColumnForm()
{
    // The column grid is told to forget the TDbfGrid before the window goes away.
    if (grid_)
        grid_->SetGrid(nullptr);
    if (RoundSingleColumnForm == this)
        RoundSingleColumnForm = nullptr;
}

bool TRoundSingleColumnForm::eventFilter(QObject* watched, QEvent* event)
{
    // RoundDBGridEnter: the default unit is deselected and Apply hidden.
    if (watched == RoundDBGrid && event->type() == QEvent::FocusIn) {
        DefaultUnitsComboBox->setCurrentIndex(-1);
        ApplyBtn->setVisible(grid_ && grid_->Config().ApplyAlwaysVisible);
    }
    // The event is passed on, never consumed.
    return QDialog::eventFilter(watched, event);
}

void TRoundSingleColumnForm::SetDBGridTitles()
{
    if (!grid_)
        return;
    // Grid columns: 0 is the row name, 1 the value and 2 the unit. The combo box is synced only
    // when there is a column list.
    if (!grid_->SingleColumn())
        ColumnComboBox->setCurrentIndex(grid_->ColumnIndex());
    RoundDBGrid->SetColumnTitle(0, grid_->RowTitle());
    RoundDBGrid->SetColumnTitle(1, grid_->ValueTitle());
    RoundDBGrid->SetColumnTitle(2, QStringLiteral("Units"));
}

bool TRoundSingleColumnForm::Execute(const TColumnGridConfig& config, const QString& caption)
{
    // The wait cursor is shown only during set-up and is released before the dialog runs.
    auto wait = config.Hourglass ? std::make_unique<WaitCursor>() : nullptr;
    grid_ = std::make_unique<TColumnGrid>(config);
    grid_->SetGrid(RoundDBGrid);
    grid_->StateChanged = [this] { UpdateStatusPanels(); };
    setWindowTitle(caption.trimmed());
    HoldCaption(this);
    ColumnGroupBox->setTitle(grid_->GroupCaption());
    // The single-column grids have no column list.
    const bool single = grid_->SingleColumn();
    ColumnGroupBox->setVisible(!single);
    DefaultUnitsGroupBox->setMaximumWidth(single ? 320 : QWIDGETSIZE_MAX);
    DefaultUnitsGroupBox->setTitle(config.DefaultUnitsCaption);
    ApplyBtn->setText(config.ApplyCaption);
    ApplyBtn->setToolTip(config.ApplyHint);
    const QStringList units = grid_->UnitNames();
    // Columns are set before FormShow, because opening the scratch table attaches it to this grid.
    // The unit column offers the configured unit names.
    RoundDBGrid->SetColumns({{"NAME_FLD", grid_->RowTitle(), 150, true, {}},
                             {config.ValueField, QString(), 125, false, {}},
                             {"UNIT_NAME", "Units", 93, false, units}});
    // If set-up fails, the grid is restored to its default columns, and false is returned without
    // the window being shown.
    if (!grid_->FormShow()) {
        grid_->SetGrid(nullptr);
        grid_.reset();
        RoundDBGrid->SetDefaultColumns();
        return false;
    }
    ColumnComboBox->clear();
    ColumnComboBox->addItems(grid_->ColumnNames());
    DefaultUnitsComboBox->clear();
    DefaultUnitsComboBox->addItems(units);
    DefaultUnitsComboBox->setCurrentIndex(-1);
    ApplyBtn->setVisible(config.ApplyAlwaysVisible);
    SetDBGridTitles();
    UpdateStatusPanels();
    RoundDBGrid->setFocus();
    leaving_ = false;
    wait.reset();
    if (AfterShow)
        QMetaObject::invokeMethod(this, [this] { AfterShow(this); }, Qt::QueuedConnection);
    // The result is true only when the dialog was accepted. A table still open (for example, after
    // the window was closed some other way) is closed before the grid is dropped.
    const bool ok = exec() == QDialog::Accepted;
    if (grid_->IsOpen())
        grid_->CloseTempTableForEditing();
    grid_->SetGrid(nullptr);
    grid_.reset();
    RoundDBGrid->SetDefaultColumns();
    return ok;
}

TRoundSingleColumnForm* GetRoundSingleColumnForm()
{
    // Created once, with MainForm as parent, and reused until it is destroyed.
    if (!RoundSingleColumnForm)
        RoundSingleColumnForm = new TRoundSingleColumnForm(MainForm);
    return RoundSingleColumnForm;
}
