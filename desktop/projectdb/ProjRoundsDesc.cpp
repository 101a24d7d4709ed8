/*
 * Configures the generic list editor for the monitoring events in RND_CHEM.dbf, and supplies
 * per-id hooks that other per-id editors reuse. RoundListEditorConfig builds the configuration and
 * hands it to SetPerIDEditorHooks. Those hooks clear DEFAULT on new rows and check the date field.
 * After each store they create RNC<id>.dbf for every inserted id and pass the deleted ids to
 * DeletePerIDDataTables. That function removes the deleted ids from the association lists of
 * StnA_RNC and ChmA_RNC, writing each association table through its cache in one applyUpdates, and
 * then deletes the per-id tables. The form is created on first request with MainForm as its
 * parent.
 */
#include "ProjRoundsDesc.h"

#include "DbfGrid.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "PerIDTables.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "PropertyUtilityHooks.h"
#include "RefreshFlags.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TProjRoundsDescForm* ProjRoundsDescForm = nullptr;

// The text is normalized in place. Text that is empty after trimming is cleared and accepted. Any
// other text is parsed by StrToDate and rewritten by DateToStr, so a valid date is always stored
// in one form, whatever spacing was typed.
bool CheckEventDateText(QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        text.clear();
        return true;
    }
    const QDate d = StrToDate(t);
    if (!d.isValid()) {
        ShowMessage(QStringLiteral("'%1' is not a valid date.").arg(t));
        return false;
    }
    text = DateToStr(d);
    return true;
}

// DeletePerIDDataTables opens and processes these two specs in this order. The %1 in each message
// receives the item id whose association row was not found.
std::vector<TDataAssocSpec> RoundDataAssocSpecs()
{
    return {{"StnA_RNC.dbf", "STN_ID", "ByStnID", "ERROR - Station ID %1 not found in StnA_RNC: DeleteStnGrpTables."},
            {"ChmA_RNC.dbf", "CHEM_ID", "ByChemID",
             "ERROR - Chemical ID %1 not found in ChmA_RNC: DeleteStnGrpTables."}};
}

void DeletePerIDDataTables(const QString& prefix, const QStringList& ids, const std::vector<TDataAssocSpec>& assocs,
                           bool deleteTables)
{
    // An empty id list returns before any table is opened, so no association table is rewritten.
    if (ids.isEmpty())
        return;
    for (const TDataAssocSpec& a : assocs) {
        pd::DbfTable assoc;
        SetTableProperties(assoc, ProjectFolder(), a.AssocTable, QStringLiteral("ByID"), pd::DbfTableType::DBase,
                           true);
        OpenTable(assoc, TableOpenError);
        // If an association table fails to open, it is skipped for every id. The per-id tables are
        // still deleted at the end when deleteTables is set.
        if (TableOpenError)
            continue;
        for (const QString& id : ids) {
            const QString name = PerIDTableName(prefix, id);
            // An id for which PerIDTableName gives no name is skipped for this association table,
            // although it can still be deleted at the end.
            if (name.isEmpty())
                continue;
            // The items with rows in the data table: a missing row is reported.
            pd::DbfTable data;
            SetTableProperties(data, ProjectFolder(), name, a.ItemTag);
            if (data.exists()) {
                OpenTable(data, TableOpenError);
                if (!TableOpenError) {
                    // seen limits the lookup to one per distinct item. For example, three data
                    // rows with the same STN_ID give one LocateField call and at most one message.
                    QStringList seen;
                    for (data.first(); !data.eof(); data.next()) {
                        const QString item = FieldTextTrimmed(data, a.ItemField);
                        if (seen.contains(item))
                            continue;
                        seen << item;
                        if (!LocateField(assoc, QStringLiteral("ID_FLD"), item, true))
                            ShowMessage(a.MissingMessage.arg(item));
                    }
                    CloseAndClearIndex(data);
                }
            }
            // Every row that lists the id loses it, also one whose value was cleared.
            for (assoc.first(); !assoc.eof(); assoc.next()) {
                const QString list = FieldTextTrimmed(assoc, QStringLiteral("ASSOC_ID"));
                if (list.isEmpty())
                    continue;
                // A row is edited only when RemoveIDFromAssociationList actually changed its list,
                // so unchanged rows stay out of the cached updates.
                const QString rest = RemoveIDFromAssociationList(id, list);
                if (rest != list) {
                    assoc.edit();
                    SetFieldText(assoc, QStringLiteral("ASSOC_ID"), rest);
                    assoc.post();
                }
            }
        }
        // A refused write is shown but does not stop the loop. The table is still closed, its
        // cache is switched off, and the next association table is processed.
        try {
            assoc.applyUpdates();
        } catch (const pd::DbfError& e) {
            ShowMessage(QString::fromStdString(e.what()));
        }
        CloseAndClearIndex(assoc);
        assoc.setCachedUpdates(false);
    }
    // The tables are deleted only after every association table has been handled, so the scan
    // above can still read each data table.
    if (deleteTables)
        for (const QString& id : ids)
            DeletePerIDTable(prefix, id);
}

void SetPerIDEditorHooks(TListEditorConfig& c, const QString& prefix, std::vector<TDataAssocSpec> assocs,
                         bool deleteTables, const QString& dateField)
{
    // Every new row starts with DEFAULT false, so adding an event never makes it the row the
    // chooser picks. Returning true lets the insert go ahead.
    c.PrepareRow = [](pd::DbfTable& t) {
        t.setBool("DEFAULT", false);
        return true;
    };
    // Without a date field, FieldSetText is left unchanged. When a field is named, it is matched
    // case-insensitively, and every other field passes untouched.
    if (!dateField.isEmpty())
        c.FieldSetText = [dateField](const QString& field, QString& text) {
            return field.compare(dateField, Qt::CaseInsensitive) != 0 || CheckEventDateText(text);
        };
    // assocs is moved into the closure, which keeps its own copy after this call returns. A failed
    // table creation is reported for that id but does not stop the deleted ids' data from being
    // removed.
    c.AfterStore = [prefix, assocs = std::move(assocs), deleteTables](const QStringList& inserted,
                                                                       const QStringList& deleted) {
        for (const QString& id : inserted)
            if (!CreatePerIDTable(prefix, id))
                ShowMessage(QStringLiteral("ERROR - %1%2.dbf could not be created.").arg(prefix, id));
        DeletePerIDDataTables(prefix, deleted, assocs, deleteTables);
    };
}

TListEditorConfig RoundListEditorConfig()
{
    using T = pd::DbfFieldType;
    TListEditorConfig c;
    c.TableName = "RND_CHEM.dbf";
    c.IDField = "RNC_ID";
    c.NameField = "RNC_DESC";
    c.IDTag = "ByRncID";
    c.NameTag = "ByRncDsc";
    // These are the event table's columns with their types and widths. ScratchTags names the
    // indexes over them, and ByRncSFD is keyed on start date, then finish date.
    c.ScratchFields = {ScratchField("RNC_ID", T::Character, 5), ScratchField("RNC_SDATE", T::Date, 8),
                       ScratchField("RNC_FDATE", T::Date, 8), ScratchField("RNC_DESC", T::Character, 40),
                       ScratchField("DEFAULT", T::Logical, 1), ScratchField("UNIT_ID", T::Character, 5),
                       ScratchField("COL_FLDS", T::Character, 15), ScratchField("TMPL_STN", T::Character, 5),
                       ScratchField("TMPL_CHEM", T::Character, 5), ScratchField("DATESTR", T::Character, 16)};
    c.ScratchTags = {{"ByRncID", "RNC_ID"},
                     {"ByRncSD", "RNC_SDATE"},
                     {"ByRncSFD", "RNC_SDATE;RNC_FDATE"},
                     {"ByRncDsc", "RNC_DESC"},
                     {"ByDateStr", "DATESTR"}};
    c.BlankNameMessage = "WARNING - Round descriptions must not be left blank.";
    c.RestoreQuestion = "Restore %1?";
    c.RefreshCategory = rcChemistryEvents;
    // This is the same ChemRoundCount that the event chooser's configuration uses as its
    // EventCount.
    c.ItemCount = &ChemRoundCount;
    // With deleteTables true, a deleted event's RNC<id>.dbf is removed. RNC_SDATE is the field
    // checked as an event date.
    SetPerIDEditorHooks(c, QStringLiteral("RNC"), RoundDataAssocSpecs(), true, QStringLiteral("RNC_SDATE"));
    c.AfterCommit = [] { RemoveDeletedRoundsFromProperties(); };
    return c;
}

TProjRoundsDescForm::TProjRoundsDescForm(QWidget* parent)
    : TListEditorForm(RoundListEditorConfig(), QString(), parent)
{
    setObjectName("ProjRoundsDescForm");
    setWindowTitle("Groundwater Chemistry Monitoring Event Descriptions");
    // RoundDBGrid is another name for the base form's Grid, not a second grid.
    RoundDBGrid = Grid;
    DateFormatLabel = UseDescriptionLayout(true);
    resize(669, 384);
}

TProjRoundsDescForm::~TProjRoundsDescForm()
{
    // Only the instance that the global points at clears it, so destroying any other instance
    // leaves the global unchanged.
    if (ProjRoundsDescForm == this)
        ProjRoundsDescForm = nullptr;
}

void TProjRoundsDescForm::SetGridColumns()
{
    // Two columns are shown: the description, 300 wide, and the start date, 100 wide.
    RoundDBGrid->SetColumns({{"RNC_DESC", "Event Name", 300, false, {}}, {"RNC_SDATE", "Event Date", 100, false, {}}});
}

// The form is created once with MainForm as its parent and then reused. The destructor resets the
// pointer, so a destroyed form is built again on the next call.
TProjRoundsDescForm* GetProjRoundsDescForm()
{
    if (!ProjRoundsDescForm)
        ProjRoundsDescForm = new TProjRoundsDescForm(MainForm);
    return ProjRoundsDescForm;
}
