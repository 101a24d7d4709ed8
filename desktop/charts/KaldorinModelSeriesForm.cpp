/*
 * Builds the dialog in which the user picks which of the model editor's save times become series
 * of the radial diagrams, with the model's station associations listed beside them. The available
 * and chosen times live in the file-level g_times dual list, not in the widgets. All four chooser
 * buttons go through Move, which copies the chooser's selections into g_times, moves the items and
 * redraws both lists with ShowLists. FormShow must run before the dialog is shown, because it
 * rebuilds g_times from the model editor's times and the set's RDModelSeriesTimes. StoreSelection
 * later writes the chosen list back.
 */
#include "KaldorinModelSeriesForm.h"

#include "StationsListForm.h"

#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ModelHooks.h"
#include "PropertyUtils.h"
#include "TwoListChooser.h"
#include "Glyphs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

bool ModelEditorOpen()
{
    // True only when the input form flag is set and the TimeSaveTexts hook is assigned, so callers
    // never invoke an empty hook.
    return QuorvantisInputFormIsOpen && bool(ModelHooks().TimeSaveTexts);
}

QStringList ModelTimeSaveTexts()
{
    return ModelEditorOpen() ? ModelHooks().TimeSaveTexts() : QStringList();
}

namespace {
// Kept at namespace scope, so the lists and their selections outlive each dialog and are shared by
// every call of Move and ShowLists.
TDualList g_times{{}, {}, {}, {}, true};
} // namespace

TKaldorinModelSeriesForm::TKaldorinModelSeriesForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KaldorinModelSeriesForm"));
    setWindowTitle(QStringLiteral("Quorvantis series specifications for KALDORIN"));
    StationsListBox = new QListWidget(this);
    StationsListBox->setObjectName(QStringLiteral("StationsListBox"));
    auto* g = TwoListChooserGroup(
        this,
        QStringLiteral("Model simulation times to be used as separate data series for the KALDORIN radial diagrams"),
        QStringLiteral("Available:"), QStringLiteral("Selected:"), QStringLiteral("Time"), Chooser);
    auto* buttons = OKCancelButtonRow(this, OKBtn, CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addWidget(new QLabel(QStringLiteral("Stations associated with model"), this));
    all->addWidget(StationsListBox);
    all->addWidget(g, 1);
    all->addLayout(buttons);
    connect(Chooser, &TTwoListChooser::includeClicked, this, [this] { Move(true, false); });
    connect(Chooser, &TTwoListChooser::excludeClicked, this, [this] { Move(false, false); });
    connect(Chooser, &TTwoListChooser::includeAllClicked, this, [this] { Move(true, true); });
    connect(Chooser, &TTwoListChooser::excludeAllClicked, this, [this] { Move(false, true); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TKaldorinModelSeriesForm::ShowLists()
{
    // Pushes both lists and their selections into the chooser, then keeps copies in Available and
    // Selected for readers of the form.
    Chooser->SetLists(g_times.Src, g_times.SrcSel, g_times.Dest, g_times.DestSel);
    Available = g_times.Src;
    Selected = g_times.Dest;
}

void TKaldorinModelSeriesForm::Move(bool include, bool all)
{
    // The selections are read back from the chooser first, because the include and exclude
    // operations act on SrcSel and DestSel.
    g_times.SrcSel = Chooser->SrcSelection();
    g_times.DestSel = Chooser->DestSelection();
    if (include)
        all ? g_times.IncludeAll() : g_times.Include();
    else
        all ? g_times.ExcludeAll() : g_times.Exclude();
    ShowLists();
}

void TKaldorinModelSeriesForm::FormShow()
{
    // The set's series preselected, those whose times the model still saves.
    ModelTimeSavesChanged = false;
    // The set's series are matched against the model's times before they are looked up below.
    PropertyUtils::MatchModelSeriesToModelTimes();
    QStringList src = ModelTimeSaveTexts(), dest;
    // Walks the stored series 1-based and moves each found time from src to dest; a positive
    // result is used as a 1-based index into src. Example: src {A,B,C}, series times C then A: C
    // is found at 3 and moved, src becomes {A,B}; A is found at 1 and moved, giving dest {C,A} and
    // src {B}.
    for (int k = 1; k <= ClampListCount(RDModelSeriesCount, RDModelSeriesTimes.size()); ++k) {
        const int pos = PropertyUtils::FindModelSeriesTime(RDModelSeriesTimes[std::size_t(k)].TimeText, src);
        if (pos > 0)
            dest << src.takeAt(pos - 1);
    }
    // The count now covers only the series whose times were found, so series for times the model
    // no longer saves are dropped.
    RDModelSeriesCount = int(dest.size());
    g_times.Set(src, dest);
    ShowLists();
    StationsListBox->clear();
    int n = 0;
    // Slots with no station ID are skipped; n counts only the listed entries, and
    // StnAssocListIndex maps list entry n (1-based) to its slot k in CellStnAssocs. The title
    // stays empty when the hook is unassigned.
    for (int k = 1; k <= MaxCellStnAssocs; ++k) {
        const TCellStnAssocSpec& a = CellStnAssocs[std::size_t(k)];
        if (IsNoID(a.StnID.trimmed()))
            continue;
        ++n;
        QString title;
        if (ModelHooks().GetStnAssocTitle)
            ModelHooks().GetStnAssocTitle(n, a.StnID, title, a.GridX);
        StationsListBox->addItem(title);
        StnAssocListIndex[std::size_t(n)] = k;
    }
    SelectedStnAssoc = 0;
}

bool TKaldorinModelSeriesForm::StoreSelection()
{
    const QStringList times = ModelTimeSaveTexts();
    // At most MaxRDListIDs chosen times are stored; any further ones are left out.
    const int n = std::min<int>(int(g_times.Dest.size()), MaxRDListIDs);
    for (int i = 1; i <= n; ++i) {
        const QString t = g_times.Dest[i - 1];
        // indexOf is 0-based and TimeSaveNo is stored 1-based: a time at index 2 gets TimeSaveNo
        // 3.
        const int pos = int(times.indexOf(t));
        if (pos < 0) {
            ShowMessage(QStringLiteral("Error - Could not locate TimeSave value (") + t
                        + QStringLiteral(") in master list; RoundsListUnit.SB_QuorvantisSeriesListClick."));
            // Entries written before the missing time stay in RDModelSeriesTimes, but with the
            // count at 0 none of them is used.
            RDModelSeriesCount = 0;
            return false;
        }
        RDModelSeriesTimes[std::size_t(i)].TimeText = t;
        RDModelSeriesTimes[std::size_t(i)].TimeSaveNo = pos + 1;
    }
    RDModelSeriesCount = n;
    return true;
}

TKaldorinModelSeriesForm* KaldorinModelSeriesForm()
{
    // The QPointer turns null when the form is destroyed, so the next call creates a new one with
    // MainForm as parent.
    static QPointer<TKaldorinModelSeriesForm> form;
    if (!form)
        form = new TKaldorinModelSeriesForm(MainForm);
    return form;
}
