/*
 * The C vs. T chart window, built on the shared chart window frame. It swaps the flowpath
 * templates for station templates and adds a station combo to each series, time-unit combos and an
 * Events page where monitoring events move between two lists. Whenever the chart, data grid or
 * chart file is needed, the events selected in RndDestList are re-read from RND_CHEM.dbf, sorted
 * by start-date text and turned into the abscissa by DefineCvsTAbscissaValues;
 * DefineCvsTSeriesValues then fills each series' concentration texts at the usable events.
 * Handlers run through RunAtCommandBoundary, and refills of the series combos are bracketed by
 * TurnSeriesComponentEventsOff/On so they do not write back into the current series. FormActivate
 * rebuilds whatever the project's RefreshFlags mark for the rwCvsT column.
 */
#include "TrendsCvsTForm.h"

#include "ChartControls.h"
#include "ChartFiles.h"
#include "Commands.h"
#include "GeneralUtils.h"
#include "KeyFilters.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "RefreshFlags.h"
#include "TrendUtils.h"
#include "TwoListChooser.h"
#include "Units.h"
#include "WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The single open C vs. T window, passed with its open flag to OpenOneChartWindow and
// ForgetChartWindow.
TTrendsCvsTForm* TrendsCvsTForm = nullptr;

namespace {

// The id meaning "none" for a station, chemical, event or template; a series holding it in its
// station or chemical is never Defined.
const QString kNoID = QStringLiteral("00000");
// The unit type that the time-unit combos are filtered by.
const QString kTime = QStringLiteral("TIME");

QString TimeUnitText(const QString& id)
{
    // The trimmed unit name, as used inside the bottom axis title "Time (…)".
    return GetUnitNameFromID(TimeUnitName, TimeUnitID, TimeUnitCount, id).trimmed();
}

// The id of line `index` of a time-unit combo (the units of type TIME).
QString TimeUnitIDAt(int index)
{
    // Counts only the units of type TIME, so with types TIME, MASS, TIME in the table, index 1
    // returns the third unit's id. An index of -1 or past the last TIME unit never matches and
    // gives an empty id.
    int ofType = 0;
    for (int i = 1; i <= std::clamp(TimeUnitCount, 0, MaxUnits); ++i)
        if (TimeUnitType[i].trimmed().compare(kTime, Qt::CaseInsensitive) == 0 && ofType++ == index)
            return TimeUnitID[i];
    return QString();
}

bool Usable(const TCvsXAbscissaSpec& e)
{
    // An entry is a point only with a real id and a start date; "undefined" is the date text that
    // SortedEventsOfList writes when the event or its date is not found.
    return e.ID != kNoID && e.DateText.trimmed().toUpper() != QStringLiteral("UNDEFINED");
}

// The label in the box at (row, 0) of a group box's grid, beside `field`.
QLabel* LabelBeside(QWidget* field)
{
    // Null when the field's parent has no grid layout or the field is not in it; the label is
    // taken from column 0 of the field's row.
    auto* grid = qobject_cast<QGridLayout*>(field->parentWidget()->layout());
    if (!grid)
        return nullptr;
    const int at = grid->indexOf(field);
    if (at < 0)
        return nullptr;
    int row = 0, col = 0, rs = 0, cs = 0;
    grid->getItemPosition(at, &row, &col, &rs, &cs);
    QLayoutItem* item = grid->itemAtPosition(row, 0);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

// Adds a labelled combo as a new row of the group box holding `sibling`.
QComboBox* AddRow(QWidget* sibling, const QString& label)
{
    // rowCount is one past the last row in use, so the label and combo go below everything already
    // in the box.
    QWidget* box = sibling->parentWidget();
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    auto* combo = new QComboBox(box);
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(label, box), row, 0);
    grid->addWidget(combo, row, 1);
    return combo;
}

} // namespace

// ============================================================== list moves

int GetFirstSelection(const QListWidget* list)
{
    // The position of the first selected item in list order, or -1 when nothing is selected.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            return i;
    return -1;
}

void SetItem(QListWidget* list, int index)
{
    // The index is clamped, so -1 selects the first row and an index past the end selects the last
    // row. An empty list only gets the focus.
    list->setFocus();
    list->clearSelection();
    if (list->count() == 0)
        return;
    if (index < 0)
        index = 0;
    if (index >= list->count())
        index = list->count() - 1;
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void MoveSelected(QListWidget* source, QListWidget* dest)
{
    // Remembered before the move so that the selection in the shrunk source lands at the same
    // position. The loop runs backwards so takeItem does not shift the items not yet visited.
    const int first = GetFirstSelection(source);
    for (int i = source->count() - 1; i >= 0; --i)
        if (source->item(i)->isSelected()) {
            QListWidgetItem* item = source->takeItem(i);
            item->setSelected(false);
            dest->addItem(item);
        }
    SetItem(source, first);
}

QGroupBox* NewMonitoringEventsBox(QWidget* parent, TTwoListChooser*& chooser)
{
    // The chooser is handed back through the reference so the caller can alias its lists and
    // buttons. Sorting keeps both lists in text order as items move between them.
    auto* box = new QGroupBox(QStringLiteral("Monitoring Events"), parent);
    auto* layout = new QGridLayout(box);
    chooser = new TTwoListChooser(box);
    chooser->SrcList->setObjectName(QStringLiteral("RndSrcList"));
    chooser->DestList->setObjectName(QStringLiteral("RndDestList"));
    chooser->SrcList->setSortingEnabled(true);
    chooser->DestList->setSortingEnabled(true);
    // The captions over the two lists, the buttons' column between them.
    auto* captions = new QHBoxLayout;
    captions->addWidget(new QLabel(QStringLiteral("Available:"), box), 1);
    captions->addSpacing(chooser->IncludeBtn->width() + 2 * layout->spacing() + 12);
    captions->addWidget(new QLabel(QStringLiteral("Selected:"), box), 1);
    layout->addLayout(captions, 0, 0);
    layout->addWidget(chooser, 1, 0);
    return box;
}

void MoveAll(QListWidget* source, QListWidget* dest)
{
    // Empties the source from its end. SetItem then only focuses the now-empty list.
    while (source->count() > 0) {
        QListWidgetItem* item = source->takeItem(source->count() - 1);
        item->setSelected(false);
        dest->addItem(item);
    }
    SetItem(source, 0);
}

bool LocateListedEvent(pd::DbfTable& table, const QListWidgetItem* item, const QString& where)
{
    // The description for the message is the item text after the first colon, or the whole text
    // when there is none. The event id is read from the item's UserRole data, and an empty id goes
    // straight to the error message, which names the caller via `where`.
    const QString text = item->text();
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString desc = (colon < 0 ? text : text.mid(colon + 1)).trimmed();
    const QString id = item->data(Qt::UserRole).toString().trimmed();
    if (!id.isEmpty() && LocateField(table, QStringLiteral("RNC_ID"), id, false))
        return true;
    ShowMessage(QStringLiteral("ERROR - Event ") + desc + QStringLiteral(" was not found in RND_CHEM.dbf: ") + where);
    return false;
}

int SortedEventsOfList(const QListWidget* list, std::vector<QString>& ids, std::vector<QString>& descs,
                       std::vector<QString>& dates)
{
    // Slot 0 of each array is unused (1-based), so the capacity is one less than the smallest
    // array; list items beyond it are ignored. When RND_CHEM.dbf cannot be opened, 0 is returned
    // and the arrays are left as they were.
    const int capacity = int(std::min({ids.size(), descs.size(), dates.size()})) - 1;
    const int count = std::min(list->count(), std::max(0, capacity));
    pd::DbfTable table;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("RND_CHEM.dbf"), QStringLiteral("ByRncSD"));
    OpenTable(table, TableOpenError);
    if (TableOpenError)
        return 0;
    // Each event becomes one key of date, description and id, so one case-insensitive sort orders
    // events by start-date text, then by description, then by id. An event that is not found keeps
    // kNoID and "undefined", so it stays in the count and is skipped later by Usable.
    const QString sep = QStringLiteral("---|||||---");
    QStringList keys;
    for (int i = 0; i < count; ++i) {
        QString rid = kNoID, rdesc = QStringLiteral("undefined"), rdate = QStringLiteral("undefined");
        if (LocateListedEvent(table, list->item(i), QStringLiteral("TrendsCvsTForm.DefineEventsForAbscissaArray"))) {
            rid = FieldTextTrimmed(table, "RNC_ID");
            rdesc = FieldTextTrimmed(table, "RNC_DESC");
            rdate = FieldTextTrimmed(table, "RNC_SDATE");
            if (rdate.isEmpty())
                rdate = QStringLiteral("undefined");
        }
        keys << rdate + sep + rdesc + sep + rid;
    }
    table.close();
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The sorted keys are split back into the 1-based arrays, so entry k is the k-th event in that
    // order.
    for (int k = 1; k <= int(keys.size()); ++k) {
        const QStringList parts = keys[k - 1].split(sep);
        dates[size_t(k)] = parts.value(0);
        descs[size_t(k)] = parts.value(1);
        ids[size_t(k)] = parts.value(2);
    }
    return int(keys.size());
}

// ============================================================== construction

TTrendsCvsTForm::TTrendsCvsTForm(QWidget* parent) : TChartWindowFrame(TChartWindowKind::CvsT, parent)
{
    // The frame's widgets are reused: the template boxes are retitled, and station combos,
    // time-unit rows and an Events page are added to them.
    setObjectName(QStringLiteral("TrendsCvsTForm"));
    setWindowTitle(QStringLiteral("Trend Analysis:  C vs. T"));

    // Station templates in place of flowpath templates.
    if (auto* box = qobject_cast<QGroupBox*>(StnTemplateComboBox->parentWidget()))
        box->setTitle(QStringLiteral("Station / Chemical Filter"));
    if (QLabel* l = LabelBeside(StnTemplateComboBox))
        l->setText(QStringLiteral("Station Template:"));
    if (auto* box = qobject_cast<QGroupBox*>(ChartStnTemplateComboBox->parentWidget()))
        box->setTitle(QStringLiteral("Station Template"));
    SB_EditStnTemplate->setToolTip(QStringLiteral("Edit station templates"));

    // The series' station beside its chemical, after it in the Tab chain.
    StationComboBox = new QComboBox(DefinitionGroupBox);
    {
        // The label at row 1, column 0 of the definition grid is renamed and shown, and the new
        // station combo takes row 1, column 1 beside it.
        auto* grid = qobject_cast<QGridLayout*>(DefinitionGroupBox->layout());
        QLayoutItem* label = grid->itemAtPosition(1, 0);
        grid->addWidget(StationComboBox, 1, 1);
        if (auto* l = label ? qobject_cast<QLabel*>(label->widget()) : nullptr) {
            l->setText(QStringLiteral("Station:"));
            l->setVisible(true);
        }
    }
    setTabOrder(ChemicalComboBox, StationComboBox);
    // Apply to all series: the station rows take the event rows' place.
    auto stationRow = [](QComboBox* eventCombo) {
        QWidget* box = eventCombo->parentWidget();
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        auto* combo = new QComboBox(box);
        grid->addWidget(combo, 1, 1);
        if (QLabel* l = LabelBeside(eventCombo))
            l->setText(QStringLiteral("Station:"));
        return combo;
    };
    StationComboBox2 = stationRow(DataApplyEventComboBox);
    StationComboBox3 = stationRow(ChartApplyEventComboBox);

    // Time units on the Series and Data pages.
    TimeUnitsComboBox = AddRow(ConcUnitsComboBox, QStringLiteral("Time:"));
    TimeUnitsComboBox2 = AddRow(ConcUnitsComboBox2, QStringLiteral("Time:"));

    // The Events page.
    Pg_Events = new QWidget;
    // Inserted at index 1, so the Events page follows the first page.
    PageControl->insertTab(1, Pg_Events, QStringLiteral("Events"));
    auto* el = new QGridLayout(Pg_Events);
    QGroupBox* eventsBox = NewMonitoringEventsBox(Pg_Events, EventChooser);
    // Aliased so the event handlers and the series code can use the lists directly.
    RndSrcList = EventChooser->SrcList;
    RndDestList = EventChooser->DestList;
    EventChooser->IncludeBtn->setObjectName(QStringLiteral("RndIncludeBtn"));
    EventChooser->IncAllBtn->setObjectName(QStringLiteral("RndIncAllBtn"));
    EventChooser->ExcludeBtn->setObjectName(QStringLiteral("RndExcludeBtn"));
    EventChooser->ExcAllBtn->setObjectName(QStringLiteral("RndExcAllBtn"));
    // The events box spans both rows of column 0. The stretches give the extra width to column 0
    // and the extra height to row 1.
    el->addWidget(eventsBox, 0, 0, 2, 1);
    auto* labelsBox = new QGroupBox(QStringLiteral("X-axis Labels"), Pg_Events);
    auto* lbl = new QVBoxLayout(labelsBox);
    EventLabelComboBox = new QComboBox(labelsBox);
    AbscissaValuesLabel = new QLabel(labelsBox);
    lbl->addWidget(EventLabelComboBox);
    lbl->addWidget(AbscissaValuesLabel);
    el->addWidget(labelsBox, 0, 1);
    el->setColumnStretch(0, 1);
    el->setRowStretch(1, 1);

    // Tab as the eye reads: the rows added above take their places.
    TabChain({ConcUnitsComboBox, TimeUnitsComboBox});
    TabChain({ConcUnitsComboBox2, TimeUnitsComboBox2});
    TabChain({DataApplyChemComboBox, StationComboBox2});
    TabChain({ChartApplyChemComboBox, StationComboBox3});

    // ---- handlers
    ConnectTemplateEditButtons([this](bool) { SB_EditStnTemplateClick(); });
    // Wraps a handler so it runs through RunAtCommandBoundary and ignores the signal's arguments.
    auto cmd = [](std::function<void()> fn) { return [fn] { RunAtCommandBoundary(fn); }; };
    for (QComboBox* c : {StnTemplateComboBox, ChartStnTemplateComboBox})
        connect(c, &QComboBox::currentIndexChanged, this, cmd([this, c] { StnTemplateComboBoxChange(c); }));
    connect(ChemTemplateComboBox, &QComboBox::currentIndexChanged, this, cmd([this] { ChemTemplateComboBoxChange(); }));
    // Ignored while the series component events are off, so refills that change the current index
    // do not overwrite the current series' station.
    connect(StationComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!seriesEventsOff_)
            RunAtCommandBoundary([&] { StationComboBoxChange(i); });
    });
    // activated fires only on a user's choice, so the setCurrentIndex(-1) resets in DrawDataGrid
    // and Pg_ChartShow apply nothing.
    for (QComboBox* c : {StationComboBox2, StationComboBox3})
        connect(c, &QComboBox::activated, this,
                [this, c] { RunAtCommandBoundary([&] { ApplyStationComboBoxChangeToAllSeries(c); }); });
    for (QComboBox* c : {TimeUnitsComboBox, TimeUnitsComboBox2})
        connect(c, &QComboBox::currentIndexChanged, this,
                [this, c] { RunAtCommandBoundary([&] { DateUnitsComboBoxChange(c); }); });
    connect(EventLabelComboBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { RunAtCommandBoundary([&] { EventLabelComboBoxChange(i); }); });
    connect(EventChooser, &TTwoListChooser::includeClicked, this, cmd([this] { RndIncludeBtnClick(); }));
    connect(EventChooser, &TTwoListChooser::includeAllClicked, this, cmd([this] { RndIncAllBtnClick(); }));
    connect(EventChooser, &TTwoListChooser::excludeClicked, this, cmd([this] { RndExcludeBtnClick(); }));
    connect(EventChooser, &TTwoListChooser::excludeAllClicked, this, cmd([this] { RndExcAllBtnClick(); }));
    // Leaving an edit box applies the legend title: no Apply handler here.
    disconnect(LegendApplyBtn, nullptr, this, nullptr);
}

void TTrendsCvsTForm::FormCreate()
{
    // Builds a fresh chart's settings when the window is created.
    CreateNewChartFormSettings();
}

void TTrendsCvsTForm::TrendsCvsTFormOpen()
{
    OpenOneChartWindow(TrendsCvsTForm, TrendsCvsTFormIsOpen, TChildKind::CvsT);
}

void RegisterTrendsCvsTCommands()
{
    // Makes the window reachable by the command name "TrendsCvsTFormOpen".
    RegisterCommand(QStringLiteral("TrendsCvsTFormOpen"), [] { TTrendsCvsTForm::TrendsCvsTFormOpen(); });
}

void TTrendsCvsTForm::FormClosed()
{
    // Clears the single-window pointer and its open flag when the window closes.
    ForgetChartWindow(this, TrendsCvsTForm, TrendsCvsTFormIsOpen);
}

void TTrendsCvsTForm::CreateNewChartFormSettings()
{
    WaitCursor wait;
    // The event counts, time unit and label type are reset before the frame's settings are built,
    // so any use of them during that call sees the defaults. The event lists are filled last.
    SelEventCount = 0;
    EventEntryCount = 0;
    AbscissaCount = 0;
    ChartTimeUnitID = DefaultCvsTTimeUnitID;
    EventLabelType = DefaultEventLabelType;
    FillDateUnitsComboBoxes();
    FillEventLabelComboBox();
    TChartWindowFrame::CreateNewChartFormSettings();
    FillMonitoringEventListBoxes();
}

// ============================================================== templates

void TTrendsCvsTForm::FillStnTemplateComboBox()
{
    const QSignalBlocker b1(StnTemplateComboBox), b2(ChartStnTemplateComboBox);
    StnTemplateComboBox->clear();
    ChartStnTemplateComboBox->clear();
    int selected = -1;
    ReadTemplateList(StnTemplateComboBox, TemplateIDs, QStringLiteral("TMP_STN.dbf"), "TMS_DESC", "TMS_ID",
                     StnTemplateID, selected);
    StnTemplateComboBox->addItem(QStringLiteral("All stations"));
    TemplateIDs.push_back(kNoID);
    if (selected < 0)
        selected = StnTemplateComboBox->count() - 1;
    StnTemplateComboBox->setCurrentIndex(selected);
    StnTemplateID = TemplateIDs[size_t(selected) + 1];
    CopyComboBoxItems(StnTemplateComboBox, ChartStnTemplateComboBox);
    ChartStnTemplateComboBox->setCurrentIndex(selected);
}

void TTrendsCvsTForm::FillChemTemplateComboBox()
{
    FillChemTemplateList(ChemTemplateComboBox, ChemTemplateIDs, ChemTemplateID);
}

void TTrendsCvsTForm::StnTemplateComboBoxChange(QComboBox* sender)
{
    // Nothing changes when TakeTemplateChoice refuses the choice. Otherwise the station list is
    // refilled for the new template, and the current series' station is re-seated, possibly to
    // none, before its title is rebuilt.
    if (!TakeTemplateChoice(sender, TemplateIDs, StnTemplateID, QStringLiteral("TMP_STN.dbf"), QStringLiteral("TMS_ID"),
                            {StnTemplateComboBox, ChartStnTemplateComboBox}))
        return;
    TurnSeriesComponentEventsOff();
    FillStationComboBox();
    TurnSeriesComponentEventsOn();
    if (CurrentSeries > 0) {
        TurnSeriesComponentEventsOff();
        SetItemIndexForStationComboBox();
        UpdateSeriesTitle();
        UpdateSeriesShowCheckBox();
        TurnSeriesComponentEventsOn();
    }
    Modified = true;
    MarkStale();
}

void TTrendsCvsTForm::SB_EditStnTemplateClick()
{
    // After editing, the template combos are refilled; the chart is rebuilt and redrawn only when
    // its page is showing.
    EditTemplates(0);
    FillStnTemplateComboBox();
    Modified = true;
    if (PageControl->currentWidget() == Pg_Chart) {
        RegenerateAllChartParams();
        Regenerate = false;
        RefreshChart();
    }
}

// ============================================================== stations

void TTrendsCvsTForm::FillStationComboBox()
{
    // StnIDs and StnNames are 1-based, so combo line i is station StnIDs[i + 1]; stations beyond
    // the arrays' capacity are dropped without a message. If STATIONS.dbf cannot be opened, the
    // function returns with an empty combo and StnCount 0, and the Apply combos keep their old
    // items.
    const QSignalBlocker b(StationComboBox);
    StationComboBox->clear();
    StnCount = 0;
    const int capacity = int(std::min(StnIDs.size(), StnNames.size())) - 1;
    auto add = [&](const QString& id, const QString& name) {
        if (StnCount >= capacity)
            return;
        ++StnCount;
        StnIDs[size_t(StnCount)] = id;
        StnNames[size_t(StnCount)] = name;
        StationComboBox->addItem(name);
    };
    // With the prefix "TMS", the chosen template is read from TMS<StnTemplateID>.dbf. A template
    // id missing from STATIONS.dbf is reported with the two message parts around it.
    const TTemplateItemTables tables{QStringLiteral("STATIONS.dbf"),
                                  QStringLiteral("ByStnAN"),
                                  QStringLiteral("STN_ID"),
                                  QStringLiteral("STN_NAME"),
                                  QStringLiteral("TMS"),
                                  QStringLiteral("ERROR - Station ID "),
                                  QStringLiteral("not found in STATIONS.dbf: TrendsCvsTForm.FillStationComboBox")};
    if (!ListTemplateItems(tables, StnTemplateID, add))
        return;
    // The Apply combos mirror the list with nothing selected, so any choice the user makes there
    // fires activated.
    for (QComboBox* c : {StationComboBox2, StationComboBox3}) {
        const QSignalBlocker bc(c);
        c->clear();
        CopyComboBoxItems(StationComboBox, c);
        c->setCurrentIndex(-1);
    }
}

void TTrendsCvsTForm::SetItemIndexForStationComboBox()
{
    if (CurrentSeries < 1)
        return;
    const QSignalBlocker b(StationComboBox);
    TgChartSeriesSpec& s = Series[CurrentSeries];
    // k is the station's 1-based position, or below 1 when the station is not in the current list.
    // Then k - 1 is -1, which clears the combo, and the series loses its station.
    const int k = GetIDIndex(s.StationID, StnCount, StnIDs);
    StationComboBox->setCurrentIndex(k - 1);
    if (k < 1)
        s.StationID = kNoID;
    s.Defined = s.StationID != kNoID && s.ChemicalID != kNoID;
}

void TTrendsCvsTForm::StationComboBoxChange(int index)
{
    // Combo line `index` maps to StnIDs[index + 1]; out-of-range indices (including -1 after a
    // clear) are ignored. Regenerate forces the chart parameters to be rebuilt.
    if (CurrentSeries < 1 || index < 0 || index >= StnCount)
        return;
    Series[CurrentSeries].StationID = StnIDs[size_t(index) + 1];
    UpdateSeriesTitle();
    UpdateSeriesShowCheckBox();
    Regenerate = true;
    Modified = true;
    MarkStale();
}

void TTrendsCvsTForm::CheckStationIDsForAllSeries()
{
    for (int n = 1; n <= SeriesCount; ++n) {
        TgChartSeriesSpec& s = Series[n];
        // A series whose station is no longer listed (template changed or station removed) becomes
        // undefined, and its legend title is cleared; its chemical is kept.
        if (GetIDIndex(s.StationID, StnCount, StnIDs) < 1) {
            s.StationID = kNoID;
            s.Defined = false;
            s.Title = QString::number(n) + QStringLiteral(".  undefined");
            s.LegendTitle.clear();
        }
    }
}

void TTrendsCvsTForm::ApplyStationComboBoxChangeToAllSeries(QComboBox* sender)
{
    const int index = sender->currentIndex();
    if (index < 0 || index >= StnCount)
        return;
    const QString id = StnIDs[size_t(index) + 1];
    // Sets the chosen station on every series; the last argument says whether the chart page's
    // combo sent it.
    ApplyToAllSeries([&](TgChartSeriesSpec& s) { s.StationID = id; }, StnNames[size_t(index) + 1],
                     sender == StationComboBox3);
}

// ============================================================== series

QString TTrendsCvsTForm::SeriesDefinitionText(int n) const
{
    QString chem, stn;
    GetNameFromIDList(Series[n].ChemicalID, ChemCount, ChemIDs, ChemNames, chem);
    GetNameFromIDList(Series[n].StationID, StnCount, StnIDs, StnNames, stn);
    // For example, chemical A at station B gives "A:  B", with two spaces after the colon.
    return chem.trimmed() + QStringLiteral(":  ") + stn.trimmed();
}

void TTrendsCvsTForm::UpdateSeriesTitle()
{
    const int n = CurrentSeries;
    if (n < 1)
        return;
    TgChartSeriesSpec& s = Series[n];
    // Series 3 with chemical A at station B gets Title "3.  A:  B" and LegendTitle "A: B". An
    // undefined series gets "3.  undefined" and keeps its previous legend title.
    s.Defined = s.ChemicalID != kNoID && s.StationID != kNoID;
    if (s.Defined) {
        s.Title = QString::number(n) + QStringLiteral(".  ") + SeriesDefinitionText(n);
        QString chem, stn;
        GetNameFromIDList(s.ChemicalID, ChemCount, ChemIDs, ChemNames, chem);
        GetNameFromIDList(s.StationID, StnCount, StnIDs, StnNames, stn);
        s.LegendTitle = chem.trimmed() + QStringLiteral(": ") + stn.trimmed();
    } else {
        s.Title = QString::number(n) + QStringLiteral(".  undefined");
    }
    const QSignalBlocker block(SeriesListBox);
    if (QListWidgetItem* it = SeriesListBox->item(n - 1))
        it->setText(s.Title);
    // The series whose title changed is the one selected in the list.
    SeriesListBox->setCurrentRow(n - 1);
    SeriesNameEdit->setText(s.Title);
}

void TTrendsCvsTForm::UpdateSeriesShowCheckBox()
{
    // The show box is enabled only while both the chemical and the station combo have a selection.
    EnableSeriesShowCheckBox(ChemicalComboBox->currentIndex() >= 0 && StationComboBox->currentIndex() >= 0);
}

void TTrendsCvsTForm::SetItemIndexForChemicalComboBox()
{
    // The frame sets the chemical line; Defined is then re-derived, because this window also
    // requires a station.
    TChartWindowFrame::SetItemIndexForChemicalComboBox();
    if (CurrentSeries > 0) {
        TgChartSeriesSpec& s = Series[CurrentSeries];
        s.Defined = s.ChemicalID != kNoID && s.StationID != kNoID;
    }
}

// ============================================================== units and labels

void TTrendsCvsTForm::FillDateUnitsComboBoxes()
{
    // Both time combos are refilled with the TIME units, and ChartTimeUnitID is selected in each
    // with signals blocked.
    const QSignalBlocker b1(TimeUnitsComboBox), b2(TimeUnitsComboBox2);
    TimeUnitsComboBox->clear();
    TimeUnitsComboBox2->clear();
    FillTimeUnitComboBox(TimeUnitsComboBox, kTime);
    CopyComboBoxItems(TimeUnitsComboBox, TimeUnitsComboBox2);
    SetItemIndexForTimeUnitComboBox(TimeUnitsComboBox, ChartTimeUnitID, kTime);
    SetItemIndexForTimeUnitComboBox(TimeUnitsComboBox2, ChartTimeUnitID, kTime);
}

void TTrendsCvsTForm::DateUnitsComboBoxChange(QComboBox* sender)
{
    // The index is mapped through the TIME units only; a cleared combo or an index with no unit is
    // ignored. The other combo is synced with its signals blocked so the change does not run a
    // second time.
    const int i = sender->currentIndex();
    const QString id = TimeUnitIDAt(i);
    if (i < 0 || id.isEmpty())
        return;
    ChartTimeUnitID = id;
    QComboBox* other = sender == TimeUnitsComboBox ? TimeUnitsComboBox2 : TimeUnitsComboBox;
    {
        const QSignalBlocker b(other);
        other->setCurrentIndex(i);
    }
    // The axis title follows the unit, as "Time (" + unit name + ")". DrawDataGridEventValues
    // recomputes the abscissa in the new unit.
    Chart.BottomAxis.Title.Text = QStringLiteral("Time (") + TimeUnitText(id) + QStringLiteral(")");
    SetChartTitleEditBoxes(Chart, ChartTitleEdit, XTitleEdit, YTitleEdit);
    DrawDataGridEventValues();
    Modified = true;
    MarkStale();
}

void TTrendsCvsTForm::FillEventLabelComboBox()
{
    const QSignalBlocker b(EventLabelComboBox);
    EventLabelComboBox->clear();
    EventLabelComboBox->addItems({QStringLiteral("Event Name"), QStringLiteral("Event Date"), QStringLiteral("none")});
    EventLabelComboBox->setCurrentIndex(std::clamp(EventLabelType, 1, 3) - 1);
    SetAbscissaValuesCaptionBasedOnEventLabelType();
}

void TTrendsCvsTForm::SetAbscissaValuesCaptionBasedOnEventLabelType()
{
    AbscissaValuesLabel->setText(QStringLiteral("Abscissa labels: ") + EventLabelComboBox->currentText());
}

void TTrendsCvsTForm::EventLabelComboBoxChange(int index)
{
    // Type 1 labels by name, 2 by date and 3 with an empty label. Without series, only the caption
    // changes.
    if (index < 0 || index > 2)
        return;
    EventLabelType = index + 1;
    SetAbscissaValuesCaptionBasedOnEventLabelType();
    if (SeriesCount < 1)
        return;
    int n = 0;
    // The labels are changed in place without recomputing the abscissa: the usable event entries
    // are walked in order and relabel abscissa entries 1, 2, … up to AbscissaCount.
    for (int k = 1; k <= EventEntryCount && n < AbscissaCount; ++k) {
        const TCvsXAbscissaSpec& e = EventEntries[size_t(k)];
        if (!Usable(e))
            continue;
        AbscissaValues[size_t(++n)].Label =
            EventLabelType == 1 ? e.Name.trimmed() : EventLabelType == 2 ? e.DateText : QString();
    }
    MarkStale();
    RefreshChart();
}

// ============================================================== event lists

void TTrendsCvsTForm::FillMonitoringEventListBoxes()
{
    const QSignalBlocker b1(RndSrcList), b2(RndDestList);
    FillRoundListBoxes(SelEventCount, SelEventIDs, RndSrcList, RndDestList);
    // The open-error flag is cleared after filling, so a failure while filling does not stay set
    // for later checks.
    TableOpenError = false;
    SetButtons();
}

void TTrendsCvsTForm::SetButtons()
{
    EventChooser->SetButtons();
}

void TTrendsCvsTForm::RndIncludeBtnClick()
{
    // Each move refreshes which chooser buttons are enabled.
    MoveSelected(RndSrcList, RndDestList);
    SetButtons();
}

void TTrendsCvsTForm::RndExcludeBtnClick()
{
    MoveSelected(RndDestList, RndSrcList);
    SetButtons();
}

void TTrendsCvsTForm::RndIncAllBtnClick()
{
    MoveAll(RndSrcList, RndDestList);
    SetButtons();
}

void TTrendsCvsTForm::RndExcAllBtnClick()
{
    MoveAll(RndDestList, RndSrcList);
    SetButtons();
}

void TTrendsCvsTForm::DefineEventsForAbscissaArray()
{
    // Every call re-reads the chosen events from RND_CHEM.dbf in start-date order. EventEntryCount
    // may be cut to 201 by DefineCvsTAbscissaValues, and AbscissaCount is its returned count of
    // abscissa entries.
    SelEventCount = SortedEventsOfList(RndDestList, SelEventIDs, SelEventDescs, SelEventDates);
    EventEntryCount = SelEventCount;
    AbscissaCount = DefineCvsTAbscissaValues(EventEntryCount, SelEventIDs, SelEventDescs, EventLabelType,
                                             ChartTimeUnitID, AbscissaValues, EventEntries, SelEventDates);
}

// ============================================================== chart

void TTrendsCvsTForm::SetDefaultChartParams()
{
    // The axis titles follow the current concentration and time units.
    SetDefaultTrendChartParams(QStringLiteral("Concentration (") + ConcUnitText(ChartConcUnitID) + QStringLiteral(")"),
                               QStringLiteral("Time (") + TimeUnitText(ChartTimeUnitID) + QStringLiteral(")"));
}

void TTrendsCvsTForm::ComputeSeriesValues()
{
    // The abscissa comes first, because DefineCvsTSeriesValues reads the EventEntries it fills.
    DefineEventsForAbscissaArray();
    DefineCvsTSeriesValues(SeriesCount, EventEntryCount, Series, ChartConcUnitID, EventEntries);
}

void TTrendsCvsTForm::Pg_ChartShow()
{
    // The chart needs at least one series and one selected event; otherwise a message is shown and
    // the page that lacks them is opened.
    if (SeriesCount < 1) {
        ShowMessage(QStringLiteral("Please define at least one data series before viewing the chart."));
        ShowPage(Pg_Series);
        return;
    }
    if (RndDestList->count() < 1) {
        ShowMessage(QStringLiteral("Please select at least one monitoring event before viewing the chart."));
        ShowPage(Pg_Events);
        return;
    }
    // The Apply combos are cleared before a full rebuild, after which Regenerate is reset.
    ChartApplyChemComboBox->setCurrentIndex(-1);
    StationComboBox3->setCurrentIndex(-1);
    RegenerateAllChartParams();
    Regenerate = false;
    RefreshChart();
}

// ============================================================== data grid

void TTrendsCvsTForm::DrawDataGrid()
{
    // The grid is rebuilt from scratch. Event rows and concentration values are drawn only when at
    // least one event is selected, and the data page's Apply combos are cleared.
    DataGrid->clear();
    DataGrid->setColumnCount(SeriesCount + 2);
    DataGrid->setRowCount(5);
    DataGrid->setColumnWidth(0, 200);
    for (int c = 1; c < SeriesCount + 2; ++c)
        DataGrid->setColumnWidth(c, 100);
    DrawDataGridTitles();
    if (RndDestList->count() > 0) {
        DrawDataGridEventValues();
        DrawDataGridConcValues();
    }
    StationComboBox2->setCurrentIndex(-1);
    DataApplyChemComboBox->setCurrentIndex(-1);
}

void TTrendsCvsTForm::DrawDataGridTitles()
{
    SetCell(DataGrid, 0, 1, QStringLiteral("Monitoring Event"));
    SetCell(DataGrid, 1, 1, QStringLiteral("Date"));
    // If either STATIONS.dbf or CHEMLIST.dbf cannot be opened, only the two headings are drawn.
    pd::DbfTable stations, chems;
    SetTableProperties(stations, ProjectFolder(), QStringLiteral("STATIONS.dbf"), QStringLiteral("ByStnID"));
    OpenTable(stations, TableOpenError);
    if (TableOpenError)
        return;
    SetTableProperties(chems, ProjectFolder(), QStringLiteral("CHEMLIST.dbf"), QStringLiteral("ByChemID"));
    OpenTable(chems, TableOpenError);
    if (TableOpenError)
        return;
    for (int i = 1; i <= SeriesCount; ++i) {
        TgChartSeriesSpec& s = Series[i];
        QString row0 = QStringLiteral("undefined");
        if (s.StationID != kNoID) {
            // A station that is not found silently makes the series undefined, while a chemical
            // that is not found is also reported in a message.
            if (LocateField(stations, QStringLiteral("STN_ID"), s.StationID, true)) {
                row0 = FieldTextTrimmed(stations, "STN_NAME");
            } else {
                s.StationID = kNoID;
                s.Defined = false;
            }
        }
        SetCell(DataGrid, i + 1, 0, row0);
        QString row1 = QStringLiteral("undefined");
        if (s.ChemicalID != kNoID) {
            if (LocateField(chems, QStringLiteral("CHEM_ID"), s.ChemicalID, false)) {
                row1 = FieldTextTrimmed(chems, "CHEM_SNAME");
            } else {
                ShowMessage(QStringLiteral("ERROR - Chemical ID ") + s.ChemicalID +
                            QStringLiteral(" was not found in CHEMLIST.dbf: TrendsCvsTForm.DrawDataGridTitles"));
                s.ChemicalID = kNoID;
                s.Defined = false;
            }
        }
        SetCell(DataGrid, i + 1, 1, row1);
        SetCell(DataGrid, i + 1, 2, QStringLiteral("(") + ConcUnitText(ChartConcUnitID) + QStringLiteral(")"));
    }
}

void TTrendsCvsTForm::DrawDataGridEventValues()
{
    // The abscissa is recomputed here, so a time-unit change reaches it. Every entry shows its
    // name, but only usable entries show their date.
    DefineEventsForAbscissaArray();
    DataGrid->setRowCount(EventEntryCount + 3);
    for (int k = 1; k <= EventEntryCount; ++k) {
        const TCvsXAbscissaSpec& e = EventEntries[size_t(k)];
        SetCell(DataGrid, 0, k + 2, e.Name.trimmed());
        SetCell(DataGrid, 1, k + 2, Usable(e) ? e.DateText : QStringLiteral("undefined"));
    }
    MarkStale();
}

void TTrendsCvsTForm::DrawDataGridConcValues()
{
    if (RndDestList->count() < 1)
        return;
    // n counts only the usable events, matching ConcTexts. For example, with events E1 usable, E2
    // undefined and E3 usable, the cells show ConcTexts[1], "n/a" and ConcTexts[2].
    DefineCvsTSeriesValues(SeriesCount, EventEntryCount, Series, ChartConcUnitID, EventEntries);
    for (int i = 1; i <= SeriesCount; ++i) {
        SetCell(DataGrid, i + 1, 2, QStringLiteral("(") + ConcUnitText(ChartConcUnitID) + QStringLiteral(")"));
        int n = 0;
        for (int k = 1; k <= EventEntryCount; ++k) {
            if (Usable(EventEntries[size_t(k)]))
                SetCell(DataGrid, i + 1, k + 2, Series[i].ConcTexts[size_t(++n)].trimmed());
            else
                SetCell(DataGrid, i + 1, k + 2, QStringLiteral("n/a"));
        }
    }
    MarkStale();
}

// ============================================================== chart file

void TTrendsCvsTForm::WriteChartFile(TTextWriter& F)
{
    // Recomputed first, so the file stores the entries of the events selected now.
    DefineEventsForAbscissaArray();
    WriteCvsTChartFile(F, Chart, Legend, Series, SeriesCount, StnTemplateID, ChemTemplateID, ChartConcUnitID,
                       ChartTimeUnitID, EventEntryCount, EventEntries);
}

bool TTrendsCvsTForm::ReadChartFile(TTextReader& F)
{
    // Only the selected event ids are read; the event lists are built from them later in
    // ModifyFormComponentsForOpenedChart. Success means no table failed to open.
    ReadCvsTChartFile(F, Chart, Legend, Series, SeriesCount, StnTemplateID, ChemTemplateID, ChartConcUnitID,
                      ChartTimeUnitID, SelEventCount, SelEventIDs);
    return !TableOpenError;
}

void TTrendsCvsTForm::ModifyFormComponentsForOpenedChart()
{
    TChartWindowFrame::ModifyFormComponentsForOpenedChart();
    WaitCursor wait;
    // The order matters: lists, templates and units are filled first. The series combos are
    // refilled with their events off, and only then are the series' ids checked against the new
    // lists. Values are computed only when events are selected.
    FillMonitoringEventListBoxes();
    FillStnTemplateComboBox();
    FillChemTemplateComboBox();
    ShowChartUnits(false);
    FillDateUnitsComboBoxes();
    TurnSeriesComponentEventsOff();
    FillChemicalComboBox();
    FillStationComboBox();
    TurnSeriesComponentEventsOn();
    CheckChemIDsForAllSeries();
    CheckStationIDsForAllSeries();
    DropIncompatibleChemicals();
    if (RndDestList->count() > 0)
        ComputeSeriesValues();
    EndOpenedChart();
}

// ============================================================== activation

void TTrendsCvsTForm::FormActivate()
{
    if (MainForm) {
        TMainForm::SetMenuVisible(MainForm->DiagramsMenu, false);
        TMainForm::SetMenuVisible(MainForm->QuorvantisMenu, false);
        TMainForm::SetMenuVisible(MainForm->PelkDozaRorMenu, true);
    }
    const int col = rwCvsT;
    bool gridStale = false;
    // For each refreshed category: the chart is marked modified, this window's flag is cleared,
    // the chart parameters are rebuilt, the chart is redrawn if showing, and the data grid is
    // marked for redrawing.
    auto rebuilt = [&](int cat) {
        Modified = true;
        RefreshFlags[cat][col] = false;
        RegenerateAllChartParams();
        if (PageControl->currentWidget() == Pg_Chart)
            RefreshChart();
        gridStale = true;
    };
    // After the stations change, the station list is refilled, stale station ids are cleared, and
    // the series list and current series are redrawn.
    if (RefreshFlags[rcStations][col]) {
        TurnSeriesComponentEventsOff();
        FillStationComboBox();
        CheckStationIDsForAllSeries();
        FillSeriesListBox();
        SetItemIndexForStationComboBox();
        TurnSeriesComponentEventsOn();
        UpdateSeriesComponents();
        rebuilt(rcStations);
    }
    if (RefreshFlags[rcStationCoords][col])
        rebuilt(rcStationCoords);
    if (RefreshFlags[rcStationTemplates][col]) {
        FillStnTemplateComboBox();
        rebuilt(rcStationTemplates);
    }
    if (RefreshFlags[rcChemicalTemplates][col]) {
        FillChemTemplateComboBox();
        RefillChemicalComponents();
        rebuilt(rcChemicalTemplates);
    }
    if (RefreshFlags[rcChemicals][col]) {
        RefillChemicalComponents();
        rebuilt(rcChemicals);
    }
    if (RefreshFlags[rcChemistryEvents][col]) {
        // The lists are refilled with the events selected now.
        SelEventCount = 0;
        // The ids selected now are saved before the lists are refilled, so the selection survives;
        // slot 0 stays unused, and ids beyond the array are dropped.
        for (int i = 0; i < RndDestList->count() && SelEventCount + 1 < int(SelEventIDs.size()); ++i)
            SelEventIDs[size_t(++SelEventCount)] = RndDestList->item(i)->data(Qt::UserRole).toString();
        FillMonitoringEventListBoxes();
        DrawDataGrid();
        rebuilt(rcChemistryEvents);
        gridStale = false; // drawn above
    }
    // The data page shown takes the new names at once.
    if (gridStale && PageControl->currentWidget() == Pg_Data)
        DrawDataGrid();
}
