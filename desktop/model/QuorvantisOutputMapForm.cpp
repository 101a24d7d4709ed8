/*
 * Runs the options dialog for the output viewer's streamtube contour map. FormShow loads the save
 * times from the model editor and the solutes from the species index list. It reads the modelled
 * maximum for the chosen pair from the run folder, fills unset levels from it and rebuilds the
 * interval list. Level edits pass through the checks_ validators, which store a value in the
 * shared streamtube globals only when the interval count stays within MaxStreamtubeIntervals. The
 * colour panels open a chooser: end colours recolour every interval unless colours are set by
 * hand, and in that case each interval keeps its own colour.
 */
#include "QuorvantisOutputMapForm.h"

#include "GeneralUtils.h"
#include "QuorvantisMapUtils.h"
#include "QuorvantisOutput.h"
#include "QuorvantisStreamtubeState.h"

#include <DialogSeam.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

// ------------------------------------------------------------ colour panel

TColorPanel::TColorPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // Auto-fill is what paints the Window colour that SetColor puts in the palette; without it the
    // panel would show its parent's background.
    setAutoFillBackground(true);
    setMinimumSize(60, 22);
    // Starts black so that Color() and the painted background agree before the first SetColor
    // call.
    SetColor(clBlack);
}

void TColorPanel::SetColor(TColor color)
{
    color_ = color;
    // palette() returns a copy, so the Window role is changed on the copy and then set back with
    // setPalette.
    QPalette p = palette();
    p.setColor(QPalette::Window, TColorToQColor(color));
    setPalette(p);
}

void TColorPanel::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first. OnClick follows only for an enabled panel that has a handler,
    // so a disabled ContourColorPanel ignores clicks.
    QFrame::mousePressEvent(event);
    if (isEnabled() && OnClick)
        OnClick();
}

// ------------------------------------------------------------ the dialog

namespace {

// Makes a named line edit. A read-only one, such as the modelled maximum, only displays a value.
QLineEdit* Box(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (readOnly)
        SetEditReadOnly(e, true);
    return e;
}

// Selects the item, or none when there is no such item.
void SelectItem(QComboBox* comboBox, int index)
{
    // For example, index 3 in a three-item combo, or -2 from a 1-based -1, both give -1.
    comboBox->setCurrentIndex(index >= 0 && index < comboBox->count() ? index : -1);
}

} // namespace

TQuorvantisOutputMapForm::TQuorvantisOutputMapForm(QWidget* parent) : TModelDialog(parent)
{
    setObjectName(QStringLiteral("QuorvantisOutputMapForm"));
    setWindowTitle(QStringLiteral("Quorvantis Contour Map Options"));

    auto* what = new QGroupBox(QStringLiteral("Specify simulation time and solute for contouring"), this);
    TimeSaveComboBox = new QComboBox(what);
    TimeSaveComboBox->setObjectName(QStringLiteral("TimeSaveComboBox"));
    SoluteComboBox = new QComboBox(what);
    SoluteComboBox->setObjectName(QStringLiteral("SoluteComboBox"));
    SimulatedCmaxEditBox = Box(this, "SimulatedCmaxEditBox", true);
    auto* w = new QFormLayout(what);
    w->addRow(TimeSaveLabel = new QLabel(QStringLiteral("Simulation time:")), TimeSaveComboBox);
    w->addRow(new QLabel(QStringLiteral("Solute:")), SoluteComboBox);
    w->addRow(new QLabel(QStringLiteral("Modeled Cmax (mg/L):")), SimulatedCmaxEditBox);

    auto* levelsBox = new QGroupBox(QStringLiteral("Streamtube contour specifications"), this);
    MinConcEditBox = Box(this, "MinConcEditBox");
    MaxConcEditBox = Box(this, "MaxConcEditBox");
    IntervalEditBox = Box(this, "IntervalEditBox");
    MinColorPanelBox = new TColorPanel(levelsBox);
    MinColorPanelBox->setObjectName(QStringLiteral("MinColorPanelBox"));
    MaxColorPanelBox = new TColorPanel(levelsBox);
    MaxColorPanelBox->setObjectName(QStringLiteral("MaxColorPanelBox"));
    auto* sg = new QGridLayout(levelsBox);
    sg->addWidget(MinConcLabel = new QLabel(QStringLiteral("Cmin:")), 0, 0);
    sg->addWidget(MinConcEditBox, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("Cmin contour color:")), 0, 2);
    sg->addWidget(MinColorPanelBox, 0, 3);
    sg->addWidget(MaxConcLabel = new QLabel(QStringLiteral("Cmax:")), 1, 0);
    sg->addWidget(MaxConcEditBox, 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("Cmax contour color:")), 1, 2);
    sg->addWidget(MaxColorPanelBox, 1, 3);
    sg->addWidget(IntervalLabel = new QLabel(QStringLiteral("Interval:")), 2, 0);
    sg->addWidget(IntervalEditBox, 2, 1);
    auto* manual = new QGroupBox(QStringLiteral("Specify colors manually for each contour interval"), levelsBox);
    ContourIntervalsComboBox = new QComboBox(manual);
    ContourIntervalsComboBox->setObjectName(QStringLiteral("ContourIntervalsComboBox"));
    ContourColorPanel = new TColorPanel(manual);
    ContourColorPanel->setObjectName(QStringLiteral("ContourColorPanel"));
    ManualColorsCheckBox = new QCheckBox(QStringLiteral("Specify interval colors manually"), manual);
    ManualColorsCheckBox->setObjectName(QStringLiteral("ManualColorsCheckBox"));
    auto* mg = new QGridLayout(manual);
    mg->addWidget(ContourIntervalsComboBox, 0, 0);
    mg->addWidget(ContourColorPanel, 0, 1);
    mg->addWidget(ManualColorsCheckBox, 1, 0, 1, 2);
    sg->addWidget(manual, 3, 0, 1, 4);

    auto* titleGroup = new QGroupBox(QStringLiteral("Map title"), this);
    MapTitleEditBox = Box(this, "MapTitleEditBox");
    (new QVBoxLayout(titleGroup))->addWidget(MapTitleEditBox);

    auto* main = new QVBoxLayout(this);
    main->addWidget(what);
    main->addWidget(levelsBox);
    main->addWidget(titleGroup);
    main->addWidget(ButtonRow());
    setMinimumWidth(520);

    // activated is sent only when the user picks an item, so the refills in FormShow do not read
    // the data file; FormShow calls UpdateSimulatedCmax itself.
    connect(TimeSaveComboBox, &QComboBox::activated, this, [this](int) { UpdateSimulatedCmax(); });
    connect(SoluteComboBox, &QComboBox::activated, this, [this](int) { UpdateSimulatedCmax(); });
    // currentIndexChanged also fires for changes made in code, which is why RebuildIntervals
    // blocks this combo while refilling it and then shows the colour itself.
    connect(ContourIntervalsComboBox, &QComboBox::currentIndexChanged, this,
            [this](int) { ContourIntervalsComboBoxChange(); });
    connect(ManualColorsCheckBox, &QCheckBox::clicked, this, [this] { ManualColorsCheckBoxClick(); });
    // TColorPanel has no click signal, so its OnClick callback is set instead, each one calling
    // the matching slot.
    MinColorPanelBox->OnClick = [this] { MinColorPanelClick(); };
    MaxColorPanelBox->OnClick = [this] { MaxColorPanelClick(); };
    ContourColorPanel->OnClick = [this] { ContourColorPanelClick(); };

    // Each level check tests the proposed value against the other two stored levels. A refused
    // value leaves all three globals and the interval list unchanged. An accepted one is stored
    // and the intervals are rebuilt at once. The returned text is empty on acceptance and
    // otherwise holds the refusal message.
    checks_.Real(MinConcEditBox, true, true, [this](double v) {
        const QString refusal = LevelRefusal(v, StreamtubeCmax, StreamtubeInterval);
        if (refusal.isEmpty()) {
            StreamtubeCmin = v;
            RebuildIntervals();
        }
        return refusal;
    });
    checks_.Real(MaxConcEditBox, true, true, [this](double v) {
        const QString refusal = LevelRefusal(StreamtubeCmin, v, StreamtubeInterval);
        if (refusal.isEmpty()) {
            StreamtubeCmax = v;
            RebuildIntervals();
        }
        return refusal;
    });
    checks_.Real(IntervalEditBox, true, true, [this](double v) {
        const QString refusal = LevelRefusal(StreamtubeCmin, StreamtubeCmax, v);
        if (refusal.isEmpty()) {
            StreamtubeInterval = v;
            RebuildIntervals();
        }
        return refusal;
    });
}

QString TQuorvantisOutputMapForm::LevelRefusal(double cmin, double cmax, double interval) const
{
    // An empty result means the three levels are acceptable. The only refusal is a count above
    // MaxStreamtubeIntervals as GetIntervalCount computes it, so a count of exactly
    // MaxStreamtubeIntervals passes.
    if (GetIntervalCount(cmin, cmax, interval) > MaxStreamtubeIntervals)
        return QStringLiteral("The concentration range and interval would give more than ")
               + QString::number(MaxStreamtubeIntervals) + QStringLiteral(" contour intervals.");
    return {};
}

void TQuorvantisOutputMapForm::FormShow()
{
    MapTitleEditBox->setText(OutputMapTitle.trimmed());
    // The time label carries the model's time unit, read afresh at each show.
    TimeSaveLabel->setText(QStringLiteral("Simulation time (") + ModelTimeUnitName() + QStringLiteral("):"));
    {
        // Signals are blocked while the combo is cleared and refilled, so no slot runs on a
        // half-built list.
        const QSignalBlocker block(TimeSaveComboBox);
        TimeSaveComboBox->clear();
        // Each editor line is reduced to its numeric time and shown with FloatToText3.
        for (const QString& line : EditorTimeSaveLines())
            TimeSaveComboBox->addItem(FloatToText3(GetTimeSaveValue(line)));
        // OutputTimeSaveIndex is 1-based. After the shift to the combo's 0-based index, a value of
        // -1 or 0, or one past the list, leaves no save time selected.
        SelectItem(TimeSaveComboBox, OutputTimeSaveIndex - 1);
    }
    {
        const QSignalBlocker block(SoluteComboBox);
        SoluteComboBox->clear();
        // The species count is clamped so that positions 1..n stay inside the species arrays.
        // Entries of SpeciesIndexList outside 1..MaxModelSpecies add no item.
        const int n = std::clamp(PrimarySpeciesCount + ProductSpeciesCount, 0, MaxModelSpecies);
        for (int k = 1; k <= n; ++k) {
            const int index = SpeciesIndexList[static_cast<std::size_t>(k)];
            if (index > 0 && index <= MaxModelSpecies)
                SoluteComboBox->addItem(ModelSpecies[static_cast<std::size_t>(index)].Title.trimmed());
        }
        SelectItem(SoluteComboBox, OutputSoluteIndex - 1);
    }
    // The modelled maximum is read before the defaults below, because they take it as Cmax.
    UpdateSimulatedCmax();
    // If any one of the levels or the count is still negative (unset), all three levels are
    // replaced: Cmin becomes 0, Cmax the modelled maximum, and the interval is what
    // GetIntervalSize gives for five intervals over that range.
    if (StreamtubeCmin < 0 || StreamtubeCmax < 0 || StreamtubeInterval < 0 || StreamtubeIntervalCount < 0) {
        StreamtubeCmin = 0.0;
        StreamtubeCmax = SimulatedCmax;
        StreamtubeInterval = GetIntervalSize(5, StreamtubeCmin, StreamtubeCmax);
    }
    MinConcEditBox->setText(FloatToText4(StreamtubeCmin));
    MaxConcEditBox->setText(FloatToText4(StreamtubeCmax));
    IntervalEditBox->setText(FloatToText4(StreamtubeInterval));
    const QString unit = ModelConcUnitName();
    MinConcLabel->setText(QStringLiteral("Cmin (") + unit + QStringLiteral("):"));
    MaxConcLabel->setText(QStringLiteral("Cmax (") + unit + QStringLiteral("):"));
    IntervalLabel->setText(QStringLiteral("Interval (") + unit + QStringLiteral("):"));
    MinColorPanelBox->SetColor(StreamtubeMinColor);
    MaxColorPanelBox->SetColor(StreamtubeMaxColor);
    // Colours set by hand outlive a new show while the intervals stay the same.
    const TSTintervalList before = StreamtubeIntervals;
    // RebuildIntervals overwrites every interval colour from the end colours, hence the copy taken
    // just before. With a different interval count the old colours no longer match, so the
    // computed ones stay.
    RebuildIntervals();
    if (StreamtubeManualColors && before.size() == StreamtubeIntervals.size()) {
        for (std::size_t i = 0; i < before.size(); ++i)
            StreamtubeIntervals[i].Color = before[i].Color;
        ShowSelectedIntervalColor();
    }
    // Set without emitting clicked, so ManualColorsCheckBoxClick does not recolour the intervals
    // during the show.
    SetCheckBoxSilently(ManualColorsCheckBox, StreamtubeManualColors);
    ContourColorPanel->setEnabled(StreamtubeManualColors);
    // Called only after every edit box holds its final text for this show.
    checks_.RememberTexts();
}

void TQuorvantisOutputMapForm::UpdateSimulatedCmax()
{
    // Stale outputs: the viewer keeps what it showed; nothing is read.
    if (ModelOutputsStale) {
        SimulatedCmaxEditBox->setText(FloatToText4(SimulatedCmax));
        return;
    }
    // Reset first, so that without a save time or a solute selected the box shows 0 rather than
    // the maximum of an earlier pair.
    SimulatedCmax = 0.0;
    const int time = TimeSaveComboBox->currentIndex();
    const int solute = SoluteComboBox->currentIndex();
    // Without a save time or a solute there is no data file to read.
    if (time >= 0 && solute >= 0) {
        TDataFileReport report;
        // The combos are 0-based while the data files use 1-based save-time and solute positions,
        // hence the +1. Each reader message is shown separately.
        SimulatedCmax = GetSimulatedCmax(time + 1, solute + 1, ReadableModelRunFolder(), report);
        for (const QString& message : report.Messages)
            ShowMessage(message);
    }
    SimulatedCmaxEditBox->setText(FloatToText4(SimulatedCmax));
}

void TQuorvantisOutputMapForm::RebuildIntervals()
{
    // The count is recomputed from the three levels. BuildConcIntervals then rewrites the whole
    // list, colours included, from the end colours, so hand-set colours survive only where a
    // caller restores them, as FormShow does.
    StreamtubeIntervalCount = GetIntervalCount(StreamtubeCmin, StreamtubeCmax, StreamtubeInterval);
    BuildConcIntervals(StreamtubeIntervalCount, StreamtubeMinColor, StreamtubeMaxColor, StreamtubeIntervals,
                       StreamtubeInterval, StreamtubeCmax, StreamtubeCmin);
    // Blocked so that ContourIntervalsComboBoxChange does not run during the refill; the first
    // interval is then selected and its colour shown directly. An empty list leaves no selection,
    // and the panel keeps its old colour.
    const QSignalBlocker block(ContourIntervalsComboBox);
    ContourIntervalsComboBox->clear();
    for (const TSTintervalSpecs& s : StreamtubeIntervals)
        ContourIntervalsComboBox->addItem(s.Label);
    ContourIntervalsComboBox->setCurrentIndex(ContourIntervalsComboBox->count() > 0 ? 0 : -1);
    ShowSelectedIntervalColor();
}

void TQuorvantisOutputMapForm::ShowSelectedIntervalColor()
{
    // With no selection, or an index out of range, the panel keeps its colour.
    const int i = ContourIntervalsComboBox->currentIndex();
    if (i >= 0 && i < static_cast<int>(StreamtubeIntervals.size()))
        ContourColorPanel->SetColor(StreamtubeIntervals[static_cast<std::size_t>(i)].Color);
}

void TQuorvantisOutputMapForm::MinColorPanelClick()
{
    // ChooseColor edits the copy and returns false on cancel, leaving the stored colour and the
    // panel untouched.
    TColor color = StreamtubeMinColor;
    if (!ChooseColor(color))
        return;
    StreamtubeMinColor = color;
    MinColorPanelBox->SetColor(color);
    // With hand-set colours the intervals are not rebuilt, so a new end colour takes effect only
    // once manual colours are turned off.
    if (!StreamtubeManualColors)
        RebuildIntervals();
}

void TQuorvantisOutputMapForm::MaxColorPanelClick()
{
    TColor color = StreamtubeMaxColor;
    if (!ChooseColor(color))
        return;
    StreamtubeMaxColor = color;
    MaxColorPanelBox->SetColor(color);
    if (!StreamtubeManualColors)
        RebuildIntervals();
}

void TQuorvantisOutputMapForm::ContourIntervalsComboBoxChange()
{
    ShowSelectedIntervalColor();
}

void TQuorvantisOutputMapForm::ContourColorPanelClick()
{
    const int i = ContourIntervalsComboBox->currentIndex();
    // Acts only in manual mode with a valid interval selected. The chooser starts from the colour
    // shown, which is that interval's colour.
    if (!StreamtubeManualColors || i < 0 || i >= static_cast<int>(StreamtubeIntervals.size()))
        return;
    TColor color = ContourColorPanel->Color();
    if (!ChooseColor(color))
        return;
    ContourColorPanel->SetColor(color);
    // Written straight into the selected entry of the shared interval list.
    StreamtubeIntervals[static_cast<std::size_t>(i)].Color = color;
}

void TQuorvantisOutputMapForm::ManualColorsCheckBoxClick()
{
    // Turning manual colours on keeps the present colours as the starting point. Turning them off
    // recomputes every interval colour from the end colours through SetIntervalColors, leaving
    // levels and labels as they are, and refreshes the panel.
    StreamtubeManualColors = ManualColorsCheckBox->isChecked();
    ContourColorPanel->setEnabled(StreamtubeManualColors);
    if (!StreamtubeManualColors) {
        SetIntervalColors(StreamtubeIntervals, StreamtubeIntervalCount, StreamtubeMinColor, StreamtubeMaxColor);
        ShowSelectedIntervalColor();
    }
}

TQuorvantisOutputMapForm* GetQuorvantisOutputMapForm()
{
    return SingleDialog<TQuorvantisOutputMapForm>();
}
