/*
 * Runs a configurable chooser dialog for a list of events, with optional station and chemical
 * template lists and a column-orientation choice. Each fill reads the description table named by
 * the config, selects the row marked DEFAULT, and copies its TMPL_STN and TMPL_CHEM fields into
 * the shared current template ids. Each change either moves DEFAULT to the new row or writes the
 * template into the event row, and undoes the on-screen choice when the table refuses the write.
 * Edit Data saves the event's settings and opens the value grid through the ShowDataGrid hook;
 * Close saves them too and closes ProjBaseDM's tables. Execute must come first, because FormShow
 * creates ProjBaseDM and fills the lists.
 */
#include "ProjRounds.h"

#include "Commands.h"
#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "PerIDTables.h"
#include "ProjRoundsDesc.h"
#include "ProjectUtils.h"
#include "TextRoom.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

QString CurrentRoundID = QStringLiteral("00000");
QString CurrentStnTemplateID = QStringLiteral("00000");
QString CurrentChemTemplateID = QStringLiteral("00000");

TProjRoundsForm* ProjRoundsForm = nullptr;

namespace {

// kNone means no event or no template; it is also the id of the last, "All" entry of each template
// list.
const QString kNone = QStringLiteral("00000");

// Trims an id read from a table; a blank field becomes kNone, so "   " gives "00000".
QString OrNone(const QString& id)
{
    const QString t = id.trimmed();
    return t.isEmpty() ? kNone : t;
}

void LimitMessage(const QString& what)
{
    ShowMessage(QStringLiteral("This list shows at most %1 %2; the others are left out.").arg(MaxChooserEntries).arg(what));
}

// A template's member table: missing or without rows counts as empty.
bool TemplateIsEmpty(const QString& prefix, const QString& id)
{
    // An empty table name or a table not on disk counts as an empty template; only a table with at
    // least one record passes.
    const QString name = PerIDTableName(prefix, id);
    if (name.isEmpty())
        return true;
    pd::DbfTable t;
    SetTableProperties(t, ProjectFolder(), name, QString());
    if (!t.exists())
        return true;
    const bool has = TableHasRecords(t, ProjectFolder(), name);
    t.close();
    return !has;
}

QToolButton* SpeedButton(const char* name, const char* hint)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText("...");
    return b;
}

} // namespace

// Builds three group boxes, each holding a combo and a speed button, then the orientation radios
// and the button row; the config decides which of the template groups and the radio group are
// visible. The default hooks open the round description editor and the single-column grid; derived
// forms replace them after this constructor.
TProjRoundsForm::TProjRoundsForm(QWidget* parent, TEventChooserConfig config) : QDialog(parent), cfg_(std::move(config))
{
    setObjectName("ProjRoundsForm");
    setWindowTitle("Groundwater Chemistry Monitoring Events");
    HoldCaption(this);
    setModal(true);
    auto* top = new QVBoxLayout(this);
    // Adds one titled row to the top layout and hands the new box and combo back through the
    // reference parameters.
    auto group = [&](QGroupBox*& box, const char* name, const char* title, QComboBox*& combo, const char* comboName,
                     QToolButton* button) {
        box = new QGroupBox(title);
        box->setObjectName(name);
        auto* h = new QHBoxLayout(box);
        combo = new QComboBox;
        combo->setObjectName(comboName);
        combo->setMinimumWidth(260);
        h->addWidget(combo, 1);
        h->addWidget(button);
        top->addWidget(box);
    };
    SB_Rounds = SpeedButton("SB_Rounds", "Edit Monitoring Round Descriptions");
    SB_StnTemplate = SpeedButton("SB_StnTemplate", "Edit Station Templates");
    SB_ChemTemplate = SpeedButton("SB_ChemTemplate", "Edit Chemical Templates");
    group(RoundGroupBox, "RoundGroupBox", " Monitoring Event", RoundComboBox, "RoundComboBox", SB_Rounds);
    group(StnTemplateGroupBox, "StnTemplateGroupBox", " Station Template ", StnTemplateComboBox,
          "StnTemplateComboBox", SB_StnTemplate);
    group(ChemTemplateGroupBox, "ChemTemplateGroupBox", " Chemical Template ", ChemTemplateComboBox,
          "ChemTemplateComboBox", SB_ChemTemplate);
    ColumnRadioGroup = new QGroupBox(" View Columns As...");
    ColumnRadioGroup->setObjectName("ColumnRadioGroup");
    auto* rh = new QHBoxLayout(ColumnRadioGroup);
    ChemicalsRadio = new QRadioButton("Chemicals");
    ChemicalsRadio->setObjectName("ChemicalsRadio");
    StationsRadio = new QRadioButton("Stations");
    StationsRadio->setObjectName("StationsRadio");
    auto* bg = new QButtonGroup(ColumnRadioGroup);
    bg->addButton(ChemicalsRadio, 0);
    bg->addButton(StationsRadio, 1);
    rh->addWidget(ChemicalsRadio);
    rh->addWidget(StationsRadio);
    top->addWidget(ColumnRadioGroup);
    auto* bh = new QHBoxLayout;
    DataBtn = new QPushButton("Edit Data");
    DataBtn->setObjectName("DataBtn");
    DataBtn->setToolTip("Edit Analytical Data");
    CloseBtn = new QPushButton("Close");
    CloseBtn->setObjectName("CloseBtn");
    bh->addStretch();
    bh->addWidget(DataBtn);
    bh->addWidget(CloseBtn);
    top->addLayout(bh);
    // Hidden groups are still built, so the combo and button pointers are valid whatever the
    // config says.
    StnTemplateGroupBox->setVisible(cfg_.StnTemplates);
    ChemTemplateGroupBox->setVisible(cfg_.ChemTemplates);
    ColumnRadioGroup->setVisible(cfg_.Orientation);

    // activated is emitted only for a user's choice, not for setCurrentIndex, so the fills and
    // undo steps do not re-enter these handlers; filling_ guards the rest.
    connect(RoundComboBox, &QComboBox::activated, this, &TProjRoundsForm::RoundComboBoxChange);
    connect(StnTemplateComboBox, &QComboBox::activated, this, &TProjRoundsForm::StnTemplateComboBoxChange);
    connect(ChemTemplateComboBox, &QComboBox::activated, this, &TProjRoundsForm::ChemTemplateComboBoxChange);
    // The orientation is stored when it is toggled.
    connect(bg, &QButtonGroup::idClicked, this, [this] { ColumnRadioGroupExit(); });
    connect(SB_Rounds, &QToolButton::clicked, this, &TProjRoundsForm::SB_RoundsClick);
    connect(SB_StnTemplate, &QToolButton::clicked, this, &TProjRoundsForm::SB_StnTemplateClick);
    connect(SB_ChemTemplate, &QToolButton::clicked, this, &TProjRoundsForm::SB_ChemTemplateClick);
    connect(DataBtn, &QPushButton::clicked, this, &TProjRoundsForm::DataBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TProjRoundsForm::CloseBtnClick);

    ShowRoundDescForm = [] { GetProjRoundsDescForm()->Execute(); };
    ShowDataGrid = [](const TColumnGridConfig& c, const QString& caption) {
        GetRoundSingleColumnForm()->Execute(c, caption);
    };
}

TProjRoundsForm::~TProjRoundsForm()
{
    if (ProjRoundsForm == this)
        ProjRoundsForm = nullptr;
}

int TProjRoundsForm::Execute()
{
    // FormShow fills the lists before exec. After the close, and only when the config asks, the
    // data module's round description table is assigned to the config's table with no index tag.
    FormShow();
    const int r = exec();
    // Hidden; the description table stays assigned to its table without a tag.
    if (cfg_.AssignDescTableOnClose) {
        pd::DbfTable& desc = ProjBaseDM->ChemRndDescTable;
        SetTableProperties(desc, ProjectFolder(), cfg_.DescTable, QString());
    }
    return r;
}

QString TProjRoundsForm::ColumnKind() const
{
    // A checked Stations radio gives "STATIONS"; every other state, including the default
    // Chemicals choice, gives "CHEMICALS".
    return StationsRadio->isChecked() ? QStringLiteral("STATIONS") : QStringLiteral("CHEMICALS");
}

void TProjRoundsForm::FormShow()
{
    // The data module is created on the first showing; CloseBtnClick relies on it when closing its
    // tables.
    if (!ProjBaseDM)
        ProjBaseDM = new TProjBaseDM;
    // Each showing starts with the Chemicals orientation and no templates. The event fill then
    // takes the templates stored on the DEFAULT row, and the template fills select them.
    ChemicalsRadio->setChecked(true);
    CurrentStnTemplateID = kNone;
    CurrentChemTemplateID = kNone;
    FillRoundComboBox();
    if (cfg_.StnTemplates)
        FillStnTemplateComboBox();
    if (cfg_.ChemTemplates)
        FillChemTemplateComboBox();
}

// Clears DEFAULT on every row, then sets it on the row of id. It returns false when id is not
// found, and then no row is left marked. The posts are stored by the caller's close or
// applyUpdates.
bool TProjRoundsForm::MarkDefaultEvent(pd::DbfTable& t, const QString& id)
{
    for (t.first(); !t.eof(); t.next())
        if (t.getBool("DEFAULT")) {
            t.edit();
            t.setBool("DEFAULT", false);
            t.post();
        }
    if (!FindEventRow(t, id))
        return false;
    t.edit();
    t.setBool("DEFAULT", true);
    t.post();
    return true;
}

bool TProjRoundsForm::FindEventRow(pd::DbfTable& t, const QString& id)
{
    return LocateField(t, cfg_.IDField, id, true);
}

// Reads the templates from the row t is on. Only the kinds the config shows are taken, and a blank
// field becomes kNone.
void TProjRoundsForm::TakeTemplates(const pd::DbfTable& t)
{
    if (cfg_.StnTemplates)
        CurrentStnTemplateID = OrNone(FieldText(t, QStringLiteral("TMPL_STN")));
    if (cfg_.ChemTemplates)
        CurrentChemTemplateID = OrNone(FieldText(t, QStringLiteral("TMPL_CHEM")));
}

// Rebuilds the event list in description-tag order, keeping RoundIDs parallel to the combo items
// so an item index is also an id index.
void TProjRoundsForm::FillRoundComboBox()
{
    filling_ = true;
    RoundComboBox->clear();
    RoundIDs.clear();
    QString& current = *cfg_.CurrentID;
    pd::DbfTable t;
    SetTableProperties(t, ProjectFolder(), cfg_.DescTable, cfg_.DescTag);
    OpenTable(t, TableOpenError);
    // A table that fails to open is treated like an empty one: a lone "None" entry, Edit Data
    // disabled and the current id set to kNone.
    const bool empty = TableOpenError || t.isEmpty();
    if (empty) {
        DataBtn->setEnabled(false);
        RoundComboBox->addItem(QStringLiteral("None"));
        RoundComboBox->setCurrentIndex(0);
        RoundComboBox->setFocus();
        current = kNone;
    } else {
        DataBtn->setEnabled(true);
        DataBtn->setFocus();
        int selected = -1;
        for (t.first(); !t.eof(); t.next()) {
            // At most MaxChooserEntries events are listed; the message is shown once and the
            // remaining rows are skipped.
            if (RoundIDs.size() >= MaxChooserEntries) {
                LimitMessage(cfg_.ListWord);
                break;
            }
            RoundComboBox->addItem(FieldText(t, cfg_.DescField));
            RoundIDs << FieldTextTrimmed(t, cfg_.IDField);
            // The first DEFAULT row wins unless LastDefault is set; then each later one replaces
            // it. With DEFAULT on rows 2 and 5, selected ends as 1 normally and as 4 with
            // LastDefault.
            if ((selected < 0 || cfg_.LastDefault) && t.getBool("DEFAULT")) {
                selected = int(RoundIDs.size()) - 1;
                current = RoundIDs.back();
                TakeTemplates(t);
            }
        }
        // When no listed row carries DEFAULT, the first event is chosen and its templates are
        // taken. DEFAULT is then rewritten so it sits on that row alone.
        if (selected < 0) {
            selected = 0;
            current = RoundIDs.front();
            if (FindEventRow(t, current))
                TakeTemplates(t);
            // A mark on an event beyond the list gives way: one row carries DEFAULT.
            // A refused mark is told; the first event is shown all the same.
            StoreEvents(t, [&] { MarkDefaultEvent(t, current); }, false);
        }
        RoundComboBox->setCurrentIndex(selected);
    }
    // filling_ is cleared only after the selection is set, so the change handlers ignore the
    // fill's own index changes.
    CloseAndClearIndex(t);
    filling_ = false;
}

// Rebuilds one template list from TMP_STN.dbf or TMP_CHEM.dbf in description order. The "All"
// entry with id kNone is always appended last, so the list is never empty.
void TProjRoundsForm::FillTemplateComboBox(QComboBox* box, QStringList& ids, QString& current, bool stations)
{
    filling_ = true;
    box->clear();
    ids.clear();
    const QString table = stations ? QStringLiteral("TMP_STN.dbf") : QStringLiteral("TMP_CHEM.dbf");
    const QString idField = stations ? QStringLiteral("TMS_ID") : QStringLiteral("TMC_ID");
    const QString descField = stations ? QStringLiteral("TMS_DESC") : QStringLiteral("TMC_DESC");
    const QString all = stations ? QStringLiteral("All stations") : QStringLiteral("All chemicals");
    pd::DbfTable t;
    SetTableProperties(t, ProjectFolder(), table, QStringLiteral("ByGrpDsc"));
    OpenTable(t, TableOpenError);
    // The current id is normalised first, so a blank one ends on the "All" entry.
    current = OrNone(current);
    int selected = -1;
    if (!TableOpenError) {
        for (t.first(); !t.eof(); t.next()) {
            // One slot is kept for the "All" entry, so the finished list holds at most
            // MaxChooserEntries entries.
            if (ids.size() >= MaxChooserEntries - 1) {
                LimitMessage(stations ? QStringLiteral("station templates") : QStringLiteral("chemical templates"));
                break;
            }
            box->addItem(FieldTextTrimmed(t, descField));
            ids << FieldTextTrimmed(t, idField);
            if (ids.back() == current)
                selected = int(ids.size()) - 1;
        }
        CloseAndClearIndex(t);
    }
    box->addItem(all);
    ids << kNone;
    // A current template that is not listed falls back to "All"; current is then set to the
    // selected id, which can turn it into kNone.
    if (selected < 0)
        selected = int(ids.size()) - 1;
    box->setCurrentIndex(selected);
    current = ids[selected];
    filling_ = false;
}

void TProjRoundsForm::FillStnTemplateComboBox()
{
    FillTemplateComboBox(StnTemplateComboBox, StnTemplateIDs, CurrentStnTemplateID, true);
}

void TProjRoundsForm::FillChemTemplateComboBox()
{
    FillTemplateComboBox(ChemTemplateComboBox, ChemTemplateIDs, CurrentChemTemplateID, false);
}

// Makes the chosen event the DEFAULT row of the description table, takes its templates and
// reselects them in the template lists.
void TProjRoundsForm::RoundComboBoxChange(int index)
{
    // Ignores the fill's own changes and any index outside RoundIDs, such as -1 from a cleared
    // combo.
    if (filling_ || index < 0 || index >= RoundIDs.size())
        return;
    QString& current = *cfg_.CurrentID;
    const QString was = current, wasStn = CurrentStnTemplateID, wasChem = CurrentChemTemplateID;
    // A choice the table refuses is undone: the boxes show what is stored.
    const auto refused = [&] {
        current = was;
        CurrentStnTemplateID = wasStn;
        CurrentChemTemplateID = wasChem;
        const int i = int(RoundIDs.indexOf(was));
        if (i >= 0)
            RoundComboBox->setCurrentIndex(i);
    };
    current = RoundIDs[index];
    pd::DbfTable t;
    // The table is opened without a tag and stored through applyUpdates below; a failure there is
    // caught and undoes the choice.
    SetTableProperties(t, ProjectFolder(), cfg_.DescTable, QString(), pd::DbfTableType::DBase, true);
    OpenTable(t, TableOpenError);
    if (TableOpenError) {
        refused();
        return;
    }
    // When the row is missing, the error names the event word, the id and the table, and the
    // templates are left as they were.
    if (MarkDefaultEvent(t, current)) {
        TakeTemplates(t);
    } else {
        ShowMessage(QStringLiteral("ERROR - %1 ID %2 could not be located in %3: RoundComboBoxChange.")
                        .arg(cfg_.ItemWord, current, cfg_.DescTable));
    }
    try {
        t.applyUpdates();
    } catch (const pd::DbfError& e) {
        ShowMessage(QString::fromStdString(e.what()));
        refused();
    }
    CloseAndClearIndex(t);
    // This runs after the table is closed, also after an undo, so the template lists show the ids
    // that are now current.
    SetTemplateIndex();
}

// kNone maps to the last, "All" entry; any other id is searched for in the parallel id list.
void TProjRoundsForm::SetTemplateIndex()
{
    // An id not in the list keeps the list's selection.
    const auto set = [](QComboBox* box, const QStringList& ids, const QString& id) {
        const int i = id == kNone ? int(ids.size()) - 1 : int(ids.indexOf(id));
        if (i >= 0)
            box->setCurrentIndex(i);
    };
    if (cfg_.StnTemplates)
        set(StnTemplateComboBox, StnTemplateIDs, CurrentStnTemplateID);
    if (cfg_.ChemTemplates)
        set(ChemTemplateComboBox, ChemTemplateIDs, CurrentChemTemplateID);
}

// Stores a template choice in two places: first the current event row's TMPL_STN or TMPL_CHEM
// field, then the DEFAULT mark of the template table.
void TProjRoundsForm::ChooseTemplate(int index, bool stations)
{
    const QStringList& ids = stations ? StnTemplateIDs : ChemTemplateIDs;
    if (filling_ || index < 0 || index >= ids.size())
        return;
    QString& current = stations ? CurrentStnTemplateID : CurrentChemTemplateID;
    const QString was = current;
    current = ids[index];
    // A choice the tables refuse is undone: the tables and the box keep what is stored.
    const auto refused = [&] {
        current = was;
        const int i = int(ids.indexOf(was));
        (stations ? StnTemplateComboBox : ChemTemplateComboBox)->setCurrentIndex(i >= 0 ? i : int(ids.size()) - 1);
    };
    const QString& event = *cfg_.CurrentID;
    const QString field = stations ? QStringLiteral("TMPL_STN") : QStringLiteral("TMPL_CHEM");
    // The event's row is written first: when it is refused the template's mark stays.
    bool located = false;
    QString stored;
    // Writes id into the event's template field and returns whether the store succeeded. Before
    // writing, it keeps the field's old value in stored for a rollback. A missing event row counts
    // as success, with located false.
    const auto storeInEvent = [&](QString id, bool refusalTold) {
        pd::DbfTable t;
        SetTableProperties(t, ProjectFolder(), cfg_.DescTable, cfg_.IDTag);
        OpenTable(t, TableOpenError);
        if (TableOpenError)
            return false;
        located = FindEventRow(t, event);
        bool ok = true;
        if (located) {
            stored = FieldText(t, field);
            ok = PostEventRow(t, [&](pd::DbfTable& row) { SetFieldText(row, field, id); }, refusalTold);
        }
        CloseAndClearIndex(t);
        return ok;
    };
    // With no event (kNone), nothing is written to the description table. A refused event write
    // undoes the selection and leaves the template table unmarked.
    if (event != kNone && !storeInEvent(current, false)) {
        refused();
        return;
    }
    bool error = false;
    // Choosing "All" (kNone) leaves the template table's DEFAULT mark as it is.
    if (current != kNone) {
        pd::DbfTable t;
        SetDefaultItemInDescTable(t, ProjectFolder(), stations ? QStringLiteral("TMP_STN.dbf") : QStringLiteral("TMP_CHEM.dbf"),
                                  QStringLiteral("ByGrpID"), pd::DbfTableType::DBase,
                                  stations ? QStringLiteral("TMS_ID") : QStringLiteral("TMC_ID"), current, error);
    }
    // A mark refused (and told) takes the event's template back; a refusal
    // of a save not undone met there was told already.
    if (error && (!located || storeInEvent(stored, true)))
        refused();
    // A missing event row is reported only after the template table has been marked.
    if (event != kNone && !located)
        ShowMessage(QStringLiteral("ERROR - %1 ID %2 could not be located in %3: %4.")
                        .arg(cfg_.ItemWord, event, cfg_.DescTable,
                             stations ? QStringLiteral("StnTemplateComboBoxChange")
                                      : QStringLiteral("ChemTemplateComboBoxChange")));
}

void TProjRoundsForm::StnTemplateComboBoxChange(int index)
{
    ChooseTemplate(index, true);
}

void TProjRoundsForm::ChemTemplateComboBoxChange(int index)
{
    ChooseTemplate(index, false);
}

// Applies set to the current event's row through PostEventRow. An unopenable or empty table is
// left without a message; a missing row shows missing.
void TProjRoundsForm::EditCurrentEventRow(const std::function<void(pd::DbfTable&)>& set, const QString& missing)
{
    pd::DbfTable t;
    SetTableProperties(t, ProjectFolder(), cfg_.DescTable, QString());
    OpenTable(t, TableOpenError);
    if (TableOpenError || t.isEmpty()) {
        t.close();
        return;
    }
    if (FindEventRow(t, *cfg_.CurrentID)) {
        PostEventRow(t, set, false);
    } else {
        ShowMessage(missing);
    }
    CloseAndClearIndex(t);
}

// Wraps set in an edit and a post and stores the row through StoreEvents, so a refused write
// cancels the row and is reported once.
bool TProjRoundsForm::PostEventRow(pd::DbfTable& t, const std::function<void(pd::DbfTable&)>& set, bool refusalTold)
{
    return StoreEvents(
        t,
        [&] {
            t.edit();
            set(t);
            t.post();
        },
        refusalTold);
}

// Runs change, then closes t to write its posts, and returns whether that worked. On a DbfError
// the pending edit is cancelled, the error is shown, and t is closed again to drop the failed
// posts. With refusalTold set, a DbfUndoError is not shown a second time.
bool TProjRoundsForm::StoreEvents(pd::DbfTable& t, const std::function<void()>& change, bool refusalTold)
{
    try {
        change();
        CloseAndClearIndex(t); // writes the posts
        return true;
    } catch (const pd::DbfError& e) {
        t.cancel();
        if (!refusalTold || !dynamic_cast<const pd::DbfUndoError*>(&e))
            ShowMessage(QString::fromStdString(e.what()));
        // The second close can fail too; that error is swallowed because the first one was already
        // handled.
        try {
            CloseAndClearIndex(t); // drops the posts whose write failed
        } catch (const pd::DbfError&) {
            // their write, refused again as told
        }
        return false;
    }
}

// Saves the orientation to the current event's COL_FLDS as soon as a radio is clicked. Nothing is
// written when the config hides the radio group.
void TProjRoundsForm::ColumnRadioGroupExit()
{
    if (!cfg_.Orientation)
        return;
    EditCurrentEventRow([this](pd::DbfTable& t) { SetFieldText(t, QStringLiteral("COL_FLDS"), ColumnKind()); },
                        QStringLiteral("ERROR - Round ID %1 could not be located in %2: ColumnRadioGroupExit.")
                            .arg(*cfg_.CurrentID, cfg_.DescTable));
}

// Writes the templates and the orientation that the config shows into the current event's row in
// one post. The missing-row message names SettingsTableText when it is set, else the description
// table.
void TProjRoundsForm::SaveCurrentSettings()
{
    EditCurrentEventRow(
        [this](pd::DbfTable& t) {
            if (cfg_.StnTemplates)
                SetFieldText(t, QStringLiteral("TMPL_STN"), CurrentStnTemplateID);
            if (cfg_.ChemTemplates)
                SetFieldText(t, QStringLiteral("TMPL_CHEM"), CurrentChemTemplateID);
            if (cfg_.Orientation)
                SetFieldText(t, QStringLiteral("COL_FLDS"), ColumnKind());
        },
        QStringLiteral("ERROR - %1 ID %2 not found in %3: CloseBtnClick.")
            .arg(cfg_.ItemWord, *cfg_.CurrentID,
                 cfg_.SettingsTableText.isEmpty() ? cfg_.DescTable : cfg_.SettingsTableText));
}

void TProjRoundsForm::SB_RoundsClick()
{
    // The temp table is made before the description editor opens and again after the list is
    // refilled. In between, the event count is refreshed from the table's record count.
    CreateGeneralTempTable();
    if (ShowRoundDescForm)
        ShowRoundDescForm();
    pd::DbfTable t;
    SetTableProperties(t, ProjectFolder(), cfg_.DescTable, QString());
    OpenTable(t, TableOpenError);
    if (!TableOpenError && cfg_.EventCount)
        *cfg_.EventCount = t.recordCount();
    t.close();
    DeleteTempTable();
    FillRoundComboBox();
    CreateGeneralTempTable();
}

void TProjRoundsForm::SB_StnTemplateClick()
{
    CreateGeneralTempTable();
    // Opens the template manager in TEMPLATE mode on type 0 (stations), then refills the station
    // list so that new, renamed or deleted templates show.
    ShowProjGroupingsForm(QStringLiteral("TEMPLATE"), 0);
    CreateGeneralTempTable();
    FillStnTemplateComboBox();
}

void TProjRoundsForm::SB_ChemTemplateClick()
{
    CreateGeneralTempTable();
    // Opens the template manager in TEMPLATE mode on type 1 (chemicals), then refills the chemical
    // list.
    ShowProjGroupingsForm(QStringLiteral("TEMPLATE"), 1);
    CreateGeneralTempTable();
    FillChemTemplateComboBox();
}

TColumnGridConfig TProjRoundsForm::GridConfig() const
{
    // The grid config carries the event's per-id data table, its id, the orientation and both
    // current template ids.
    TColumnGridConfig c;
    c.DataTable = PerIDTableName(cfg_.DataPrefix, *cfg_.CurrentID);
    c.ListID = *cfg_.CurrentID;
    c.ColumnKind = ColumnKind();
    c.StnTemplateID = CurrentStnTemplateID;
    c.ChemTemplateID = CurrentChemTemplateID;
    return c;
}

void TProjRoundsForm::DataBtnClick()
{
    // A chosen template with no members blocks the grid; "All" (kNone) is never checked.
    if (cfg_.StnTemplates && CurrentStnTemplateID != kNone && TemplateIsEmpty("TMS", CurrentStnTemplateID)) {
        ShowMessage(QStringLiteral("The stations template does not contain any records - please add your station "
                                   "selections using the template editor, or select a new template."));
        return;
    }
    if (cfg_.ChemTemplates && CurrentChemTemplateID != kNone && TemplateIsEmpty("TMC", CurrentChemTemplateID)) {
        ShowMessage(QStringLiteral("The chemicals template does not contain any records - please add your chemical "
                                   "selections using the template editor, or select a new template."));
        return;
    }
    // The project-list test runs after the template tests, and derived forms replace it; regions,
    // for example, need only chemicals.
    if (!DataAllowed())
        return;
    // The settings are written to the event row before the grid opens, so the grid and later
    // showings see the same templates and orientation.
    SaveCurrentSettings();
    CreateGeneralTempTable();
    if (ShowDataGrid)
        ShowDataGrid(GridConfig(), RoundComboBox->currentText().trimmed());
    CreateGeneralTempTable();
    DeleteTempTable();
}

bool TProjRoundsForm::DataAllowed()
{
    // Both counts must be positive. The message names whichever list is empty: 5 stations and 0
    // chemicals warns only about chemicals.
    if (StationCount <= 0 || ChemicalCount <= 0) {
        if (StationCount > 0)
            ShowMessage(QStringLiteral("Warning - there are no chemicals defined in the project list."));
        else if (ChemicalCount > 0)
            ShowMessage(QStringLiteral("Warning - there are no monitoring stations defined in the project list."));
        else
            ShowMessage(QStringLiteral("Warning - there are no monitoring stations or chemicals defined in the "
                                       "project list."));
        return false;
    }
    return true;
}

void TProjRoundsForm::CloseBtnClick()
{
    // Saves the settings, then closes six ProjBaseDM tables through member pointers. Each table's
    // name is cleared even when its close throws.
    SaveCurrentSettings();
    // A write refused as a table closes is told; the window closes all the same.
    if (ProjBaseDM)
        for (pd::DbfTable TProjBaseDM::*m :
             {&TProjBaseDM::ChemRndTable, &TProjBaseDM::ChemRndDescTable, &TProjBaseDM::RegGrpTable,
              &TProjBaseDM::RegGrpDescTable, &TProjBaseDM::TemplateDescTable, &TProjBaseDM::TemplateTable}) {
            try {
                (ProjBaseDM->*m).close();
            } catch (const pd::DbfError& e) {
                ShowMessage(QString::fromStdString(e.what()));
            }
            (ProjBaseDM->*m).setTableName({});
        }
    accept();
}

TProjRoundsForm* GetProjRoundsForm()
{
    // The form is created once under the main window; the destructor clears the global when this
    // instance is destroyed.
    if (!ProjRoundsForm)
        ProjRoundsForm = new TProjRoundsForm(MainForm);
    return ProjRoundsForm;
}
