/*
 * Moves values between chart-property widgets (combos, check boxes, line edits and colour panels)
 * and a TgChart with its legend and series specs. The Fill and Set...Controls functions push model
 * values into widgets with signals blocked, so loading never triggers the handlers; the
 * one-setting functions copy a single widget value back into the chart. Axis functions pick the
 * axis from the axis combo: index 0 is the bottom X axis, any other index the left Y axis. Range
 * and unit edits check for a number first and then a rule. A refused value restores the old text
 * and reselects it, and an accepted, changed value clears the matching Auto flag and its check
 * box.
 */
#include "ChartControls.h"

#include "DialogSeam.h"
#include "GeneralUtils.h"
#include "NumberFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

namespace {

// An index past the end becomes -1, meaning no selection; for example, NDOption 2 selects index 0.
void SelectSilently(QComboBox* combo, int index)
{
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

// The message comes first, then the old text is restored and selected for retyping.
void Refuse(QLineEdit* edit, const QString& oldText, const QString& message)
{
    ShowMessage(message);
    edit->setText(oldText);
    edit->setFocus();
    edit->selectAll();
    // Leaving the box clears its selection after this runs: select again.
    QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
}

// Step 1 of the range and unit edits: the message for a text that is no
// number, empty otherwise.
QString NumberMessage(const QLineEdit* edit)
{
    // Blank text, after trimming, gets its own message before the validity check.
    const QString t = edit->text().trimmed();
    if (t.isEmpty())
        return QStringLiteral("You must enter a valid number in this box.");
    if (!IsValidRealEdit(edit))
        return t + QStringLiteral(" is not a valid number.");
    return {};
}

double EditValue(const QLineEdit* edit, double otherwise)
{
    double v = otherwise;
    TryStrToFloat(edit->text().trimmed(), v);
    return v;
}

// Compared after trimming, so " 5" against "5" is no change and the Auto flag stays.
bool Changed(const QLineEdit* edit, const QString& oldText)
{
    return edit->text().trimmed() != oldText.trimmed();
}

// Shared body of the major and minor unit edits; major selects which unit and Auto flag are
// written.
bool SetUnitFromEdit(TgChart& Chart, QLineEdit* Edit, const QComboBox* AxisCombo, const QString& OldText,
                     QCheckBox* AutoCheck, bool major)
{
    QString message = NumberMessage(Edit);
    const double v = EditValue(Edit, 0.0);
    // Zero or a negative value is refused only after the text has passed as a number.
    if (message.isEmpty() && v <= 0.0)
        message = major ? QStringLiteral("The major unit must be greater than zero.")
                        : QStringLiteral("The minor unit must be greater than zero.");
    if (!message.isEmpty()) {
        Refuse(Edit, OldText, message);
        return false;
    }
    TgChartAxis& A = SelectedAxis(Chart, AxisCombo);
    (major ? A.MajorUnit : A.MinorUnit) = v;
    // The value is stored even when unchanged, but only a changed text turns the Auto unit off.
    if (Changed(Edit, OldText)) {
        (major ? A.AutoMajorUnit : A.AutoMinorUnit) = false;
        SetCheckBoxSilently(AutoCheck, false);
    }
    return true;
}

void SetUnitEditReadOnly(QLineEdit* edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    QPalette p = edit->palette();
    // A read-only box gets the button-face background; an editable one gets white.
    p.setColor(QPalette::Base, readOnly ? TColorToQColor(clBtnFace) : QColor(Qt::white));
    edit->setPalette(p);
}

// The series whose number begins the selected item, or null.
int SelectedSeries(const QComboBox* SeriesCombo, int SeriesCount, std::size_t size)
{
    if (!SeriesCombo || SeriesCombo->currentIndex() < 0)
        return 0;
    const int n = GetSeriesNumberFromItem(SeriesCombo->currentText());
    // The number must lie in 1..count, where count is limited by SeriesCount, the span size and
    // MaxChartSeries; for example, "3. Lead" gives 3 when at least 3 series are counted.
    const int count = std::min(ClampListCount(SeriesCount, size), MaxChartSeries);
    return n >= 1 && n <= count ? n : 0;
}

} // namespace

// ------------------------------------------------------------ helpers

int LegendPlacementPosition(int Code)
{
    // Returns the 1-based position of Code in LegendPositionValues, or 0 when absent; callers
    // subtract 1 for a combo index, so absent shows no selection.
    for (int i = 1; i <= LegendPositionCount; ++i)
        if (LegendPositionValues[i] == Code)
            return i;
    return 0;
}

// Parses the text before the first dot, or the whole text when there is no dot. "12. Zinc" gives
// 12, "7" gives 7, and "Zinc" fails to parse and gives 0.
int GetSeriesNumberFromItem(const QString& Text)
{
    const QString t = Text.trimmed();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    int n = 0;
    if (t.isEmpty() || !TryStrToInt(dot < 0 ? t : t.left(dot), n))
        return 0;
    return n;
}

// Returns a reference, so callers change the chart's axis in place.
TgChartAxis& SelectedAxis(TgChart& Chart, const QComboBox* AxisCombo)
{
    return AxisCombo->currentIndex() == 0 ? Chart.BottomAxis : Chart.LeftAxis;
}

// Fills Axis by assignment, for reading only.
void GetSelectedAxis(const TgChart& Chart, const QComboBox* AxisCombo, TgChartAxis& Axis)
{
    Axis = AxisCombo->currentIndex() == 0 ? Chart.BottomAxis : Chart.LeftAxis;
}

void SetCheckBoxSilently(QCheckBox* CheckBox, bool Checked)
{
    const QSignalBlocker block(CheckBox);
    CheckBox->setChecked(Checked);
}

void SetPanelColor(QWidget* Panel, TColor Color)
{
    QPalette p = Panel->palette();
    p.setColor(QPalette::Window, TColorToQColor(Color));
    Panel->setPalette(p);
    Panel->setAutoFillBackground(true);
    // The exact TColor is kept as a property, so PanelColor need not convert back from QColor;
    // autofill is needed for the Window colour to be painted.
    Panel->setProperty("TColor", static_cast<qulonglong>(Color));
}

TColor PanelColor(const QWidget* Panel)
{
    const QVariant v = Panel->property("TColor");
    // Panels never set through SetPanelColor fall back to their palette colour.
    return v.isValid() ? static_cast<TColor>(v.toULongLong()) : QColorToTColor(Panel->palette().color(QPalette::Window));
}

// ------------------------------------------------------------ filling and showing

void FillChartPropertyCombos(QComboBox* LegendCombo, QComboBox* AxisCombo, QComboBox* SeriesCombo,
                             QComboBox* NDPlotCombo, QComboBox* NDDesignationCombo, QComboBox* NDSymbolCombo,
                             int SeriesCount, std::span<const TgChartSeriesSpec> Series, const TgChartLegend& Legend,
                             const TgChart& Chart, QWidget* NDSymbolColorPanel, QWidget* NDSymbolGroupBox)
{
    (void)Legend;
    {
        const QSignalBlocker block(LegendCombo);
        LegendCombo->clear();
        // Legend names 1..4 become combo indexes 0..3.
        for (int i = 1; i <= 4; ++i)
            LegendCombo->addItem(LegendPositionNames[i]);
    }
    {
        const QSignalBlocker block(AxisCombo);
        AxisCombo->clear();
        AxisCombo->addItem(QStringLiteral("X-axis"));
        AxisCombo->addItem(QStringLiteral("Y-axis"));
        // The Y axis starts selected.
        AxisCombo->setCurrentIndex(1);
    }
    {
        const QSignalBlocker block(SeriesCombo);
        SeriesCombo->clear();
        // Undefined series are skipped, so a combo index can differ from a series number;
        // SelectedSeries reads the number from the item text instead.
        const int count = std::min(ClampListCount(SeriesCount, Series.size()), MaxChartSeries);
        for (int i = 1; i <= count; ++i)
            if (Series[i].Defined)
                SeriesCombo->addItem(Series[i].Title.trimmed());
        SeriesCombo->setCurrentIndex(SeriesCombo->count() > 0 ? 0 : -1);
    }
    // Combo indexes are offsets: NDOption - 2 and NDDesignation - 1.
    SelectSilently(NDPlotCombo, Chart.NDOption - 2);
    SelectSilently(NDDesignationCombo, Chart.NDDesignation - 1);
    SetPanelColor(NDSymbolColorPanel, Chart.NDSymbolColor);
    {
        const QSignalBlocker block(NDSymbolCombo);
        SetItemIndexForSymbolComboBox(NDSymbolCombo, Chart.NDSymbolShape, Chart.NDSymbolSolid);
    }
    // The symbol group is shown only for designation 3, the same case as index 2 in
    // SetNonDetectDesignation.
    NDSymbolGroupBox->setVisible(Chart.NDDesignation == 3);
}

void SetChartPropertyControls(const TgChart& Chart, const TgChartLegend& Legend, QLineEdit* ChartTitleEdit,
                              QLineEdit* XTitleEdit, QLineEdit* YTitleEdit, QComboBox* NDPlotCombo,
                              QCheckBox* ShowLegendCheck, QCheckBox* ShowXLabelsCheck, QComboBox* PlacementCombo)
{
    SetChartTitleEditBoxes(Chart, ChartTitleEdit, XTitleEdit, YTitleEdit);
    SelectSilently(NDPlotCombo, Chart.NDOption - 2);
    // Placement 4 is the value SetLegendVisible stores for a hidden legend.
    SetCheckBoxSilently(ShowLegendCheck, Legend.Placement != 4);
    SetCheckBoxSilently(ShowXLabelsCheck, Chart.ShowXAxisLabels);
    SelectSilently(PlacementCombo, LegendPlacementPosition(Legend.Placement) - 1);
}

void SetChartTitleEditBoxes(const TgChart& Chart, QLineEdit* ChartTitleEdit, QLineEdit* XTitleEdit,
                            QLineEdit* YTitleEdit)
{
    ChartTitleEdit->setText(Chart.Title.Text.trimmed());
    XTitleEdit->setText(Chart.BottomAxis.Title.Text.trimmed());
    YTitleEdit->setText(Chart.LeftAxis.Title.Text.trimmed());
}

void SetChartAxisControls(const TgChart& Chart, const QComboBox* AxisCombo, QLineEdit* MinEdit, QLineEdit* MaxEdit,
                          QLineEdit* MajorUnitEdit, QLineEdit* MinorUnitEdit, QCheckBox* AutoMinCheck,
                          QCheckBox* AutoMaxCheck, QCheckBox* AutoMajorUnitCheck, QCheckBox* AutoMinorUnitCheck,
                          QCheckBox* MajorTicksCheck, QCheckBox* MinorTicksCheck, QCheckBox* MajorGridCheck,
                          QCheckBox* MinorGridCheck, QCheckBox* LogScaleCheck, QCheckBox* ReverseCheck,
                          bool XAxisLinear)
{
    // Works on a copy of the selected axis, since the controls only display it.
    TgChartAxis A;
    GetSelectedAxis(Chart, AxisCombo, A);
    SetCheckBoxSilently(AutoMinCheck, A.AutoMin);
    SetCheckBoxSilently(AutoMaxCheck, A.AutoMax);
    SetCheckBoxSilently(AutoMajorUnitCheck, A.AutoMajorUnit);
    SetCheckBoxSilently(AutoMinorUnitCheck, A.AutoMinorUnit);
    MinEdit->setText(FloatToStr(A.Min));
    MaxEdit->setText(FloatToStr(A.Max));
    MajorUnitEdit->setText(FloatToStr(A.MajorUnit));
    MinorUnitEdit->setText(FloatToStr(A.MinorUnit));
    SetCheckBoxSilently(MajorTicksCheck, A.ShowMajorTicks);
    SetCheckBoxSilently(MinorTicksCheck, A.ShowMinorTicks);
    SetCheckBoxSilently(MajorGridCheck, A.ShowMajorGrid);
    SetCheckBoxSilently(MinorGridCheck, A.ShowMinorGrid);
    SetCheckBoxSilently(LogScaleCheck, A.LogScale);
    SetCheckBoxSilently(ReverseCheck, A.Reverse);
    // Log scale cannot be switched on for the X axis when XAxisLinear is set.
    LogScaleCheck->setEnabled(!(XAxisLinear && AxisCombo->currentIndex() == 0));
    // Under log scale the unit boxes are read-only and their Auto boxes disabled, matching
    // SetAxisLogScale, which forces the Auto flags on.
    SetUnitEditReadOnly(MajorUnitEdit, A.LogScale);
    SetUnitEditReadOnly(MinorUnitEdit, A.LogScale);
    AutoMajorUnitCheck->setEnabled(!A.LogScale);
    AutoMinorUnitCheck->setEnabled(!A.LogScale);
}

// ------------------------------------------------------------ one setting

void SetAxisAutoMin(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo)
{
    SelectedAxis(Chart, AxisCombo).AutoMin = CheckBox->isChecked();
}

void SetAxisAutoMax(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo)
{
    SelectedAxis(Chart, AxisCombo).AutoMax = CheckBox->isChecked();
}

void SetAxisAutoMajorUnit(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo)
{
    SelectedAxis(Chart, AxisCombo).AutoMajorUnit = CheckBox->isChecked();
}

void SetAxisAutoMinorUnit(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo)
{
    SelectedAxis(Chart, AxisCombo).AutoMinorUnit = CheckBox->isChecked();
}

void SetAxisMajorTicks(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo)
{
    SelectedAxis(Chart, AxisCombo).ShowMajorTicks = CheckBox->isChecked();
}

void SetAxisMinorTicks(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo)
{
    SelectedAxis(Chart, AxisCombo).ShowMinorTicks = CheckBox->isChecked();
}

void SetAxisMajorGrid(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo)
{
    SelectedAxis(Chart, AxisCombo).ShowMajorGrid = CheckBox->isChecked();
}

void SetAxisMinorGrid(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo)
{
    SelectedAxis(Chart, AxisCombo).ShowMinorGrid = CheckBox->isChecked();
}

void SetAxisReverse(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo)
{
    SelectedAxis(Chart, AxisCombo).Reverse = CheckBox->isChecked();
}

void SetAxisLogScale(TgChart& Chart, const QCheckBox* CheckBox, const QComboBox* AxisCombo, int AbscissaCount,
                     std::span<TAbscissaValuesSpec> AbscissaValues)
{
    TgChartAxis& A = SelectedAxis(Chart, AxisCombo);
    A.LogScale = CheckBox->isChecked();
    // Turning log scale on makes min, max and both units automatic.
    if (A.LogScale)
        A.AutoMin = A.AutoMax = A.AutoMajorUnit = A.AutoMinorUnit = true;
    // Every abscissa's MaxY is reset whether log scale was turned on or off.
    const int count = ClampListCount(AbscissaCount, AbscissaValues.size());
    for (int i = 1; i <= count; ++i)
        AbscissaValues[i].MaxY = -1e30;
}

bool SetAxisMinFromEdit(TgChart& Chart, QLineEdit* MinEdit, const QLineEdit* MaxEdit, const QComboBox* AxisCombo,
                        const QString& OldText, QCheckBox* AutoMinCheck)
{
    TgChartAxis& A = SelectedAxis(Chart, AxisCombo);
    QString message = NumberMessage(MinEdit);
    const double v = EditValue(MinEdit, 0.0);
    // The other bound is read from the MAX box, or from A.Max when that text does not parse; equal
    // values are refused, so MIN 10 with MAX 10 fails.
    if (message.isEmpty() && !(v < EditValue(MaxEdit, A.Max)))
        message = QStringLiteral("The MIN range must be less than the MAX range.");
    // Checks the text rather than v, so "0.0" counts as zero.
    if (message.isEmpty() && A.LogScale && IsZeroNumberString(MinEdit->text()))
        message = QStringLiteral("The MIN range cannot be zero when Log Scale is ON.");
    if (!message.isEmpty()) {
        Refuse(MinEdit, OldText, message);
        return false;
    }
    A.Min = v;
    // Only a changed text turns AutoMin off, even though v is stored either way.
    if (Changed(MinEdit, OldText)) {
        A.AutoMin = false;
        SetCheckBoxSilently(AutoMinCheck, false);
    }
    return true;
}

bool SetAxisMaxFromEdit(TgChart& Chart, const QLineEdit* MinEdit, QLineEdit* MaxEdit, const QComboBox* AxisCombo,
                        const QString& OldText, QCheckBox* AutoMaxCheck)
{
    TgChartAxis& A = SelectedAxis(Chart, AxisCombo);
    QString message = NumberMessage(MaxEdit);
    const double v = EditValue(MaxEdit, 0.0);
    // Mirror of the MIN check; the MIN box's value, or A.Min, is the bound.
    if (message.isEmpty() && !(v > EditValue(MinEdit, A.Min)))
        message = QStringLiteral("The MAX range must be greater than the MIN range.");
    if (message.isEmpty() && A.LogScale && IsZeroNumberString(MaxEdit->text()))
        message = QStringLiteral("The MAX range cannot be zero when Log Scale is ON.");
    if (!message.isEmpty()) {
        Refuse(MaxEdit, OldText, message);
        return false;
    }
    A.Max = v;
    if (Changed(MaxEdit, OldText)) {
        A.AutoMax = false;
        SetCheckBoxSilently(AutoMaxCheck, false);
    }
    return true;
}

bool SetAxisMajorUnitFromEdit(TgChart& Chart, QLineEdit* Edit, const QComboBox* AxisCombo, const QString& OldText,
                              QCheckBox* AutoMajorUnitCheck)
{
    return SetUnitFromEdit(Chart, Edit, AxisCombo, OldText, AutoMajorUnitCheck, true);
}

bool SetAxisMinorUnitFromEdit(TgChart& Chart, QLineEdit* Edit, const QComboBox* AxisCombo, const QString& OldText,
                              QCheckBox* AutoMinorUnitCheck)
{
    return SetUnitFromEdit(Chart, Edit, AxisCombo, OldText, AutoMinorUnitCheck, false);
}

void SetChartTitleText(TgChart& Chart, const QLineEdit* Edit)
{
    Chart.Title.Text = Edit->text().trimmed();
}

void SetXAxisTitleText(TgChart& Chart, const QLineEdit* Edit)
{
    Chart.BottomAxis.Title.Text = Edit->text().trimmed();
}

void SetYAxisTitleText(TgChart& Chart, const QLineEdit* Edit)
{
    Chart.LeftAxis.Title.Text = Edit->text().trimmed();
}

bool ChooseFont(TFontSpec& fontRec)
{
    QFont font = fontRec.ToQFont();
    QColor color = fontRec.ToQColor();
    // On cancel, fontRec stays as it was and false is returned.
    if (!pd::fontDialog(font, &color))
        return false;
    fontRec = TFontSpec::FromQFont(font, color);
    return true;
}

namespace {

} // namespace

void SelectChartTitleFont(TgChart& Chart)
{
    ChooseFont(Chart.Title.Font);
}

void SelectAxisTitleFont(TgChart& Chart)
{
    // The dialog starts from the left axis font, and the chosen font goes to both axis titles.
    TFontSpec font = Chart.LeftAxis.Title.Font;
    if (!ChooseFont(font))
        return;
    Chart.LeftAxis.Title.Font = font;
    Chart.BottomAxis.Title.Font = font;
}

void SetLegendVisible(TgChartLegend& Legend, const QCheckBox* ShowLegendCheck, QComboBox* PlacementCombo,
                      QWidget* PlacementLabel, QWidget* CaptionsGroupBox, QWidget* ApplyButton)
{
    // Showing the legend restores the default placement rather than any earlier one.
    const bool on = ShowLegendCheck->isChecked();
    if (on) {
        Legend.Placement = static_cast<quint8>(DefaultLegendPlacement);
        SelectSilently(PlacementCombo, LegendPlacementPosition(Legend.Placement) - 1);
    } else {
        // 4 is stored for a hidden legend, and the placement combo is cleared.
        Legend.Placement = 4;
        SelectSilently(PlacementCombo, -1);
    }
    PlacementLabel->setVisible(on);
    PlacementCombo->setVisible(on);
    CaptionsGroupBox->setVisible(on);
    ApplyButton->setVisible(on);
}

void SetLegendPlacement(TgChartLegend& Legend, const QComboBox* PlacementCombo)
{
    // Combo index i maps to LegendPositionValues[i + 1]; no selection or an index out of range
    // leaves the legend unchanged.
    const int i = PlacementCombo->currentIndex();
    if (i < 0 || i + 1 > LegendPositionCount)
        return;
    Legend.Placement = static_cast<quint8>(LegendPositionValues[i + 1]);
}

void ShowSeriesLegendTitle(const QComboBox* SeriesCombo, std::span<const TgChartSeriesSpec> Series,
                           int SeriesCount, QLineEdit* Edit)
{
    // Nothing happens when no valid series is selected.
    if (const int n = SelectedSeries(SeriesCombo, SeriesCount, Series.size()))
        Edit->setText(Series[n].LegendTitle.trimmed());
}

void SetSeriesLegendTitle(const QComboBox* SeriesCombo, std::span<TgChartSeriesSpec> Series, int SeriesCount,
                          const QLineEdit* Edit)
{
    if (const int n = SelectedSeries(SeriesCombo, SeriesCount, Series.size()))
        Series[n].LegendTitle = Edit->text().trimmed();
}

void SetNonDetectDesignation(TgChart& Chart, const QComboBox* DesignationCombo, QWidget* NDSymbolGroupBox)
{
    // No selection gives designation 0 and hides the symbol group.
    const int i = DesignationCombo->currentIndex();
    Chart.NDDesignation = i + 1;
    NDSymbolGroupBox->setVisible(i == 2);
}

void SelectNonDetectSymbolColor(TgChart& Chart, QWidget* Panel)
{
    QColor color = TColorToQColor(PanelColor(Panel));
    if (!pd::colorDialog(color))
        return;
    const TColor c = QColorToTColor(color);
    SetPanelColor(Panel, c);
    Chart.NDSymbolColor = c;
}

// The combo lists SymbolShapeCount hollow shapes, then the same shapes solid, plus a "NONE" item
// matched by text in any case.
void SetNonDetectSymbolShape(TgChart& Chart, const QComboBox* SymbolCombo)
{
    const int k = SymbolCombo->currentIndex() + 1;
    // "NONE" is stored as the shape just past the last real one.
    if (SymbolCombo->currentText().trimmed().compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0) {
        Chart.NDSymbolShape = SymbolShapeCount + 1;
        Chart.NDSymbolSolid = false;
    } else if (k >= 1 && k <= SymbolShapeCount) {
        Chart.NDSymbolShape = k;
        Chart.NDSymbolSolid = false;
    } else if (k > SymbolShapeCount && k <= 2 * SymbolShapeCount) {
        Chart.NDSymbolShape = k - SymbolShapeCount;
        Chart.NDSymbolSolid = true;
    }
}

void SetShowXAxisLabels(TgChart& Chart, const QCheckBox* CheckBox)
{
    Chart.ShowXAxisLabels = CheckBox->isChecked();
}
