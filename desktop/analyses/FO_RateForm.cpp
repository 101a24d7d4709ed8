/*
 * Builds and drives the first-order rate windows, one class serving both the tracer window and the
 * Buscheck window, with IsTracer chosen from the window kind to show or hide the parts that
 * differ. Velocity inputs give a groundwater velocity V, the Koc table turns it per series into a
 * retardation and a chemical velocity Vc, and Vc feeds both the two-well rate table and the
 * flowpath regression table. The flowpath table's slope and intercept cells and RegressionValid
 * are read back to draw the chart's regression line. Foc, the static Dispersivity and the unit ids
 * are each shown in two or three boxes or combos that the handlers keep in step. Because each
 * table reads cells or arrays the previous one fills, the draw methods redraw their sources first.
 */
#include "FO_RateForm.h"

#include "ChartControls.h"
#include "ChartFiles.h"
#include "CheckOnLeaving.h"
#include "ComboItemDrawing.h"
#include "Commands.h"
#include "DialogSeam.h"
#include "GeneralUtils.h"
#include "KeyFilters.h"
#include "NumberFormat.h"
#include "ProjectUtils.h"
#include "StringGrid.h"
#include "TableExport.h"
#include "TextRoom.h"
#include "TrendUtils.h"
#include "Units.h"
#include "WaitCursor.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Static, so one dispersivity is shared by every rate window and outlives a new chart:
// InitializeRateVariables leaves it alone, and ReadChartFile puts it back when a file is refused.
double TFO_RateForm::Dispersivity = 0.0;

namespace {

// The id meaning "nothing chosen", used for the tracer, the wells, the templates and a series'
// chemical or event.
const QString kNoID = QStringLiteral("00000");
// Shown in table cells whose value cannot be worked out.
const QString kUndefined = QStringLiteral("undefined");
// Shown in table cells that do not apply, such as a series that is not defined.
const QString kNA = QStringLiteral("n/a");

// Takes column first, the reverse of QTableWidget::item, and gives an empty string for a cell that
// holds no item.
QString Cell(const QTableWidget* grid, int col, int row)
{
    const QTableWidgetItem* it = grid->item(row, col);
    return it ? it->text() : QString();
}

// The trimmed name of a time unit id, used in axis titles.
QString TimeUnitText(const QString& id)
{
    return GetUnitNameFromID(TimeUnitName, TimeUnitID, TimeUnitCount, id).trimmed();
}

// The tables are read-only and headerless; their titles and units are written as ordinary cells in
// rows 0 and 1.
QTableWidget* NewGrid(QWidget* parent)
{
    auto* g = new TStringGrid(parent);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// clear() also drops every item, so a grid reset to 0 by 0 shows nothing until it is drawn again.
void ResetGrid(QTableWidget* g, int cols, int rows, int width)
{
    g->clear();
    g->setColumnCount(cols);
    g->setRowCount(rows);
    for (int c = 0; c < cols; ++c)
        g->setColumnWidth(c, width);
}

// The value of a concentration text, or -1 for an empty one.
double ConcValue(const QString& text, int ndOption)
{
    // The -1 lets callers reject an empty cell with the same "greater than zero" test they use for
    // a zero or negative value.
    return text.trimmed().isEmpty() ? -1.0 : GetConcValueFromConcString(text, ndOption);
}

} // namespace

// Checks in order: empty, not a number, negative, zero. For "-2" the message asks for a positive
// number; for "0.000" it says zero is not valid; "abc" gives "abc is not a valid number.". Only a
// positive number sets Accepted and Value; an empty box is silent when EnteredText was empty too,
// but either way the caller's field keeps its value.
QString ValidRealNumberMessage(const QString& EnteredText, const QString& Text, bool& Accepted, double& Value)
{
    Accepted = false;
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return EnteredText.trimmed().isEmpty() ? QString() : QStringLiteral("You must enter a valid number in this box.");
    double v = 0;
    if (!TryStrToFloat(t, v))
        return t + QStringLiteral(" is not a valid number.");
    if (v < 0)
        return QStringLiteral("This property must be assigned a positive number.");
    if (IsZeroNumberString(t) || v == 0)
        return QStringLiteral("Zero is not a valid number for this property.");
    Accepted = true;
    Value = v;
    return QString();
}

// Unset values (-1) and zero show as an empty box, so a box shows text only for a positive value.
QString RateInputText(double Value)
{
    return Value > 0 ? FloatToStr(Value) : QString();
}

// ============================================================== construction

TFO_RateForm::TFO_RateForm(TChartWindowKind kind, QWidget* parent)
    : TChartWindowFrame(kind, parent), IsTracer(kind == TChartWindowKind::Tracer)
{
    // IsTracer is settled in the initializer list before the controls are built, since the build
    // hides the tracer-only or Buscheck-only parts from it.
    RegressionColor = DefaultRegressionLineColor;
    BuildRateControls();
    ConnectRateControls();
}

// Used as the source name in error messages, such as the unknown chemical in DrawKocGrid.
QString TFO_RateForm::FormUnitName() const
{
    return IsTracer ? QStringLiteral("FO_TracerForm") : QStringLiteral("FO_BuschekForm");
}

// Binds a box to a member value: the check runs when the box is left, and only an accepted number
// that differs from the field is stored, marking the chart modified and then running after. The
// returned message goes back to CheckOnLeaving; nothing is checked while closing_ is set.
void TFO_RateForm::RealBox(QLineEdit* edit, double& field, std::function<void()> after)
{
    CheckOnLeaving(edit, [this, edit, &field, after](const QString& text) {
        if (closing_)
            return QString();
        bool accepted = false;
        double v = 0;
        const QString message = ValidRealNumberMessage(EnteredText(edit), text, accepted, v);
        // A box left with the value it holds changes nothing.
        if (accepted && v != field)
            RunAtCommandBoundary([&] {
                // field refers to a member of this window, so the capture by reference stays valid
                // as long as the window does.
                field = v;
                Modified = true;
                after();
            });
        return message;
    });
}

void TFO_RateForm::BuildRateControls()
{
    // t decides, for each part built below, whether it is shown in this window.
    const bool t = IsTracer;
    // ---- Series page additions
    auto* sl = qobject_cast<QGridLayout*>(Pg_Series->layout());
    // Placed in row 2 of the Series page's grid layout; the cast assumes the frame gave that page
    // a QGridLayout.
    auto* tracerBox = new QGroupBox(QStringLiteral("Conservative Tracer"), Pg_Series);
    auto* tbl = new QGridLayout(tracerBox);
    SeriesTracerComboBox = new QComboBox(tracerBox);
    SeriesTravelTimeComboBox = new QComboBox(tracerBox);
    tbl->addWidget(new QLabel(QStringLiteral("Tracer:"), tracerBox), 0, 0);
    tbl->addWidget(SeriesTracerComboBox, 0, 1);
    tbl->addWidget(new QLabel(QStringLiteral("Travel Time:"), tracerBox), 1, 0);
    tbl->addWidget(SeriesTravelTimeComboBox, 1, 1);
    sl->addWidget(tracerBox, 2, 0, Qt::AlignTop);
    // The conservative tracer and its travel-time unit apply only to the tracer window.
    tracerBox->setVisible(t);

    // ---- Velocity page
    Pg_Velocity = new QWidget;
    auto* vl = new QGridLayout(Pg_Velocity);
    auto* radio = new QGroupBox(QStringLiteral("Variables"), Pg_Velocity);
    auto* rl = new QVBoxLayout(radio);
    // The button ids 0, 1, 2 double as VelocityMode values: Pg_VelocityShow looks the button up by
    // VelocityMode and vInputRadioGroupClick takes the id as the mode, so the order must match
    // VelocityFromKin through VelocityTyped.
    vInputRadioGroup = new QButtonGroup(this);
    int id = 0;
    for (const char* item : {"K, i, n", "q, n", "V"}) {
        auto* b = new QRadioButton(QString::fromLatin1(item), radio);
        vInputRadioGroup->addButton(b, id++);
        rl->addWidget(b);
    }
    vl->addWidget(radio, 0, 0);
    // Boxes are capped at 140 pixels; the read-only ones hold computed results.
    auto edit = [](QWidget* p, bool readOnly = false) {
        auto* e = new QLineEdit(p);
        e->setReadOnly(readOnly);
        e->setMaximumWidth(140);
        return e;
    };
    // One of the three velocity group boxes is shown at a time, chosen by VelocityMode in
    // SetVelocityInputGroupBoxVisibility.
    KinGroupBox = new QGroupBox(QStringLiteral("Groundwater Velocity"), Pg_Velocity);
    auto* kl = new QGridLayout(KinGroupBox);
    kinConductivityLabel = new QLabel(KinGroupBox);
    kinConductivityEditBox = edit(KinGroupBox);
    kinGradientEditBox = edit(KinGroupBox);
    kinPorosityEditBox = edit(KinGroupBox);
    SB_kinVelocityCalc = new QPushButton(QStringLiteral("Calculate"), KinGroupBox);
    kinVelocityLabel = new QLabel(KinGroupBox);
    // Read-only: filled by SB_kinVelocityCalcClick from K, i and n.
    kinVelocityEditBox = edit(KinGroupBox, true);
    kl->addWidget(kinConductivityLabel, 0, 0);
    kl->addWidget(kinConductivityEditBox, 0, 1);
    kl->addWidget(new QLabel(QStringLiteral("i:"), KinGroupBox), 1, 0);
    kl->addWidget(kinGradientEditBox, 1, 1);
    kl->addWidget(new QLabel(QStringLiteral("n-effective:"), KinGroupBox), 2, 0);
    kl->addWidget(kinPorosityEditBox, 2, 1);
    kl->addWidget(SB_kinVelocityCalc, 3, 1);
    kl->addWidget(kinVelocityLabel, 4, 0);
    kl->addWidget(kinVelocityEditBox, 4, 1);
    QnGroupBox = new QGroupBox(QStringLiteral("Groundwater Velocity"), Pg_Velocity);
    auto* ql = new QGridLayout(QnGroupBox);
    qnDischargeLabel = new QLabel(QnGroupBox);
    qnDischargeEditBox = edit(QnGroupBox);
    qnPorosityEditBox = edit(QnGroupBox);
    SB_qnVelocityCalc = new QPushButton(QStringLiteral("Calculate"), QnGroupBox);
    qnVelocityLabel = new QLabel(QnGroupBox);
    // Read-only: filled by SB_qnVelocityCalcClick from q and n.
    qnVelocityEditBox = edit(QnGroupBox, true);
    ql->addWidget(qnDischargeLabel, 0, 0);
    ql->addWidget(qnDischargeEditBox, 0, 1);
    ql->addWidget(new QLabel(QStringLiteral("n-effective:"), QnGroupBox), 1, 0);
    ql->addWidget(qnPorosityEditBox, 1, 1);
    ql->addWidget(SB_qnVelocityCalc, 2, 1);
    ql->addWidget(qnVelocityLabel, 3, 0);
    ql->addWidget(qnVelocityEditBox, 3, 1);
    VGroupBox = new QGroupBox(QStringLiteral("Groundwater Velocity"), Pg_Velocity);
    auto* gvl = new QGridLayout(VGroupBox);
    vVelocityLabel = new QLabel(VGroupBox);
    // Editable only here, where V is typed directly.
    vVelocityEditBox = edit(VGroupBox);
    gvl->addWidget(vVelocityLabel, 0, 0);
    gvl->addWidget(vVelocityEditBox, 0, 1);
    auto* modes = new QVBoxLayout;
    modes->addWidget(KinGroupBox);
    modes->addWidget(QnGroupBox);
    modes->addWidget(VGroupBox);
    modes->addStretch(1);
    vl->addLayout(modes, 1, 0);
    auto* inUnits = new QGroupBox(QStringLiteral("Input Units"), Pg_Velocity);
    auto* il = new QGridLayout(inUnits);
    // Filled by copying the frame's length-unit items in FillVelocityLengthUnitsComboBox, so its
    // index lines up with LengthUnitID.
    vInputLengthUnitsComboBox = new QComboBox(inUnits);
    vInputTimeUnitsComboBox = new QComboBox(inUnits);
    il->addWidget(new QLabel(QStringLiteral("Distance:"), inUnits), 0, 0);
    il->addWidget(vInputLengthUnitsComboBox, 0, 1);
    il->addWidget(new QLabel(QStringLiteral("Time:"), inUnits), 1, 0);
    il->addWidget(vInputTimeUnitsComboBox, 1, 1);
    vl->addWidget(inUnits, 2, 0);
    vl->setRowStretch(3, 1);
    // The foc, bulk density and total porosity typed here set the retardation factor shown in the
    // Koc table.
    RetardationGroupBox = new QGroupBox(QStringLiteral("Retardation Variables"), Pg_Velocity);
    auto* gl = new QGridLayout(RetardationGroupBox);
    focEditBox = edit(RetardationGroupBox);
    BulkDensityEditBox = edit(RetardationGroupBox);
    TotalPorosityEditBox = edit(RetardationGroupBox);
    RetardationCheckBox = new QCheckBox(QStringLiteral("Include Retardation"), RetardationGroupBox);
    DispersivityLabel = new QLabel(RetardationGroupBox);
    DispersivityEditBox = edit(RetardationGroupBox);
    KocGridApplyBtn = new QPushButton(QStringLiteral("Apply"), RetardationGroupBox);
    gl->addWidget(new QLabel(QStringLiteral("organic content, foc:"), RetardationGroupBox), 0, 0);
    gl->addWidget(focEditBox, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("e.g. enter 0.001 for 0.1%"), RetardationGroupBox), 0, 2);
    gl->addWidget(new QLabel(QStringLiteral("bulk density (g/mL):"), RetardationGroupBox), 1, 0);
    gl->addWidget(BulkDensityEditBox, 1, 1);
    gl->addWidget(new QLabel(QStringLiteral("total porosity:"), RetardationGroupBox), 2, 0);
    gl->addWidget(TotalPorosityEditBox, 2, 1);
    gl->addWidget(RetardationCheckBox, 3, 0, 1, 2);
    gl->addWidget(DispersivityLabel, 4, 0);
    gl->addWidget(DispersivityEditBox, 4, 1);
    // Dispersivity enters only the Buscheck rates, so the tracer window hides all three of its
    // boxes.
    DispersivityLabel->setVisible(!t);
    DispersivityEditBox->setVisible(!t);
    auto* kocBox = new QGroupBox(QStringLiteral("Chemical Velocities"), RetardationGroupBox);
    auto* kbl = new QVBoxLayout(kocBox);
    // The Koc table: chemical, Koc, retardation and Vc for each series.
    KocGrid = NewGrid(kocBox);
    kbl->addWidget(KocGrid);
    gl->addWidget(kocBox, 5, 0, 1, 3);
    gl->addWidget(KocGridApplyBtn, 6, 2);
    gl->setRowStretch(5, 1);
    vl->addWidget(RetardationGroupBox, 0, 1, 4, 1);
    vl->setColumnStretch(1, 1);

    // ---- Well Pairs page
    Pg_WellPairs = new QWidget;
    auto* wl = new QGridLayout(Pg_WellPairs);
    auto* sep = new QGroupBox(QStringLiteral("Separation Distance"), Pg_WellPairs);
    auto* spl = new QGridLayout(sep);
    WellAComboBox = new QComboBox(sep);
    WellBComboBox = new QComboBox(sep);
    DistanceLabel = new QLabel(sep);
    // Read-only: CalcWellPairSeparationDistance fills it from the two chosen wells.
    DistanceEditBox = edit(sep, true);
    spl->addWidget(new QLabel(QStringLiteral("Upgradient well, A:"), sep), 0, 0);
    spl->addWidget(WellAComboBox, 0, 1);
    spl->addWidget(new QLabel(QStringLiteral("Downgradient well, B:"), sep), 1, 0);
    spl->addWidget(WellBComboBox, 1, 1);
    spl->addWidget(DistanceLabel, 2, 0);
    spl->addWidget(DistanceEditBox, 2, 1);
    wl->addWidget(sep, 0, 0);
    auto* att = new QGroupBox(QStringLiteral("Tracer Attenuation"), Pg_WellPairs);
    auto* atl = new QGridLayout(att);
    WellPairTracerComboBox = new QComboBox(att);
    WellPairHalogenCheckBox = new QCheckBox(QStringLiteral("Calculate organic-halogen content"), att);
    TravelTimeLabel = new QLabel(att);
    // Read-only: FillTracerTravelTimeEditBox fills it from V and the separation distance.
    TravelTimeEditBox = edit(att, true);
    atl->addWidget(new QLabel(QStringLiteral("Tracer:"), att), 0, 0);
    atl->addWidget(WellPairTracerComboBox, 0, 1);
    atl->addWidget(WellPairHalogenCheckBox, 1, 0, 1, 2);
    atl->addWidget(TravelTimeLabel, 2, 0);
    atl->addWidget(TravelTimeEditBox, 2, 1);
    wl->addWidget(att, 1, 0);
    // The tracer attenuation group exists only in the tracer window.
    att->setVisible(t);
    auto* wpr = new QGroupBox(QStringLiteral("Well Pair Degradation Rates"), Pg_WellPairs);
    auto* wrl = new QGridLayout(wpr);
    focEditBox2 = edit(wpr);
    DispersivityLabel2 = new QLabel(wpr);
    DispersivityEditBox2 = edit(wpr);
    RetardationCheckBox2 = new QCheckBox(QStringLiteral("Include retardation"), wpr);
    WellPairRateComboBox = new QComboBox(wpr);
    WellPairHalfLifeComboBox = new QComboBox(wpr);
    WellPairTravelTimeComboBox = new QComboBox(wpr);
    WellPairNDComboBox = new QComboBox(wpr);
    WellPairApplyBtn = new QPushButton(QStringLiteral("Apply"), wpr);
    WellPairGrid = NewGrid(wpr);
    // r counts layout rows so the table beside them can span all of them.
    int r = 0;
    wrl->addWidget(new QLabel(QStringLiteral("organic content, foc:"), wpr), r, 0);
    wrl->addWidget(focEditBox2, r++, 1);
    wrl->addWidget(new QLabel(QStringLiteral("e.g. enter 0.001 for 0.1%"), wpr), r++, 1);
    wrl->addWidget(DispersivityLabel2, r, 0);
    wrl->addWidget(DispersivityEditBox2, r++, 1);
    DispersivityLabel2->setVisible(!t);
    DispersivityEditBox2->setVisible(!t);
    wrl->addWidget(RetardationCheckBox2, r++, 0, 1, 2);
    wrl->addWidget(new QLabel(QStringLiteral("Rate units:"), wpr), r, 0);
    wrl->addWidget(WellPairRateComboBox, r++, 1);
    wrl->addWidget(new QLabel(QStringLiteral("Half-life units:"), wpr), r, 0);
    wrl->addWidget(WellPairHalfLifeComboBox, r++, 1);
    auto* ttl = new QLabel(QStringLiteral("Travel Time:"), wpr);
    wrl->addWidget(ttl, r, 0);
    wrl->addWidget(WellPairTravelTimeComboBox, r++, 1);
    // The travel-time unit row is shown only in the tracer window.
    ttl->setVisible(t);
    WellPairTravelTimeComboBox->setVisible(t);
    wrl->addWidget(new QLabel(QStringLiteral("Values assigned as:"), wpr), r, 0);
    wrl->addWidget(WellPairNDComboBox, r++, 1);
    wrl->addWidget(WellPairApplyBtn, r++, 1);
    // The Vc note is shown only in the Buscheck window.
    if (!t)
        wrl->addWidget(new QLabel(QStringLiteral("Vc = V / Retardation"), wpr), r++, 0, 1, 2);
    wrl->setRowStretch(r, 1);
    // The well pair table fills column 2 across every row used on its left.
    wrl->addWidget(WellPairGrid, 0, 2, r + 1, 1);
    wrl->setColumnStretch(2, 1);
    wl->addWidget(wpr, 0, 1, 3, 1);
    wl->setColumnStretch(1, 1);
    wl->setRowStretch(2, 1);

    // ---- Concentrations page: the frame's data page
    DataGridGroupBox->setTitle(QStringLiteral("Series Concentration Data"));
    {
        // A row of tracer and "Show" choices is inserted above the frame's data grid; the cast
        // assumes the group's layout is a QVBoxLayout.
        auto* row = new QWidget(DataGridGroupBox);
        auto* rl2 = new QHBoxLayout(row);
        rl2->setContentsMargins(0, 0, 0, 0);
        ConcTracerComboBox = new QComboBox(row);
        DataGridConcOptionsComboBox = new QComboBox(row);
        // Index 0 is measured, 1 corrected; DataGridOption holds the index plus 1.
        DataGridConcOptionsComboBox->addItems({QStringLiteral("Measured-C"), QStringLiteral("Corrected-C")});
        rl2->addWidget(new QLabel(QStringLiteral("Tracer:"), row));
        rl2->addWidget(ConcTracerComboBox);
        rl2->addWidget(new QLabel(QStringLiteral("Show:"), row));
        rl2->addWidget(DataGridConcOptionsComboBox);
        rl2->addStretch(1);
        qobject_cast<QVBoxLayout*>(DataGridGroupBox->layout())->insertWidget(0, row);
        row->setVisible(t);
    }

    // ---- Rates page
    Pg_Rates = new QWidget;
    // The Rates page: the sensitivity inputs on the left, the flowpath regression table on the
    // right.
    auto* ral = new QGridLayout(Pg_Rates);
    auto* sens = new QGroupBox(QStringLiteral("Sensitivity Analysis"), Pg_Rates);
    auto* snl = new QGridLayout(sens);
    RatesStnTemplateComboBox = new QComboBox(sens);
    RetardationCheckBox3 = new QCheckBox(QStringLiteral("Include Retardation"), sens);
    // The third foc box, kept in step with the Velocity and Well Pairs boxes.
    focEditBox3 = edit(sens);
    DispersivityLabel3 = new QLabel(sens);
    DispersivityEditBox3 = edit(sens);
    RatesTracerComboBox = new QComboBox(sens);
    RatesHalogenCheckBox = new QCheckBox(QStringLiteral("Calculate organic-halogen content"), sens);
    FlowpathRatesApplyBtn = new QPushButton(QStringLiteral("Apply"), sens);
    // r is reused to count rows in this group.
    r = 0;
    snl->addWidget(new QLabel(QStringLiteral("Flowpath Template:"), sens), r++, 0);
    snl->addWidget(RatesStnTemplateComboBox, r++, 0, 1, 2);
    snl->addWidget(RetardationCheckBox3, r++, 0, 1, 2);
    snl->addWidget(new QLabel(QStringLiteral("organic content, foc:"), sens), r, 0);
    snl->addWidget(focEditBox3, r++, 1);
    snl->addWidget(DispersivityLabel3, r, 0);
    snl->addWidget(DispersivityEditBox3, r++, 1);
    DispersivityLabel3->setVisible(!t);
    DispersivityEditBox3->setVisible(!t);
    auto* rtl = new QLabel(QStringLiteral("Tracer:"), sens);
    snl->addWidget(rtl, r, 0);
    snl->addWidget(RatesTracerComboBox, r++, 1);
    snl->addWidget(RatesHalogenCheckBox, r++, 0, 1, 2);
    rtl->setVisible(t);
    RatesTracerComboBox->setVisible(t);
    snl->addWidget(FlowpathRatesApplyBtn, r++, 1);
    snl->setRowStretch(r, 1);
    ral->addWidget(sens, 0, 0);
    auto* fpr = new QGroupBox(QStringLiteral("Flowpath Degradation Rates"), Pg_Rates);
    auto* fl = new QGridLayout(fpr);
    RatesRateComboBox = new QComboBox(fpr);
    RatesHalfLifeComboBox = new QComboBox(fpr);
    FlowpathRatesGrid = NewGrid(fpr);
    fl->addWidget(new QLabel(QStringLiteral("Rate units:"), fpr), 0, 0);
    fl->addWidget(RatesRateComboBox, 0, 1);
    fl->addWidget(new QLabel(QStringLiteral("Half-life units:"), fpr), 1, 0);
    fl->addWidget(RatesHalfLifeComboBox, 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("R^2 = regression coefficient"), fpr), 0, 2);
    fl->addWidget(new QLabel(QStringLiteral("Slope = slope of regression line"), fpr), 1, 2);
    fl->addWidget(new QLabel(QStringLiteral("Intercept = y-axis intercept of regression line"), fpr), 2, 2);
    fl->addWidget(FlowpathRatesGrid, 3, 0, 1, 4);
    fl->setColumnStretch(3, 1);
    fl->setRowStretch(3, 1);
    ral->addWidget(fpr, 0, 1);
    ral->setColumnStretch(1, 1);

    // ---- pages in order
    PageControl->insertTab(1, Pg_Velocity, QStringLiteral("Velocity"));
    // Velocity and Well Pairs go in after the first tab; the data page is renamed in place and
    // Rates is appended last.
    PageControl->insertTab(2, Pg_WellPairs, QStringLiteral("Well Pairs"));
    PageControl->setTabText(PageControl->indexOf(Pg_Data), QStringLiteral("Concentrations"));
    PageControl->addTab(Pg_Rates, QStringLiteral("Rates"));

    // ---- "Regression" sub-page
    Pg_Regression = new QWidget;
    // The regression line's settings are a sub-page of the chart's settings pages.
    ChartPages->addTab(Pg_Regression, QStringLiteral("Regression"));
    auto* rgl = new QVBoxLayout(Pg_Regression);
    RegressionLineGroupBox = new QGroupBox(QStringLiteral("Regression line shown on chart"), Pg_Regression);
    auto* rgg = new QGridLayout(RegressionLineGroupBox);
    RegressionSeriesComboBox = new QComboBox(RegressionLineGroupBox);
    RegressionLineColorPanel = NewChartColorPanel(RegressionLineGroupBox);
    RegressionLineStyleComboBox = new QComboBox(RegressionLineGroupBox);
    // The delegate reads the colour and width through lambdas when it paints, so their handlers
    // only need to call update() on the combo.
    RegressionLineStyleComboBox->setItemDelegate(new TLineStyleItemDelegate(
        [this] { return RegressionColor; }, [this] { return RegressionWidth; }, RegressionLineStyleComboBox));
    SB_LineWeightUp2 = new QToolButton(RegressionLineGroupBox);
    SB_LineWeightUp2->setText(QStringLiteral("+"));
    SB_LineWeightDown2 = new QToolButton(RegressionLineGroupBox);
    SB_LineWeightDown2->setText(QStringLiteral("-"));
    SlopeEditBox = edit(RegressionLineGroupBox, true);
    InterceptEditBox = edit(RegressionLineGroupBox, true);
    rgg->addWidget(new QLabel(QStringLiteral("Series:"), RegressionLineGroupBox), 0, 0);
    rgg->addWidget(RegressionSeriesComboBox, 0, 1, 1, 3);
    auto* lineRow = new QHBoxLayout;
    lineRow->addWidget(RegressionLineColorPanel);
    lineRow->addWidget(RegressionLineStyleComboBox, 1);
    lineRow->addWidget(SB_LineWeightUp2);
    lineRow->addWidget(SB_LineWeightDown2);
    rgg->addLayout(lineRow, 1, 0, 1, 4);
    auto* slopeLabel = new QLabel(QStringLiteral("Slope:"), RegressionLineGroupBox);
    auto* interceptLabel = new QLabel(QStringLiteral("Intercept (C):"), RegressionLineGroupBox);
    rgg->addWidget(slopeLabel, 2, 0);
    rgg->addWidget(SlopeEditBox, 2, 1, 1, 3);
    rgg->addWidget(interceptLabel, 3, 0);
    rgg->addWidget(InterceptEditBox, 3, 1, 1, 3);
    // The names let SetRegressionLineComponentVisibility find these labels again with findChild.
    slopeLabel->setObjectName(QStringLiteral("SlopeLabel"));
    interceptLabel->setObjectName(QStringLiteral("InterceptLabel"));
    rgl->addWidget(RegressionLineGroupBox);
    // The Apply button goes in the Axis page's next free row when that page has a grid layout.
    ChartApplyBtn = new QPushButton(QStringLiteral("Apply"), Pg_Axis);
    if (auto* al = qobject_cast<QGridLayout*>(Pg_Axis->layout()))
        al->addWidget(ChartApplyBtn, al->rowCount(), 1);
    rgl->addStretch(1);
    // Hidden in the tracer window, whose SetDefaultChartParams turns x-axis labels off.
    ShowXaxisLabelsCheckBox->setVisible(!t);

    // Tab as the eye reads: the controls added to the frame's pages and
    // the Regression sub-page take their places before the boxes under
    // them, and the Koc table comes before its Apply.
    TabChain({LengthUnitsComboBox, SeriesTracerComboBox, SeriesTravelTimeComboBox});
    // The Koc table is reached before its Apply button in tab order.
    TabChain({KocGrid, KocGridApplyBtn});
    TabChain({DataApplyEventComboBox, ConcTracerComboBox, DataGridConcOptionsComboBox, DataGrid});
    TabChain({AxisReverseCheckBox, ChartApplyBtn});
    TabChain({ShowXaxisLabelsCheckBox, RegressionSeriesComboBox, RegressionLineStyleComboBox, SB_LineWeightUp2,
              SB_LineWeightDown2, SlopeEditBox, InterceptEditBox});

    // ---- export menu
    ExportMenu = new QMenu(QStringLiteral("E&xport Tables"), FileMenu);
    // The four actions pass 1 to 4 to ExportGrid: velocities, well pairs, concentrations, rates.
    HM_ExportVelocities = ExportMenu->addAction(QStringLiteral("Chemical &Velocities"));
    HM_ExportWellPairs = ExportMenu->addAction(QStringLiteral("&Well Pairs"));
    HM_ExportConcTable = ExportMenu->addAction(QStringLiteral("Series &Concentrations"));
    HM_ExportRates = ExportMenu->addAction(QStringLiteral("Series &Rates"));
    // The submenu goes in just before the frame's own export entry.
    FileMenu->insertMenu(HM_ExportTable, ExportMenu);
    QAction* popupExport = new QAction(QStringLiteral("E&xport Table"), ChartPopupMenu);
    // actions().value(3) is null when the popup has fewer than four actions, and insertAction then
    // appends.
    ChartPopupMenu->insertAction(ChartPopupMenu->actions().value(3), popupExport);
    // The chart popup's export writes the series concentration table.
    connect(popupExport, &QAction::triggered, this, [this] { RunAtCommandBoundary([this] { ExportGrid(3); }); });
}

void TFO_RateForm::ConnectRateControls()
{
    // cmd wraps a handler so that it runs through RunAtCommandBoundary.
    auto cmd = [](std::function<void()> fn) { return [fn] { RunAtCommandBoundary(fn); }; };
    // All four tracer combos share one handler; blockTracer_ stops it while the combos are
    // refilled or reset from TracerID.
    for (QComboBox* c : {SeriesTracerComboBox, WellPairTracerComboBox, ConcTracerComboBox, RatesTracerComboBox})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] {
            if (!blockTracer_)
                RunAtCommandBoundary([&] { TracerComboBoxChange(c); });
        });
    // The two halogen boxes share one handler, which keeps the other in step.
    for (QCheckBox* c : {WellPairHalogenCheckBox, RatesHalogenCheckBox})
        connect(c, &QCheckBox::clicked, this, cmd([this, c] { OrganicHalogenCheckBoxClick(c); }));
    // The clicked button's id is passed on as the new VelocityMode.
    connect(vInputRadioGroup, &QButtonGroup::idClicked, this,
            [this](int id) { RunAtCommandBoundary([&] { vInputRadioGroupClick(id); }); });
    connect(SB_kinVelocityCalc, &QPushButton::clicked, this, cmd([this] { SB_kinVelocityCalcClick(); }));
    connect(SB_qnVelocityCalc, &QPushButton::clicked, this, cmd([this] { SB_qnVelocityCalcClick(); }));
    connect(KocGridApplyBtn, &QPushButton::clicked, this, cmd([this] { DrawKocGrid(); }));
    connect(WellPairApplyBtn, &QPushButton::clicked, this, cmd([this] { DrawWellPairRatesGrid(); }));
    connect(FlowpathRatesApplyBtn, &QPushButton::clicked, this, cmd([this] { DrawFlowpathRatesGrid(); }));
    connect(ChartApplyBtn, &QPushButton::clicked, this, cmd([this] { ApplyBtnClick(); }));
    // K, i and q only store their value; V is worked out when Calculate is pressed.
    auto nothing = [] {};
    RealBox(kinConductivityEditBox, K, nothing);
    RealBox(kinGradientEditBox, Gradient, nothing);
    RealBox(qnDischargeEditBox, Discharge, nothing);
    // Porosity is one value shown in both the K-i-n and q-n boxes, so an accepted entry is copied
    // to the other box.
    for (QLineEdit* e : {kinPorosityEditBox, qnPorosityEditBox})
        RealBox(e, Porosity, [this, e] {
            (e == kinPorosityEditBox ? qnPorosityEditBox : kinPorosityEditBox)->setText(e->text().trimmed());
        });
    // V, bulk density and total porosity all change the retardation or Vc, so the Koc values are
    // redrawn.
    RealBox(vVelocityEditBox, V, [this] { DrawKocGridValues(); });
    RealBox(BulkDensityEditBox, BulkDensity, [this] { DrawKocGridValues(); });
    RealBox(TotalPorosityEditBox, TotalPorosity, [this] { DrawKocGridValues(); });
    // Foc is one value in three boxes; the other two take the text and the table on the entering
    // box's page is redrawn.
    for (QLineEdit* e : {focEditBox, focEditBox2, focEditBox3})
        RealBox(e, Foc, [this, e] {
            for (QLineEdit* o : {focEditBox, focEditBox2, focEditBox3})
                if (o != e)
                    o->setText(e->text().trimmed());
            if (e == focEditBox)
                DrawKocGridValues();
            else if (e == focEditBox2)
                DrawWellPairRatesGrid();
            else
                DrawFlowpathRatesGrid();
        });
    // Dispersivity is shared in the same way; the Velocity page's box redraws nothing because the
    // Koc table does not use it.
    for (QLineEdit* e : {DispersivityEditBox, DispersivityEditBox2, DispersivityEditBox3})
        RealBox(e, Dispersivity, [this, e] {
            for (QLineEdit* o : {DispersivityEditBox, DispersivityEditBox2, DispersivityEditBox3})
                if (o != e)
                    o->setText(e->text().trimmed());
            if (e == DispersivityEditBox2)
                DrawWellPairRatesGrid();
            else if (e == DispersivityEditBox3)
                DrawFlowpathRatesGrid();
        });
    for (QCheckBox* c : {RetardationCheckBox, RetardationCheckBox2, RetardationCheckBox3})
        connect(c, &QCheckBox::clicked, this, cmd([this, c] { RetardationCheckBoxClick(c); }));
    // LengthUnitID is 1-based, so combo index i maps to LengthUnitID[i + 1]; the check rejects an
    // index outside the table.
    connect(vInputLengthUnitsComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0 || i >= LengthUnitCount)
            return;
        VelocityLengthUnitID = LengthUnitID[i + 1];
        SetVelocityUnitSpecificLabelCaptions();
        Modified = true;
    });
    // The velocity time combo holds inverse-time units, hence the inverse lookup.
    connect(vInputTimeUnitsComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            return;
        VelocityTimeUnitID = TimeUnitIDOf(vInputTimeUnitsComboBox, true);
        SetVelocityUnitSpecificLabelCaptions();
        Modified = true;
    });
    // Ties two combos on different pages to one unit id: a change in either stores the id, moves
    // the other to the same index with its signals blocked, marks the chart modified and calls
    // after with the combo that changed.
    auto twin = [this](QComboBox* a, QComboBox* b, QString* unit, bool inverse, std::function<void(QComboBox*)> after) {
        for (QComboBox* c : {a, b})
            connect(c, &QComboBox::currentIndexChanged, this, [this, a, b, c, unit, inverse, after](int i) {
                if (i < 0)
                    return;
                RunAtCommandBoundary([&] {
                    *unit = TimeUnitIDOf(c, inverse);
                    QComboBox* other = c == a ? b : a;
                    {
                        const QSignalBlocker block(other);
                        other->setCurrentIndex(i);
                    }
                    Modified = true;
                    after(c);
                });
            });
    };
    // Redraws the table on the page of the combo that changed.
    auto redrawSender = [this](QComboBox* c) {
        if (c == WellPairRateComboBox || c == WellPairHalfLifeComboBox)
            DrawWellPairRatesGrid();
        else
            DrawFlowpathRatesGrid();
    };
    // Rate units are inverse time; half-life and travel time use plain time units.
    twin(WellPairRateComboBox, RatesRateComboBox, &RateUnitID, true, redrawSender);
    twin(WellPairHalfLifeComboBox, RatesHalfLifeComboBox, &HalfLifeUnitID, false, redrawSender);
    // A new travel-time unit retitles the chart's x axis, and on the Well Pairs page also
    // refreshes the travel-time box and table.
    twin(SeriesTravelTimeComboBox, WellPairTravelTimeComboBox, &TravelTimeUnitID, false, [this](QComboBox* c) {
        Chart.BottomAxis.Title.Text = QStringLiteral("Travel Time (") + TimeUnitText(TravelTimeUnitID) + QStringLiteral(")");
        SetChartTitleEditBoxes(Chart, ChartTitleEdit, XTitleEdit, YTitleEdit);
        MarkStale();
        if (c == WellPairTravelTimeComboBox) {
            FillTracerTravelTimeEditBox();
            DrawWellPairRatesGrid();
        }
    });
    // The well pair ND combo forwards its choice to the chart's ND combo, whose own handler sets
    // Chart.NDOption.
    connect(WellPairNDComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && NDComboBox->currentIndex() != i)
            NDComboBox->setCurrentIndex(i);  // the chart's handler sets the option
    });
    // The echo back is made with signals blocked, so the two combos do not keep setting each
    // other.
    connect(NDComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QSignalBlocker block(WellPairNDComboBox);
        WellPairNDComboBox->setCurrentIndex(i);
    });
    connect(WellAComboBox, &QComboBox::currentIndexChanged, this, cmd([this] { WellComboBoxChange(true); }));
    connect(WellBComboBox, &QComboBox::currentIndexChanged, this, cmd([this] { WellComboBoxChange(false); }));
    // DataGridOption is stored at once; only the redraw waits for the command boundary.
    connect(DataGridConcOptionsComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            return;
        DataGridOption = i + 1;
        RunAtCommandBoundary([this] { DrawDataGrid(); });
    });
    // The three flowpath template combos share StnTemplateComboBoxChange, which is told which one
    // changed.
    for (QComboBox* c : {StnTemplateComboBox, ChartStnTemplateComboBox, RatesStnTemplateComboBox})
        connect(c, &QComboBox::currentIndexChanged, this, cmd([this, c] { StnTemplateComboBoxChange(c); }));
    // ChemTemplateIDs is 1-based, so index i needs at least i + 2 slots.
    connect(ChemTemplateComboBox, &QComboBox::currentIndexChanged, this, cmd([this] {
                const int i = ChemTemplateComboBox->currentIndex();
                if (i < 0 || size_t(i) + 1 >= ChemTemplateIDs.size())
                    return;
                ChemTemplateID = ChemTemplateIDs[size_t(i) + 1];
                FillChemicalComboBox();
                SetItemIndexForChemicalComboBox();
                Modified = true;
            }));
    ConnectTemplateEditButtons([this](bool fromChartPage) {
        SB_EditStnTemplateClick(fromChartPage);
        MarkStale();
    });
    connect(RegressionSeriesComboBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { RunAtCommandBoundary([&] { RegressionSeriesComboBoxChange(i); }); });
    OnChartPanelClick(RegressionLineColorPanel, [this] { RegressionLineColorPanelClick(); });
    // Line styles are stored 1-based, one more than the combo index.
    connect(RegressionLineStyleComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            return;
        RegressionStyle = i + 1;
        Modified = true;
        RunAtCommandBoundary([this] { RefreshChart(); });
    });
    // The step is clamped in ChangeRegressionLineWeight.
    connect(SB_LineWeightUp2, &QToolButton::clicked, this, cmd([this] { ChangeRegressionLineWeight(LineWeightStep); }));
    connect(SB_LineWeightDown2, &QToolButton::clicked, this,
            cmd([this] { ChangeRegressionLineWeight(-LineWeightStep); }));
    connect(HM_ExportVelocities, &QAction::triggered, this, cmd([this] { ExportGrid(1); }));
    connect(HM_ExportWellPairs, &QAction::triggered, this, cmd([this] { ExportGrid(2); }));
    connect(HM_ExportConcTable, &QAction::triggered, this, cmd([this] { ExportGrid(3); }));
    connect(HM_ExportRates, &QAction::triggered, this, cmd([this] { ExportGrid(4); }));
    // Each of the four pages added here refreshes its tables when it is shown; other pages are
    // left to the frame.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        QWidget* page = PageControl->currentWidget();
        RunAtCommandBoundary([&] {
            if (page == Pg_Velocity)
                Pg_VelocityShow();
            else if (page == Pg_WellPairs)
                Pg_WellPairsShow();
            else if (page == Pg_Data)
                Pg_ConcentrationsShow();
            else if (page == Pg_Rates)
                Pg_RatesShow();
        });
    });
}

// The inverse-time combos list the second half of TimeUnitID, so their index is offset by
// TimeUnitCount / 2. With TimeUnitCount 10, index 0 gives TimeUnitID[1] for a plain list and
// TimeUnitID[6] for an inverse one; no selection, or a k past the table, gives kNoID.
QString TFO_RateForm::TimeUnitIDOf(QComboBox* c, bool inverse) const
{
    const int i = c->currentIndex();
    const int k = i + 1 + (inverse ? TimeUnitCount / 2 : 0);
    if (i < 0 || k > TimeUnitCount)
        return kNoID;
    return TimeUnitID[size_t(k)];
}

// ============================================================== new chart

void TFO_RateForm::InitializeVelocityVariables()
{
    // -1 marks a value as unset throughout; RateInputText shows it as an empty box and the
    // calculations treat it as missing.
    VelocityMode = VelocityTyped;
    K = Gradient = Porosity = Discharge = V = -1.0;
    Foc = BulkDensity = TotalPorosity = -1.0;
}

void TFO_RateForm::InitializeRateVariables()
{
    // RegressionSeries 0 means no regression line.
    RegressionSeries = 0;
    InitializeVelocityVariables();
    // SetOrganicHalogenCheckBox clears this again unless the tracer window has a halogen tracer.
    OrganicHalogen = true;
    TravelTimeUnitID = DefaultTracerTimeUnitID;
    SeparationDistance = -1.0;
    TracerID = kNoID;
    DataGridOption = 1;
    IncludeRetardation = true;
    ReservedFlag = false;
    // Koc, Vc and RegressionValid are indexed by series number from 1.
    Koc.fill(-1.0);
    Vc.fill(-1.0);
    RegressionValid.fill(false);
}

void TFO_RateForm::FormCreate()
{
    // creating_ tells CreateNewChartFormSettings that the window is new, so the dispersivity boxes
    // are left as they are.
    creating_ = true;
    CreateNewChartFormSettings();
    creating_ = false;
}

void TFO_RateForm::CreateNewChartFormSettings()
{
    InitializeRateVariables();
    // A new chart goes back to the default units for velocity, rate, half-life and (through
    // InitializeRateVariables) travel time.
    VelocityLengthUnitID = DefaultDistanceUnitID;
    VelocityTimeUnitID = DefaultVelocityTimeUnitID;
    RateUnitID = DefaultRateUnitID;
    HalfLifeUnitID = DefaultRateTimeUnitID;
    RegressionColor = DefaultRegressionLineColor;
    RegressionWidth = DefaultRegressionLineWidth;
    RegressionStyle = DefaultRegressionLineStyle;
    TChartWindowFrame::CreateNewChartFormSettings();
    // The tracer combos and unit combos are filled after the frame's settings, from the values
    // just reset.
    FillTracerComboBoxes();
    FillTimeUnitsComboBoxes();
    SetRetardationCheckBoxes();
    SetOrganicHalogenCheckBox();
    FillVelocityLengthUnitsComboBox();
    SetVelocityUnitSpecificLabelCaptions();
    SetDistanceUnitSpecificLabelCaptions();
    WellA = WellB = kNoID;
    FillWellPairComboBoxes();
    // The tables stay empty until their pages are shown.
    for (QTableWidget* g : {KocGrid, WellPairGrid, DataGrid, FlowpathRatesGrid})
        ResetGrid(g, 0, 0, 100);
    DistanceEditBox->clear();
    TravelTimeEditBox->clear();
    {
        // The ND choices are copied from the chart's combo silently, so the copy does not set the
        // option again.
        const QSignalBlocker b(WellPairNDComboBox);
        WellPairNDComboBox->clear();
        CopyComboBoxItems(NDComboBox, WellPairNDComboBox);
        WellPairNDComboBox->setCurrentIndex(NDComboBox->currentIndex());
    }
    {
        const QSignalBlocker b(DataGridConcOptionsComboBox);
        DataGridConcOptionsComboBox->setCurrentIndex(DataGridOption - 1);
    }
    // Foc was reset to -1, so its boxes are emptied.
    SetFocEditBoxes();
    // A new window leaves the kept dispersivity out of its boxes until the
    // Velocity page is shown; New keeps the boxes' text.
    if (!creating_)
        SetDispersivityEditBoxes();
    // The regression series combo is rebuilt from the new series list.
    RegenerateRegressionLineParams();
}

// The tracer window plots corrected concentration against travel time without x-axis labels; the
// Buscheck window plots concentration against distance.
void TFO_RateForm::SetDefaultChartParams()
{
    if (IsTracer) {
        SetDefaultTrendChartParams(
            QStringLiteral("Corrected-Concentration (") + ConcUnitText(ChartConcUnitID) + QStringLiteral(")"),
            QStringLiteral("Travel Time (") + TimeUnitText(TravelTimeUnitID) + QStringLiteral(")"));
        Chart.ShowXAxisLabels = false;
    } else {
        SetDefaultTrendChartParams(
            QStringLiteral("Concentration (") + ConcUnitText(ChartConcUnitID) + QStringLiteral(")"),
            QStringLiteral("Distance (") +
                GetUnitNameFromID(LengthUnitName, LengthUnitID, LengthUnitCount, ChartLengthUnitID).trimmed() +
                QStringLiteral(")"));
    }
    // The regression line gets its default colour, width and style as well.
    RegressionColor = DefaultRegressionLineColor;
    RegressionWidth = DefaultRegressionLineWidth;
    RegressionStyle = DefaultRegressionLineStyle;
}

// ============================================================== templates

void TFO_RateForm::FillStnTemplateComboBox()
{
    // All three template combos are refilled with their signals blocked; the blockers end when the
    // method returns.
    const QSignalBlocker b1(StnTemplateComboBox), b2(ChartStnTemplateComboBox), b3(RatesStnTemplateComboBox);
    for (QComboBox* c : {StnTemplateComboBox, ChartStnTemplateComboBox, RatesStnTemplateComboBox})
        c->clear();
    int selected = -1, byDefault = -1;
    // When the list cannot be read the combos stay empty and FlowpathTemplateID is kept.
    if (!ReadTemplateList(StnTemplateComboBox, TemplateIDs, QStringLiteral("TMP_FLWP.dbf"), "TMF_DESC", "TMF_ID",
                          FlowpathTemplateID, selected, &byDefault))
        return;
    // A project without flowpath templates leaves no template chosen.
    if (StnTemplateComboBox->count() == 0) {
        FlowpathTemplateID = kNoID;
        return;
    }
    // When the kept id is not listed, the default template is chosen, else the last one.
    if (selected < 0)
        selected = byDefault >= 0 ? byDefault : StnTemplateComboBox->count() - 1;
    // TemplateIDs is 1-based, one slot ahead of the combo index.
    FlowpathTemplateID = TemplateIDs[size_t(selected) + 1];
    for (QComboBox* c : {ChartStnTemplateComboBox, RatesStnTemplateComboBox})
        CopyComboBoxItems(StnTemplateComboBox, c);
    for (QComboBox* c : {StnTemplateComboBox, ChartStnTemplateComboBox, RatesStnTemplateComboBox})
        c->setCurrentIndex(selected);
}

void TFO_RateForm::FillChemTemplateComboBox()
{
    FillChemTemplateList(ChemTemplateComboBox, ChemTemplateIDs, ChemTemplateID);
    // TableOpenError is cleared after the chemical templates are read.
    TableOpenError = false;
}

void TFO_RateForm::StnTemplateComboBoxChange(QComboBox* sender)
{
    // TakeTemplateChoice returning false means the choice was not taken and nothing else changes.
    if (!TakeTemplateChoice(sender, TemplateIDs, FlowpathTemplateID, QStringLiteral("TMP_FLWP.dbf"),
                            QStringLiteral("TMF_ID"),
                            {StnTemplateComboBox, ChartStnTemplateComboBox, RatesStnTemplateComboBox}))
        return;
    Modified = true;
    // A change on the chart page rebuilds and redraws the chart; one on the Rates page redraws the
    // rates table; any change marks the chart stale.
    if (sender == ChartStnTemplateComboBox) {
        RegenerateAllChartParams();
        RefreshChart();
    } else if (sender == RatesStnTemplateComboBox) {
        DrawFlowpathRatesGrid();
    }
    MarkStale();
}

// ============================================================== tracer

void TFO_RateForm::FillTracerComboBoxes()
{
    // Items are project chemicals 1..ChemicalCount, so combo index i stands for ProjChemID[i + 1].
    blockTracer_ = true;
    for (QComboBox* c : {SeriesTracerComboBox, WellPairTracerComboBox, ConcTracerComboBox, RatesTracerComboBox}) {
        c->clear();
        for (int i = 1; i <= ChemicalCount; ++i)
            c->addItem(ProjChemName[size_t(i)]);
    }
    // After filling, the four combos are moved to TracerID, still with the handler blocked.
    blockTracer_ = false;
    SetItemIndexForTracerComboBoxes();
}

void TFO_RateForm::RefillChemicalComponents()
{
    TChartWindowFrame::RefillChemicalComponents();
    if (IsTracer) {
        FillTracerComboBoxes();
        SetOrganicHalogenCheckBox();
    }
}

void TFO_RateForm::SetItemIndexForTracerComboBoxes()
{
    // An unknown tracer id gives k below 1, which clears TracerID and leaves every combo with no
    // selection (index -1).
    const int k = TracerID == kNoID ? 0 : GetProjectChemicalIndex(TracerID);
    if (k < 1)
        TracerID = kNoID;
    blockTracer_ = true;
    for (QComboBox* c : {SeriesTracerComboBox, WellPairTracerComboBox, ConcTracerComboBox, RatesTracerComboBox})
        c->setCurrentIndex(k - 1);
    blockTracer_ = false;
}

// Ids are compared trimmed, so padding in the series spec does not hide a match.
bool TFO_RateForm::TracerIsAChemicalSpecies(const QString& chemID) const
{
    for (int n = 1; n <= SeriesCount; ++n)
        if (Series[n].ChemicalID.trimmed() == chemID.trimmed())
            return true;
    return false;
}

// A tracer is refused when a series already uses the chemical or when it is a property; a refused
// choice puts all four combos back on TracerID.
void TFO_RateForm::TracerComboBoxChange(QComboBox* sender)
{
    const int i = sender->currentIndex();
    if (i < 0 || i >= ChemicalCount)
        return;
    const QString c = ProjChemID[size_t(i) + 1];
    if (TracerIsAChemicalSpecies(c)) {
        ShowMessage(GetChemicalShortNameFromID(c).trimmed() + QStringLiteral(" ") +
                    QStringLiteral("can not be selected as a tracer because it has already been ") +
                    QStringLiteral("defined as a chart series parameter."));
        SetItemIndexForTracerComboBoxes();
        return;
    }
    if (IsChemicalAProperty(c)) {
        ShowMessage(sender->itemText(i) + QStringLiteral(" is not a valid chemical - ") +
                    QStringLiteral("only valid chemicals can be specified as the conservative ") +
                    QStringLiteral("tracer."));
        SetItemIndexForTracerComboBoxes();
        return;
    }
    // An accepted tracer is copied to all four combos, then the table on the page of the combo
    // that changed is redrawn.
    TracerID = c;
    SetOrganicHalogenCheckBox();
    SetItemIndexForTracerComboBoxes();
    MarkStale();
    if (sender == WellPairTracerComboBox)
        DrawWellPairRatesGrid();
    else if (sender == ConcTracerComboBox)
        DrawDataGrid();
    else if (sender == RatesTracerComboBox)
        DrawFlowpathRatesGrid();
}

// The halogen boxes are shown only in the tracer window with a halogen tracer; otherwise
// OrganicHalogen is forced off, which drops the Total Ta and Total Tb columns.
void TFO_RateForm::SetOrganicHalogenCheckBox()
{
    const int k = TracerID == kNoID ? 0 : GetProjectChemicalIndex(TracerID);
    const bool visible = IsTracer && k > 0 && ProjChemIsHalogen[size_t(k)];
    if (!visible)
        OrganicHalogen = false;
    for (QCheckBox* c : {WellPairHalogenCheckBox, RatesHalogenCheckBox}) {
        c->setVisible(visible);
        SetCheckBoxSilently(c, OrganicHalogen);
    }
}

// Both halogen boxes carry one value; the other box is set silently.
void TFO_RateForm::OrganicHalogenCheckBoxClick(QCheckBox* sender)
{
    OrganicHalogen = sender->isChecked();
    SetCheckBoxSilently(sender == WellPairHalogenCheckBox ? RatesHalogenCheckBox : WellPairHalogenCheckBox,
                        OrganicHalogen);
    Modified = true;
    MarkStale();
    if (sender == WellPairHalogenCheckBox)
        DrawWellPairRatesGrid();
    else
        DrawFlowpathRatesGrid();
}

// ============================================================== series chemical

void TFO_RateForm::ChemicalComboBoxChange(int index)
{
    // ChemIDs is 1-based; a refused chemical puts the combo back on the series' current chemical
    // with its signals blocked.
    if (CurrentSeries < 1 || index < 0 || index >= ChemCount)
        return;
    const QString c = ChemIDs[size_t(index) + 1];
    auto refuse = [&] {
        const QSignalBlocker b(ChemicalComboBox);
        ChemicalComboBox->setCurrentIndex(GetIDIndex(Series[CurrentSeries].ChemicalID, ChemCount, ChemIDs) - 1);
    };
    // Only the tracer window can clash with the tracer.
    if (IsTracer && c.trimmed() == TracerID.trimmed()) {
        ShowMessage(ChemicalComboBox->itemText(index) + QStringLiteral(" ") +
                    QStringLiteral("can not be selected as a species because it has already ") +
                    QStringLiteral("been defined as the Tracer."));
        refuse();
        return;
    }
    if (IsChemicalAProperty(c)) {
        ShowMessage(ChemicalComboBox->itemText(index) + QStringLiteral(" is not a valid chemical - ") +
                    QStringLiteral("attenuation rates can only be calculated for valid chemicals."));
        refuse();
        return;
    }
    TChartWindowFrame::ChemicalComboBoxChange(index);
}

// A property is refused before the frame applies the chemical to every series.
void TFO_RateForm::ApplyChemicalComboBoxChangeToAllSeries(QComboBox* sender)
{
    const int index = sender->currentIndex();
    if (index < 0 || index >= ChemCount)
        return;
    if (IsChemicalAProperty(ChemIDs[size_t(index) + 1])) {
        ShowMessage(sender->itemText(index) + QStringLiteral(" is not a valid chemical - ") +
                    QStringLiteral("attenuation rates can only be calculated for valid chemicals."));
        return;
    }
    TChartWindowFrame::ApplyChemicalComboBoxChangeToAllSeries(sender);
    SetItemIndexForChemicalComboBox();
}

// The left-axis title is rewritten only when the unit actually changed.
void TFO_RateForm::ConcUnitsComboBoxChange(QComboBox* sender)
{
    const QString before = ChartConcUnitID;
    TChartWindowFrame::ConcUnitsComboBoxChange(sender);
    if (ChartConcUnitID != before) {
        Chart.LeftAxis.Title.Text = (IsTracer ? QStringLiteral("Corrected Concentration (") : QStringLiteral("Concentration (")) +
                                    ConcUnitText(ChartConcUnitID) + QStringLiteral(")");
        SetChartTitleEditBoxes(Chart, ChartTitleEdit, XTitleEdit, YTitleEdit);
    }
}

// The tracer window's x axis shows travel time, so the title the frame rewrites for the new length
// unit is put back.
void TFO_RateForm::LengthUnitsComboBoxChange(QComboBox* sender)
{
    const QString xTitle = Chart.BottomAxis.Title.Text;
    TChartWindowFrame::LengthUnitsComboBoxChange(sender);
    if (IsTracer) {
        Chart.BottomAxis.Title.Text = xTitle;
        SetChartTitleEditBoxes(Chart, ChartTitleEdit, XTitleEdit, YTitleEdit);
    }
    SetDistanceUnitSpecificLabelCaptions();
}

// ============================================================== velocity page

void TFO_RateForm::FillTimeUnitsComboBoxes()
{
    // Each combo is filled and positioned with its signals blocked, so no unit handler runs.
    auto fill = [](QComboBox* c, const QString& type, const QString& id) {
        const QSignalBlocker b(c);
        FillTimeUnitComboBox(c, type);
        SetItemIndexForTimeUnitComboBox(c, id, type);
    };
    // Velocity time and rate units are inverse times; half-life and travel time are plain times.
    const QString inv = QStringLiteral("INVERSE TIME"), tm = QStringLiteral("TIME");
    fill(vInputTimeUnitsComboBox, inv, VelocityTimeUnitID);
    fill(WellPairRateComboBox, inv, RateUnitID);
    fill(RatesRateComboBox, inv, RateUnitID);
    fill(WellPairHalfLifeComboBox, tm, HalfLifeUnitID);
    fill(RatesHalfLifeComboBox, tm, HalfLifeUnitID);
    fill(SeriesTravelTimeComboBox, tm, TravelTimeUnitID);
    fill(WellPairTravelTimeComboBox, tm, TravelTimeUnitID);
}

void TFO_RateForm::FillVelocityLengthUnitsComboBox()
{
    const QSignalBlocker b(vInputLengthUnitsComboBox);
    vInputLengthUnitsComboBox->clear();
    // The items are copied from the frame's length-unit combo, so both lists share index order.
    CopyComboBoxItems(LengthUnitsComboBox, vInputLengthUnitsComboBox);
    SetItemIndexForLengthUnitComboBox(vInputLengthUnitsComboBox, VelocityLengthUnitID);
}

// The velocity unit is the length name, "/", and the time text after its first blank: "m" with
// "per year" gives "m/year"; a time text without a blank is used whole.
QString TFO_RateForm::VelocityUnitsText() const
{
    const QString l = vInputLengthUnitsComboBox->currentText().trimmed();
    const QString t = vInputTimeUnitsComboBox->currentText().trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    return l + QStringLiteral("/") + (blank < 0 ? t : t.mid(blank + 1));
}

void TFO_RateForm::SetVelocityUnitSpecificLabelCaptions()
{
    const QString u = VelocityUnitsText();
    kinConductivityLabel->setText(QStringLiteral("K (") + u + QStringLiteral("):"));
    qnDischargeLabel->setText(QStringLiteral("q (") + u + QStringLiteral("):"));
    for (QLabel* l : {kinVelocityLabel, qnVelocityLabel, vVelocityLabel})
        l->setText(QStringLiteral("V (") + u + QStringLiteral("):"));
    // The unit cells are written only when the tables have series rows; in the tracer window only
    // the Koc table has a velocity column with these units.
    if (SeriesCount > 0) {
        SetCell(KocGrid, 3, 1, QStringLiteral("(") + u + QStringLiteral(")"));
        if (!IsTracer) {
            SetCell(WellPairGrid, 2, 1, QStringLiteral("(") + u + QStringLiteral(")"));
            SetCell(FlowpathRatesGrid, 2, 1, QStringLiteral("(") + u + QStringLiteral(")"));
        }
    }
}

void TFO_RateForm::SetDistanceUnitSpecificLabelCaptions()
{
    const QString l = LengthUnitsComboBox->currentText().trimmed();
    DistanceLabel->setText(QStringLiteral("distance (") + l + QStringLiteral("):"));
    // The three dispersivity labels follow the chart's length unit, not the velocity unit.
    for (QLabel* d : {DispersivityLabel, DispersivityLabel2, DispersivityLabel3})
        d->setText(QStringLiteral("dispersivity (") + l + QStringLiteral("):"));
}

void TFO_RateForm::SetVelocityInputGroupBoxVisibility()
{
    KinGroupBox->setVisible(VelocityMode == VelocityFromKin);
    QnGroupBox->setVisible(VelocityMode == VelocityFromQn);
    VGroupBox->setVisible(VelocityMode == VelocityTyped);
}

// Shows the stored inputs of the current mode; when all of a calculated mode's inputs are
// positive, V is worked out again at once, otherwise the result box is emptied.
void TFO_RateForm::SetVelocityInputParameterBoxes()
{
    switch (VelocityMode) {
    case VelocityFromKin:
        kinConductivityEditBox->setText(RateInputText(K));
        kinGradientEditBox->setText(RateInputText(Gradient));
        kinPorosityEditBox->setText(RateInputText(Porosity));
        if (K > 0 && Gradient > 0 && Porosity > 0)
            SB_kinVelocityCalcClick();
        else
            kinVelocityEditBox->clear();
        break;
    case VelocityFromQn:
        qnDischargeEditBox->setText(RateInputText(Discharge));
        qnPorosityEditBox->setText(RateInputText(Porosity));
        if (Discharge > 0 && Porosity > 0)
            SB_qnVelocityCalcClick();
        else
            qnVelocityEditBox->clear();
        break;
    default: vVelocityEditBox->setText(RateInputText(V)); break;
    }
}

// Ignores ids outside the velocity modes. The earlier Modified is restored because switching mode
// only changes what is shown, though the recalculation sets it.
void TFO_RateForm::vInputRadioGroupClick(int mode)
{
    if (mode < VelocityFromKin || mode > VelocityTyped)
        return;
    const bool modified = Modified;
    VelocityMode = mode;
    SetVelocityInputGroupBoxVisibility();
    SetVelocityInputParameterBoxes();
    DrawKocGridValues();
    Modified = modified;
}

// CalcSeepageVelocity fills V; on failure the result box is emptied only when V is negative, so a
// V already worked out stays shown.
bool TFO_RateForm::SB_kinVelocityCalcClick()
{
    if (!CalcSeepageVelocity(Method(), VelocityFromKin, K, Gradient, Porosity, Discharge, V)) {
        if (V < 0)
            kinVelocityEditBox->clear();
        return false;
    }
    kinVelocityEditBox->setText(FloatToText7(V));
    DrawKocGridValues();
    Modified = true;
    return true;
}

bool TFO_RateForm::SB_qnVelocityCalcClick()
{
    if (!CalcSeepageVelocity(Method(), VelocityFromQn, K, Gradient, Porosity, Discharge, V)) {
        if (V < 0)
            qnVelocityEditBox->clear();
        return false;
    }
    qnVelocityEditBox->setText(FloatToText7(V));
    DrawKocGridValues();
    Modified = true;
    return true;
}

// The value is shared by three boxes; the table on the clicked box's page is redrawn.
void TFO_RateForm::RetardationCheckBoxClick(QCheckBox* sender)
{
    IncludeRetardation = sender->isChecked();
    SetRetardationCheckBoxes();
    Modified = true;
    MarkStale();
    if (sender == RetardationCheckBox)
        DrawKocGridValues();
    else if (sender == RetardationCheckBox2)
        DrawWellPairRatesGrid();
    else
        DrawFlowpathRatesGrid();
}

void TFO_RateForm::SetRetardationCheckBoxes()
{
    for (QCheckBox* c : {RetardationCheckBox, RetardationCheckBox2, RetardationCheckBox3})
        SetCheckBoxSilently(c, IncludeRetardation);
}

void TFO_RateForm::SetFocEditBoxes()
{
    for (QLineEdit* e : {focEditBox, focEditBox2, focEditBox3})
        e->setText(RateInputText(Foc));
}

void TFO_RateForm::SetDispersivityEditBoxes()
{
    const QString text = RateInputText(Dispersivity);
    for (QLineEdit* e : {DispersivityEditBox, DispersivityEditBox2, DispersivityEditBox3})
        e->setText(text);
}

// Showing the page refreshes boxes and tables from the stored values without marking the chart
// modified.
void TFO_RateForm::Pg_VelocityShow()
{
    const bool modified = Modified;
    if (QAbstractButton* b = vInputRadioGroup->button(VelocityMode)) {
        const QSignalBlocker block(vInputRadioGroup);
        b->setChecked(true);
    }
    SetVelocityInputGroupBoxVisibility();
    SetVelocityInputParameterBoxes();
    focEditBox->setText(RateInputText(Foc));
    BulkDensityEditBox->setText(RateInputText(BulkDensity));
    TotalPorosityEditBox->setText(RateInputText(TotalPorosity));
    DispersivityEditBox->setText(RateInputText(Dispersivity));
    DrawKocGrid();
    SetVelocityUnitSpecificLabelCaptions();
    Modified = modified;
}

void TFO_RateForm::DrawKocGrid()
{
    // No series leaves the table empty.
    if (SeriesCount < 1) {
        ResetGrid(KocGrid, 0, 0, 100);
        return;
    }
    // Row 0 holds titles, row 1 units, and series s is in row s + 1.
    ResetGrid(KocGrid, 4, SeriesCount + 2, 100);
    const char* titles[] = {"Chemical", "Koc", "Retardation", "Vc"};
    for (int c = 0; c < 4; ++c)
        SetCell(KocGrid, c, 0, QString::fromLatin1(titles[c]));
    SetCell(KocGrid, 1, 1, QStringLiteral("(mL/g)"));
    SetCell(KocGrid, 3, 1, QStringLiteral("(") + VelocityUnitsText() + QStringLiteral(")"));
    for (int s = 1; s <= SeriesCount; ++s) {
        TgChartSeriesSpec& ser = Series[s];
        QString name = kUndefined;
        // A chemical id missing from the chemical list is reported, and the series loses its
        // chemical and becomes undefined.
        if (ser.ChemicalID != kNoID) {
            const QString n = GetChemicalShortNameFromID(ser.ChemicalID);
            if (n.trimmed().isEmpty()) {
                ShowMessage(QStringLiteral("ERROR - Chemical ID ") + ser.ChemicalID +
                            QStringLiteral(" was not found in CHEMLIST.dbf: ") + FormUnitName() +
                            QStringLiteral(".DrawKocGridTitles"));
                ser.ChemicalID = kNoID;
                ser.Defined = false;
            } else {
                name = n.trimmed();
            }
        }
        SetCell(KocGrid, 0, s + 1, name);
    }
    DrawKocGridValues();
}

// Koc and Vc are rebuilt from scratch, so a series without a chemical keeps -1 in both and shows
// n/a.
void TFO_RateForm::DrawKocGridValues()
{
    Koc.fill(-1.0);
    Vc.fill(-1.0);
    if (SeriesCount < 1)
        return;
    GetChemicalKocValues(SeriesCount, Series, Koc);
    for (int s = 1; s <= SeriesCount; ++s) {
        if (Series[s].ChemicalID == kNoID) {
            for (int c = 1; c <= 3; ++c)
                SetCell(KocGrid, c, s + 1, kNA);
            Vc[size_t(s)] = -1.0;
            continue;
        }
        const double koc = Koc[size_t(s)];
        // Without retardation the Koc column shows n/a; with it, a Koc that is not positive shows
        // undefined.
        SetCell(KocGrid, 1, s + 1, IncludeRetardation ? (koc > 0 ? FloatToStr(koc) : kUndefined) : kNA);
        const double r = RetardationFactor(IncludeRetardation, koc, BulkDensity, Foc, TotalPorosity);
        SetCell(KocGrid, 2, s + 1, r > 0 ? FloatToText7(r) : kUndefined);
        // Vc comes from V and the retardation; the well pair and flowpath tables read it from
        // here.
        Vc[size_t(s)] = ChemicalVelocity(V, r);
        SetCell(KocGrid, 3, s + 1, Vc[size_t(s)] > 0 ? FloatToText7(Vc[size_t(s)]) : kUndefined);
    }
}

// ============================================================== well pairs

void TFO_RateForm::FillWellPairComboBoxes()
{
    // StationIDs is 1-based with room for 10000 stations, one slot ahead of the combo index.
    const QSignalBlocker b1(WellAComboBox), b2(WellBComboBox);
    StationIDs.assign(10001, QString());
    FillStationNameComboBox(WellAComboBox, StationIDs);
    WellBComboBox->clear();
    CopyComboBoxItems(WellAComboBox, WellBComboBox);
    // The last matching station wins; a well no longer listed is cleared and its combo left with
    // no selection.
    auto select = [&](QComboBox* c, QString& id) {
        int k = -1;
        for (int i = 0; i < c->count(); ++i)
            if (StationIDs[size_t(i) + 1] == id)
                k = i;
        if (k < 0)
            id = kNoID;
        c->setCurrentIndex(k);
    };
    select(WellAComboBox, WellA);
    select(WellBComboBox, WellB);
}

// Picking a well recomputes the distance, then the travel time that uses it, then the rates that
// use both.
void TFO_RateForm::WellComboBoxChange(bool wellA)
{
    QComboBox* c = wellA ? WellAComboBox : WellBComboBox;
    const int i = c->currentIndex();
    if (i < 0 || size_t(i) + 1 >= StationIDs.size())
        return;
    (wellA ? WellA : WellB) = StationIDs[size_t(i) + 1];
    CalcWellPairSeparationDistance();
    FillTracerTravelTimeEditBox();
    DrawWellPairRatesGrid();
}

// A well without a station or coordinates makes the distance unknown; the
// box and the tables then show it as such.
void TFO_RateForm::CalcWellPairSeparationDistance()
{
    // The distance starts unknown, so a failed lookup leaves -1.
    SeparationDistance = -1.0;
    if (WellA == kNoID || WellB == kNoID) {
        DistanceEditBox->clear();
        return;
    }
    try {
        SeparationDistance = WellSeparationDistance(WellA, WellB, ChartLengthUnitID);
    } catch (const SilentAbort&) {
        SeparationDistance = -1.0;
    }
    // A known distance is shown with three decimals.
    DistanceEditBox->setText(SeparationDistance < 0 ? kUndefined : FloatToText3(SeparationDistance));
}

// The well pair travel time uses the groundwater velocity V; the table's per-series times use each
// chemical's Vc.
void TFO_RateForm::FillTracerTravelTimeEditBox()
{
    TravelTimeLabel->setText(QStringLiteral("Travel time (") + WellPairTravelTimeComboBox->currentText().trimmed() +
                             QStringLiteral("):"));
    double t = -1.0;
    if (SeparationDistance > 0 && V > 0)
        t = GetTravelTime(VelocityLengthUnitID, VelocityTimeUnitID, ChartLengthUnitID, V, SeparationDistance,
                          TravelTimeUnitID);
    TravelTimeEditBox->setText(t > 0 ? FloatToText7(t) : kUndefined);
}

// The distance is recomputed on each visit, since the wells' coordinates or the length unit may
// have changed elsewhere.
void TFO_RateForm::Pg_WellPairsShow()
{
    WaitCursor wait;
    CalcWellPairSeparationDistance();
    if (IsTracer)
        FillTracerTravelTimeEditBox();
    DrawWellPairRatesGrid();
    SetVelocityUnitSpecificLabelCaptions();
    SetDistanceUnitSpecificLabelCaptions();
}

double TFO_RateForm::GetDegradationRate(double a, double b, double c, double d, double e) const
{
    // Tracer: travel time, Ca, corrected Cb; Buscheck: vc, alpha, Ca, Cb, x.
    if (IsTracer)
        return TracerWellPairRate(RateUnitID, TravelTimeUnitID, a, b, c);
    // The Buscheck rate takes all five values; the tracer rate uses only the first three.
    return BuscheckWellPairRate(a, b, c, d, e);
}

double TFO_RateForm::GetDegradationHalfLife(double Rate) const
{
    return ::GetDegradationHalfLife(RateUnitID, HalfLifeUnitID, Rate);
}

// The Koc and data tables are redrawn first because each row reads Vc and the event and chemical
// names from the data table.
void TFO_RateForm::DrawWellPairRatesGrid()
{
    if (SeriesCount < 1) {
        ResetGrid(WellPairGrid, 0, 0, 80);
        return;
    }
    DrawKocGrid();
    DrawDataGrid();
    const QString concUnit = QStringLiteral("(") + ConcUnitsComboBox->currentText().trimmed() + QStringLiteral(")");
    const QString rateUnit = QStringLiteral("(") + WellPairRateComboBox->currentText().trimmed() + QStringLiteral(")");
    const QString hlUnit = QStringLiteral("(") + WellPairHalfLifeComboBox->currentText().trimmed() + QStringLiteral(")");
    const bool wells = WellA != kNoID && WellB != kNoID;
    const double x = SeparationDistance;
    // Every concentration text is read under the chart's non-detect option.
    const int nd = Chart.NDOption;
    if (IsTracer) {
        const bool halo = OrganicHalogen;
        // h shifts the later columns right by two when the Total Ta and Total Tb columns are
        // shown; with halogen on, the table has 11 columns and Chemical Ca is column 7.
        const int h = halo ? 2 : 0;
        ResetGrid(WellPairGrid, 9 + h, SeriesCount + 2, 80);
        SetCell(WellPairGrid, 0, 0, QStringLiteral("Monitoring"));
        SetCell(WellPairGrid, 0, 1, QStringLiteral("Event"));
        SetCell(WellPairGrid, 1, 0, QStringLiteral("Chemical"));
        SetCell(WellPairGrid, 2, 0, QStringLiteral("Travel Time"));
        SetCell(WellPairGrid, 2, 1,
                QStringLiteral("(") + SeriesTravelTimeComboBox->currentText().trimmed() + QStringLiteral(")"));
        SetCell(WellPairGrid, 3, 0, halo ? QStringLiteral("Measured Ta") : QStringLiteral("Tracer Ta"));
        SetCell(WellPairGrid, 4, 0, halo ? QStringLiteral("Measured Tb") : QStringLiteral("Tracer Tb"));
        SetCell(WellPairGrid, 3, 1, concUnit);
        SetCell(WellPairGrid, 4, 1, concUnit);
        if (halo) {
            SetCell(WellPairGrid, 5, 0, QStringLiteral("Total Ta"));
            SetCell(WellPairGrid, 6, 0, QStringLiteral("Total Tb"));
            SetCell(WellPairGrid, 5, 1, concUnit);
            SetCell(WellPairGrid, 6, 1, concUnit);
        }
        SetCell(WellPairGrid, 5 + h, 0, QStringLiteral("Chemical Ca"));
        SetCell(WellPairGrid, 6 + h, 0, QStringLiteral("Chemical Cb"));
        SetCell(WellPairGrid, 5 + h, 1, concUnit);
        SetCell(WellPairGrid, 6 + h, 1, concUnit);
        SetCell(WellPairGrid, 7 + h, 0, QStringLiteral("Rate"));
        SetCell(WellPairGrid, 7 + h, 1, rateUnit);
        SetCell(WellPairGrid, 8 + h, 0, QStringLiteral("Half-Life"));
        SetCell(WellPairGrid, 8 + h, 1, hlUnit);
        for (int s = 1; s <= SeriesCount; ++s) {
            const TgChartSeriesSpec& ser = Series[s];
            const int row = s + 1;
            // The data table holds each series in column s + 1, with its event in row 0 and
            // chemical in row 1.
            SetCell(WellPairGrid, 0, row, ser.EventID != kNoID ? Cell(DataGrid, s + 1, 0) : kUndefined);
            SetCell(WellPairGrid, 1, row, ser.ChemicalID != kNoID ? Cell(DataGrid, s + 1, 1) : kUndefined);
            if (!ser.Defined) {
                for (int c = 2; c <= 8 + h; ++c)
                    SetCell(WellPairGrid, c, row, kNA);
                continue;
            }
            const double vc = Vc[size_t(s)];
            double t = -1.0;
            // Travel time from the chemical's own velocity over the separation distance; an
            // unknown Vc or distance leaves it -1 and shown as undefined.
            if (vc > 0 && x > 0)
                t = GetTravelTime(VelocityLengthUnitID, VelocityTimeUnitID, ChartLengthUnitID, vc, x, TravelTimeUnitID);
            SetCell(WellPairGrid, 2, row, t > 0 ? FloatToText7(t) : kUndefined);
            QString ta, tb;
            const bool tracer = TracerID != kNoID;
            if (WellA != kNoID && tracer) {
                ta = GetStationConcInRound(WellA, TracerID, ser.EventID, ChartConcUnitID);
                SetCell(WellPairGrid, 3, row, ta);
            } else {
                SetCell(WellPairGrid, 3, row, kUndefined);
            }
            if (WellB != kNoID && tracer) {
                tb = GetStationConcInRound(WellB, TracerID, ser.EventID, ChartConcUnitID);
                SetCell(WellPairGrid, 4, row, tb);
            } else {
                SetCell(WellPairGrid, 4, row, kUndefined);
            }
            double af = -1.0;
            // The attenuation factor is worked out only when both wells gave tracer texts;
            // otherwise af stays -1 and no rate is given.
            if (!ta.trimmed().isEmpty() && !tb.trimmed().isEmpty()) {
                const double vta = GetConcValueFromConcString(ta, nd);
                const double vtb = GetConcValueFromConcString(tb, nd);
                double hA = -1.0, hB = -1.0;
                if (halo) {
                    hA = GetOrganicHalogenContent(ser.EventID, WellA, TracerID, nd, ChartConcUnitID);
                    hB = GetOrganicHalogenContent(ser.EventID, WellB, TracerID, nd, ChartConcUnitID);
                    // A negative halogen content from GetOrganicHalogenContent shows Error.
                    SetCell(WellPairGrid, 5, row, hA >= 0 ? FloatToText4(vta + hA) : QStringLiteral("Error"));
                    SetCell(WellPairGrid, 6, row, hB >= 0 ? FloatToText4(vtb + hB) : QStringLiteral("Error"));
                }
                af = TracerAttenuationFactor(vta, vtb, halo, hA, hB);
            } else {
                SetCell(WellPairGrid, 5, row, QStringLiteral("not calculated"));
                SetCell(WellPairGrid, 6, row, QStringLiteral("not calculated"));
            }
            QString ca, cb;
            if (WellA != kNoID) {
                ca = GetStationConcInRound(WellA, ser.ChemicalID, ser.EventID, ChartConcUnitID);
                SetCell(WellPairGrid, 5 + h, row, ca);
            } else {
                SetCell(WellPairGrid, 5 + h, row, kUndefined);
            }
            if (WellB != kNoID) {
                cb = GetStationConcInRound(WellB, ser.ChemicalID, ser.EventID, ChartConcUnitID);
                SetCell(WellPairGrid, 6 + h, row, cb);
            } else {
                SetCell(WellPairGrid, 6 + h, row, kUndefined);
            }
            QString rate = kUndefined, half = kUndefined;
            // A rate needs a travel time, both wells, both chemical texts and a positive
            // attenuation factor; a zero or negative concentration then gives "0" for rate and
            // half-life.
            if (t > 0 && wells && !ca.trimmed().isEmpty() && !cb.trimmed().isEmpty() && af > 0) {
                const double vca = ConcValue(ca, nd), vcb = ConcValue(cb, nd);
                if (vca > 0 && vcb > 0) {
                    // Cb is corrected by the tracer's attenuation factor before the rate is taken.
                    const double k = GetDegradationRate(t, vca, vcb * af, 0);
                    rate = FloatToText7(k);
                    half = FloatToText5(GetDegradationHalfLife(k));
                } else {
                    rate = half = QStringLiteral("0");
                }
            }
            SetCell(WellPairGrid, 7 + h, row, rate);
            SetCell(WellPairGrid, 8 + h, row, half);
        }
        return;
    }
    // Buscheck and Alcantar
    ResetGrid(WellPairGrid, 7, SeriesCount + 2, 100);
    // Row 0 titles, row 1 units, series s in row s + 1, as in the tracer layout.
    SetCell(WellPairGrid, 0, 0, QStringLiteral("Monitoring"));
    SetCell(WellPairGrid, 0, 1, QStringLiteral("Event"));
    SetCell(WellPairGrid, 1, 0, QStringLiteral("Chemical"));
    SetCell(WellPairGrid, 2, 0, QStringLiteral("Vc"));
    SetCell(WellPairGrid, 2, 1, QStringLiteral("(") + VelocityUnitsText() + QStringLiteral(")"));
    SetCell(WellPairGrid, 3, 0, QStringLiteral("Well A"));
    SetCell(WellPairGrid, 4, 0, QStringLiteral("Well B"));
    SetCell(WellPairGrid, 3, 1, concUnit);
    SetCell(WellPairGrid, 4, 1, concUnit);
    SetCell(WellPairGrid, 5, 0, QStringLiteral("Rate"));
    SetCell(WellPairGrid, 5, 1, rateUnit);
    SetCell(WellPairGrid, 6, 0, QStringLiteral("Half-Life"));
    SetCell(WellPairGrid, 6, 1, hlUnit);
    // The shared static dispersivity is the alpha of every row.
    const double alpha = Dispersivity;
    for (int s = 1; s <= SeriesCount; ++s) {
        const TgChartSeriesSpec& ser = Series[s];
        const int row = s + 1;
        SetCell(WellPairGrid, 0, row, ser.EventID != kNoID ? Cell(DataGrid, s + 1, 0) : kUndefined);
        SetCell(WellPairGrid, 1, row, ser.ChemicalID != kNoID ? Cell(DataGrid, s + 1, 1) : kUndefined);
        if (!ser.Defined) {
            for (int c = 2; c <= 6; ++c)
                SetCell(WellPairGrid, c, row, kNA);
            continue;
        }
        const double vcs = Vc[size_t(s)];
        SetCell(WellPairGrid, 2, row, vcs > 0 ? FloatToText7(vcs) : kUndefined);
        QString ca, cb;
        if (WellA != kNoID) {
            ca = GetStationConcInRound(WellA, ser.ChemicalID, ser.EventID, ChartConcUnitID);
            SetCell(WellPairGrid, 3, row, ca);
        } else {
            SetCell(WellPairGrid, 3, row, kUndefined);
        }
        if (WellB != kNoID) {
            cb = GetStationConcInRound(WellB, ser.ChemicalID, ser.EventID, ChartConcUnitID);
            SetCell(WellPairGrid, 4, row, cb);
        } else {
            SetCell(WellPairGrid, 4, row, kUndefined);
        }
        QString rate = kUndefined, half = kUndefined;
        // x >= 0 excludes the unknown distance -1, so a pair without coordinates gives undefined.
        if (vcs > 0 && wells && alpha > 0 && x >= 0 && !ca.trimmed().isEmpty() && !cb.trimmed().isEmpty()) {
            const double vca = ConcValue(ca, nd), vcb = ConcValue(cb, nd);
            // Equal concentrations or a zero distance give "0" for rate and half-life.
            if (vca > 0 && vcb > 0 && std::fabs(vca - vcb) > 1e-30 && std::fabs(x) > 1e-30) {
                // Vc is converted into the chart's length unit per the rate's time unit before it
                // enters the rate.
                const double vc =
                    ConvertVelocityValue(VelocityLengthUnitID, VelocityTimeUnitID, ChartLengthUnitID, RateUnitID, vcs);
                // m is the slope of ln C over distance. For Ca 10, Cb 5 and x 100, m =
                // ln(0.5)/100, about -0.0069, and 2 alpha m is negative, so a rate is given; with
                // a rise, alpha 10 and m 0.06 give 1.2 and the rate stays undefined.
                const double m = (std::log(vcb) - std::log(vca)) / x;
                // A rise steeper than 1 / (2 alpha) gives no rate.
                if (vc > 0 && 2.0 * alpha * m <= 1.0) {
                    const double k = GetDegradationRate(vc, alpha, vca, vcb, x);
                    rate = FloatToText7(k);
                    half = FloatToText5(GetDegradationHalfLife(k));
                }
            } else {
                rate = half = QStringLiteral("0");
            }
        }
        SetCell(WellPairGrid, 5, row, rate);
        SetCell(WellPairGrid, 6, row, half);
    }
}

// ============================================================== concentrations

void TFO_RateForm::ComputeSeriesValues()
{
    // The series values are taken along the chosen flowpath template's stations.
    ComputeFlowpathSeriesValues(FlowpathTemplateID);
}

void TFO_RateForm::Pg_ConcentrationsShow()
{
    WaitCursor wait;
    {
        const QSignalBlocker b(DataGridConcOptionsComboBox);
        // The "Show" combo is set from DataGridOption silently, so only the one redraw below runs.
        DataGridConcOptionsComboBox->setCurrentIndex(DataGridOption - 1);
    }
    DrawDataGrid();
}

void TFO_RateForm::DrawDataGrid()
{
    DrawFlowpathDataGrid(FlowpathTemplateID, LengthUnitsComboBox->currentText().trimmed());
}

void TFO_RateForm::DrawDataGridStationValues()
{
    DrawFlowpathDataGridStationValues(FlowpathTemplateID, LengthUnitsComboBox->currentText().trimmed());
}

void TFO_RateForm::DrawDataGridConcValues()
{
    // Without a flowpath template there is nothing to fill.
    if (FlowpathTemplateID == kNoID || FlowpathTemplateID.isEmpty())
        return;
    FillCvsXSeriesValues(SeriesCount, StationCount, Series, ChartConcUnitID, Stations);
    // The tracer window also builds corrected points from the tracer and, when set, the
    // organic-halogen content.
    if (IsTracer)
        FillCorrectedDataPoints(SeriesCount, StationCount, Series, OrganicHalogen, Chart, TracerID, ChartConcUnitID,
                                Stations);
    // Corrected texts are shown only in the tracer window with "Corrected-C" chosen.
    DrawFlowpathDataGridConcTexts(IsTracer && DataGridOption == 2);
}

// ============================================================== rates

void TFO_RateForm::Pg_RatesShow()
{
    DrawFlowpathRatesGrid();
}

bool TFO_RateForm::DrawFlowpathRatesGrid()
{
    // RegressionValid is reset first, so the chart draws a line only for a series regressed in
    // this pass.
    RegressionValid.fill(false);
    if (SeriesCount < 1) {
        ResetGrid(FlowpathRatesGrid, 0, 0, 100);
        return true;
    }
    // The Buscheck table's Vc column is copied from the well pair table, so that table, which
    // redraws the Koc and data tables, is drawn first.
    if (IsTracer) {
        DrawKocGrid();
        DrawDataGrid();
    } else {
        DrawWellPairRatesGrid();
    }
    // Eight columns; row 0 titles, row 1 units, series s in row s + 1.
    ResetGrid(FlowpathRatesGrid, 8, SeriesCount + 2, 100);
    const char* titles[] = {"Monitoring", "Chemical", "Vc", "Slope", "Intercept", "R^2", "Rate", "Half-Life"};
    for (int c = 0; c < 8; ++c)
        SetCell(FlowpathRatesGrid, c, 0, QString::fromLatin1(titles[c]));
    SetCell(FlowpathRatesGrid, 0, 1, QStringLiteral("Event"));
    SetCell(FlowpathRatesGrid, 6, 1, QStringLiteral("(") + RatesRateComboBox->currentText().trimmed() + QStringLiteral(")"));
    SetCell(FlowpathRatesGrid, 7, 1,
            QStringLiteral("(") + RatesHalfLifeComboBox->currentText().trimmed() + QStringLiteral(")"));
    if (!IsTracer)
        SetCell(FlowpathRatesGrid, 2, 1, QStringLiteral("(") + VelocityUnitsText() + QStringLiteral(")"));
    for (int s = 1; s <= SeriesCount; ++s) {
        SetCell(FlowpathRatesGrid, 0, s + 1, Series[s].EventID != kNoID ? Cell(DataGrid, s + 1, 0) : kUndefined);
        SetCell(FlowpathRatesGrid, 1, s + 1, Series[s].ChemicalID != kNoID ? Cell(DataGrid, s + 1, 1) : kUndefined);
    }
    // The tracer window needs a tracer; the titles and names are drawn but false tells
    // RefreshChart to blank the chart.
    if (IsTracer && TracerID == kNoID) {
        ShowMessage(QStringLiteral("ERROR - you must select a Tracer chemical before proceeding."));
        return false;
    }
    if (IsTracer)
        for (int s = 1; s <= SeriesCount; ++s)
            for (int k = 1; k <= AbscissaCount; ++k)
                Series[s].ConcTexts[size_t(k)] = Series[s].SourceConcTexts[size_t(k)];
    const double alpha = Dispersivity;
    for (int s = 1; s <= SeriesCount; ++s) {
        const int row = s + 1;
        const TgChartSeriesSpec& ser = Series[s];
        const double vcs = Vc[size_t(s)];
        if (IsTracer)
            SetCell(FlowpathRatesGrid, 2, row, vcs > 0 ? FloatToText7(vcs) : kUndefined);
        else
            SetCell(FlowpathRatesGrid, 2, row, Cell(WellPairGrid, 2, row));
        // A row is regressed only for a defined, shown series with a positive Vc, and in the
        // Buscheck window a positive dispersivity.
        const bool go = ser.Defined && ser.Show && vcs > 0 && (IsTracer || alpha > 0);
        if (!go) {
            for (int c = 3; c <= 7; ++c)
                SetCell(FlowpathRatesGrid, c, row, kNA);
            continue;
        }
        const double vc =
            ConvertVelocityValue(VelocityLengthUnitID, VelocityTimeUnitID, ChartLengthUnitID, RateUnitID, vcs);
        double r2 = -1.0, slope = -1.0, intercept = -1.0;
        // The tracer regression also gets Vc and the units so it can work in travel time.
        int code = RegressionDone;
        if (IsTracer)
            CalcRegressionCoefficients(Series, SeriesCount, AbscissaCount, s, r2, slope, intercept, AbscissaValues,
                                       code, Vc, VelocityLengthUnitID, VelocityTimeUnitID, ChartLengthUnitID,
                                       TravelTimeUnitID);
        else
            CalcRegressionCoefficients(Series, SeriesCount, AbscissaCount, s, r2, slope, intercept, AbscissaValues,
                                       code);
        // A failed regression is reported for the series and its row shows n/a, without stopping
        // the other rows.
        if (code != RegressionDone) {
            ShowMessage((code == RegressionNoPoint ? QStringLiteral("There were no data points for Series = ")
                                                   : QStringLiteral("ERROR occurred in Regression calculations for Series = ")) +
                        ser.Title.trimmed() + QStringLiteral(": TrendUtils.CalcRegressionCoefficients."));
            for (int c = 3; c <= 7; ++c)
                SetCell(FlowpathRatesGrid, c, row, kNA);
            continue;
        }
        RegressionValid[size_t(s)] = true;
        SetCell(FlowpathRatesGrid, 3, row, FloatToText7(slope));
        SetCell(FlowpathRatesGrid, 4, row, FloatToText7(intercept));
        // An r² of -1 is shown as undefined.
        SetCell(FlowpathRatesGrid, 5, row, r2 == -1.0 ? kUndefined : FloatToText7(r2));
        QString rate = kUndefined, half = kUndefined;
        if (vc > 0) {
            if (IsTracer) {
                const double k = TracerRateFromSlope(RateUnitID, TravelTimeUnitID, slope);
                rate = FloatToText7(k);
                half = FloatToText5(GetDegradationHalfLife(k));
            } else if (2.0 * alpha * slope <= 1.0) {
                const double k = BuscheckRateFromSlope(vc, alpha, slope);
                rate = FloatToText7(k);
                half = FloatToText5(GetDegradationHalfLife(k));
            }
        }
        SetCell(FlowpathRatesGrid, 6, row, rate);
        SetCell(FlowpathRatesGrid, 7, row, half);
    }
    return true;
}

// ============================================================== chart

void TFO_RateForm::Pg_ChartShow()
{
    RegenerateAllChartParams();
    // Regenerate is cleared after the chart parameters are rebuilt.
    Regenerate = false;
    RegenerateRegressionLineParams();
    RefreshChart();
}

// Reads the slope and intercept back from the flowpath table's text; -1e30 in either means no
// line, and RefreshChart keeps the series only when both exceed -1e29.
void TFO_RateForm::RegressionCoefficients(double& Slope, double& Intercept)
{
    Slope = Intercept = -1e30;
    const int r = RegressionSeries;
    if (r < 1 || r > SeriesCount || !RegressionValid[size_t(r)]) {
        SlopeEditBox->setText(kUndefined);
        InterceptEditBox->setText(kUndefined);
        return;
    }
    const QString st = Cell(FlowpathRatesGrid, 3, r + 1), it = Cell(FlowpathRatesGrid, 4, r + 1);
    SlopeEditBox->setText(st);
    InterceptEditBox->setText(it);
    double v = 0;
    bool bad = false;
    if (TryStrToFloat(st.trimmed(), v))
        Slope = v;
    else
        bad = true;
    if (TryStrToFloat(it.trimmed(), v))
        Intercept = v;
    else
        bad = true;
    if (bad)
        ShowMessage(QStringLiteral("ERROR: Invalid regression coefficients; ") +
                    (IsTracer ? QStringLiteral("FO_Tracer") : QStringLiteral("FO_Buschek")) +
                    QStringLiteral(".RefreshChart."));
}

void TFO_RateForm::ConvertPointsToTravelTime(double& XMin, double& XMax)
{
    ConvertSeriesDistanceToTravelTime(SeriesCount, Series, VelocityLengthUnitID, VelocityTimeUnitID, ChartLengthUnitID,
                                      TravelTimeUnitID, Vc, XMin, XMax);
}

void TFO_RateForm::RefreshChart()
{
    TPaintMessages& messages = PaintBox->Messages();
    // While the watched flag is set the stored picture is marked invalid and only a repaint is
    // asked for.
    if (WatchedFlagSet()) {
        Stored.Valid = false;
        PaintBox->update();
        return;
    }
    {
        // Messages raised while computing are held by the scope and shown after it ends.
        TPaintMessageScope scope(messages);
        Stored.Chart = Chart;
        Stored.Legend = Legend;
        Stored.Blank = false;
        // The bounds start inverted so the first point sets them.
        Stored.XMin = Stored.YMin = 1e30;
        Stored.XMax = Stored.YMax = 1e-30;
        double slope = -1e30, intercept = -1e30;
        bool drawn = true;
        ComputeSeriesValues();
        // The tracer window always needs the rates table, whose result can blank the chart; the
        // Buscheck window draws it only when a regression line is wanted.
        if (IsTracer) {
            if (SeriesCount > 0)
                drawn = DrawFlowpathRatesGrid();
        } else if (RegressionSeries > 0) {
            DrawFlowpathRatesGrid();
        }
        if (!drawn) {
            Stored.Blank = true;
        } else {
            DefineChartSeriesValues(SeriesCount, AbscissaCount, Stored.Chart, Series, ChartConcUnitID, AbscissaValues,
                                    Stored.XMin, Stored.YMin, Stored.XMax, Stored.YMax, Stored.Chart);
            if (IsTracer)
                ConvertPointsToTravelTime(Stored.XMin, Stored.XMax);
            RegressionCoefficients(slope, intercept);
        }
        // The stored series is 0 unless both coefficients were read.
        Stored.RegressionSeries = slope > -1e29 && intercept > -1e29 ? RegressionSeries : 0;
        Stored.RegressionK = slope;
        Stored.RegressionC0 = intercept;
        Stored.RegressionColor = RegressionColor;
        Stored.RegressionWidth = RegressionWidth;
        Stored.RegressionStyle = RegressionStyle;
        Stored.Valid = true;
    }
    messages.ShowPending();
    PaintBox->update();
}

// The chart is refreshed before printing, so a blank chart prints nothing, and again after, so the
// screen shows the current state.
void TFO_RateForm::HM_PrintChartClick()
{
    RefreshChart();
    if (Stored.Blank)
        return;
    TgChart chart = Chart;
    TgChartLegend legend = Legend;
    std::function<void(double&, double&)> hook;
    if (IsTracer)
        hook = [this](double& xMin, double& xMax) { ConvertPointsToTravelTime(xMin, xMax); };
    PrintChartToPrinter(*Printer, chart, legend, SeriesCount, AbscissaCount, Series, ChartConcUnitID, AbscissaValues,
                        Stored.RegressionSeries, Stored.RegressionK, Stored.RegressionC0, RegressionColor,
                        RegressionWidth, RegressionStyle, hook);
    RefreshChart();
}

// ============================================================== regression line

void TFO_RateForm::FillRegressionSeriesComboBox()
{
    // The series combo is refilled silently and its items copied, so both list the same series.
    const QSignalBlocker b(RegressionSeriesComboBox);
    RegressionSeriesComboBox->clear();
    {
        const QSignalBlocker b2(SeriesComboBox);
        FillSeriesComboBox();
    }
    CopyComboBoxItems(SeriesComboBox, RegressionSeriesComboBox);
    // A lone "NONE DEFINED" item is selected and no "none" item is added.
    if (RegressionSeriesComboBox->count() == 1 &&
        RegressionSeriesComboBox->itemText(0).toUpper() == QStringLiteral("NONE DEFINED")) {
        RegressionSeriesComboBox->setCurrentIndex(0);
        return;
    }
    // "none" is always the last item; RegressionSeries 0 selects it.
    RegressionSeriesComboBox->addItem(QStringLiteral("none"));
    int k = -1;
    if (RegressionSeries == 0) {
        k = RegressionSeriesComboBox->count() - 1;
    } else {
        // The loop stops before "none"; a series number not found leaves the combo with no
        // selection.
        for (int i = 0; i + 1 < RegressionSeriesComboBox->count(); ++i)
            if (GetSeriesNumberFromItem(RegressionSeriesComboBox->itemText(i)) == RegressionSeries)
                k = i;
    }
    RegressionSeriesComboBox->setCurrentIndex(k);
}

void TFO_RateForm::RegressionSeriesComboBoxChange(int index)
{
    if (index < 0)
        return;
    const QString text = RegressionSeriesComboBox->itemText(index);
    // "NONE DEFINED" or the last item ("none") turns the line off; a number outside 1..SeriesCount
    // does too.
    if (text.toUpper() == QStringLiteral("NONE DEFINED") || index == RegressionSeriesComboBox->count() - 1)
        RegressionSeries = 0;
    else
        RegressionSeries = GetSeriesNumberFromItem(text);
    if (RegressionSeries < 0 || RegressionSeries > SeriesCount)
        RegressionSeries = 0;
    SetRegressionLineComponentVisibility();
    RefreshChart();
}

// The line settings and coefficient boxes are shown only while a series is chosen.
void TFO_RateForm::SetRegressionLineComponentVisibility()
{
    const bool on = RegressionSeries > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{RegressionLineColorPanel, RegressionLineStyleComboBox,
                                                       SB_LineWeightUp2, SB_LineWeightDown2, SlopeEditBox,
                                                       InterceptEditBox})
        w->setVisible(on);
    for (const char* name : {"SlopeLabel", "InterceptLabel"})
        if (auto* l = RegressionLineGroupBox->findChild<QLabel*>(QString::fromLatin1(name)))
            l->setVisible(on);
}

void TFO_RateForm::RegenerateRegressionLineParams()
{
    FillRegressionSeriesComboBox();
    SetRegressionLineComponentVisibility();
    SetPanelColor(RegressionLineColorPanel, RegressionColor);
    const QSignalBlocker b(RegressionLineStyleComboBox);
    RegressionLineStyleComboBox->clear();
    // Styles are listed 1..LineStyleCount and RegressionStyle is 1-based.
    for (int i = 1; i <= LineStyleCount; ++i)
        RegressionLineStyleComboBox->addItem(LineStyleNames[size_t(i)]);
    RegressionLineStyleComboBox->setCurrentIndex(RegressionStyle - 1);
    // The buttons are disabled at the width limits 1 and MaxLineWeight.
    SB_LineWeightDown2->setEnabled(RegressionWidth > 1);
    SB_LineWeightUp2->setEnabled(RegressionWidth < MaxLineWeight);
}

void TFO_RateForm::RegressionLineColorPanelClick()
{
    // Only a chosen colour marks the chart modified; the chart is redrawn either way.
    if (ChooseColor(RegressionColor)) {
        SetPanelColor(RegressionLineColorPanel, RegressionColor);
        RegressionLineStyleComboBox->update();
        Modified = true;
    }
    RefreshChart();
}

void TFO_RateForm::ChangeRegressionLineWeight(int step)
{
    // The width stays in 1..MaxLineWeight, so a step down from 1 leaves it at 1.
    RegressionWidth = std::clamp(RegressionWidth + step, 1, MaxLineWeight);
    SB_LineWeightDown2->setEnabled(RegressionWidth > 1);
    SB_LineWeightUp2->setEnabled(RegressionWidth < MaxLineWeight);
    RegressionLineStyleComboBox->update();
    Modified = true;
    RefreshChart();
}

// The regression line follows its series through deletes and moves.
void TFO_RateForm::DeleteBtnClick()
{
    // The deleted series' number is kept because the frame changes CurrentSeries; a line on series
    // 3 moves to 2 when series 1 is deleted, and a line on the deleted series goes away.
    const int k = CurrentSeries;
    TChartWindowFrame::DeleteBtnClick();
    if (k >= 1 && RegressionSeries == k)
        RegressionSeries = 0;
    else if (k >= 1 && RegressionSeries > k)
        --RegressionSeries;
}

void TFO_RateForm::SB_UpClick()
{
    // The line's series follows the swap only when the frame actually moved the current series up
    // one place.
    const int k = CurrentSeries;
    TChartWindowFrame::SB_UpClick();
    if (CurrentSeries == k - 1) {
        if (RegressionSeries == k)
            RegressionSeries = k - 1;
        else if (RegressionSeries == k - 1)
            RegressionSeries = k;
    }
}

void TFO_RateForm::SB_DownClick()
{
    // Likewise for a move down: series k and k + 1 trade places.
    const int k = CurrentSeries;
    TChartWindowFrame::SB_DownClick();
    if (CurrentSeries == k + 1) {
        if (RegressionSeries == k)
            RegressionSeries = k + 1;
        else if (RegressionSeries == k + 1)
            RegressionSeries = k;
    }
}

// ============================================================== exports

bool TFO_RateForm::ExportGrid(int which)
{
    // Titles are indexed by which, 1 to 4; index 0 is unused.
    static const char* titles[] = {"", "Export Chemical Velocities Table", "Export Well Pair Table",
                                   "Export Series Concentrations Table", "Export Series Rates Table"};
    QString name;
    bool ok = false;
    GetFileNameFromSaveDialog(name, ok, ExportDialog, QString::fromLatin1(titles[which]), QStringLiteral("txt"),
                              QStringLiteral("Table (*.txt)|*.txt|All Files (*.*)|*.*"), RV_LastCvsXChartExportTable);
    // A cancelled dialog exports nothing.
    if (!ok)
        return false;
    WaitCursor wait;
    // Each table is redrawn before it is written, so the file matches the current inputs.
    QTableWidget* grid = DataGrid;
    switch (which) {
    case 1:
        DrawKocGrid();
        grid = KocGrid;
        break;
    case 2:
        DrawWellPairRatesGrid();
        grid = WellPairGrid;
        break;
    case 3: DrawDataGrid(); break;
    default:
        DrawFlowpathRatesGrid();
        grid = FlowpathRatesGrid;
        break;
    }
    // The velocity unit cells are rewritten last, after the redraw.
    SetVelocityUnitSpecificLabelCaptions();
    return ExportStringGrid(name, grid);
}

// ============================================================== chart file

void TFO_RateForm::WriteChartFile(TTextWriter& F)
{
    // Both windows write the chart and series first; the tracer window then adds its tracer,
    // travel time, halogen and data options, the Buscheck window its dispersivity.
    WriteCvsXChartFile(F, Chart, Legend, Series, SeriesCount, FlowpathTemplateID, ChemTemplateID, ChartConcUnitID,
                       ChartLengthUnitID);
    if (IsTracer)
        WriteTracerSettings(F, VelocityMode, RegressionSeries, Foc, BulkDensity, TotalPorosity, V, K, Gradient,
                            Porosity, Discharge, RegressionWidth, RegressionStyle, IncludeRetardation, ReservedFlag,
                            OrganicHalogen, VelocityLengthUnitID, VelocityTimeUnitID, RateUnitID, HalfLifeUnitID,
                            TravelTimeUnitID, TracerID, RegressionColor, DataGridOption);
    else
        WriteBuschekSettings(F, VelocityMode, RegressionSeries, Foc, BulkDensity, TotalPorosity, Dispersivity, V, K,
                             Gradient, Porosity, Discharge, RegressionWidth, RegressionStyle, IncludeRetardation,
                             VelocityLengthUnitID, VelocityTimeUnitID, RateUnitID, HalfLifeUnitID, RegressionColor);
}

bool TFO_RateForm::ReadChartFile(TTextReader& F)
{
    // Dispersivity is static, so it is saved before the file can overwrite it.
    const double keptDispersivity = Dispersivity;
    // The rate variables are reset first, so values a file lacks start unset.
    InitializeRateVariables();
    ReadCvsXChartFile(F, Chart, Legend, Series, SeriesCount, FlowpathTemplateID, ChemTemplateID, ChartConcUnitID,
                      ChartLengthUnitID);
    // A chart part that could not be read stops before the rate settings.
    if (TableOpenError)
        return false;
    if (IsTracer)
        ReadTracerSettings(F, Foc, BulkDensity, TotalPorosity, V, K, Gradient, Porosity, Discharge, VelocityMode,
                           RegressionSeries, RegressionWidth, RegressionStyle, IncludeRetardation, ReservedFlag,
                           OrganicHalogen, VelocityLengthUnitID, VelocityTimeUnitID, RateUnitID, HalfLifeUnitID,
                           TravelTimeUnitID, TracerID, RegressionColor, DataGridOption);
    else
        ReadBuschekSettings(F, Foc, BulkDensity, TotalPorosity, Dispersivity, V, K, Gradient, Porosity, Discharge,
                            VelocityMode, RegressionSeries, RegressionWidth, RegressionStyle, IncludeRetardation,
                            VelocityLengthUnitID, VelocityTimeUnitID, RateUnitID, HalfLifeUnitID, RegressionColor);
    if (TableOpenError) {
        Dispersivity = keptDispersivity;  // a refused file leaves the program's value
        return false;
    }
    // A regression series the chart does not hold draws no line.
    if (RegressionSeries < 0 || RegressionSeries > SeriesCount)
        RegressionSeries = 0;
    // Out-of-range values from a file fall back: a velocity mode to typed V, the data option to
    // measured, and width and style clamped into their lists.
    if (VelocityMode < VelocityFromKin || VelocityMode > VelocityTyped)
        VelocityMode = VelocityTyped;
    if (DataGridOption < 1 || DataGridOption > 2)
        DataGridOption = 1;
    RegressionWidth = std::clamp(RegressionWidth, 1, MaxLineWeight);
    RegressionStyle = std::clamp(RegressionStyle, 1, LineStyleCount);
    return true;
}

void TFO_RateForm::ModifyFormComponentsForOpenedChart()
{
    // The frame's part runs first; the template, chemical and event combos are then refilled with
    // series events off before the IDs are checked and the values computed.
    TChartWindowFrame::ModifyFormComponentsForOpenedChart();
    WaitCursor wait;
    {
        // The id read from the file is kept, since refilling the combos can replace
        // FlowpathTemplateID.
        const QString wanted = FlowpathTemplateID;
        FillStnTemplateComboBox();
        SelectReadTemplate(wanted, FlowpathTemplateID,
                           {StnTemplateComboBox, ChartStnTemplateComboBox, RatesStnTemplateComboBox});
        FillChemTemplateComboBox();
    }
    ShowChartUnits(true);
    TurnSeriesComponentEventsOff();
    FillChemicalComboBox();
    FillEventComboBox();
    TurnSeriesComponentEventsOn();
    CheckChemIDsForAllSeries();
    CheckEventIDsForAllSeries();
    ComputeSeriesValues();
    EndOpenedChart();
    // The rate window's own controls are set last, from the values just read.
    ModifyFormComponentsForOpenedFO_Buschek();
}

void TFO_RateForm::ModifyFormComponentsForOpenedFO_Buschek()
{
    // The tracer combos and halogen boxes are refilled only in the tracer window.
    if (IsTracer) {
        FillTracerComboBoxes();
        SetOrganicHalogenCheckBox();
    }
    RegenerateRegressionLineParams();
    SetRetardationCheckBoxes();
    FillTimeUnitsComboBoxes();
    FillVelocityLengthUnitsComboBox();
    SetVelocityUnitSpecificLabelCaptions();
    SetDistanceUnitSpecificLabelCaptions();
    SetFocEditBoxes();
    SetDispersivityEditBoxes();
    {
        const QSignalBlocker b(WellPairNDComboBox);
        // The ND and "Show" combos are set silently from the read values, so their handlers do not
        // redraw.
        WellPairNDComboBox->setCurrentIndex(NDComboBox->currentIndex());
    }
    {
        const QSignalBlocker b(DataGridConcOptionsComboBox);
        DataGridConcOptionsComboBox->setCurrentIndex(DataGridOption - 1);
    }
    FillWellPairComboBoxes();
    // The tables are emptied; each is drawn again when its page is shown.
    for (QTableWidget* g : {KocGrid, WellPairGrid, DataGrid, FlowpathRatesGrid})
        ResetGrid(g, 0, 0, 100);
}
