/*
 * Runs the property window of a radial diagram set: nine tabbed pages whose controls edit the
 * global axis, series, symbol, legend and map settings, the first eight each beside a legend panel
 * that draws one station's diagram. Numeric boxes store their values through leave-checks made by
 * NumberBox, and the other controls through signal handlers; both write the global specs and then
 * call Modified, which flags the set as changed and repaints the legends. The Fill methods copy
 * the globals back into the controls with signals blocked, so refilling never runs a handler.
 * OpenPropertyForm builds the window and fills every page without changing the modified flag.
 * RegisterPropertyFormCommands exposes the commands and wraps the project editors' removal hooks
 * so that they refill the open window.
 */
#include "PropertyForm.h"

#include "AxesListForm.h"
#include "DiagramFileCommands.h"
#include "LegendUtils.h"
#include "RangeSelectionForm.h"
#include "KaldorinModelSeriesForm.h"
#include "ReplaceSeriesForm.h"
#include "RoundsListForm.h"
#include "StationsListForm.h"
#include "StnLabelForm.h"
#include "TitleTextBoxForm.h"

#include "CheckOnLeaving.h"
#include "ChartControls.h"
#include "ComboItemDrawing.h"
#include "Commands.h"
#include "DiagramProperties.h"
#include "DialogSeam.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "PropertyUtilityHooks.h"
#include "Units.h"
#include "WaitCursor.h"

#include <DbfTable.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// The single open property window. QPointer turns null when the widget is destroyed, and the
// destructor also clears it, so callers test it before use.
QPointer<TPropertyForm> PropertyForm;

namespace {

// Fixed width of the controls column on every page. The Map page's switches use it too, so they
// line up with the other pages.
constexpr int kControlsWidth = 330;

QString Real(double v)
{
    return FloatToStr(v);
}

// General format with 10 (6) significant digits.
QString Sig(double v, int digits)
{
    return FloatToStrF(v, ffGeneral, digits, 0);
}

QLabel* Label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

QToolButton* SpeedButton(const char* name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

QCheckBox* Check(const char* name, const QString& text, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

// Count boxes only display numbers. They are read-only and get no focus, so Tab skips them and
// CommitPages never has to check them.
QLineEdit* ReadOnlyBox(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    SetEditReadOnly(e, true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMaximumWidth(60);
    return e;
}

// An axis has a chemical when its trimmed ChemID is not what IsNoID treats as no ID. Range
// selection and the axis label both depend on this test.
bool HasChemical(const TAxisSpec& a)
{
    return !IsNoID(a.ChemID.trimmed());
}

// Axes with a chemical are listed by AxisName and the others by AxisTitle. The same text goes into
// every axis combo and the reference-axis combo.
QString AxisLabel(const TAxisSpec& a)
{
    return HasChemical(a) ? a.AxisName : a.AxisTitle;
}

// Blocking the combo's signals lets the code select an item without running the handlers connected
// to it, which would otherwise write back into the specs.
void SelectSilently(QComboBox* c, int index)
{
    const QSignalBlocker block(c);
    c->setCurrentIndex(index);
}

void CheckSilently(QCheckBox* c, bool on)
{
    const QSignalBlocker block(c);
    c->setChecked(on);
}

// Item of a symbol's shape combo: 0..3 hollow, 4..7 solid, 8 none.
int ShapeItem(const TRDSymbolSpec& s)
{
    // A shape outside 1..SymbolShapeCount maps to the last item, None. Otherwise hollow shapes
    // come first and solid ones after them. For example, with four shapes, solid shape 2 gives 2 -
    // 1 + 4 = 5. SymbolShapeChange does the reverse mapping.
    if (s.Shape < 1 || s.Shape > SymbolShapeCount)
        return 2 * SymbolShapeCount;
    return s.Shape - 1 + (s.Solid ? SymbolShapeCount : 0);
}

int AxisCount()
{
    // NumDiagramAxes kept within 1..MaxDiagramAxes. Combos and Axis() therefore always have at
    // least one axis to show, even when none is defined.
    return std::clamp(NumDiagramAxes, 1, MaxDiagramAxes);
}

// Looks up the description of a group ID by the given index tag. It returns an empty string with
// found false when the table won't open or the trimmed ID isn't located. The table is closed only
// on the path where it was opened.
QString GroupName(const QString& table, const QString& tag, const QString& idField, const QString& descField,
                  const QString& id, bool& found)
{
    pd::DbfTable t;
    found = false;
    if (!OpenTableInProject(t, table, tag))
        return {};
    QString name;
    if (LocateField(t, idField, id.trimmed(), true)) {
        name = FieldTextTrimmed(t, descField);
        found = true;
    }
    t.close();
    return name;
}

} // namespace

// ------------------------------------------------------------ small widgets

TRDColorPanel::TRDColorPanel(QWidget* parent) : QFrame(parent)
{
    // A sunken colour swatch that acts as a button. It is filled from its palette because
    // autoFillBackground is on.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedSize(40, 20);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
}

void TRDColorPanel::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on an enabled panel emits clicked. Symbol panels that follow the line
    // colour are disabled, so they ignore clicks.
    if (event->button() == Qt::LeftButton && isEnabled())
        emit clicked();
}

// Number is the panel number, 1..8, given by WithLegend. Painting and clicks are handed to the
// form, which owns all the legend state.
TLegendPaintBox::TLegendPaintBox(TPropertyForm* form, int number, QWidget* parent)
    : QWidget(parent), Number(number), form_(form)
{
    setObjectName(QStringLiteral("LegendPaintBox%1").arg(number));
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::ArrowCursor);
}

void TLegendPaintBox::paintEvent(QPaintEvent*)
{
    form_->PaintLegendBox(this);
}

void TLegendPaintBox::mousePressEvent(QMouseEvent* event)
{
    // Only panels 2 to 5 accept a click that picks an axis. These sit on the Chemicals, Range,
    // Tick Marks and Length pages, and PaintLegendBox draws the axis highlight for the same
    // panels.
    if (event->button() == Qt::LeftButton && Number >= 2 && Number <= 5)
        form_->LegendAxisSelection(this, event->position().toPoint());
}

void TLegendPaintBox::contextMenuEvent(QContextMenuEvent* event)
{
    // Any panel opens the shared legend menu; the form remembers which box asked.
    form_->ShowLegendMenu(this, event->globalPos());
}

// ------------------------------------------------------------ building

TPropertyForm::TPropertyForm(QWidget* parent) : QWidget(parent)
{
    // Builds the file row, then the pages in tab order, then the legend menu. WA_DeleteOnClose
    // destroys the closed window, which also clears PropertyForm.
    setObjectName(QStringLiteral("PropertyForm"));
    setWindowTitle(QStringLiteral("KALDORIN Properties"));
    setAttribute(Qt::WA_DeleteOnClose);

    FileEditBox = new QLineEdit(this);
    FileEditBox->setObjectName(QStringLiteral("FileEditBox"));
    SetEditReadOnly(FileEditBox, true);
    FileEditBox->setFocusPolicy(Qt::NoFocus);
    SB_ProjectDatabase = SpeedButton("SB_ProjectDatabase", QStringLiteral("DB"), QStringLiteral("Project Database"), this);
    SB_RadialDiagramMap = SpeedButton("SB_RadialDiagramMap", QStringLiteral("Map"), QStringLiteral("Radial Diagram Map"), this);
    // The database and map buttons are created but kept hidden.
    SB_ProjectDatabase->hide();
    SB_RadialDiagramMap->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(Label(QStringLiteral("File:"), this));
    top->addWidget(FileEditBox, 1);
    top->addWidget(SB_ProjectDatabase);
    top->addWidget(SB_RadialDiagramMap);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Pages[p] holds the page at tab index p. Its object name is the title without spaces plus
    // "Page", so "Tick Marks" becomes "TickMarksPage".
    const auto addPage = [this](int p, QWidget* page, const char* title) {
        Pages[std::size_t(p)] = page;
        page->setObjectName(QString::fromLatin1(title).remove(' ') + QStringLiteral("Page"));
        PageControl->addTab(page, QString::fromLatin1(title));
    };
    // The order matters beyond the tabs. BuildLegendPage creates the Map page's switches
    // (mapPage_), and BuildMapPage only places them, so the Legend page must be built first.
    addPage(0, BuildGeneralPage(), "General");
    addPage(1, BuildChemicalsPage(), "Chemicals");
    addPage(2, BuildRangePage(), "Range");
    addPage(3, BuildTickMarksPage(), "Tick Marks");
    addPage(4, BuildLengthPage(), "Length");
    addPage(5, BuildSeriesLinesPage(), "Series Lines");
    addPage(6, BuildSeriesSymbolsPage(), "Series Symbols");
    addPage(7, BuildLegendPage(), "Legend");
    addPage(8, BuildMapPage(), "Map");
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(PageControl, 1);

    LegendPopupMenu = new QMenu(this);
    LegendPopupMenu->setObjectName(QStringLiteral("LegendPopupMenu"));
    // Menu commands run through RunAtCommandBoundary. Close shuts the MDI frame when the form sits
    // in one, so the frame goes with it; otherwise it closes the bare widget.
    connect(LegendPopupMenu->addAction(QStringLiteral("Printer Set&up")), &QAction::triggered, this,
            [this] { RunAtCommandBoundary([this] { PrinterSetupClick(); }); });
    connect(LegendPopupMenu->addAction(QStringLiteral("&Print")), &QAction::triggered, this,
            [this] { RunAtCommandBoundary([this] { PrintLegendClick(); }); });
    connect(LegendPopupMenu->addAction(QStringLiteral("E&xport")), &QAction::triggered, this,
            [this] { RunAtCommandBoundary([this] { ExportLegendClick(); }); });
    connect(LegendPopupMenu->addAction(QStringLiteral("&Close")), &QAction::triggered, this, [this] {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();
        else
            close();
    });
    // Publishes this window. The destructor clears the pointer only if it still points here.
    PropertyForm = this;
}

TPropertyForm::~TPropertyForm()
{
    if (PropertyForm == this)
        PropertyForm = nullptr;
}

// Every numeric box is checked when it is left. First the integer or real text check runs; then,
// unless the text still equals the text held on entry, the parsed number goes to store. store
// returns an empty string to accept, or a message that is passed back to the leave-check.
QLineEdit* TPropertyForm::NumberBox(const char* name, bool integer, std::function<QString(double)> store)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaximumWidth(90);
    const TLeaveCheck basic = integer ? IntegerBoxCheck() : RealBoxCheck();
    CheckOnLeaving(e, [e, basic, store](const QString& text) -> QString {
        const QString m = basic(text);
        if (!m.isEmpty())
            return m;
        // An unchanged box stores nothing.
        if (text == EnteredText(e))
            return {};
        return store(StrToFloat(text.trimmed()));
    });
    // On each keystroke, runs the matching integer or real Validate…OnExit with the text the box
    // held on entry. BuildRangePage replaces this handler for the range boxes.
    connect(e, &QLineEdit::textEdited, this, [e, integer] {
        if (integer)
            ValidateIntegerEditOnExit(e, EnteredText(e));
        else
            ValidateRealEditOnExit(e, EnteredText(e));
    });
    return e;
}

// k is the zero-based page index; the buttons are named ApplyBtn1 upward. Apply only commits the
// focused box through CommitPages, because the other boxes stored their values when they were
// left.
QPushButton* TPropertyForm::ApplyButton(int k)
{
    auto* b = new QPushButton(QStringLiteral("Apply"), this);
    b->setObjectName(QStringLiteral("ApplyBtn%1").arg(k + 1));
    ApplyButtons[std::size_t(k)] = b;
    connect(b, &QPushButton::clicked, this, [this] { CommitPages(); });
    return b;
}

// Puts the fixed-width controls beside a legend frame holding previous/next station buttons, a
// station combo and a paint box. These are stored at index panel (1..8), so slot 0 of those arrays
// is never filled here.
QWidget* TPropertyForm::WithLegend(QWidget* controls, int panel)
{
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);
    controls->setFixedWidth(kControlsWidth);
    row->addWidget(controls, 0, Qt::AlignTop);
    auto* legend = new QFrame(page);
    legend->setObjectName(QStringLiteral("LegendPanel%1").arg(panel));
    legend->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* col = new QVBoxLayout(legend);
    auto* bar = new QHBoxLayout;
    auto* prev = SpeedButton("SB_PrevStation", QStringLiteral("<"), QStringLiteral("Previous Station"), legend);
    auto* next = SpeedButton("SB_NextStation", QStringLiteral(">"), QStringLiteral("Next Station"), legend);
    auto* combo = new QComboBox(legend);
    combo->setObjectName(QStringLiteral("LegendStnComboBox%1").arg(panel));
    combo->setMinimumWidth(180);
    bar->addWidget(prev);
    bar->addWidget(next);
    bar->addWidget(combo);
    bar->addStretch();
    col->addLayout(bar);
    auto* box = new TLegendPaintBox(this, panel, legend);
    col->addWidget(box, 1);
    row->addWidget(legend, 1);
    LegendPanels[std::size_t(panel)] = legend;
    LegendStnComboBoxes[std::size_t(panel)] = combo;
    LegendPaintBoxes[std::size_t(panel)] = box;
    // Previous and next wrap around the station list. Activating the combo picks a station
    // directly; all eight combos and boxes follow LegendStationNo.
    connect(prev, &QToolButton::clicked, this, [this] { StepLegendStation(-1); });
    connect(next, &QToolButton::clicked, this, [this] { StepLegendStation(1); });
    connect(combo, &QComboBox::activated, this, [this](int i) { LegendStationChange(i); });
    return page;
}

// page is 1..4 (Chemicals to Length). The count box and list button are stored at index page,
// because slot 0 belongs to the General page. The axis combo is stored at page - 1, because
// General has none.
QWidget* TPropertyForm::CurrentAxisGroup(int page)
{
    auto* g = new QGroupBox(QStringLiteral("Current Axis"), this);
    auto* l = new QGridLayout(g);
    NumAxesEditBoxes[std::size_t(page)] = ReadOnlyBox("NumAxesEditBox", g);
    SB_AxesList[std::size_t(page)] = SpeedButton("SB_AxesList", QStringLiteral("..."), QStringLiteral("Edit Axes List"), g);
    connect(SB_AxesList[std::size_t(page)], &QToolButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { EditAxesList(); }); });
    auto* combo = new QComboBox(g);
    combo->setObjectName(QStringLiteral("AxisComboBox%1").arg(page));
    AxisComboBoxes[std::size_t(page - 1)] = combo;
    connect(combo, &QComboBox::activated, this, [this](int i) { AxisComboChange(i); });
    l->addWidget(Label(QStringLiteral("No. of Axes:"), g), 0, 0);
    l->addWidget(NumAxesEditBoxes[std::size_t(page)], 0, 1);
    l->addWidget(SB_AxesList[std::size_t(page)], 0, 2);
    l->addWidget(combo, 1, 0, 1, 3);
    return g;
}

// page is 1 or 2 (Series Lines, Series Symbols). Count boxes use slot page, slot 0 being the
// General page's; the series combos and Replace buttons use page - 1.
QWidget* TPropertyForm::CurrentSeriesGroup(int page)
{
    auto* g = new QGroupBox(QStringLiteral("Current Series"), this);
    auto* l = new QGridLayout(g);
    NumSeriesEditBoxes[std::size_t(page)] = ReadOnlyBox("NumSeriesEditBox", g);
    SB_SeriesList[std::size_t(page)] =
        SpeedButton("SB_SeriesList", QStringLiteral("..."), QStringLiteral("Edit Series List"), g);
    connect(SB_SeriesList[std::size_t(page)], &QToolButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { EditSeriesList(); }); });
    auto* combo = new QComboBox(g);
    combo->setObjectName(QStringLiteral("SeriesComboBox%1").arg(page));
    SeriesComboBoxes[std::size_t(page - 1)] = combo;
    connect(combo, &QComboBox::activated, this, [this](int i) { SeriesComboChange(i); });
    auto* replace = new QPushButton(QStringLiteral("Replace"), g);
    replace->setObjectName(QStringLiteral("ReplaceBtn%1").arg(page));
    replace->setToolTip(QStringLiteral("Replace a data series but keep the line, fill, and symbol properties"));
    ReplaceButtons[std::size_t(page - 1)] = replace;
    connect(replace, &QPushButton::clicked, this, [this] { RunAtCommandBoundary([this] { ReplaceClick(); }); });
    l->addWidget(Label(QStringLiteral("No. of Series:"), g), 0, 0);
    l->addWidget(NumSeriesEditBoxes[std::size_t(page)], 0, 1);
    l->addWidget(SB_SeriesList[std::size_t(page)], 0, 2);
    l->addWidget(combo, 1, 0, 1, 2);
    l->addWidget(replace, 1, 2);
    return g;
}

// Axis line colour, weight and style set here apply to every axis at once. Map Settings shows the
// station, series and axis counts with their list editors, the non-detect option and a hidden
// non-measured value.
QWidget* TPropertyForm::BuildGeneralPage()
{
    auto* c = new QWidget(this);
    auto* v = new QVBoxLayout(c);
    auto* lines = new QGroupBox(QStringLiteral("Axis Lines"), c);
    auto* ll = new QFormLayout(lines);
    AxisColorPanel = new TRDColorPanel(lines);
    AxisColorPanel->setObjectName(QStringLiteral("AxisColorPanel"));
    connect(AxisColorPanel, &TRDColorPanel::clicked, this, [this] { AxisColorClick(); });
    // The weight goes into all MaxDiagramAxes slots, not only the defined axes. The style combo is
    // then refilled at the current axis's style.
    AxisWeightEditBox = NumberBox("AxisWeightEditBox", true, [this](double w) {
        for (int i = 1; i <= MaxDiagramAxes; ++i)
            AxisSpecs[std::size_t(i)].LineWeight = w;
        FillLineStyleCombo(AxisStyleComboBox, Axis().LineStyle);
        Modified();
        return QString();
    });
    // Placeholder text shown until FillGeneralPage shows the current axis's weight.
    AxisWeightEditBox->setText(QStringLiteral("0"));
    AxisStyleComboBox = new QComboBox(lines);
    AxisStyleComboBox->setObjectName(QStringLiteral("AxisStyleComboBox"));
    // Draws the style samples in the current axis's colour at width 1. CurrentAxis is clamped here
    // because the delegate can paint while it is out of range.
    AxisStyleComboBox->setItemDelegate(new TLineStyleItemDelegate([] { return AxisSpecs[std::size_t(std::clamp(CurrentAxis, 1, MaxDiagramAxes))].Color; },
                                                                  [] { return 1; }, AxisStyleComboBox));
    connect(AxisStyleComboBox, &QComboBox::activated, this, [this](int i) { AxisStyleChange(i); });
    ll->addRow(Label(QStringLiteral("Color:"), lines), AxisColorPanel);
    ll->addRow(Label(QStringLiteral("Weight:"), lines), AxisWeightEditBox);
    ll->addRow(Label(QStringLiteral("Style:"), lines), AxisStyleComboBox);

    auto* map = new QGroupBox(QStringLiteral("Map Settings"), c);
    auto* ml = new QGridLayout(map);
    NumStationsEditBox = ReadOnlyBox("NumStationsEditBox", map);
    SB_StationsList = SpeedButton("SB_StationsList", QStringLiteral("..."), QStringLiteral("Edit Monitoring Stations List"), map);
    connect(SB_StationsList, &QToolButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { EditStationsList(); }); });
    NumSeriesEditBoxes[0] = ReadOnlyBox("NumSeriesEditBox", map);
    SB_SeriesList[0] = SpeedButton("SB_SeriesList", QStringLiteral("..."), QStringLiteral("Edit Series List"), map);
    connect(SB_SeriesList[0], &QToolButton::clicked, this, [this] { RunAtCommandBoundary([this] { EditSeriesList(); }); });
    NumAxesEditBoxes[0] = ReadOnlyBox("NumAxesEditBox", map);
    SB_AxesList[0] = SpeedButton("SB_AxesList", QStringLiteral("..."), QStringLiteral("Edit Axes List"), map);
    connect(SB_AxesList[0], &QToolButton::clicked, this, [this] { RunAtCommandBoundary([this] { EditAxesList(); }); });
    ml->addWidget(Label(QStringLiteral("No. of Stations:"), map), 0, 0);
    ml->addWidget(NumStationsEditBox, 0, 1);
    ml->addWidget(SB_StationsList, 0, 2);
    ml->addWidget(Label(QStringLiteral("No. of Series:"), map), 1, 0);
    ml->addWidget(NumSeriesEditBoxes[0], 1, 1);
    ml->addWidget(SB_SeriesList[0], 1, 2);
    ml->addWidget(Label(QStringLiteral("No. of Axes:"), map), 2, 0);
    ml->addWidget(NumAxesEditBoxes[0], 2, 1);
    ml->addWidget(SB_AxesList[0], 2, 2);
    NDOptionComboBox = new QComboBox(map);
    NDOptionComboBox->setObjectName(QStringLiteral("NDOptionComboBox"));
    // Item i is stored as NDflag i + 1. FillAxisPages copies NDflag into every axis.
    NDOptionComboBox->addItems({QStringLiteral("minimum axis value"), QStringLiteral("one-half MDL"), QStringLiteral("MDL")});
    connect(NDOptionComboBox, &QComboBox::activated, this, [this](int i) { NDOptionChange(i); });
    ml->addWidget(Label(QStringLiteral("Non-Detect Option:"), map), 3, 0);
    ml->addWidget(NDOptionComboBox, 3, 1, 1, 2);
    // The non-measured value changes the plotted concentrations, so the diagram values are flagged
    // as outdated as well as the set as modified.
    NMValueEditBox = NumberBox("NMValueEditBox", false, [this](double v) {
        NMConcValue = v;
        DiagramValuesOutdated = true;
        Modified();
        return QString();
    });
    auto* nmLabel = Label(QStringLiteral("Non-Measured Value:"), map);
    ml->addWidget(nmLabel, 4, 0);
    ml->addWidget(NMValueEditBox, 4, 1);
    // The non-measured row is built, stored and filled, but never shown.
    nmLabel->hide();
    NMValueEditBox->hide();
    v->addWidget(lines);
    v->addWidget(map);
    v->addWidget(ApplyButton(0), 0, Qt::AlignLeft);
    v->addStretch();
    return WithLegend(c, 1);
}

// The new-chemical combo stays disabled until FillAxisPages has loaded the project's chemical list
// into it.
QWidget* TPropertyForm::BuildChemicalsPage()
{
    auto* c = new QWidget(this);
    auto* v = new QVBoxLayout(c);
    v->addWidget(CurrentAxisGroup(1));
    auto* g = new QGroupBox(QStringLiteral("Select New Chemical for Axis"), c);
    auto* l = new QGridLayout(g);
    NewChemComboBox = new QComboBox(g);
    NewChemComboBox->setObjectName(QStringLiteral("NewChemComboBox"));
    NewChemComboBox->setEnabled(false);
    connect(NewChemComboBox, &QComboBox::activated, this, [this](int i) { NewChemicalChange(i); });
    ConcUnitsComboBox = new QComboBox(g);
    ConcUnitsComboBox->setObjectName(QStringLiteral("ConcUnitsComboBox"));
    connect(ConcUnitsComboBox, &QComboBox::activated, this, [this](int i) { ConcUnitsChange(i); });
    // The parsed number is ignored. GetAngleFromEdit reads the box into the current axis's angle,
    // and SetEditAngle then rewrites the box from the stored angle.
    AngleEditBox = NumberBox("AngleEditBox", false, [this](double) {
        GetAngleFromEdit(AngleEditBox, Axis().Angle, InputErrorFlag);
        SetEditAngle(AngleEditBox, Axis().Angle);
        Modified();
        return QString();
    });
    SB_RecalcAngles = SpeedButton("SB_RecalcAngles", QStringLiteral("Re-calc"),
                                  QStringLiteral("Re-calculate angles based on first axis angle"), g);
    connect(SB_RecalcAngles, &QToolButton::clicked, this, [this] { RecalcAnglesClick(); });
    l->addWidget(Label(QStringLiteral("New Chemical:"), g), 0, 0);
    l->addWidget(NewChemComboBox, 0, 1, 1, 2);
    l->addWidget(Label(QStringLiteral("Concentration Units:"), g), 1, 0);
    l->addWidget(ConcUnitsComboBox, 1, 1, 1, 2);
    l->addWidget(Label(QStringLiteral("Axis Angle (0 to 360):"), g), 2, 0);
    l->addWidget(AngleEditBox, 2, 1);
    l->addWidget(SB_RecalcAngles, 2, 2);
    v->addWidget(g);
    v->addWidget(ApplyButton(1), 0, Qt::AlignLeft);
    v->addStretch();
    return WithLegend(c, 2);
}

QWidget* TPropertyForm::BuildRangePage()
{
    auto* c = new QWidget(this);
    auto* v = new QVBoxLayout(c);
    v->addWidget(CurrentAxisGroup(2));
    auto* g = new QGroupBox(QStringLiteral("Min/Max Range"), c);
    auto* l = new QGridLayout(g);
    // Both range boxes go through ExitMin or ExitMax, which check the minimum and maximum texts
    // together rather than each alone.
    MinRangeEditBox = NumberBox("MinRangeEditBox", false, [this](double v) { return ExitMin(v); });
    MaxRangeEditBox = NumberBox("MaxRangeEditBox", false, [this](double v) { return ExitMax(v); });
    // While typing, only a measured property is checked.
    for (QLineEdit* e : {MinRangeEditBox, MaxRangeEditBox}) {
        // Removes NumberBox's keystroke handler; disconnect with a null slot drops every
        // textEdited connection to this form. The replacement validates only when the current
        // axis's project chemical has parameter ID "00003".
        disconnect(e, &QLineEdit::textEdited, this, nullptr);
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            const int k = GetProjectChemicalIndex(Axis().ChemID.trimmed());
            if (k >= 1 && ProjChemParamID[std::size_t(k)].trimmed() == QLatin1String("00003"))
                ValidateRealEditOnExit(e, EnteredText(e));
        });
    }
    SB_RangeSelection = SpeedButton("SB_RangeSelection", QStringLiteral("..."), QStringLiteral("Min/Max Range Selection"), g);
    connect(SB_RangeSelection, &QToolButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { RangeSelectionClick(); }); });
    l->addWidget(Label(QStringLiteral("Minimum:"), g), 0, 0);
    l->addWidget(MinRangeEditBox, 0, 1);
    l->addWidget(SB_RangeSelection, 0, 2, 2, 1);
    l->addWidget(Label(QStringLiteral("Maximum:"), g), 1, 0);
    l->addWidget(MaxRangeEditBox, 1, 1);
    auto* o = new QGroupBox(QStringLiteral("Options"), c);
    auto* ol = new QVBoxLayout(o);
    LogScaleCheckBox = Check("LogScaleCheckBox", QStringLiteral("Log Scale"), o);
    ReverseCheckBox = Check("ReverseCheckBox", QStringLiteral("Reverse Order"), o);
    connect(LogScaleCheckBox, &QCheckBox::clicked, this, [this] { RunAtCommandBoundary([this] { LogScaleClick(); }); });
    connect(ReverseCheckBox, &QCheckBox::clicked, this, [this] { ReverseOrderClick(); });
    ol->addWidget(LogScaleCheckBox);
    ol->addWidget(ReverseCheckBox);
    v->addWidget(g);
    v->addWidget(o);
    v->addWidget(ApplyButton(2), 0, Qt::AlignLeft);
    v->addStretch();
    return WithLegend(c, 3);
}

QWidget* TPropertyForm::BuildTickMarksPage()
{
    auto* c = new QWidget(this);
    auto* v = new QVBoxLayout(c);
    v->addWidget(CurrentAxisGroup(3));
    // Builds the major group and then the minor group with the same layout. Each closure captures
    // major to choose which field of the current axis it writes.
    for (bool major : {true, false}) {
        auto* g = new QGroupBox(major ? QStringLiteral("Major Ticks") : QStringLiteral("Minor Ticks"), c);
        auto* l = new QGridLayout(g);
        auto* show = Check(major ? "MajorTicksCheckBox" : "MinorTicksCheckBox", QStringLiteral("Show"), g);
        auto* unit = NumberBox(major ? "MajorUnitEditBox" : "MinorUnitEditBox", false, [this, major](double u) {
            // Written as !(u > 0) so that zero, negative and NaN units are all refused with the
            // message.
            if (!(u > 0))
                return QStringLiteral("The tick unit must be greater than zero.");
            (major ? Axis().MajorUnit : Axis().MinorUnit) = u;
            Modified();
            return QString();
        });
        auto* length = NumberBox(major ? "MajorLengthEditBox" : "MinorLengthEditBox", false, [this, major](double p) {
            // The sign tells whether the ticks are shown: hidden ones keep a negative length.
            TAxisSpec& a = Axis();
            // The box holds a percentage of the reference axis length. For example, 5 % of a
            // 200-unit reference gives 10, stored as -10 while those ticks are hidden.
            const double length = std::fabs(p / 100 * RefLength());
            const bool shown = major ? a.ShowMajorTicks : a.ShowMinorTicks;
            (major ? a.MajorTickLength : a.MinorTickLength) = shown ? length : -length;
            Modified();
            return QString();
        });
        // Each show box calls its own handler, which flips the sign of the tick length.
        connect(show, &QCheckBox::clicked, this, [this, major] { major ? MajorShowClick() : MinorShowClick(); });
        l->addWidget(show, 0, 0, 1, 2);
        l->addWidget(Label(QStringLiteral("Unit:"), g), 1, 0);
        l->addWidget(unit, 1, 1);
        l->addWidget(Label(QStringLiteral("Length (%):"), g), 2, 0);
        l->addWidget(length, 2, 1);
        (major ? MajorTicksCheckBox : MinorTicksCheckBox) = show;
        (major ? MajorUnitEditBox : MinorUnitEditBox) = unit;
        (major ? MajorLengthEditBox : MinorLengthEditBox) = length;
        v->addWidget(g);
    }
    v->addWidget(ApplyButton(3), 0, Qt::AlignLeft);
    v->addStretch();
    return WithLegend(c, 4);
}

QWidget* TPropertyForm::BuildLengthPage()
{
    auto* c = new QWidget(this);
    auto* v = new QVBoxLayout(c);
    auto* r = new QGroupBox(QStringLiteral("Reference Axis"), c);
    auto* rl = new QGridLayout(r);
    RefAxisComboBox = new QComboBox(r);
    RefAxisComboBox->setObjectName(QStringLiteral("RefAxisComboBox"));
    connect(RefAxisComboBox, &QComboBox::activated, this, [this](int i) { RefAxisChange(i); });
    // Entering a new reference length rescales the whole diagram by f = L1 / L0. For example, L0 =
    // 100 and L1 = 150 give f = 1.5: another axis of 80 becomes 120 and a lead of 10 becomes 15.
    // Tick lengths keep their sign. When L0 is 0 or less, f is 1 and only the reference axis
    // changes.
    RefLengthEditBox = NumberBox("RefLengthEditBox", false, [this](double L1) {
        if (!(L1 > 0))
            return QStringLiteral("The length of the reference axis must be greater than zero.");
        const int ref = std::clamp(RefAxis, 1, MaxDiagramAxes);
        const double L0 = AxisSpecs[std::size_t(ref)].TotalLength;
        const double f = L0 > 0 ? L1 / L0 : 1.0;
        for (int i = 1; i <= MaxDiagramAxes; ++i) {
            TAxisSpec& a = AxisSpecs[std::size_t(i)];
            a.TotalLength = i == ref ? L1 : a.TotalLength * f;
            a.LeadLength *= f;
            a.MajorTickLength *= f;
            a.MinorTickLength *= f;
        }
        // Refills the pages because every percentage shown depends on the reference length.
        FillAxisPages();
        Modified();
        return QString();
    });
    rl->addWidget(RefAxisComboBox, 0, 0, 1, 2);
    rl->addWidget(Label(QStringLiteral("Length:"), r), 1, 0);
    rl->addWidget(RefLengthEditBox, 1, 1);
    v->addWidget(r);
    v->addWidget(CurrentAxisGroup(4));
    auto* g = new QGroupBox(QStringLiteral("Axis Length"), c);
    auto* l = new QGridLayout(g);
    // A lead of 20 % with a reference of 150 is stored as 30.
    LeadLengthEditBox = NumberBox("LeadLengthEditBox", false, [this](double p) {
        Axis().LeadLength = p / 100 * RefLength();
        Modified();
        return QString();
    });
    TotalLengthEditBox = NumberBox("TotalLengthEditBox", false, [this](double p) {
        // The reference axis is always 100 % and its box is read-only, so an entry for it is
        // accepted but stores nothing.
        if (CurrentAxis != RefAxis) {
            Axis().TotalLength = p / 100 * RefLength();
            Modified();
        }
        return QString();
    });
    l->addWidget(Label(QStringLiteral("Lead Length (%):"), g), 0, 0);
    l->addWidget(LeadLengthEditBox, 0, 1);
    l->addWidget(Label(QStringLiteral("Total Length (%):"), g), 1, 0);
    l->addWidget(TotalLengthEditBox, 1, 1);
    v->addWidget(g);
    v->addWidget(ApplyButton(4), 0, Qt::AlignLeft);
    v->addStretch();
    return WithLegend(c, 5);
}

QWidget* TPropertyForm::BuildSeriesLinesPage()
{
    auto* c = new QWidget(this);
    auto* v = new QVBoxLayout(c);
    v->addWidget(CurrentSeriesGroup(1));
    SeriesLinesGroup = new QGroupBox(QStringLiteral("Series Lines"), c);
    auto* l = new QFormLayout(SeriesLinesGroup);
    DrawLinesCheckBox = Check("DrawLinesCheckBox", QStringLiteral("Draw Lines?"), SeriesLinesGroup);
    connect(DrawLinesCheckBox, &QCheckBox::clicked, this, [this] { DrawLinesClick(); });
    LineColorPanel = new TRDColorPanel(SeriesLinesGroup);
    LineColorPanel->setObjectName(QStringLiteral("LineColorPanel"));
    connect(LineColorPanel, &TRDColorPanel::clicked, this, [this] { LineColorClick(); });
    SeriesWeightEditBox = NumberBox("SeriesWeightEditBox", true, [this](double w) {
        if (TSeriesSpec* s = Series()) {
            s->LineWeight = w;
            Modified();
        }
        return QString();
    });
    SeriesWeightEditBox->setText(QStringLiteral("0"));
    SeriesStyleComboBox = new QComboBox(SeriesLinesGroup);
    SeriesStyleComboBox->setObjectName(QStringLiteral("SeriesStyleComboBox"));
    // Draws style samples in the current series' line colour. The index is clamped because
    // CurrentSeries is 0 when there are no series.
    SeriesStyleComboBox->setItemDelegate(new TLineStyleItemDelegate(
        [] { return SeriesSpecs[std::size_t(std::clamp(CurrentSeries, 1, MaxDiagramSeries))].LineColor; },
        [] { return 1; }, SeriesStyleComboBox));
    connect(SeriesStyleComboBox, &QComboBox::activated, this, [this](int i) { SeriesStyleChange(i); });
    l->addRow(DrawLinesCheckBox);
    l->addRow(Label(QStringLiteral("Color:"), SeriesLinesGroup), LineColorPanel);
    l->addRow(Label(QStringLiteral("Weight:"), SeriesLinesGroup), SeriesWeightEditBox);
    l->addRow(Label(QStringLiteral("Style:"), SeriesLinesGroup), SeriesStyleComboBox);
    SeriesFillGroup = new QGroupBox(QStringLiteral("Series Fill"), c);
    auto* fl = new QFormLayout(SeriesFillGroup);
    DrawFillCheckBox = Check("DrawFillCheckBox", QStringLiteral("Draw Fill?"), SeriesFillGroup);
    connect(DrawFillCheckBox, &QCheckBox::clicked, this, [this] { DrawFillClick(); });
    FillColorPanel = new TRDColorPanel(SeriesFillGroup);
    FillColorPanel->setObjectName(QStringLiteral("FillColorPanel"));
    connect(FillColorPanel, &TRDColorPanel::clicked, this, [this] { FillColorClick(); });
    fl->addRow(DrawFillCheckBox);
    fl->addRow(Label(QStringLiteral("Color:"), SeriesFillGroup), FillColorPanel);
    v->addWidget(SeriesLinesGroup);
    v->addWidget(SeriesFillGroup);
    v->addWidget(ApplyButton(5), 0, Qt::AlignLeft);
    v->addStretch();
    return WithLegend(c, 6);
}

// Builds one group per point category k (1..PointCategoryCount); titles[k - 1] names category k.
// Each group has a colour panel, a follow-line-colour switch and a shape combo.
QWidget* TPropertyForm::BuildSeriesSymbolsPage()
{
    auto* c = new QWidget(this);
    auto* v = new QVBoxLayout(c);
    v->addWidget(CurrentSeriesGroup(2));
    const char* titles[PointCategoryCount] = {"Measured Value Symbol", "Non-Detect Symbol",
                                              "Exceedance (Measured) Symbol", "Exceedance (Non-Detect) Symbol",
                                              "Non-Exceedance Symbol"};
    for (int k = 1; k <= PointCategoryCount; ++k) {
        auto* g = new QGroupBox(QString::fromLatin1(titles[k - 1]), c);
        g->setObjectName(QStringLiteral("SymbolGroup%1").arg(k));
        auto* l = new QHBoxLayout(g);
        auto* panel = new TRDColorPanel(g);
        panel->setObjectName(QStringLiteral("SymbolColorPanel%1").arg(k));
        auto* same = Check("SymbolLineColorCheckBox", QStringLiteral("Line Color?"), g);
        // Replaces the generic object name just set with a numbered one, so each category's switch
        // has a unique name.
        same->setObjectName(QStringLiteral("SymbolLineColorCheckBox%1").arg(k));
        auto* shape = new QComboBox(g);
        shape->setObjectName(QStringLiteral("SymbolShapeComboBox%1").arg(k));
        // Shape samples are drawn in the series line colour while the category follows it,
        // otherwise in the symbol's own colour.
        shape->setItemDelegate(new TSymbolItemDelegate(shape, [k] {
            const TSeriesSpec& s = SeriesSpecs[std::size_t(std::clamp(CurrentSeries, 1, MaxDiagramSeries))];
            return s.Symbols[std::size_t(k)].SameAsLineColor ? s.LineColor : s.Symbols[std::size_t(k)].Color;
        }, shape));
        l->addWidget(panel);
        l->addWidget(same);
        l->addWidget(shape, 1);
        SymbolGroups[std::size_t(k)] = g;
        SymbolColorPanels[std::size_t(k)] = panel;
        SymbolLineColorChecks[std::size_t(k)] = same;
        SymbolShapeCombos[std::size_t(k)] = shape;
        connect(panel, &TRDColorPanel::clicked, this, [this, k] { SymbolColorClick(k); });
        connect(same, &QCheckBox::clicked, this, [this, k] { SymbolLineColorClick(k); });
        connect(shape, &QComboBox::activated, this, [this, k](int i) { SymbolShapeChange(k, i); });
        v->addWidget(g);
    }
    v->addStretch();
    return WithLegend(c, 7);
}

// fontButton(k) fills FontButtons[k], which FontClick maps through its font table. switchBox ties
// a checkbox straight to a global flag; the legend argument decides whether Modified repaints the
// legends.
QWidget* TPropertyForm::BuildLegendPage()
{
    auto* c = new QWidget(this);
    auto* v = new QVBoxLayout(c);
    auto fontButton = [this](int k, QWidget* parent) {
        auto* b = new QPushButton(QStringLiteral("Font"), parent);
        b->setObjectName(QStringLiteral("FontBtn%1").arg(k + 1));
        FontButtons[std::size_t(k)] = b;
        connect(b, &QPushButton::clicked, this, [this, k] { RunAtCommandBoundary([this, k] { FontClick(k); }); });
        return b;
    };
    auto switchBox = [this](const char* name, const QString& text, bool* flag, bool legend, QWidget* parent) {
        auto* cb = Check(name, text, parent);
        // The flag pointer refers to a global, so the closure stays valid for the window's
        // lifetime.
        connect(cb, &QCheckBox::clicked, this, [this, flag, legend](bool on) {
            *flag = on;
            Modified(legend);
        });
        return cb;
    };
    auto* names = new QGroupBox(QStringLiteral("Axis-Chemical Labels"), c);
    auto* nl = new QHBoxLayout(names);
    LegendAxisNameCheckBox = switchBox("LegendAxisNameCheckBox", QStringLiteral("Show"), &ShowLegendAxisName, true, names);
    LegendUnitsCheckBox = switchBox("LegendUnitsCheckBox", QStringLiteral("Units"), &ShowLegendLabelUnits, true, names);
    nl->addWidget(LegendAxisNameCheckBox);
    nl->addWidget(fontButton(1, names));
    nl->addWidget(LegendUnitsCheckBox);
    // Tab reaches each Font button right after the box left of it.
    QWidget::setTabOrder(LegendAxisNameCheckBox, FontButtons[1]);
    auto* ranges = new QGroupBox(QStringLiteral("Axis Range Labels"), c);
    auto* rl = new QHBoxLayout(ranges);
    LegendAxisRangeCheckBox = switchBox("LegendAxisRangeCheckBox", QStringLiteral("Show"), &ShowLegendAxisRange, true, ranges);
    rl->addWidget(LegendAxisRangeCheckBox);
    rl->addWidget(fontButton(2, ranges));
    rl->addStretch();
    auto* title = new QGroupBox(QStringLiteral("Legend Title (for printing only)"), c);
    auto* tl = new QHBoxLayout(title);
    LegendTitleCheckBox = switchBox("LegendTitleCheckBox", QStringLiteral("Show"), &ShowLegendStnLabel, true, title);
    LegendTitleTextBtn = new QPushButton(QStringLiteral("Text"), title);
    LegendTitleTextBtn->setObjectName(QStringLiteral("LegendTitleTextBtn"));
    connect(LegendTitleTextBtn, &QPushButton::clicked, this, [this] { LegendTitleTextClick(); });
    tl->addWidget(LegendTitleCheckBox);
    tl->addWidget(LegendTitleTextBtn);
    tl->addWidget(fontButton(0, title));
    v->addWidget(names);
    v->addWidget(ranges);
    v->addWidget(title);
    v->addStretch();

    // The Map page's switches are made here too (they share the helpers).
    auto* m = new QWidget(this);
    auto* mv = new QVBoxLayout(m);
    auto* stn = new QGroupBox(QStringLiteral("Monitoring Station Labels"), m);
    auto* sl = new QGridLayout(stn);
    MapStnLabelCheckBox = switchBox("MapStnLabelCheckBox", QStringLiteral("Show"), &ShowRDMapStnLabel, false, stn);
    PositionBtn = new QPushButton(QStringLiteral("Position"), stn);
    PositionBtn->setObjectName(QStringLiteral("PositionBtn"));
    connect(PositionBtn, &QPushButton::clicked, this, [this] { PositionClick(); });
    AlignmentComboBox = new QComboBox(stn);
    AlignmentComboBox->setObjectName(QStringLiteral("AlignmentComboBox"));
    AlignmentComboBox->addItems({QStringLiteral("Left Justify"), QStringLiteral("Center"), QStringLiteral("Right Justify")});
    connect(AlignmentComboBox, &QComboBox::activated, this, [this](int i) { AlignmentChange(i); });
    sl->addWidget(MapStnLabelCheckBox, 0, 0);
    sl->addWidget(fontButton(4, stn), 0, 1);
    sl->addWidget(PositionBtn, 0, 2);
    sl->addWidget(AlignmentComboBox, 1, 0, 1, 3);
    QWidget::setTabOrder(MapStnLabelCheckBox, FontButtons[4]);
    auto* mnames = new QGroupBox(QStringLiteral("Axis-Chemical Labels"), m);
    auto* mnl = new QHBoxLayout(mnames);
    MapAxisNameCheckBox = switchBox("MapAxisNameCheckBox", QStringLiteral("Show"), &ShowRDMapAxisName, false, mnames);
    MapUnitsCheckBox = switchBox("MapUnitsCheckBox", QStringLiteral("Units"), &ShowRDMapLabelUnits, false, mnames);
    mnl->addWidget(MapAxisNameCheckBox);
    mnl->addWidget(fontButton(5, mnames));
    mnl->addWidget(MapUnitsCheckBox);
    QWidget::setTabOrder(MapAxisNameCheckBox, FontButtons[5]);
    auto* mranges = new QGroupBox(QStringLiteral("Axis Range Labels"), m);
    auto* mrl = new QHBoxLayout(mranges);
    MapAxisRangeCheckBox = switchBox("MapAxisRangeCheckBox", QStringLiteral("Show"), &ShowRDMapAxisRange, false, mranges);
    mrl->addWidget(MapAxisRangeCheckBox);
    mrl->addWidget(fontButton(6, mranges));
    mrl->addStretch();
    auto* mtitle = new QGroupBox(QStringLiteral("Map Title (for printing only)"), m);
    auto* mtl = new QHBoxLayout(mtitle);
    MapTitleTextBtn = new QPushButton(QStringLiteral("Text"), mtitle);
    MapTitleTextBtn->setObjectName(QStringLiteral("MapTitleTextBtn"));
    connect(MapTitleTextBtn, &QPushButton::clicked, this, [this] { MapTitleTextClick(); });
    mtl->addWidget(MapTitleTextBtn);
    mtl->addWidget(fontButton(3, mtitle));
    mtl->addStretch();
    mv->addWidget(stn);
    mv->addWidget(mnames);
    mv->addWidget(mranges);
    mv->addWidget(mtitle);
    mv->addStretch();
    m->setFixedWidth(kControlsWidth);
    // Kept so BuildMapPage can place these switches on its own tab.
    mapPage_ = m;
    return WithLegend(c, 8);
}

// Uses the mapPage_ widget built by BuildLegendPage; the constructor builds the Legend page first
// so it exists. This page has no legend panel.
QWidget* TPropertyForm::BuildMapPage()
{
    auto* page = new QWidget(this);
    auto* l = new QHBoxLayout(page);
    l->addWidget(mapPage_, 0, Qt::AlignTop);
    l->addStretch();
    return page;
}

// ------------------------------------------------------------ helpers

TAxisSpec& TPropertyForm::Axis()
{
    // Writes the clamped value back into CurrentAxis, so after any call the global is a valid
    // axis: 1 when NumDiagramAxes is 0 or less.
    CurrentAxis = std::clamp(CurrentAxis, 1, AxisCount());
    return AxisSpecs[std::size_t(CurrentAxis)];
}

TSeriesSpec* TPropertyForm::Series()
{
    // Null when there is no current series (CurrentSeries 0) or it lies beyond the defined series.
    // Every handler tests for null before writing.
    if (CurrentSeries < 1 || CurrentSeries > std::min(NumDiagramSeries, MaxDiagramSeries))
        return nullptr;
    return &SeriesSpecs[std::size_t(CurrentSeries)];
}

double TPropertyForm::RefLength() const
{
    // Total length of the reference axis. It may be 0, so callers guard their divisions.
    return AxisSpecs[std::size_t(std::clamp(RefAxis, 1, MaxDiagramAxes))].TotalLength;
}

// Marks the set as changed and tells PaintMessages the content changed. Map-only settings pass
// false, because the legends don't draw them.
void TPropertyForm::Modified(bool repaint)
{
    PropertiesModified = true;
    PaintMessages.MarkChanged();
    if (repaint)
        RepaintLegends();
}

// Rebuilds the style items and selects style - 1, clamped into 1..LineStyleCount, with signals
// blocked.
void TPropertyForm::FillLineStyleCombo(QComboBox* combo, int style)
{
    const QSignalBlocker block(combo);
    combo->clear();
    for (int k = 1; k <= LineStyleCount; ++k)
        combo->addItem(LineStyleNames[std::size_t(k)]);
    combo->setCurrentIndex(std::clamp(style, 1, LineStyleCount) - 1);
}

// Rebuilds the items in the same order ShapeItem uses: hollow shapes, solid shapes, then None,
// which is 2 * SymbolShapeCount + 1 items in all. The previous index is kept.
void TPropertyForm::FillShapeCombo(int k)
{
    QComboBox* combo = SymbolShapeCombos[std::size_t(k)];
    const QSignalBlocker block(combo);
    const int keep = combo->currentIndex();
    combo->clear();
    for (int j = 1; j <= SymbolShapeCount; ++j)
        combo->addItem(SymbolShapeNames[std::size_t(j)]);
    for (int j = 1; j <= SymbolShapeCount; ++j)
        combo->addItem(QStringLiteral("Solid ") + SymbolShapeNames[std::size_t(j)]);
    combo->addItem(QStringLiteral("None"));
    combo->setCurrentIndex(keep);
}

// Shows symbol category k of the current series. While it follows the line colour, the line colour
// is copied into the symbol spec and its panel is disabled. A None shape hides the panel and the
// switch.
void TPropertyForm::ShowSymbol(int k)
{
    TSeriesSpec* s = Series();
    if (!s)
        return;
    TRDSymbolSpec& sym = s->Symbols[std::size_t(k)];
    FillShapeCombo(k);
    SelectSilently(SymbolShapeCombos[std::size_t(k)], ShapeItem(sym));
    CheckSilently(SymbolLineColorChecks[std::size_t(k)], sym.SameAsLineColor);
    if (sym.SameAsLineColor) {
        sym.Color = s->LineColor;
        SymbolColorPanels[std::size_t(k)]->setEnabled(false);
        SetPanelColor(SymbolColorPanels[std::size_t(k)], s->LineColor);
    } else {
        SymbolColorPanels[std::size_t(k)]->setEnabled(true);
        SetPanelColor(SymbolColorPanels[std::size_t(k)], sym.Color);
    }
    const bool none = ShapeItem(sym) == 2 * SymbolShapeCount;
    SymbolColorPanels[std::size_t(k)]->setVisible(!none);
    SymbolLineColorChecks[std::size_t(k)]->setVisible(!none);
}

void TPropertyForm::SetTickUnitReadOnly()
{
    const TAxisSpec& a = Axis();
    // Unit boxes are read-only on log axes, whose units RecalculateAxisUnits fixes at 1, and while
    // their ticks are hidden.
    SetEditReadOnly(MajorUnitEditBox, a.LogScale || !a.ShowMajorTicks);
    SetEditReadOnly(MinorUnitEditBox, a.LogScale || !a.ShowMinorTicks);
}

void TPropertyForm::ShowFileName()
{
    FileEditBox->setText(PropertyFileName);
}

// ------------------------------------------------------------ fillers

void TPropertyForm::FillAxisComboBoxes()
{
    // Builds one item list and gives it to all four axis combos and the reference combo, so item i
    // - 1 is axis i everywhere.
    QStringList items;
    for (int i = 1; i <= AxisCount(); ++i)
        items << AxisLabel(AxisSpecs[std::size_t(i)]);
    for (QComboBox* c : AxisComboBoxes) {
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(items);
        c->setCurrentIndex(std::clamp(CurrentAxis, 1, AxisCount()) - 1);
    }
    const QSignalBlocker block(RefAxisComboBox);
    RefAxisComboBox->clear();
    RefAxisComboBox->addItems(items);
    RefAxisComboBox->setCurrentIndex(std::clamp(RefAxis, 1, AxisCount()) - 1);
}

void TPropertyForm::FillGeneralPage()
{
    // The counts go into every page's count box, slot 0 included. NDflag is clamped to 1..3 and
    // the alignment to 0..2 before they select items.
    NumStationsEditBox->setText(QString::number(NumDiagrams));
    for (QLineEdit* e : NumSeriesEditBoxes)
        e->setText(QString::number(NumDiagramSeries));
    for (QLineEdit* e : NumAxesEditBoxes)
        e->setText(QString::number(NumDiagramAxes));
    const TAxisSpec& a = Axis();
    SetPanelColor(AxisColorPanel, a.Color);
    AxisWeightEditBox->setText(Real(a.LineWeight));
    FillLineStyleCombo(AxisStyleComboBox, a.LineStyle);
    SelectSilently(RefAxisComboBox, std::clamp(RefAxis, 1, AxisCount()) - 1);
    RefLengthEditBox->setText(Real(RefLength()));
    SelectSilently(NDOptionComboBox, std::clamp(NDflag, 1, 3) - 1);
    NMValueEditBox->setText(Real(NMConcValue));
    CheckSilently(LegendAxisNameCheckBox, ShowLegendAxisName);
    CheckSilently(LegendUnitsCheckBox, ShowLegendLabelUnits);
    CheckSilently(LegendAxisRangeCheckBox, ShowLegendAxisRange);
    CheckSilently(LegendTitleCheckBox, ShowLegendStnLabel);
    CheckSilently(MapStnLabelCheckBox, ShowRDMapStnLabel);
    CheckSilently(MapAxisNameCheckBox, ShowRDMapAxisName);
    CheckSilently(MapUnitsCheckBox, ShowRDMapLabelUnits);
    CheckSilently(MapAxisRangeCheckBox, ShowRDMapAxisRange);
    SelectSilently(AlignmentComboBox, std::clamp(int(RDMapStnLabelHalign), 0, 2));
}

void TPropertyForm::FillAxisPages()
{
    TAxisSpec& a = Axis();
    for (QComboBox* c : AxisComboBoxes)
        SelectSilently(c, CurrentAxis - 1);
    for (std::size_t k = 1; k < NumAxesEditBoxes.size(); ++k)
        NumAxesEditBoxes[k]->setText(QString::number(NumDiagramAxes));

    // Loads the chemical list once per pending flag, in ByChemAN order, up to MaxAxisChemIDs:
    // combo item n - 1 matches AxisChemIDs[n]. An empty table gives a single "None" item. Each
    // axis's ChemIndex is then set to the 1-based position of its trimmed ID (the last match for
    // duplicates, 0 when absent). The flag is cleared only after a successful open, so a failed
    // open is retried on the next fill.
    if (AxisChemComboPending && ChemicalCount > 0) {
        pd::DbfTable t;
        if (OpenTableInProject(t, QStringLiteral("CHEMLIST.dbf"), QStringLiteral("ByChemAN"))) {
            const QSignalBlocker block(NewChemComboBox);
            NewChemComboBox->clear();
            int n = 0;
            for (t.first(); !t.eof() && n < MaxAxisChemIDs; t.next()) {
                ++n;
                NewChemComboBox->addItem(FieldTextTrimmed(t, QStringLiteral("CHEM_SNAME")));
                AxisChemIDs[std::size_t(n)] = FieldTextTrimmed(t, QStringLiteral("CHEM_ID"));
            }
            t.close();
            if (n == 0) {
                NewChemComboBox->addItem(QStringLiteral("None"));
                AxisChemIDs[1] = QStringLiteral("00000");
            }
            for (int i = 1; i <= MaxDiagramAxes; ++i) {
                TAxisSpec& x = AxisSpecs[std::size_t(i)];
                x.ChemIndex = 0;
                for (int k = 1; k <= n; ++k)
                    if (AxisChemIDs[std::size_t(k)] == x.ChemID.trimmed())
                        x.ChemIndex = k;
            }
            NewChemComboBox->setEnabled(true);
            NewChemComboBox->setMaxVisibleItems(12);
            // Leaves the combo with no selection, as NewChemicalChange also does after each
            // choice.
            NewChemComboBox->setCurrentIndex(-1);
            AxisChemComboPending = false;
        }
    }

    {
        const QSignalBlocker block(ConcUnitsComboBox);
        FillConcUnitComboBox(ConcUnitsComboBox);
        SetItemIndexForConcUnitComboBox(ConcUnitsComboBox, a.UnitID);
    }
    SelectSilently(NDOptionComboBox, std::clamp(NDflag, 1, 3) - 1);
    // Every axis gets the current NDflag on each fill, whatever it held before.
    for (int i = 1; i <= MaxDiagramAxes; ++i)
        AxisSpecs[std::size_t(i)].NDOption = NDflag;

    // Reverse is shown checked whenever Direction is not positive, zero included.
    CheckSilently(ReverseCheckBox, a.Direction <= 0);
    CheckSilently(LogScaleCheckBox, a.LogScale);
    SetEditAngle(AngleEditBox, a.Angle);
    SB_RangeSelection->setEnabled(HasChemical(a));

    // Log axes store log10 values, so the boxes show powers: StartValue -1 and EndValue 2 appear
    // as 0.1 and 100. On a reversed axis StartValue holds the maximum, so the two boxes swap
    // sources.
    const double lo = a.LogScale ? std::pow(10.0, a.StartValue) : a.StartValue;
    const double hi = a.LogScale ? std::pow(10.0, a.EndValue) : a.EndValue;
    MinRangeEditBox->setText(Real(a.Direction > 0 ? lo : hi));
    MaxRangeEditBox->setText(Real(a.Direction > 0 ? hi : lo));

    const double ref = RefLength();
    // Lengths are shown as percentages of the reference length. For example, a lead of 30 with a
    // reference of 150 shows 20. A zero reference shows 0 instead of dividing by zero.
    const double pct = ref != 0 ? 100.0 / ref : 0.0;
    LeadLengthEditBox->setText(Sig(a.LeadLength * pct, 10));
    // The reference axis is 100 % by definition, so its box is read-only.
    if (CurrentAxis == RefAxis) {
        SetEditReadOnly(TotalLengthEditBox, true);
        TotalLengthEditBox->setText(QStringLiteral("100"));
    } else {
        SetEditReadOnly(TotalLengthEditBox, false);
        TotalLengthEditBox->setText(Sig(a.TotalLength * pct, 10));
    }
    RefLengthEditBox->setText(Real(ref));

    CheckSilently(MajorTicksCheckBox, a.ShowMajorTicks);
    CheckSilently(MinorTicksCheckBox, a.ShowMinorTicks);
    MajorUnitEditBox->setText(Sig(std::fabs(a.MajorUnit), 6));
    MinorUnitEditBox->setText(Sig(std::fabs(a.MinorUnit), 6));
    // Hidden ticks keep negative lengths, so the absolute value is shown.
    MajorLengthEditBox->setText(Sig(std::fabs(a.MajorTickLength) * pct, 6));
    MinorLengthEditBox->setText(Sig(std::fabs(a.MinorTickLength) * pct, 6));
    SetTickUnitReadOnly();
}

// With no series, CurrentSeries becomes 0, each combo shows only "None" and the series groups are
// hidden. Otherwise the names are rebuilt when there was no current series or the combo count
// differs from NumDiagramSeries: regions first, then rounds, then model series.
void TPropertyForm::FillSeriesPages()
{
    for (std::size_t k = 1; k < NumSeriesEditBoxes.size(); ++k)
        NumSeriesEditBoxes[k]->setText(QString::number(NumDiagramSeries));
    NumSeriesEditBoxes[0]->setText(QString::number(NumDiagramSeries));
    const bool any = NumDiagramSeries > 0;
    if (!any) {
        CurrentSeries = 0;
        for (QComboBox* c : SeriesComboBoxes) {
            const QSignalBlocker block(c);
            c->clear();
            c->addItem(QStringLiteral("None"));
            c->setCurrentIndex(0);
        }
    }
    SeriesLinesGroup->setVisible(any);
    SeriesFillGroup->setVisible(any);
    for (int k = 1; k <= PointCategoryCount; ++k)
        SymbolGroups[std::size_t(k)]->setVisible(any);
    if (!any)
        return;

    if (CurrentSeries == 0 || SeriesComboBoxes[0]->count() != NumDiagramSeries) {
        QStringList names;
        bool found = false;
        for (int k = 1; k <= ClampListCount(RDRegionIDCount, RDRegionIDs.size()); ++k) {
            names << GroupName(QStringLiteral("GRP_REG.dbf"), QStringLiteral("ByGrpID"), QStringLiteral("GRR_ID"),
                               QStringLiteral("GRR_DESC"), RDRegionIDs[std::size_t(k)], found);
            // A failed lookup still adds an empty name, so the list positions after it are not
            // shifted.
            if (!found)
                ShowMessage(QStringLiteral("Error: RegGrpID Locate failed - contact programmer"));
        }
        for (int k = 1; k <= ClampListCount(RDRoundIDCount, RDRoundIDs.size()); ++k) {
            names << GroupName(QStringLiteral("RND_CHEM.dbf"), QStringLiteral("ByRncID"), QStringLiteral("RNC_ID"),
                               QStringLiteral("RNC_DESC"), RDRoundIDs[std::size_t(k)], found);
            if (!found)
                ShowMessage(QStringLiteral("Error: RoundID Locate failed - contact programmer"));
        }
        for (int k = 1; k <= ClampListCount(RDModelSeriesCount, RDModelSeriesTimes.size()); ++k)
            names << QStringLiteral("Model ") + RDModelSeriesTimes[std::size_t(k)].TimeText;
        for (QComboBox* c : SeriesComboBoxes) {
            const QSignalBlocker block(c);
            c->clear();
            c->addItems(names);
        }
        if (CurrentSeries == 0)
            CurrentSeries = 1;
    }
    // Keeps the current series within the defined series. That guarantees Series() is not null for
    // the dereference below.
    CurrentSeries = std::clamp(CurrentSeries, 1, std::min(NumDiagramSeries, MaxDiagramSeries));
    for (QComboBox* c : SeriesComboBoxes)
        SelectSilently(c, CurrentSeries - 1);
    TSeriesSpec& s = *Series();
    CheckSilently(DrawLinesCheckBox, s.ShowLine);
    SetPanelColor(LineColorPanel, s.LineColor);
    SeriesWeightEditBox->setText(Real(s.LineWeight));
    FillLineStyleCombo(SeriesStyleComboBox, s.LineStyle);
    CheckSilently(DrawFillCheckBox, s.ShowFill);
    SetPanelColor(FillColorPanel, s.FillColor);
    for (int k = 1; k <= PointCategoryCount; ++k)
        ShowSymbol(k);
}

void TPropertyForm::FillLegendStationChoosers()
{
    QList<QComboBox*> combos;
    // The station combos of all eight legend panels are filled together so they stay in step.
    for (int k = 1; k <= 8; ++k)
        combos << LegendStnComboBoxes[std::size_t(k)];
    FillLegendStationCombos(combos, LegendStationNo);
}

// ------------------------------------------------------------ legend

void TPropertyForm::RepaintLegends()
{
    // Prepares the legend data once and then schedules a repaint of all eight boxes; each box's
    // paint reads that shared data.
    PrepareLegendData();
    for (int k = 1; k <= 8; ++k)
        LegendPaintBoxes[std::size_t(k)]->update();
}

void TPropertyForm::PaintLegendBox(TLegendPaintBox* box)
{
    {
        // Messages raised while painting are collected inside the scope. The painter ends with the
        // block, and only then are pending messages handed to ShowPendingLater rather than shown
        // during the paint.
        TPaintMessageScope scope(PaintMessages);
        QPainter p(box);
        PaintLegend(p, box->width(), box->height(), LegendStationNo, box->Number >= 2 && box->Number <= 5);
    }
    if (!PaintMessages.Pending().isEmpty())
        PaintMessages.ShowPendingLater(this);
}

// Repeats the fit the legend paint uses (margin 0.5) to find the diagram centre on screen, then
// takes the angle from that centre to the click. The nearest axis becomes current. Nothing happens
// without a station or when the fit fails.
void TPropertyForm::LegendAxisSelection(TLegendPaintBox* box, const QPoint& pos)
{
    if (LegendStationNo < 1)
        return;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    GetDiagramExtents(LegendStationNo, xMin, xMax, yMin, yMax);
    TMapTransform t;
    TMapFrame f;
    if (!FitMapExtents(box->width(), box->height(), 0.5, TMapExtents{xMin, xMax, yMin, yMax}, t, f))
        return;
    const TDiagramSpec& d = DiagramSpecs[std::size_t(LegendStationNo)];
    const QPoint c = WorldToScreen(t, d.X, d.Y);
    LegendCentreX = c.x();
    LegendCentreY = c.y();
    const int H = box->height();
    // Screen y grows downward, so both y values are flipped with H - y before the angle is taken.
    // For example, a click at y = 50 in a 200-pixel box counts as 150.
    const double angle = GetClickAngle(H - pos.y(), pos.x(), H - LegendCentreY, LegendCentreX);
    int axis = 1;
    FindNearestAxis(AxisSpecs, NumDiagramAxes, axis, angle);
    CurrentAxis = axis;
    FillAxisPages();
    RepaintLegends();
}

void TPropertyForm::ShowLegendMenu(TLegendPaintBox* box, const QPoint& globalPos)
{
    // Remembers which box opened the menu.
    menuBox_ = box;
    LegendPopupMenu->popup(globalPos);
}

void TPropertyForm::LegendStationChange(int item)
{
    if (NumDiagrams < 1)
        return;
    // item is the zero-based combo index. It is clamped to a station and every panel's combo is
    // moved to it.
    LegendStationNo = std::clamp(item + 1, 1, NumDiagrams);
    QList<QComboBox*> combos;
    for (int k = 1; k <= 8; ++k)
        combos << LegendStnComboBoxes[std::size_t(k)];
    SetLegendStationIndex(combos, LegendStationNo - 1);
    RepaintLegends();
}

void TPropertyForm::StepLegendStation(int step)
{
    if (NumDiagrams < 2)
        return;
    // Stepping wraps around: with 5 stations, +1 from station 5 gives 1 and -1 from station 1
    // gives 5. With fewer than two stations it does nothing.
    int n = LegendStationNo + step;
    if (n < 1)
        n = NumDiagrams;
    if (n > NumDiagrams)
        n = 1;
    LegendStationChange(n - 1);
}

void TPropertyForm::PrintLegendClick()
{
    PrintLegend(LegendStationNo, Printer);
}

void TPropertyForm::ExportLegendClick()
{
    TLegendPaintBox* box = LegendPaintBoxes[1];
    // The export measures with panel 1's size. A 1 x 1 scratch image supplies a painter, so
    // nothing is drawn on screen.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter canvas(&scratch);
    ExportLegendAsDxf(LegendStationNo, box->width(), box->height(), canvas);
}

void TPropertyForm::PrinterSetupClick()
{
    pd::printerSetupDialog(&Printer);
}

// ------------------------------------------------------------ routines

bool TPropertyForm::CommitPages()
{
    // Only a line edit that has focus on the current page is checked and stored now, and its
    // verdict is returned. With no such box the pages count as committed.
    auto* e = qobject_cast<QLineEdit*>(focusWidget());
    if (e && PageControl->currentWidget() && PageControl->currentWidget()->isAncestorOf(e))
        return CheckEditNow(e);
    return true;
}

void TPropertyForm::StoreAxisMinValue()
{
    // The minimum box feeds StartValue, or EndValue on a reversed axis. On a log axis the text
    // goes through GetLowerPowerOfTen, the box is rewritten with the result, and its log10 is
    // stored.
    TAxisSpec& a = Axis();
    double v = StrToFloat(MinRangeEditBox->text().trimmed());
    if (a.LogScale) {
        v = GetLowerPowerOfTen(v);
        MinRangeEditBox->setText(Real(v));
        v = std::log10(v);
    }
    (a.Direction > 0 ? a.StartValue : a.EndValue) = v;
}

void TPropertyForm::StoreAxisMaxValue()
{
    // The maximum box feeds EndValue unless Direction is negative. On a log axis it is raised with
    // GetUpperPowerOfTen, shown, and stored as log10.
    TAxisSpec& a = Axis();
    double v = StrToFloat(MaxRangeEditBox->text().trimmed());
    if (a.LogScale) {
        v = GetUpperPowerOfTen(v);
        MaxRangeEditBox->setText(Real(v));
        v = std::log10(v);
    }
    (a.Direction >= 0 ? a.EndValue : a.StartValue) = v;
}

void TPropertyForm::RecalculateAxisUnits()
{
    TAxisSpec& a = Axis();
    // Log axes step one unit of log10, which is one decade per major and per minor tick. Linear
    // axes split the span into DefaultAxisIntervalCount parts, at least one: 0..100 with 5 parts
    // gives a major unit of 20 and a minor unit of 10.
    if (a.LogScale) {
        a.MajorUnit = a.MinorUnit = 1.0;
    } else {
        double mn = 0, mx = 0;
        TryStrToFloat(MinRangeEditBox->text().trimmed(), mn);
        TryStrToFloat(MaxRangeEditBox->text().trimmed(), mx);
        a.MajorUnit = (mx - mn) / std::max(1, DefaultAxisIntervalCount);
        a.MinorUnit = a.MajorUnit / 2;
    }
    MajorUnitEditBox->setText(Sig(a.MajorUnit, 6));
    MinorUnitEditBox->setText(Sig(a.MinorUnit, 6));
}

void TPropertyForm::RecalculateAxisRange()
{
    double mn = 0, mx = 0;
    // The proposed range is written and stored minimum first, then maximum. Each Store call reads
    // its own box, so each box must be set just before its call.
    ProposeAxisRange(CurrentAxis, Axis().LogScale, mn, mx);
    MinRangeEditBox->setText(Real(mn));
    StoreAxisMinValue();
    MaxRangeEditBox->setText(Real(mx));
    StoreAxisMaxValue();
}

// After a chemical has been applied, refreshes the unit, log and reverse controls and the range
// button without firing their handlers.
void TPropertyForm::ShowAxisChemicalDefaults()
{
    const TAxisSpec& a = Axis();
    {
        const QSignalBlocker block(ConcUnitsComboBox);
        SetItemIndexForConcUnitComboBox(ConcUnitsComboBox, a.UnitID);
    }
    CheckSilently(LogScaleCheckBox, a.LogScale);
    CheckSilently(ReverseCheckBox, a.Direction <= 0);
    SB_RangeSelection->setEnabled(HasChemical(a));
}

void TPropertyForm::SetLogScaleCheck(bool on)
{
    CheckSilently(LogScaleCheckBox, on);
    SetTickUnitReadOnly();
}

// Derives StartValue and EndValue from both boxes at once, without the power-of-ten rounding. It
// does nothing unless both boxes parse and, on a log axis, both are positive. For example, a
// reversed log axis showing 1 and 10 gets start 1 and end 0.
void TPropertyForm::StoreRangeFromBoxes()
{
    TAxisSpec& a = Axis();
    double mn = 0, mx = 0;
    if (!TryStrToFloat(MinRangeEditBox->text().trimmed(), mn) || !TryStrToFloat(MaxRangeEditBox->text().trimmed(), mx))
        return;
    if (a.LogScale) {
        if (!(mn > 0) || !(mx > 0))
            return;
        mn = std::log10(mn);
        mx = std::log10(mx);
    }
    a.StartValue = a.Direction > 0 ? mn : mx;
    a.EndValue = a.Direction > 0 ? mx : mn;
}

QString TPropertyForm::ExitMin(double)
{
    // The number passed in is ignored. Both texts are checked together (true marks the minimum
    // side); only on success is the minimum stored, the units recomputed and the set marked.
    const QString m = CheckRangeTexts(MinRangeEditBox->text(), MaxRangeEditBox->text(), Axis().LogScale, true);
    if (!m.isEmpty())
        return m;
    StoreAxisMinValue();
    RecalculateAxisUnits();
    Modified();
    return {};
}

QString TPropertyForm::ExitMax(double)
{
    const QString m = CheckRangeTexts(MinRangeEditBox->text(), MaxRangeEditBox->text(), Axis().LogScale, false);
    if (!m.isEmpty())
        return m;
    StoreAxisMaxValue();
    RecalculateAxisUnits();
    Modified();
    return {};
}

// ------------------------------------------------------------ handlers

void TPropertyForm::AxisColorClick()
{
    TColor color = Axis().Color;
    // Cancelling the colour dialog leaves every axis unchanged. A chosen colour goes to all axes,
    // and the style combo is refilled to redraw its samples.
    if (!ChooseColor(color))
        return;
    for (int i = 1; i <= MaxDiagramAxes; ++i)
        AxisSpecs[std::size_t(i)].Color = color;
    SetPanelColor(AxisColorPanel, color);
    FillLineStyleCombo(AxisStyleComboBox, Axis().LineStyle);
    Modified();
}

void TPropertyForm::AxisStyleChange(int item)
{
    // The zero-based item becomes the 1-based style of every axis.
    for (int i = 1; i <= MaxDiagramAxes; ++i)
        AxisSpecs[std::size_t(i)].LineStyle = item + 1;
    Modified();
}

void TPropertyForm::NDOptionChange(int item)
{
    NDflag = item + 1;
    for (int i = 1; i <= MaxDiagramAxes; ++i)
        AxisSpecs[std::size_t(i)].NDOption = NDflag;
    Modified();
}

void TPropertyForm::AxisComboChange(int item)
{
    // A new current axis refills the General page (colour, weight and style come from the current
    // axis) and the axis pages, and repaints the legends so the highlight moves.
    CurrentAxis = std::clamp(item + 1, 1, AxisCount());
    FillGeneralPage();
    FillAxisPages();
    RepaintLegends();
}

void TPropertyForm::NewChemicalChange(int item)
{
    // A negative item means no selection and is ignored. The name is cut to RDAxisNameLength, and
    // the unit changes only when the matching project unit ID is in range and not blank.
    if (item < 0)
        return;
    TAxisSpec& a = Axis();
    const int k = item + 1;
    a.AxisName = NewChemComboBox->itemText(item).trimmed().left(RDAxisNameLength);
    a.ChemID = AxisChemIDs[std::size_t(k)];
    a.ChemIndex = item;
    if (k <= MaxProjectChemicals && !ProjChemUnitID[std::size_t(k)].trimmed().isEmpty())
        a.UnitID = ProjChemUnitID[std::size_t(k)];
    {
        const QSignalBlocker block(NewChemComboBox);
        NewChemComboBox->setCurrentIndex(-1);
    }
    // ApplyAxisChemical runs at the command boundary, while the combo labels are renamed at once.
    RunAtCommandBoundary([] { ApplyAxisChemical(CurrentAxis); });
    const QString label = AxisLabel(a);
    for (QComboBox* c : AxisComboBoxes)
        c->setItemText(CurrentAxis - 1, label);
    RefAxisComboBox->setItemText(CurrentAxis - 1, label);
    DiagramValuesOutdated = true;
    FillAxisPages();
    Modified();
}

void TPropertyForm::ConcUnitsChange(int item)
{
    // Items outside the unit list are ignored; ConcUnitID is 1-based. The range and units are
    // recomputed at the command boundary because the values now come in other units.
    if (item < 0 || item >= ConcUnitCount)
        return;
    Axis().UnitID = ConcUnitID[std::size_t(item + 1)];
    RunAtCommandBoundary([this] {
        RecalculateAxisRange();
        RecalculateAxisUnits();
    });
    DiagramValuesOutdated = true;
    Modified();
}

void TPropertyForm::RecalcAnglesClick()
{
    // The angle box is committed first; rejected text stops the recalculation.
    if (!CheckEditNow(AngleEditBox))
        return;
    GetAngleFromEdit(AngleEditBox, Axis().Angle, InputErrorFlag);
    SetEditAngle(AngleEditBox, Axis().Angle);
    // The angle box is axis 1's when the first axis is current; the others
    // follow from axis 1.
    RespaceAxisAngles(NumDiagramAxes, AxisSpecs);
    FillAxisPages();
    Modified();
}

void TPropertyForm::RangeSelectionClick()
{
    // Commits the focused box first, so the range form works with stored values; afterwards the
    // pages and legends are refreshed from what it changed.
    if (!CommitPages())
        return;
    RangeSelectionForm()->ShowFor(this);
    FillAxisPages();
    RepaintLegends();
}

void TPropertyForm::LogScaleClick()
{
    TAxisSpec& a = Axis();
    // Order matters. The new flag decides the scale for the proposed range, the read-only state
    // and the units; StoreRangeFromBoxes then re-derives start and end from the boxes as
    // ProposeAxisRange left them.
    a.LogScale = LogScaleCheckBox->isChecked();
    RecalculateAxisRange();
    SetTickUnitReadOnly();
    RecalculateAxisUnits();
    StoreRangeFromBoxes();
    Modified();
}

void TPropertyForm::ReverseOrderClick()
{
    TAxisSpec& a = Axis();
    // Direction flips between 1 and -1, and 0 counts as reversed and becomes 1. The boxes still
    // show minimum and maximum, so the stored ends swap: boxes 0 and 50 give start 0 and end 50
    // normally, and start 50 and end 0 when reversed.
    a.Direction = a.Direction > 0 ? -1.0 : 1.0;
    StoreRangeFromBoxes();
    Modified();
}

void TPropertyForm::MajorShowClick()
{
    TAxisSpec& a = Axis();
    a.ShowMajorTicks = MajorTicksCheckBox->isChecked();
    // Only the sign changes, so showing the ticks again brings back their former length.
    a.MajorTickLength = a.ShowMajorTicks ? std::fabs(a.MajorTickLength) : -std::fabs(a.MajorTickLength);
    SetTickUnitReadOnly();
    Modified();
}

void TPropertyForm::MinorShowClick()
{
    TAxisSpec& a = Axis();
    a.ShowMinorTicks = MinorTicksCheckBox->isChecked();
    a.MinorTickLength = a.ShowMinorTicks ? std::fabs(a.MinorTickLength) : -std::fabs(a.MinorTickLength);
    SetTickUnitReadOnly();
    Modified();
}

void TPropertyForm::RefAxisChange(int item)
{
    if (item < 0)
        return;
    // The length in the box, the old reference's length, is given to the new reference axis when
    // it is positive. For example, with 150 shown, choosing an axis of length 120 as reference
    // makes it 150.
    double length = 0;
    const bool haveLength = TryStrToFloat(RefLengthEditBox->text().trimmed(), length) && length > 0;
    RefAxis = std::clamp(item + 1, 1, AxisCount());
    if (haveLength)
        AxisSpecs[std::size_t(RefAxis)].TotalLength = length;
    FillGeneralPage();
    FillAxisPages();
    Modified();
}

void TPropertyForm::SeriesComboChange(int item)
{
    // item is zero-based and is ignored when no series exist.
    if (NumDiagramSeries < 1 || item < 0)
        return;
    CurrentSeries = std::clamp(item + 1, 1, std::min(NumDiagramSeries, MaxDiagramSeries));
    FillSeriesPages();
}

void TPropertyForm::DrawLinesClick()
{
    if (TSeriesSpec* s = Series()) {
        s->ShowLine = DrawLinesCheckBox->isChecked();
        Modified();
    }
}

void TPropertyForm::LineColorClick()
{
    TSeriesSpec* s = Series();
    if (!s)
        return;
    // Symbols that follow the line colour take the new colour. The style combo is refilled because
    // its samples are drawn in the line colour.
    if (!ChooseColor(s->LineColor))
        return;
    for (int k = 1; k <= PointCategoryCount; ++k)
        if (s->Symbols[std::size_t(k)].SameAsLineColor)
            s->Symbols[std::size_t(k)].Color = s->LineColor;
    SetPanelColor(LineColorPanel, s->LineColor);
    FillLineStyleCombo(SeriesStyleComboBox, s->LineStyle);
    for (int k = 1; k <= PointCategoryCount; ++k)
        ShowSymbol(k);
    Modified();
}

void TPropertyForm::SeriesStyleChange(int item)
{
    if (TSeriesSpec* s = Series()) {
        s->LineStyle = item + 1;
        Modified();
    }
}

void TPropertyForm::DrawFillClick()
{
    if (TSeriesSpec* s = Series()) {
        s->ShowFill = DrawFillCheckBox->isChecked();
        Modified();
    }
}

void TPropertyForm::FillColorClick()
{
    TSeriesSpec* s = Series();
    if (!s)
        return;
    if (!ChooseColor(s->FillColor))
        return;
    SetPanelColor(FillColorPanel, s->FillColor);
    Modified();
}

void TPropertyForm::SymbolShapeChange(int k, int item)
{
    TSeriesSpec* s = Series();
    if (!s || item < 0)
        return;
    TRDSymbolSpec& sym = s->Symbols[std::size_t(k)];
    // Reverses ShapeItem: low items are hollow shapes, the next SymbolShapeCount items are solid,
    // and the last item stores Shape 5. A Shape of 5 hides the colour panel and the switch.
    if (item < SymbolShapeCount) {
        sym.Shape = item + 1;
        sym.Solid = false;
    } else if (item < 2 * SymbolShapeCount) {
        sym.Shape = item + 1 - SymbolShapeCount;
        sym.Solid = true;
    } else {
        sym.Shape = 5;
        sym.Solid = false;
    }
    const bool none = sym.Shape == 5;
    SymbolColorPanels[std::size_t(k)]->setVisible(!none);
    SymbolLineColorChecks[std::size_t(k)]->setVisible(!none);
    Modified();
}

void TPropertyForm::SymbolColorClick(int k)
{
    TSeriesSpec* s = Series();
    // The symbol colour can't be chosen while it follows the line colour.
    if (!s || SymbolLineColorChecks[std::size_t(k)]->isChecked())
        return;
    TRDSymbolSpec& sym = s->Symbols[std::size_t(k)];
    if (!ChooseColor(sym.Color))
        return;
    ShowSymbol(k);
    Modified();
}

void TPropertyForm::SymbolLineColorClick(int k)
{
    TSeriesSpec* s = Series();
    if (!s)
        return;
    TRDSymbolSpec& sym = s->Symbols[std::size_t(k)];
    sym.SameAsLineColor = SymbolLineColorChecks[std::size_t(k)]->isChecked();
    if (sym.SameAsLineColor)
        sym.Color = s->LineColor;
    ShowSymbol(k);
    Modified();
}

void TPropertyForm::EditStationsList()
{
    if (!CommitPages())
        return;
    // The temporary table is rebuilt before and after the dialog, whether it was accepted or
    // cancelled.
    CreateGeneralTempTable();
    TStationsListForm* f = StationsListForm();
    f->FormShow();
    const bool ok = f->exec() == QDialog::Accepted;
    CreateGeneralTempTable();
    if (!ok)
        return;
    WaitCursor wait;
    const QStringList names = f->Stations.Dest;
    const QStringList groupings = f->Groupings.Dest;
    // Every old station and grouping ID is reset to "00000" and each diagram's name is cleared, so
    // nothing from the previous list survives. Counts are capped at MaxDiagrams and MaxRDListIDs.
    for (int k = 1; k <= ClampListCount(RDStationIDCount, RDStationIDs.size()); ++k)
        RDStationIDs[std::size_t(k)] = QStringLiteral("00000");
    for (int k = 1; k <= MaxDiagrams; ++k) {
        DiagramSpecs[std::size_t(k)].StationID = QStringLiteral("00000");
        DiagramSpecs[std::size_t(k)].StationName.clear();
    }
    for (int k = 1; k <= ClampListCount(RDStnGroupingIDCount, RDStnGroupingIDs.size()); ++k)
        RDStnGroupingIDs[std::size_t(k)] = QStringLiteral("00000");
    RDStationIDCount = NumDiagrams = int(std::min<qsizetype>(names.size(), MaxDiagrams));
    RDStnGroupingIDCount = int(std::min<qsizetype>(groupings.size(), MaxRDListIDs));
    pd::DbfTable t;
    if (OpenTableInProject(t, QStringLiteral("STATIONS.dbf"), QString())) {
        for (int k = 1; k <= NumDiagrams; ++k) {
            // A station that can't be located keeps "00000" and an empty name. A message is shown
            // and the loop goes on.
            if (!LocateField(t, QStringLiteral("STN_NAME"), names[k - 1].trimmed(), true)) {
                ShowMessage(QStringLiteral("Error: StationID Locate failed - contact programmer"));
                continue;
            }
            const QString id = FieldTextTrimmed(t, QStringLiteral("STN_ID"));
            RDStationIDs[std::size_t(k)] = id;
            DiagramSpecs[std::size_t(k)].StationID = id;
            DiagramSpecs[std::size_t(k)].StationName =
                FieldTextTrimmed(t, QStringLiteral("STN_NAME")).left(RDStationNameLength);
        }
        t.close();
    }
    pd::DbfTable g;
    if (RDStnGroupingIDCount > 0 && OpenTableInProject(g, QStringLiteral("TMP_STN.dbf"), QString())) {
        for (int k = 1; k <= RDStnGroupingIDCount; ++k) {
            if (!LocateField(g, QStringLiteral("TMS_DESC"), groupings[k - 1].trimmed(), true)) {
                ShowMessage(QStringLiteral("Error: Could not locate ID No. ") + groupings[k - 1]
                            + QStringLiteral(" in TMP_STN.dbf: PropertyUnit.SB_StationsListClick."));
                continue;
            }
            RDStnGroupingIDs[std::size_t(k)] = FieldTextTrimmed(g, QStringLiteral("TMS_ID"));
        }
        g.close();
    }
    // New stations mean new coordinates and values, so both are flagged as outdated.
    DiagramHasStations = NumDiagrams > 0;
    DiagramCoordsOutdated = true;
    DiagramValuesOutdated = true;
    NumStationsEditBox->setText(QString::number(NumDiagrams));
    FillLegendStationChoosers();
    SB_RangeSelection->setEnabled(HasChemical(Axis()));
    Modified();
}

void TPropertyForm::EditAxesList()
{
    if (!CommitPages())
        return;
    CreateGeneralTempTable();
    TAxesListForm* f = AxesListForm();
    f->FormShow(NewChemComboBox);
    const bool ok = f->exec() == QDialog::Accepted;
    CreateGeneralTempTable();
    if (!ok)
        return;
    WaitCursor wait;
    // Sets the flag directly, without Modified, then refills the combos and pages and repaints.
    DiagramValuesOutdated = true;
    PropertiesModified = true;
    FillAxisComboBoxes();
    FillGeneralPage();
    FillAxisPages();
    RepaintLegends();
}

void TPropertyForm::RefillSeriesNames()
{
    // Emptying the combos makes their count differ from NumDiagramSeries whenever series exist, so
    // FillSeriesPages rebuilds the names.
    for (QComboBox* c : SeriesComboBoxes) {
        const QSignalBlocker block(c);
        c->clear();
    }
    FillSeriesPages();
}

void TPropertyForm::EditSeriesList()
{
    if (!CommitPages())
        return;
    // Cancel leaves the model series as they were.
    const int modelCount = RDModelSeriesCount;
    const auto modelTimes = RDModelSeriesTimes;
    TRoundsListForm* f = RoundsListForm();
    f->FormShow();
    if (f->exec() != QDialog::Accepted) {
        RDModelSeriesCount = modelCount;
        RDModelSeriesTimes = modelTimes;
        return;
    }
    WaitCursor wait;
    // RebuildSeries rebuilds the series from the regions and events the dialog chose.
    RebuildSeries(f->Regions.Dest, f->Events.Dest);
    RefillSeriesNames();
    SB_RangeSelection->setEnabled(HasChemical(Axis()));
    Modified();
}

void TPropertyForm::ReplaceClick()
{
    // Both DiagramHasSeries and at least one series are needed before the dialog opens.
    if (!DiagramHasSeries || NumDiagramSeries < 1) {
        ShowMessage(QStringLiteral("There are no series defined for this radial diagram map."));
        return;
    }
    TReplaceSeriesForm* f = ReplaceSeriesForm();
    f->FormShow(SeriesComboBoxes[0]);
    if (f->exec() != QDialog::Accepted)
        return;
    DiagramValuesOutdated = true;
    RefillSeriesNames();
    Modified();
}

void TPropertyForm::FontClick(int k)
{
    // Buttons: the legend's station, axis-name and axis-range labels, then
    // the map's title, station, axis-name and axis-range labels.
    static const TRDFont fonts[7] = {rdfLegendStnLabel, rdfLegendAxisNameLabel, rdfLegendAxisRangeLabel,
                                     rdfRDMapTitleLabel, rdfRDMapStnLabel,      rdfRDMapAxisNameLabel,
                                     rdfRDMapAxisRangeLabel};
    if (!ChooseFont(RDFonts[std::size_t(fonts[k])]))
        return;
    // Only the first three buttons set legend fonts, so only they repaint the legends.
    Modified(k < 3);
}

void TPropertyForm::LegendTitleTextClick()
{
    QString text = LegendMapTitle.trimmed();
    if (!EditTitleText(QStringLiteral("Legend Map Title"), text))
        return;
    LegendMapTitle = text;
    // Sets the flag directly; only panel 8, on the Legend page, is repainted.
    PropertiesModified = true;
    LegendPaintBoxes[8]->update();
}

void TPropertyForm::MapTitleTextClick()
{
    QString text = RDMapTitle.trimmed();
    if (!EditTitleText(QStringLiteral("Radial Diagram Map Title"), text))
        return;
    RDMapTitle = text;
    PropertiesModified = true;
}

void TPropertyForm::PositionClick()
{
    ShowStnLabelForm();
    PropertiesModified = true;
}

void TPropertyForm::AlignmentChange(int item)
{
    // Item 0 is left, 1 centre and 2 right, clamped into that range.
    RDMapStnLabelHalign = quint8(std::clamp(item, 0, 2));
    PropertiesModified = true;
}

// ------------------------------------------------------------ closing

void TPropertyForm::closeEvent(QCloseEvent* event)
{
    // Rejected text in the focused box keeps the window open. With unsaved changes, Yes saves, No
    // discards and anything else cancels the close. A SilentAbort from saving keeps the window
    // open without a message; any other exception is shown first.
    if (!CommitPages()) {
        event->ignore();
        return;
    }
    if (PropertiesModified) {
        switch (pd::askYesNoCancel(QStringLiteral("Save changes to ") + ExtractFileName(FileEditBox->text()).trimmed()
                                   + QStringLiteral("?"))) {
        case pd::Answer::Yes:
            try {
                SavePropertiesFile();
            } catch (const SilentAbort&) {
                event->ignore();
                return;
            } catch (const std::exception& e) {
                ShowMessage(QString::fromLocal8Bit(e.what()));
                event->ignore();
                return;
            }
            break;
        case pd::Answer::No:
            break;
        default:
            event->ignore();
            return;
        }
    }
    PropertyFormIsOpen = false;
    event->accept();
    // After the window accepts its close, the main form closes the diagram file.
    if (MainForm)
        MainForm->CloseDiagramFile();
}

// ------------------------------------------------------------ opening

void TPropertyForm::RefillAll()
{
    // Reloads the chemical list and refills every page. PropertiesModified is saved and restored
    // around the fills so a refill never counts as a change.
    const bool modified = PropertiesModified;
    AxisChemComboPending = true;
    FillLegendStationChoosers();
    FillAxisComboBoxes();
    FillGeneralPage();
    FillAxisPages();
    FillSeriesPages();
    PropertiesModified = modified;
    RepaintLegends();
}

void OpenPropertyForm()
{
    // At most one window: while one is open the call returns. Each opening starts at axis 1 and
    // the General page.
    if (PropertyFormIsOpen && PropertyForm)
        return;
    auto* form = new TPropertyForm;
    PropertyFormIsOpen = true;
    form->AxisChemComboPending = true;
    form->ShowFileName();
    CurrentAxis = 1;
    const bool modified = PropertiesModified;
    form->FillLegendStationChoosers();
    form->FillAxisComboBoxes();
    form->FillGeneralPage();
    form->FillAxisPages();
    form->FillSeriesPages();
    PropertiesModified = modified;
    form->PageControl->setCurrentIndex(ppGeneral);
    if (MainForm) {
        // Opens as a maximised MDI child. Whenever this form is activated, status panel 1 is
        // cleared.
        QMdiSubWindow* frame = MainForm->AddMdiChild(form, TChildKind::RDProperties);
        frame->showMaximized();
        QObject::connect(MainForm, &TMainForm::ChildActivated, form, [form](QWidget* w, TChildKind) {
            if (w == form && MainForm)
                MainForm->SetPanelText(1, QString());
        });
        MainForm->SetPanelText(1, QString());
    } else {
        form->show();
    }
    form->RepaintLegends();
}

bool CommitPropertyFormPagesForMap()
{
    // True when no window is open or its focused box accepts its text.
    return !PropertyForm || PropertyForm->CommitPages();
}

void RegisterPropertyFormCommands()
{
    RegisterCommand(QStringLiteral("PropertyFormOpen"), [] { OpenPropertyForm(); });
    RegisterCommand(QStringLiteral("CommitPropertyFormPages"), [] {
        // A rejected box throws SilentAbort, which stops the command that asked for the commit.
        if (PropertyForm && !PropertyForm->CommitPages())
            throw SilentAbort();
    });
    RegisterCommand(QStringLiteral("CommitPropertyFormPagesForMap"), [] {
        if (!CommitPropertyFormPagesForMap())
            throw SilentAbort();
    });
    RegisterCommand(QStringLiteral("StnLabelForm.ShowModal"), [] { ShowStnLabelForm(); });
    // The project editors' removals show at once in the open window.
    TPropertyUtilityHooks& h = PropertyUtilityHooks();
    for (std::function<void()>* f :
         {&h.RemoveDeletedStationsFromProperties, &h.RemoveDeletedChemicalsFromProperties,
          &h.RemoveDeletedStationTemplatesFromProperties, &h.RemoveDeletedRoundsFromProperties,
          &h.RemoveDeletedRegionsFromProperties}) {
        // Each hook keeps a copy of its current function and is replaced by a closure that calls
        // it and then refills the window. Capturing *f by reference would make the new function
        // call itself.
        std::function<void()> inner = *f;
        *f = [inner] {
            if (inner)
                inner();
            if (PropertyForm)
                PropertyForm->RefillAll();
        };
    }
}
