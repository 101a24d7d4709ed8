/*
 * Keeps the two-sided lists used by the station and series choosers, and the dialog that chooses
 * the monitoring stations shown as radial diagrams, filtered by station groupings. TDualList holds
 * both sides with per-line selection flags and moves selected or all lines between them. Station
 * choice and grouping filter are stored in STATIONS.dbf as SELECT_FLD and FILTER_FLD marks. The
 * dialog writes these marks from its lists through UpdateStationGroupingMarks, then rebuilds the
 * station lists from them with StationListsFromMarks, so a grouping change reshapes the available
 * stations. Table writes go through cached updates that are applied once per pass.
 */
#include "StationsListForm.h"

#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "TwoListChooser.h"
#include "WaitCursor.h"
#include "Glyphs.h"

#include <DbfTable.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The sort ignores case and is stable, so lines that differ only in case keep their order.
void SortLines(QStringList& lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// fromSel is first resized to `from`, so a shorter selection vector counts the extra lines as
// unselected. Lines are taken from the end so that removeAt does not shift lines still to be
// visited; without sorting, they arrive in `to` in reverse order. Afterwards the line now at the
// first moved index is selected, clamped to the last line. Example: from a,b,c,d with b and c
// selected, `to` gets c,b, `from` becomes a,d, and d is selected.
void Move(QStringList& from, std::vector<bool>& fromSel, QStringList& to, std::vector<bool>& toSel, bool sorted)
{
    fromSel.resize(std::size_t(from.size()));
    int first = -1;
    for (int i = 0; i < from.size(); ++i)
        if (fromSel[std::size_t(i)]) {
            first = i;
            break;
        }
    for (int i = from.size() - 1; i >= 0; --i) {
        if (!fromSel[std::size_t(i)])
            continue;
        to << from[i];
        from.removeAt(i);
    }
    if (sorted)
        SortLines(to);
    toSel.assign(std::size_t(to.size()), false);
    fromSel.assign(std::size_t(from.size()), false);
    if (!from.isEmpty())
        fromSel[std::size_t(std::clamp(first, 0, int(from.size()) - 1))] = true;
}

// Lines keep their order unless sorted, and both sides end with nothing selected.
void MoveAll(QStringList& from, std::vector<bool>& fromSel, QStringList& to, std::vector<bool>& toSel, bool sorted)
{
    to << from;
    from.clear();
    if (sorted)
        SortLines(to);
    fromSel.clear();
    toSel.assign(std::size_t(to.size()), false);
}

// STATIONS.dbf of the project with cached updates: the marks are posted to the
// cache and written by one applyUpdates.
bool OpenStations(pd::DbfTable& t, const QString& tag = QString())
{
    return OpenTableInProject(t, QStringLiteral("STATIONS.dbf"), tag, true);
}

// Rows that already hold the value are skipped, so only changed rows are posted to the cache.
void SetFlag(pd::DbfTable& t, const char* field, bool value)
{
    if (t.getBool(field) == value)
        return;
    t.edit();
    t.setBool(field, value);
    t.post();
}

// If the apply fails, the error text is shown and the pending updates are dropped. The table is
// closed either way.
void Apply(pd::DbfTable& t)
{
    try {
        t.applyUpdates();
    } catch (const std::exception& e) {
        ShowMessage(QString::fromLocal8Bit(e.what()));
        t.cancelUpdates();
    }
    t.close();
}

} // namespace

// Both sides are replaced, sorted when Sorted is set, and left with nothing selected.
void TDualList::Set(const QStringList& src, const QStringList& dest)
{
    Src = src;
    Dest = dest;
    if (Sorted) {
        SortLines(Src);
        SortLines(Dest);
    }
    SrcSel.assign(std::size_t(Src.size()), false);
    DestSel.assign(std::size_t(Dest.size()), false);
}

void TDualList::Include() { Move(Src, SrcSel, Dest, DestSel, Sorted); }
void TDualList::Exclude() { Move(Dest, DestSel, Src, SrcSel, Sorted); }
void TDualList::IncludeAll() { MoveAll(Src, SrcSel, Dest, DestSel, Sorted); }
void TDualList::ExcludeAll() { MoveAll(Dest, DestSel, Src, SrcSel, Sorted); }

void MarkSelectedStations(const QStringList& names)
{
    pd::DbfTable t;
    if (!OpenStations(t))
        return;
    // The first station of each name (any case).
    QHash<QString, int> first;
    QSet<int> chosen;
    int row = 0;
    // Row numbers from this first pass stand for the rows, since both passes walk the table in the
    // same order. A name repeated in the table selects only its first row, and a name not found is
    // reported and skipped.
    for (t.first(); !t.eof(); t.next(), ++row) {
        const QString key = FieldTextTrimmed(t, QStringLiteral("STN_NAME")).toUpper();
        if (!first.contains(key))
            first.insert(key, row);
    }
    for (const QString& name : names) {
        const auto it = first.constFind(name.trimmed().toUpper());
        if (it == first.constEnd())
            ShowMessage(QStringLiteral("ERROR - Could not locate ") + name
                        + QStringLiteral(" in Stations Table: MarkSelectedStations."));
        else
            chosen.insert(*it);
    }
    // Every row is written, so stations that were not named lose their selection mark.
    row = 0;
    for (t.first(); !t.eof(); t.next(), ++row)
        SetFlag(t, "SELECT_FLD", chosen.contains(row));
    Apply(t);
}

void MarkFilteredStations(const QStringList& groupings)
{
    QSet<QString> members;
    if (!groupings.isEmpty()) {
        pd::DbfTable tmp;
        // Each grouping description is located in TMP_STN.dbf, and its TMS_ID names the member
        // table TMS<id>.dbf, whose STN_IDs are collected in upper case. A description not found is
        // reported, and a member table that cannot be opened adds nothing.
        if (OpenTableInProject(tmp, QStringLiteral("TMP_STN.dbf"), QString())) {
            for (const QString& desc : groupings) {
                if (!LocateField(tmp, QStringLiteral("TMS_DESC"), desc.trimmed(), true)) {
                    ShowMessage(QStringLiteral("ERROR - Could not locate ") + desc
                                + QStringLiteral(" in Station Template Table: MarkFilteredStations."));
                    continue;
                }
                pd::DbfTable m;
                const QString id = FieldTextTrimmed(tmp, QStringLiteral("TMS_ID"));
                if (!OpenTableInProject(m, QStringLiteral("TMS") + id + QStringLiteral(".dbf"), QString()))
                    continue;
                for (m.first(); !m.eof(); m.next())
                    members.insert(FieldTextTrimmed(m, QStringLiteral("STN_ID")).toUpper());
                m.close();
            }
            tmp.close();
        }
    }
    pd::DbfTable t;
    if (!OpenStations(t))
        return;
    QSet<QString> found;
    for (t.first(); !t.eof(); t.next()) {
        const QString id = FieldTextTrimmed(t, QStringLiteral("STN_ID")).toUpper();
        // With no groupings every station passes. With groupings but no members collected, for
        // example when TMP_STN.dbf cannot be opened, no station passes.
        const bool in = groupings.isEmpty() || members.contains(id);
        if (in)
            found.insert(id);
        SetFlag(t, "FILTER_FLD", in);
    }
    Apply(t);
    // Member IDs that match no station are reported after the marks are written.
    for (const QString& id : std::as_const(members))
        if (!found.contains(id))
            ShowMessage(QStringLiteral("ERROR - Could not locate ID ") + id
                        + QStringLiteral(" in Stations Table: MarkFilteredStations."));
}

void UpdateStationGroupingMarks(const QStringList& names, const QStringList& groupings)
{
    // Each step opens, writes and applies the table on its own, so the last pass reads the marks
    // written by the two before it.
    MarkSelectedStations(names);
    MarkFilteredStations(groupings);
    // A selected station is never hidden.
    pd::DbfTable t;
    if (!OpenStations(t))
        return;
    for (t.first(); !t.eof(); t.next())
        if (t.getBool("SELECT_FLD") && !t.getBool("FILTER_FLD"))
            SetFlag(t, "FILTER_FLD", true);
    Apply(t);
}

// Each of the chooser's four buttons calls `move` with the matching TDualList member function. The
// connections end when `context` is destroyed.
void ConnectDualListMoves(TTwoListChooser* chooser, QObject* context,
                          const std::function<void(void (TDualList::*)())>& move)
{
    QObject::connect(chooser, &TTwoListChooser::includeClicked, context, [move] { move(&TDualList::Include); });
    QObject::connect(chooser, &TTwoListChooser::excludeClicked, context, [move] { move(&TDualList::Exclude); });
    QObject::connect(chooser, &TTwoListChooser::includeAllClicked, context,
                     [move] { move(&TDualList::IncludeAll); });
    QObject::connect(chooser, &TTwoListChooser::excludeAllClicked, context,
                     [move] { move(&TDualList::ExcludeAll); });
}

// Only rows with FILTER_FLD set are listed, by STN_NAME in ByStnAN order, on the side chosen by
// SELECT_FLD. Both lists stay empty if the table cannot be opened.
void StationListsFromMarks(QStringList& available, QStringList& selected)
{
    available.clear();
    selected.clear();
    pd::DbfTable t;
    if (!OpenTableInProject(t, QStringLiteral("STATIONS.dbf"), QStringLiteral("ByStnAN")))
        return;
    for (t.first(); !t.eof(); t.next()) {
        if (!t.getBool("FILTER_FLD"))
            continue;
        (t.getBool("SELECT_FLD") ? selected : available) << FieldTextTrimmed(t, QStringLiteral("STN_NAME"));
    }
    t.close();
}

// ------------------------------------------------------------ the dialog

TStationsListForm::TStationsListForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StationsListForm"));
    setWindowTitle(QStringLiteral("Monitoring Stations Selection"));
    // Grouping descriptions are kept sorted through every move.
    Groupings.Sorted = true;
    auto group = [this](const QString& title, const QString& hint, TTwoListChooser*& chooser, const char* prefix) {
        auto* g = TwoListChooserGroup(this, title, QStringLiteral("Available"), QStringLiteral("Selected"),
                                      QString::fromLatin1(prefix), chooser);
        g->setToolTip(hint);
        return g;
    };
    auto* g1 = group(QStringLiteral("Station Groupings"), QStringLiteral("Filter List of Monitoring Stations Below"),
                     GroupingChooser, "StnGrp");
    auto* g2 = group(QStringLiteral("Monitoring Stations"), QStringLiteral("Radial Diagram Locations"), StationChooser,
                     "Stn");
    auto* buttons = OKCancelButtonRow(this, OKBtn, CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addWidget(g1, 1);
    all->addWidget(g2, 2);
    all->addLayout(buttons);
    resize(520, 560);

    ConnectDualListMoves(GroupingChooser, this, [this](auto move) { StnGroupingMove(move); });
    ConnectDualListMoves(StationChooser, this, [this](auto move) { StnMove(move); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TStationsListForm::ShowLists()
{
    GroupingChooser->SetLists(Groupings.Src, Groupings.SrcSel, Groupings.Dest, Groupings.DestSel);
    StationChooser->SetLists(Stations.Src, Stations.SrcSel, Stations.Dest, Stations.DestSel);
}

void TStationsListForm::ReadSelections()
{
    // Copies both choosers' highlights into their lists, so the next TDualList move acts on what
    // is shown.
    Groupings.SrcSel = GroupingChooser->SrcSelection();
    Groupings.DestSel = GroupingChooser->DestSelection();
    Stations.SrcSel = StationChooser->SrcSelection();
    Stations.DestSel = StationChooser->DestSelection();
}

void TStationsListForm::FormShow()
{
    WaitCursor wait;
    QStringList src, dest;
    QSet<QString> chosen;
    // The current stations come from RDStationIDs. Each station row is marked selected and
    // unfiltered, and its name goes to the chosen or available side by its STN_ID.
    for (int k = 1; k <= ClampListCount(RDStationIDCount, RDStationIDs.size()); ++k)
        chosen.insert(RDStationIDs[std::size_t(k)].trimmed());
    pd::DbfTable t;
    if (StationCount > 0 && OpenTableInProject(t, QStringLiteral("STATIONS.dbf"), QStringLiteral("ByStnAN"), true)) {
        for (t.first(); !t.eof(); t.next()) {
            SetFlag(t, "SELECT_FLD", true);
            SetFlag(t, "FILTER_FLD", false);
            (chosen.contains(FieldTextTrimmed(t, QStringLiteral("STN_ID"))) ? dest : src)
                << FieldTextTrimmed(t, QStringLiteral("STN_NAME"));
        }
        Apply(t);
    }
    Stations.Set(src, dest);
    src.clear();
    dest.clear();
    QSet<QString> groups;
    for (int k = 1; k <= ClampListCount(RDStnGroupingIDCount, RDStnGroupingIDs.size()); ++k)
        groups.insert(RDStnGroupingIDs[std::size_t(k)].trimmed());
    pd::DbfTable g;
    // Groupings whose TMS_ID is among RDStnGroupingIDs start on the selected side.
    if (StnTemplateCount > 0 && OpenTableInProject(g, QStringLiteral("TMP_STN.dbf"), QStringLiteral("ByGrpDsc"))) {
        for (g.first(); !g.eof(); g.next())
            (groups.contains(FieldTextTrimmed(g, QStringLiteral("TMS_ID"))) ? dest : src)
                << FieldTextTrimmed(g, QStringLiteral("TMS_DESC"));
        g.close();
    }
    Groupings.Set(src, dest);
    // With saved groupings, the station lists are rebuilt from the marks, so only grouped or
    // chosen stations show. Without them, the lists built above stand.
    if (RDStnGroupingIDCount > 0)
        UpdateStationGroupingFilter();
    ShowLists();
}

void TStationsListForm::UpdateStationGroupingFilter()
{
    WaitCursor wait;
    // Marks are written from the chosen station names and grouping descriptions, then both station
    // lists are read back from them, which clears the station lists' selection.
    UpdateStationGroupingMarks(Stations.Dest, Groupings.Dest);
    QStringList src, dest;
    StationListsFromMarks(src, dest);
    Stations.Set(src, dest);
}

void TStationsListForm::StnGroupingMove(void (TDualList::*move)())
{
    // A grouping move refilters the stations, and the chosen stations stay on the selected side.
    ReadSelections();
    (Groupings.*move)();
    UpdateStationGroupingFilter();
    ShowLists();
}

void TStationsListForm::StnMove(void (TDualList::*move)())
{
    // Station moves change only the lists and do not touch STATIONS.dbf.
    ReadSelections();
    (Stations.*move)();
    ShowLists();
}

void TStationsListForm::OKBtnClick()
{
    // With more than MaxDiagrams chosen stations, the dialog stays open.
    if (Stations.Dest.size() > MaxDiagrams) {
        ShowMessage(QStringLiteral("At most 100 monitoring stations can be chosen for the radial diagram map."));
        return;
    }
    accept();
}

TStationsListForm* StationsListForm()
{
    // QPointer goes null if the dialog is destroyed, so a new one is made on the next call.
    static QPointer<TStationsListForm> form;
    if (!form)
        form = new TStationsListForm(MainForm);
    return form;
}
