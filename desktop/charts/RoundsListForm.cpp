/*
 * Lets the user choose which regional concentration series and monitoring events become radial
 * diagram series, shows the model's state and model-series count, and rebuilds the shared series
 * specs from that choice. Each chooser is backed by a TDualList. FormShow fills the lists from
 * GRP_REG.dbf and RND_CHEM.dbf, splitting rows by whether their ID is among the current
 * RDRegionIDs or RDRoundIDs, and the chooser buttons move items through Move. OKBtnClick only
 * checks the total series count. RebuildSeries then turns the chosen description lists into IDs,
 * counts and SeriesSpecs, keeping the settings of regional and event series that stay.
 */
#include "RoundsListForm.h"

#include "KaldorinModelSeriesForm.h"
#include "PropertyUtils.h"

#include "Declare.h"
#include "DiagramProperties.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "TwoListChooser.h"
#include "Glyphs.h"

#include <DbfTable.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rows are read in the order of index `tag`. A row whose ID is among ids[1..count] goes to the
// selected side and any other row to the available side, shown by its description; count is
// clamped to the array. If the table cannot be opened, both sides become empty.
void FillFromTable(const QString& table, const QString& tag, const QString& idField, const QString& descField,
                   const std::array<QString, MaxRDListIDs + 1>& ids, int count, TDualList& list)
{
    QSet<QString> chosen;
    for (int k = 1; k <= ClampListCount(count, ids.size()); ++k)
        chosen.insert(ids[std::size_t(k)].trimmed());
    QStringList src, dest;
    pd::DbfTable t;
    if (OpenTableInProject(t, table, tag)) {
        for (t.first(); !t.eof(); t.next())
            (chosen.contains(FieldTextTrimmed(t, idField)) ? dest : src) << FieldTextTrimmed(t, descField);
        t.close();
    }
    list.Set(src, dest);
}

// A read-only status box that takes no focus and has a fixed narrow width.
QLineEdit* InfoBox(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    SetEditReadOnly(e, true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMaximumWidth(70);
    return e;
}

} // namespace

TRoundsListForm::TRoundsListForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RoundsListForm"));
    setWindowTitle(QStringLiteral("Data Series Selection"));
    auto* g1 = TwoListChooserGroup(this, QStringLiteral("Regional concentration series"), QStringLiteral("Available:"),
                                   QStringLiteral("Selected:"), QStringLiteral("Reg"), RegionChooser);
    auto* g2 = TwoListChooserGroup(this, QStringLiteral("Monitoring event series"), QStringLiteral("Available:"),
                                   QStringLiteral("Selected:"), QStringLiteral("Rnd"), EventChooser);
    auto* g3 = new QGroupBox(QStringLiteral("Quorvantis model series"), this);
    auto* l3 = new QGridLayout(g3);
    ModelStatusEditBox = InfoBox("ModelStatusEditBox", g3);
    RunRequiredEditBox = InfoBox("RunRequiredEditBox", g3);
    NumModelSeriesEditBox = InfoBox("NumModelSeriesEditBox", g3);
    SB_ModelSeries = new QToolButton(g3);
    SB_ModelSeries->setObjectName(QStringLiteral("SB_ModelSeries"));
    SB_ModelSeries->setText(QStringLiteral("..."));
    SB_ModelSeries->setToolTip(QStringLiteral("Quorvantis series specifications for KALDORIN"));
    l3->addWidget(new QLabel(QStringLiteral("Model status:"), g3), 0, 0);
    l3->addWidget(ModelStatusEditBox, 0, 1);
    l3->addWidget(new QLabel(QStringLiteral("Run required:"), g3), 0, 2);
    l3->addWidget(RunRequiredEditBox, 0, 3);
    l3->addWidget(new QLabel(QStringLiteral("No. model series:"), g3), 0, 4);
    l3->addWidget(NumModelSeriesEditBox, 0, 5);
    l3->addWidget(SB_ModelSeries, 0, 6);
    auto* buttons = OKCancelButtonRow(this, OKBtn, CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addWidget(g1, 1);
    all->addWidget(g2, 1);
    all->addWidget(g3);
    all->addLayout(buttons);
    resize(560, 560);

    // Each chooser button calls Move with the matching TDualList member function.
    ConnectDualListMoves(RegionChooser, this, [this](auto move) { Move(Regions, RegionChooser, move); });
    ConnectDualListMoves(EventChooser, this, [this](auto move) { Move(Events, EventChooser, move); });
    connect(SB_ModelSeries, &QToolButton::clicked, this, [this] { ModelSeriesClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TRoundsListForm::ShowLists()
{
    RegionChooser->SetLists(Regions.Src, Regions.SrcSel, Regions.Dest, Regions.DestSel);
    EventChooser->SetLists(Events.Src, Events.SrcSel, Events.Dest, Events.DestSel);
    NumModelSeriesEditBox->setText(QString::number(RDModelSeriesCount));
}

void TRoundsListForm::Move(TDualList& list, TTwoListChooser* chooser, void (TDualList::*move)())
{
    // The chooser's current highlights are copied into the list first, because the TDualList moves
    // act on SrcSel and DestSel. The redraw then shows the list's new contents and selection.
    list.SrcSel = chooser->SrcSelection();
    list.DestSel = chooser->DestSelection();
    (list.*move)();
    ShowLists();
}

void TRoundsListForm::FormShow()
{
    FillFromTable(QStringLiteral("GRP_REG.dbf"), QStringLiteral("ByGrpDsc"), QStringLiteral("GRR_ID"),
                  QStringLiteral("GRR_DESC"), RDRegionIDs, RDRegionIDCount, Regions);
    FillFromTable(QStringLiteral("RND_CHEM.dbf"), QStringLiteral("ByRncDsc"), QStringLiteral("RNC_ID"),
                  QStringLiteral("RNC_DESC"), RDRoundIDs, RDRoundIDCount, Events);
    const bool open = ModelEditorOpen();
    // The set's model series stay, as far as the model still saves their times.
    PropertyUtils::MatchModelSeriesToModelTimes();
    ModelStatusEditBox->setText(open ? QStringLiteral("open") : QStringLiteral("closed"));
    // Run required reads n/a when the model is closed, and otherwise tells whether the outputs are
    // stale. The model-series chooser opens only for an open model with current outputs.
    RunRequiredEditBox->setText(!open ? QStringLiteral("n/a") : ModelOutputsStale ? QStringLiteral("yes") : QStringLiteral("no"));
    SB_ModelSeries->setEnabled(open && !ModelOutputsStale);
    ShowLists();
}

void TRoundsListForm::ModelSeriesClick()
{
    TKaldorinModelSeriesForm* f = KaldorinModelSeriesForm();
    f->FormShow();
    // A cancelled chooser leaves the model series and the count box as they were.
    if (f->exec() != QDialog::Accepted)
        return;
    f->StoreSelection();
    NumModelSeriesEditBox->setText(QString::number(RDModelSeriesCount));
}

void TRoundsListForm::OKBtnClick()
{
    // Regional and event counts come from the selected sides of the lists, and model series from
    // the current count. Over the limit, the dialog stays open.
    if (Regions.Dest.size() + Events.Dest.size() + RDModelSeriesCount > MaxDiagramSeries) {
        ShowMessage(QStringLiteral("A radial diagram map can have at most 10 series (regional, event and model "
                                   "series together)."));
        return;
    }
    accept();
}

TRoundsListForm* RoundsListForm()
{
    // QPointer goes null if the dialog is destroyed, so a new one is made on the next call.
    static QPointer<TRoundsListForm> form;
    if (!form)
        form = new TRoundsListForm(MainForm);
    return form;
}

void RebuildSeries(const QStringList& regionNames, const QStringList& eventNames)
{
    // The ID slots of the old counts are blanked first, so no old ID survives into the new set.
    for (int k = 1; k <= ClampListCount(RDRegionIDCount, RDRegionIDs.size()); ++k)
        RDRegionIDs[std::size_t(k)] = QStringLiteral("00000");
    for (int k = 1; k <= ClampListCount(RDRoundIDCount, RDRoundIDs.size()); ++k)
        RDRoundIDs[std::size_t(k)] = QStringLiteral("00000");
    const int oldCount = std::clamp(NumDiagramSeries, 0, MaxDiagramSeries);
    // Each block is capped by what the earlier blocks leave of MaxDiagramSeries. Example with a
    // limit of 10: 7 regional and 5 event names give 7 regional, 3 event and 0 model series, and
    // the names beyond the caps are dropped.
    RDRegionIDCount = std::min<int>(int(regionNames.size()), MaxDiagramSeries);
    RDRoundIDCount = std::min<int>(int(eventNames.size()), MaxDiagramSeries - RDRegionIDCount);
    RDModelSeriesCount = std::clamp(RDModelSeriesCount, 0, MaxDiagramSeries - RDRegionIDCount - RDRoundIDCount);
    NumDiagramSeries = RDRegionIDCount + RDRoundIDCount + RDModelSeriesCount;

    // Each name is looked up by description and its ID stored at the same 1-based slot. A name not
    // found shows the message and its slot is not set. A table that cannot be opened sets no IDs
    // and shows no message.
    auto ids = [](const QString& table, const QString& idField, const QString& descField, const QStringList& names,
                  int count, std::array<QString, MaxRDListIDs + 1>& out, const QString& error) {
        pd::DbfTable t;
        if (!OpenTableInProject(t, table, QString()))
            return;
        for (int k = 1; k <= count; ++k) {
            if (LocateField(t, descField, names[k - 1].trimmed(), false))
                out[std::size_t(k)] = FieldTextTrimmed(t, idField);
            else
                ShowMessage(error);
        }
        t.close();
    };
    ids(QStringLiteral("GRP_REG.dbf"), QStringLiteral("GRR_ID"), QStringLiteral("GRR_DESC"), regionNames,
        RDRegionIDCount, RDRegionIDs, QStringLiteral("Error: RegGrpID Locate failed - contact programmer"));
    ids(QStringLiteral("RND_CHEM.dbf"), QStringLiteral("RNC_ID"), QStringLiteral("RNC_DESC"), eventNames,
        RDRoundIDCount, RDRoundIDs, QStringLiteral("Error: RoundID Locate failed - contact programmer"));

    // The first series becomes current, or none when the set is empty.
    CurrentSeries = NumDiagramSeries > 0 ? 1 : 0;
    DiagramHasSeries = NumDiagramSeries > 0;
    DiagramValuesOutdated = true;

    // The old specs are saved before defaults are applied. Defaults go over max(old, new) slots,
    // so slots left over from a larger old set are reset too.
    TempSeriesSpecs = SeriesSpecs;
    for (int k = 1; k <= std::max(oldCount, NumDiagramSeries); ++k)
        SetDefaultSeriesSpec(k);
    // New specs are laid out regional first, then event, then model, with k as the running 1-based
    // slot.
    int k = 0;
    for (int j = 1; j <= RDRegionIDCount; ++j) {
        TSeriesSpec& s = SeriesSpecs[std::size_t(++k)];
        s.RegionID = RDRegionIDs[std::size_t(j)];
        s.RoundID = QStringLiteral("00000");
        s.ModelTimeNo = 0;
        s.SeriesName = regionNames[j - 1].trimmed().left(RDSeriesNameLength);
    }
    for (int j = 1; j <= RDRoundIDCount; ++j) {
        TSeriesSpec& s = SeriesSpecs[std::size_t(++k)];
        s.RoundID = RDRoundIDs[std::size_t(j)];
        s.RegionID = QStringLiteral("00000");
        s.ModelTimeNo = 0;
        s.SeriesName = eventNames[j - 1].trimmed().left(RDSeriesNameLength);
    }
    for (int j = 1; j <= RDModelSeriesCount; ++j) {
        TSeriesSpec& s = SeriesSpecs[std::size_t(++k)];
        s.RoundID = s.RegionID = QStringLiteral("00000");
        // A model series takes its save number and name from the chosen model time with the same
        // index.
        s.ModelTimeNo = RDModelSeriesTimes[std::size_t(j)].TimeSaveNo;
        s.SeriesName = ModelSeriesName(RDModelSeriesTimes[std::size_t(j)].TimeText);
    }
    // A regional or event series that stays keeps its settings.
    for (int j = 1; j <= oldCount; ++j) {
        const TSeriesSpec& old = TempSeriesSpecs[std::size_t(j)];
        // Only the regional and event slots are searched, so model series always keep their new
        // defaults. An old spec matches on a regional or event ID that is set, and its whole spec,
        // name included, replaces the first matching new slot.
        for (int n = 1; n <= RDRegionIDCount + RDRoundIDCount; ++n) {
            const TSeriesSpec& s = SeriesSpecs[std::size_t(n)];
            if ((!IsNoID(old.RegionID) && old.RegionID == s.RegionID) || (!IsNoID(old.RoundID) && old.RoundID == s.RoundID)) {
                SeriesSpecs[std::size_t(n)] = old;
                break;
            }
        }
    }
}
