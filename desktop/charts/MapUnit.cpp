/*
 * Provides the radial-diagram map window: a toolbar, a TRDMapPaintBox and a popup menu, with the
 * single open instance held in MapForm. MapFormOpen creates the window or brings it forward and
 * then calls FormActivate, which refreshes outdated data, checks the base map files, settles the
 * extents (taken from the set's RDMap values or computed by MapDimensions) and repaints.
 * Navigation handlers change the paint box's extents, copy them back to RDMapXMin..RDMapYMax with
 * ResetRDMapExtents and call PaintRadialDiagramMap; the paint box in turn calls back into
 * RenderRadialDiagramMap. Printing and DXF export refresh the same data before drawing, and most
 * handlers run through RunAtCommandBoundary.
 */
#include "MapUnit.h"

#include "DiagramFileCommands.h"

#include "Commands.h"
#include "Declare.h"
#include "DiagramProperties.h"
#include "DialogSeam.h"
#include "DxfUtils.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "Glyphs.h"
#include "MainForm.h"
#include "MapExtentsForm.h"
#include "NumberFormat.h"
#include "PropertyUtils.h"
#include "ReadTXT.h"
#include "SiteMapView.h"
#include "WaitCursor.h"

#include <crellin.h>

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TMapForm* MapForm = nullptr;

namespace {

TMapFont MapFont(int which, int sizeStep = 0)
{
    // A copy of the set's font spec is changed, so the step never alters RDFonts; the size never
    // drops below 1. Example: size 8 with step -10 gives 1.
    TFontSpec s = RDFonts[std::size_t(which)];
    s.Size = std::max(1, s.Size + sizeStep);
    return {s.ToQFont(), s.ToQColor()};
}

int DiagramCount()
{
    return std::clamp(NumDiagrams, 0, MaxDiagrams);
}

// Values and positions of the diagrams, when outdated and the set is tied to
// the project; true when they were read again.
bool UpdateOutdatedDiagramData()
{
    bool updated = false;
    if (DiagramValuesOutdated && !DiagramFileDetached) {
        PropertyUtils::UpdateDiagramConcentrations();
        updated = true;
    }
    if (DiagramCoordsOutdated && !DiagramFileDetached) {
        PropertyUtils::UpdateDiagramCoordinates();
        updated = true;
    }
    return updated;
}

// The map's contents between the margin masks, as on screen or on paper.
void DrawMapContents(QPainter& p, const TMapTransform& t, int symbolSize)
{
    // Each layer is drawn for all diagrams before the next begins, so series lie over every axis,
    // symbols over every series, and names and ranges over everything else.
    const int n = DiagramCount();
    for (int d = 1; d <= n; ++d)
        DrawRadialDiagramAxes(p, d, t, false);
    if (ShowRDMapStnLabel)
        DrawRadialDiagramStationLabels(p, t, MapFont(rdfRDMapStnLabel, RDMapTextSizeStep), RDMapStnLabelTextAngle,
                                       RDMapStnLabelOffset, RDMapStnLabelAxisAngle);
    for (int d = 1; d <= n; ++d)
        DrawRadialDiagramSeries(p, d, t, 1.0);
    for (int d = 1; d <= n; ++d)
        DrawRadialDiagramSymbols(p, d, t, symbolSize);
    if (ShowRDMapAxisName)
        for (int d = 1; d <= n; ++d)
            DrawRadialDiagramAxisNames(p, d, t, MapFont(rdfRDMapAxisNameLabel), ShowRDMapLabelUnits, false, 15, 0);
    if (ShowRDMapAxisRange)
        for (int d = 1; d <= n; ++d)
            DrawRadialDiagramAxisValues(p, d, t, MapFont(rdfRDMapAxisRangeLabel), false, 20);
}

void FillAllSeries(QPainter& p, const TMapTransform& t)
{
    // Used as the layer under the base map, so the fills never cover base map lines.
    for (int d = 1; d <= DiagramCount(); ++d)
        FillRadialDiagramSeries(p, d, t);
}

QString UpperFileName(const QString& path)
{
    // The upper-cased bare file name is used in messages only.
    return ExtractFileName(path).trimmed().toUpper();
}

pd::FileDialog& ExportDialog()
{
    // Without a main form a function-local dialog is used, so a reference is always returned.
    static pd::FileDialog spare{pd::FileDialogRequest::Mode::Save};
    return MainForm ? MainForm->ExportDxfDialog : spare;
}

} // namespace

// ------------------------------------------------------------ plain routines

TMapExtents RadialDiagramExtents()
{
    // The box starts inverted, so the first finite point sets it; a centre counts only together
    // with one of its finite axis ends, so a diagram without axes adds nothing.
    TMapExtents e{1e30, -1e30, 1e30, -1e30};
    bool any = false;
    const int axes = std::clamp(NumDiagramAxes, 0, MaxDiagramAxes);
    for (int d = 1; d <= DiagramCount(); ++d) {
        const TDiagramSpec& g = DiagramSpecs[std::size_t(d)];
        for (int a = 1; a <= axes; ++a) {
            const TAxisSpec& x = AxisSpecs[std::size_t(a)];
            const double ex = g.X + std::cos(x.Angle) * x.TotalLength;
            const double ey = g.Y + std::sin(x.Angle) * x.TotalLength;
            if (!std::isfinite(ex) || !std::isfinite(ey))
                continue;
            e.XMin = std::min({e.XMin, g.X, ex});
            e.XMax = std::max({e.XMax, g.X, ex});
            e.YMin = std::min({e.YMin, g.Y, ey});
            e.YMax = std::max({e.YMax, g.Y, ey});
            any = true;
        }
    }
    // Only a real box is widened; with no point the inverted start values are returned, and
    // MapDimensions turns them into four zeros.
    if (any)
        ExpandExtents(0.15, e.XMin, e.XMax, e.YMin, e.YMax);
    return e;
}

QByteArray RadialDiagramMapDxf(const TMapExtents& e, double Scale, QPainter& canvas)
{
    QByteArray F;
    // The header takes the extents as given, with no padding added here.
    WriteDxfHeader(F, e.XMin, e.XMax, e.YMin, e.YMax);
    const int n = DiagramCount();
    for (int d = 1; d <= n; ++d)
        ExportRadialDiagramAxes(F, d);
    for (int d = 1; d <= n; ++d)
        ExportRadialDiagramSeries(F, d, 1.0);
    for (int d = 1; d <= n; ++d)
        ExportRadialDiagramSymbols(F, d, 1, Scale);
    // Station labels are exported after the symbols, whereas on screen they are drawn before the
    // series.
    if (ShowRDMapStnLabel)
        ExportRadialDiagramStationLabels(F, canvas, MapFont(rdfRDMapStnLabel).Font, RDMapStnLabelAxisAngle,
                                         RDMapStnLabelOffset, RDMapStnLabelTextAngle, Scale);
    if (ShowRDMapAxisName)
        for (int d = 1; d <= n; ++d)
            ExportRadialDiagramAxisNames(F, canvas, d, ShowRDMapLabelUnits, MapFont(rdfRDMapAxisNameLabel).Font, 15,
                                         0, Scale);
    if (ShowRDMapAxisRange)
        for (int d = 1; d <= n; ++d)
            ExportRadialDiagramAxisValues(F, canvas, d, MapFont(rdfRDMapAxisRangeLabel).Font, 20, Scale);
    WriteDxfEnd(F);
    return F;
}

// ------------------------------------------------------------ paint box

TRDMapPaintBox::TRDMapPaintBox(TMapForm* form) : TMapCanvas(form), form_(form)
{
    setObjectName("PaintBox");
}

bool TRDMapPaintBox::RenderMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f)
{
    // Called from the paint box's paint with the device size; the transform and frame it fills are
    // those of the paint.
    return form_->RenderRadialDiagramMap(p, W, H, t, f);
}

void TRDMapPaintBox::ZoomWindowDone()
{
    // The zoom window's result is stored in the set's extents before the repaint.
    form_->ResetRDMapExtents();
    form_->PaintRadialDiagramMap();
}

void TRDMapPaintBox::ShowPopupMenu(const QPoint& globalPos)
{
    form_->MapPopupMenu->popup(globalPos);
}

void TRDMapPaintBox::paintEvent(QPaintEvent* event)
{
    {
        // Messages raised during the paint are collected in messages_ and shown later through
        // ShowPendingLater, so no message box is opened inside the paint event.
        TPaintMessageScope scope(messages_);
        TMapCanvas::paintEvent(event);
    }
    if (!messages_.Pending().isEmpty())
        messages_.ShowPendingLater(this);
}

// ------------------------------------------------------------ the window

TMapForm::TMapForm(QWidget* parent) : QWidget(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName("MapForm");
    setWindowTitle(QStringLiteral("KALDORIN Map"));
    resize(800, 600);

    auto button = [this](const char* name, const QString& hint, const QString& glyph, const QString& fallback) {
        return MapToolButton(this, name, hint, glyph, fallback);
    };
    SB_PanRight = button("SB_PanRight", "Pan Right", "panright", ">");
    SB_PanLeft = button("SB_PanLeft", "Pan Left", "panleft", "<");
    SB_PanDown = button("SB_PanDown", "Pan Down", "pandown", "v");
    SB_PanUp = button("SB_PanUp", "Pan Up", "panup", "^");
    SB_ZoomFull = button("SB_ZoomFull", "Zoom to Full Screen", "zoomfull", "[ ]");
    SB_ZoomOut = button("SB_ZoomOut", "Zoom Out", "zoomout", "-");
    SB_ZoomIn = button("SB_ZoomIn", "Zoom In", "zoomin", "+");
    // Checkable so the button shows the zoom window mode; the zoomModeChanged connection below
    // keeps it in step.
    SB_ZoomIn->setCheckable(true);
    SB_BaseMap = button("SB_BaseMap", "Import DXF Base Map", "import", "B");
    SB_MapExtents = button("SB_MapExtents", "Edit Map Extents", "extents", "E");
    BaseMapEditBox = new QLineEdit(this);
    BaseMapEditBox->setObjectName("BaseMapEditBox");
    PanOffsetEditBox = new QLineEdit(this);
    PanOffsetEditBox->setObjectName("PanOffsetEditBox");
    PanOffsetEditBox->setFixedWidth(40);
    PanOffsetUpDown = new QSpinBox(this);
    PanOffsetUpDown->setObjectName("PanOffsetUpDown");
    // The spin box runs from 1 to 1000000 in steps of 10; its changes only set the edit box text,
    // whose textChanged handler then stores the value.
    PanOffsetUpDown->setRange(1, 1000000);
    PanOffsetUpDown->setSingleStep(10);
    PanOffsetUpDown->setFixedWidth(18);
    SB_TextDefault = button("SB_TextDefault", "Default station label font size", {}, "D");
    SB_TextUp = button("SB_TextUp", "Increase font size for station labels", {}, "^");
    SB_TextDown = button("SB_TextDown", "Decrease font size for station labels (default = min)", {}, "v");
    SB_SymbolDefault = button("SB_SymbolDefault", "Default symbol size", {}, "D");
    SB_SymbolUp = button("SB_SymbolUp", "Increase symbol size ", {}, "^");
    SB_SymbolDown = button("SB_SymbolDown", "Decrease symbol size (default = min)", {}, "v");
    RefreshBtn = new QPushButton(QStringLiteral("Refresh"), this);
    RefreshBtn->setObjectName("RefreshBtn");
    PaintBox = new TRDMapPaintBox(this);
    // The paint box works on the form's own zoom history and level, which FormActivate resets.
    PaintBox->UseZoomHistory(&zoomHistory_);
    PaintBox->UseZoomLevel(&zoomLevel_);

    MapPopupMenu = new QMenu(this);
    MapPopupMenu->setObjectName("MapPopupMenu");
    MPM_PrinterSetup = MapPopupMenu->addAction(QStringLiteral("Printer Set&up"));
    MPM_Print = MapPopupMenu->addAction(QStringLiteral("&Print"));
    MapPopupMenu->addSeparator();
    MPM_Export = MapPopupMenu->addAction(QStringLiteral("E&xport Map"));
    MapPopupMenu->addSeparator();
    MPM_Close = MapPopupMenu->addAction(QStringLiteral("&Close"));

    // Layout: the toolbar panel over the paint box.
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName("ToolbarPanel");
    toolbar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(4, 2, 4, 2);
    for (QToolButton* b : {SB_PanRight, SB_PanLeft, SB_PanDown, SB_PanUp, SB_ZoomFull, SB_ZoomOut, SB_ZoomIn,
                           SB_BaseMap, SB_MapExtents})
        row->addWidget(b);
    row->addWidget(new QLabel(QStringLiteral("Base Map:"), toolbar));
    row->addWidget(BaseMapEditBox, 1);
    row->addWidget(new QLabel(QStringLiteral("Pan Offset (%):"), toolbar));
    row->addWidget(PanOffsetEditBox);
    row->addWidget(PanOffsetUpDown);
    auto group = [toolbar](const QString& title, std::initializer_list<QToolButton*> buttons) {
        auto* g = new QGroupBox(title, toolbar);
        auto* l = new QHBoxLayout(g);
        l->setContentsMargins(2, 0, 2, 0);
        for (QToolButton* b : buttons)
            l->addWidget(b);
        return g;
    };
    row->addWidget(group(QStringLiteral("Text Size"), {SB_TextDefault, SB_TextUp, SB_TextDown}));
    row->addWidget(group(QStringLiteral("Symbol Size"), {SB_SymbolDefault, SB_SymbolUp, SB_SymbolDown}));
    row->addWidget(RefreshBtn);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolbar);
    column->addWidget(PaintBox, 1);

    // Wraps each handler so it runs through RunAtCommandBoundary instead of directly inside the
    // signal.
    auto cmd = [](std::function<void()> fn) { return [fn] { RunAtCommandBoundary(fn); }; };
    connect(SB_PanRight, &QToolButton::clicked, this, cmd([this] { SB_PanRightClick(); }));
    connect(SB_PanLeft, &QToolButton::clicked, this, cmd([this] { SB_PanLeftClick(); }));
    connect(SB_PanDown, &QToolButton::clicked, this, cmd([this] { SB_PanDownClick(); }));
    connect(SB_PanUp, &QToolButton::clicked, this, cmd([this] { SB_PanUpClick(); }));
    connect(SB_ZoomFull, &QToolButton::clicked, this, cmd([this] { SB_ZoomFullClick(); }));
    connect(SB_ZoomOut, &QToolButton::clicked, this, cmd([this] { SB_ZoomOutClick(); }));
    connect(SB_ZoomIn, &QToolButton::clicked, this, cmd([this] { SB_ZoomInClick(); }));
    connect(SB_BaseMap, &QToolButton::clicked, this, cmd([this] { SB_BaseMapClick(); }));
    connect(SB_MapExtents, &QToolButton::clicked, this, cmd([this] { SB_MapExtentsClick(); }));
    connect(BaseMapEditBox, &QLineEdit::editingFinished, this, cmd([this] { BaseMapEditBoxExit(); }));
    connect(PanOffsetEditBox, &QLineEdit::textChanged, this, cmd([this] { PanOffsetEditBoxChange(); }));
    connect(PanOffsetUpDown, &QSpinBox::valueChanged, this,
            [this](int v) { PanOffsetEditBox->setText(QString::number(v)); });
    connect(SB_TextDefault, &QToolButton::clicked, this, cmd([this] { SB_TextDefaultClick(); }));
    connect(SB_TextUp, &QToolButton::clicked, this, cmd([this] { SB_TextUpClick(); }));
    connect(SB_TextDown, &QToolButton::clicked, this, cmd([this] { SB_TextDownClick(); }));
    connect(SB_SymbolDefault, &QToolButton::clicked, this, cmd([this] { SB_SymbolDefaultClick(); }));
    connect(SB_SymbolUp, &QToolButton::clicked, this, cmd([this] { SB_SymbolUpClick(); }));
    connect(SB_SymbolDown, &QToolButton::clicked, this, cmd([this] { SB_SymbolDownClick(); }));
    connect(RefreshBtn, &QPushButton::clicked, this, cmd([this] { PaintRadialDiagramMap(); }));
    connect(MPM_PrinterSetup, &QAction::triggered, this, cmd([this] { MPM_PrinterSetupClick(); }));
    connect(MPM_Print, &QAction::triggered, this, cmd([this] { MPM_PrintClick(); }));
    connect(MPM_Export, &QAction::triggered, this, cmd([this] { ExportRadialDiagramMapAsDxfFile(); }));
    // Inside an MDI frame the frame is closed, otherwise the window itself.
    connect(MPM_Close, &QAction::triggered, this, [this] {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();
        else
            close();
    });
    // The blocker keeps setChecked from emitting the button's own signals while the mark follows
    // the paint box.
    connect(PaintBox, &TMapCanvas::zoomModeChanged, SB_ZoomIn, [this](bool on) {
        const QSignalBlocker block(SB_ZoomIn);
        SB_ZoomIn->setChecked(on);
    });
}

TMapForm::~TMapForm()
{
    // The globals are cleared only when this is the registered window, so a stray instance cannot
    // reset them.
    if (MapForm == this) {
        MapForm = nullptr;
        MapFormIsOpen = false;
    }
}

void TMapForm::closeEvent(QCloseEvent* event)
{
    // Cleared at close as well as at destruction, so MapFormOpen creates a new window once this
    // one is closed, even while the object still exists.
    QWidget::closeEvent(event);
    if (MapForm == this) {
        MapForm = nullptr;
        MapFormIsOpen = false;
    }
}

// ------------------------------------------------------------ opening

void TMapForm::MapFormOpen()
{
    // The modified flag is saved and restored at the end, so opening and activating the window do
    // not mark the properties as modified.
    const bool modified = PropertiesModified;
    if (MapForm) {
        if (MainForm)
            MainForm->BringForward(TChildKind::RDMap);
    } else {
        auto* form = new TMapForm;
        MapForm = form;
        MapFormIsOpen = true;
        // A pan offset below 1 is replaced by the default before it is shown.
        if (RDMapPanOffset < 1)
            RDMapPanOffset = DefaultPanOffset;
        {
            // Blocking stops PanOffsetEditBoxChange from running while the start values are set,
            // since that handler marks the properties as modified.
            const QSignalBlocker b1(form->PanOffsetUpDown), b2(form->PanOffsetEditBox);
            form->PanOffsetUpDown->setValue(RoundHalfAway(RDMapPanOffset));
            form->PanOffsetEditBox->setText(QString::number(RoundHalfAway(RDMapPanOffset)));
        }
        // "NONE" stands for no base map; a stored name whose file is missing is reset to it.
        if (RDMapBaseMapFile.trimmed() != QLatin1String("NONE") && MapFileExists(RDMapBaseMapFile.trimmed())) {
            form->BaseMapEditBox->setText(RDMapBaseMapFile.trimmed());
            form->DeriveBaseMapFiles(form->BaseMapEditBox->text());
        } else {
            RDMapBaseMapFile = QStringLiteral("NONE");
        }
        if (MainForm) {
            MainForm->AddMdiChild(form, TChildKind::RDMap);
        } else {
            // Without a main form the window deletes itself on close.
            form->setAttribute(Qt::WA_DeleteOnClose);
            form->show();
        }
    }
    MapForm->FormActivate();
    PropertiesModified = modified;
}

void TMapForm::FormActivate()
{
    InputErrorFlag = false;
    BaseMapAvailable = false;
    UpdateOutdatedDiagramData();
    // The zoom level restarts at 0 and any zoom window mode is left on each activation.
    zoomLevel_ = 0;
    if (PaintBox->ZoomWindowMode() || PaintBox->Dragging())
        PaintBox->SetZoomWindowMode(false);
    CheckBaseMapFiles(BaseMapAvailable, BaseMapEditBox->text(), BaseMapExtFile, BaseMapMapFile, &baseMap_);
    // A damaged map file has been reported by the check.
    if (!BaseMapAvailable && MapFileExists(BaseMapEditBox->text()) && MapFileExists(BaseMapExtFile)
        && MapFileExists(BaseMapMapFile))
        damagedReported_ = BaseMapMapFile;
    // Stored extents are used when usable, otherwise they are computed from the diagrams and the
    // base map.
    CheckMapExtents();
    PaintBox->setCursor(Qt::ArrowCursor);
    // Marked so that the coming paint may report its messages again.
    PaintBox->Messages().MarkChanged();
    PaintRadialDiagramMap();
}

void TMapForm::DeriveBaseMapFiles(const QString& dxfPath)
{
    // The EXT and MAP file names are derived from the trimmed DXF path.
    BaseMapExtFile = BaseMapExtFileName(dxfPath.trimmed());
    BaseMapMapFile = BaseMapMapFileName(dxfPath.trimmed());
}

// ------------------------------------------------------------ extents

void TMapForm::LoadBaseMapRecords()
{
    // With no usable base map the cached records are dropped.
    if (!BaseMapAvailable) {
        baseMap_.Clear();
        return;
    }
    // Records already loaded from the same MAP file are reused instead of being read again.
    if (!baseMap_.IsEmpty() && baseMap_.FileName == BaseMapMapFile)
        return;
    QString error;
    if (!baseMap_.Load(BaseMapMapFile, error)) {
        // A load error is shown once per file; damagedReported_ remembers the file so later
        // attempts stay silent, and the base map is turned off.
        if (damagedReported_ != BaseMapMapFile)
            pd::showMessage(error);
        damagedReported_ = BaseMapMapFile;
        BaseMapAvailable = false;
    }
}

void TMapForm::MapDimensions()
{
    // Starts from the diagrams' extents and widens them by the base map's EXT extents when they
    // can be read.
    TMapExtents e = RadialDiagramExtents();
    BaseMapAvailable = false;
    const QString box = BaseMapEditBox->text();
    if (MapFileExists(box.trimmed())) {
        bool failed = false;
        // A missing EXT file counts as a failed conversion and turns the base map off; an EXT file
        // that exists but cannot be read is reported, yet the base map stays available if its MAP
        // file exists.
        if (MapFileExists(BaseMapExtFile)) {
            TMapExtents b;
            if (ReadExtentsFile(BaseMapExtFile, b)) {
                e.XMin = std::min(e.XMin, b.XMin);
                e.XMax = std::max(e.XMax, b.XMax);
                e.YMin = std::min(e.YMin, b.YMin);
                e.YMax = std::max(e.YMax, b.YMax);
            } else {
                pd::showMessage(QStringLiteral("An error occurred while reading EXT file."));
            }
        } else {
            pd::showMessage(QStringLiteral("An error occurred in the DXF to EXT file translation."));
            failed = true;
        }
        if (!failed && !MapFileExists(BaseMapMapFile)) {
            pd::showMessage(QStringLiteral("An error occurred in the DXF to MAP file translation."));
            failed = true;
        }
        BaseMapAvailable = !failed;
    } else if (!box.trimmed().isEmpty()) {
        pd::showMessage(box + QStringLiteral(" was not found - please ") + QStringLiteral("enter new Base Map filename."));
    }
    LoadBaseMapRecords();
    // Nothing gave a point: the extents stay unset (four zeros), so that the
    // set stores no inverted box and the next opening computes them again.
    if (e.XMin > e.XMax || e.YMin > e.YMax)
        e = TMapExtents{0.0, 0.0, 0.0, 0.0};
    // The box receives the extents first; ResetRDMapExtents then copies them into the set.
    PaintBox->SetExtents(e);
    ResetRDMapExtents();
}

void TMapForm::CheckMapExtents()
{
    if (MapExtentsUsable(RDMapXMin, RDMapXMax, RDMapYMin, RDMapYMax)) {
        PaintBox->SetExtents({RDMapXMin, RDMapXMax, RDMapYMin, RDMapYMax});
        LoadBaseMapRecords();
    } else {
        MapDimensions();
    }
}

void TMapForm::ResetRDMapExtents()
{
    // Copies the paint box's extents into the set's RDMap values, which CheckMapExtents reads on
    // the next activation.
    const TMapExtents e = PaintBox->Extents();
    RDMapXMin = e.XMin;
    RDMapXMax = e.XMax;
    RDMapYMin = e.YMin;
    RDMapYMax = e.YMax;
}

// ------------------------------------------------------------ painting

void TMapForm::PaintRadialDiagramMap()
{
    // With unusable extents the box is only invalidated; no data is refreshed or fitted.
    if (!MapExtentsUsable(PaintBox->Extents())) {
        PaintBox->Invalidate();
        return;
    }
    // Pending edits of the property pages are committed before the data is refreshed and read.
    CommitPropertyFormPages();
    // New data may give the paint's messages again.
    if (UpdateOutdatedDiagramData())
        PaintBox->Messages().MarkChanged();
    // Limits are read on every repaint; FitToCanvas recomputes the transform, and the drawing
    // itself happens in the paint event through RenderRadialDiagramMap.
    ReadRadialDiagramLimits();
    PaintBox->FitToCanvas();
    PaintBox->Invalidate();
}

bool TMapForm::RenderRadialDiagramMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f)
{
    TMapLayers layers;
    // The series fills go under the base map, the contents over it, then the title.
    layers.UnderBaseMap = FillAllSeries;
    if (BaseMapAvailable && !baseMap_.IsEmpty()) {
        layers.BaseMap = &baseMap_;
        layers.BaseMapTextFont = BaseMapTextMapFont();
    }
    layers.Contents = [](QPainter& painter, const TMapTransform& tr) { DrawMapContents(painter, tr, RDMapSymbolSize); };
    layers.Title = RDMapTitle;
    layers.TitleFont = MapFont(rdfRDMapTitleLabel);
    return PaintMapLayers(p, W, H, PaintBox->Extents(), layers, t, f);
}

// ------------------------------------------------------------ navigation

void TMapForm::SB_ZoomInClick()
{
    // A second click while in zoom window mode or while dragging only leaves that mode and does
    // not mark the properties as modified.
    if (PaintBox->ZoomWindowMode() || PaintBox->Dragging()) {
        PaintBox->SetZoomWindowMode(false);
        return;
    }
    PaintBox->SetZoomWindowMode(true);
    PropertiesModified = true;
}

void TMapForm::SB_ZoomOutClick()
{
    // Extents are stored and repainted only when the paint box reports that it zoomed out.
    if (PaintBox->ZoomOutClick()) {
        ResetRDMapExtents();
        PaintRadialDiagramMap();
    }
}

void TMapForm::SB_ZoomFullClick()
{
    // Recomputes the extents from the diagrams and the base map, discarding the stored ones.
    PropertiesModified = true;
    MapDimensions();
    PaintRadialDiagramMap();
}

void TMapForm::Pan(TPanDirection direction)
{
    // RDMapPanOffset, shown as a percentage in the toolbar, is passed to the paint box; when PanBy
    // reports no move nothing is stored or marked.
    if (!PaintBox->PanBy(direction, RDMapPanOffset))
        return;
    ResetRDMapExtents();
    PropertiesModified = true;
    PaintRadialDiagramMap();
}

void TMapForm::SB_PanLeftClick() { Pan(TPanDirection::Left); }
void TMapForm::SB_PanRightClick() { Pan(TPanDirection::Right); }
void TMapForm::SB_PanUpClick() { Pan(TPanDirection::Up); }
void TMapForm::SB_PanDownClick() { Pan(TPanDirection::Down); }

void TMapForm::SB_MapExtentsClick()
{
    TMapExtents e = PaintBox->Extents();
    // A cancelled editor leaves the extents unchanged.
    if (!EditMapExtents(e))
        return;
    PaintBox->SetExtents(e);
    ResetRDMapExtents();
    PropertiesModified = true;
    PaintRadialDiagramMap();
}

void TMapForm::PanOffsetEditBoxChange()
{
    // The blockers stop the text and value set below from calling this handler again. Text that is
    // not a finite number resets the offset to the default; otherwise the unrounded value is kept
    // and shown rounded, so "12.6" stores 12.6 and shows 13.
    const QSignalBlocker b1(PanOffsetEditBox), b2(PanOffsetUpDown);
    double v = 0;
    if (TryStrToFloat(PanOffsetEditBox->text(), v) && std::isfinite(v)) {
        RDMapPanOffset = v;
    } else {
        RDMapPanOffset = DefaultPanOffset;
    }
    const int shown = RoundHalfAway(RDMapPanOffset);
    PanOffsetEditBox->setText(QString::number(shown));
    PanOffsetUpDown->setValue(shown);
    PropertiesModified = true;
}

void TMapForm::SizeChanged()
{
    PropertiesModified = true;
    PaintRadialDiagramMap();
}

void TMapForm::StepSize(int& size, int minimum, int step)
{
    // A step of 0 resets to the minimum unless the size is already there; a negative step stops at
    // the minimum; a positive step always applies. Example: symbol size 1 with Down does nothing,
    // text step 0 with Up becomes 1.
    if (step == 0 ? size == minimum : step < 0 && size <= minimum)
        return;
    size = step == 0 ? minimum : size + step;
    SizeChanged();
}

void TMapForm::SB_TextDefaultClick() { StepSize(RDMapTextSizeStep, 0, 0); }
void TMapForm::SB_TextUpClick() { StepSize(RDMapTextSizeStep, 0, 1); }
void TMapForm::SB_TextDownClick() { StepSize(RDMapTextSizeStep, 0, -1); }
void TMapForm::SB_SymbolDefaultClick() { StepSize(RDMapSymbolSize, 1, 0); }
void TMapForm::SB_SymbolUpClick() { StepSize(RDMapSymbolSize, 1, 1); }
void TMapForm::SB_SymbolDownClick() { StepSize(RDMapSymbolSize, 1, -1); }

// ------------------------------------------------------------ base map

void TMapForm::SB_BaseMapClick()
{
    QString chosen;
    // A cancelled file choice changes nothing.
    if (!SelectDxfBaseMapFile(chosen))
        return;
    BaseMapEditBox->setText(chosen);
    // A file chosen here is converted (true); a name typed into the box is only taken as it
    // stands.
    TakeBaseMapBox(true);
}

void TMapForm::BaseMapEditBoxExit()
{
    TakeBaseMapBox(false);
}

void TMapForm::TakeBaseMapBox(bool convert)
{
    const QString text = BaseMapEditBox->text().trimmed();
    // The damage note and the cached records are dropped, so the new file is loaded and its errors
    // reported again.
    damagedReported_.clear();
    baseMap_.Clear();
    // Three cases: a missing file is reported and the box cleared, an empty box turns the base map
    // off, any other name becomes the base map.
    if (!text.isEmpty() && !MapFileExists(text)) {
        BaseMapEditBox->clear();
        pd::showMessage(text + QStringLiteral(" does not exist."));
        RDMapBaseMapFile = QStringLiteral("NONE");
        BaseMapAvailable = false;
    } else if (text.isEmpty()) {
        RDMapBaseMapFile = QStringLiteral("NONE");
        BaseMapAvailable = false;
    } else {
        RDMapBaseMapFile = text;
        BaseMapAvailable = true;
        if (convert) {
            // The whole path, however long, as the converter's argument.
            const QByteArray path = QFile::encodeName(ResolveMapFile(text));
            WaitCursor wait;
            // Converts the resolved DXF path with dxf_2_bin; its result is not checked here, and
            // MapDimensions reports any missing EXT or MAP file afterwards.
            dxf_2_bin(path.constData());
        }
        DeriveBaseMapFiles(text);
    }
    MapDimensions();
    PaintRadialDiagramMap();
}

// ------------------------------------------------------------ printing and export

void TMapForm::MPM_PrinterSetupClick()
{
    // The printer is kept on the form, so settings made here carry over to later prints.
    pd::printerSetupDialog(printer_.get());
}

void TMapForm::MPM_PrintClick()
{
    if (!MapExtentsUsable(PaintBox->Extents()))
        return;
    // A cancelled print dialog prints nothing.
    if (!pd::printDialog(printer_.get()))
        return;
    PrintRadialDiagramMap(*printer_);
}

bool TMapForm::PrintRadialDiagramMap(QPrinter& printer)
{
    TMapTransform t;
    TMapFrame f;
    // The extents are fitted to the page with 0.7 instead of the screen's fit, and nothing is
    // refreshed if the fit fails.
    if (!MapExtentsUsable(PaintBox->Extents())
        || !FitMapExtents(printer.width(), printer.height(), 0.7, PaintBox->Extents(), t, f))
        return false;
    CommitPropertyFormPages();
    UpdateOutdatedDiagramData();
    ReadRadialDiagramLimits();
    QPainter p;
    // When the printer cannot be started a message is shown and false is returned.
    if (!p.begin(&printer)) {
        pd::showMessage(QStringLiteral("The map could not be printed - the printer is not available."));
        return false;
    }
    TPaintMessages messages;
    bool printed = false;
    {
        // Messages raised while drawing are collected and shown only after the painter has ended.
        TPaintMessageScope scope(messages);
        WaitCursor wait;
        printed = PrintRadialDiagramMapOn(p, printer.width(), printer.height());
    }
    const bool ok = p.end();
    messages.ShowPending();
    // True only when both the drawing and the ending of the page succeed.
    return printed && ok;
}

bool TMapForm::PrintRadialDiagramMapOn(QPainter& p, int W, int H) const
{
    TMapLayers layers;
    layers.UnderBaseMap = [](QPainter& painter, const TMapTransform& tr) { FillAllSeries(painter, tr); };
    if (BaseMapAvailable && !baseMap_.IsEmpty()) {
        layers.BaseMap = &baseMap_;
        layers.BaseMapTextFont = BaseMapTextMapFont();
    }
    // Symbols at least as large on paper as on the screen.
    const int symbolSize = AtLeastScreenSize(3 * RDMapSymbolSize, RDMapSymbolSize, p);
    layers.Contents = [symbolSize](QPainter& painter, const TMapTransform& tr) {
        DrawMapContents(painter, tr, symbolSize);
    };
    layers.Title = RDMapTitle;
    layers.TitleFont = MapFont(rdfRDMapTitleLabel);
    TMapTransform t;
    TMapFrame f;
    // The transform and frame filled by the print are local and discarded.
    return PrintMapLayers(p, W, H, PaintBox->Extents(), layers, t, f);
}

void TMapForm::ExportRadialDiagramMapAsDxfFile()
{
    const TMapExtents e = PaintBox->Extents();
    if (!MapExtentsUsable(e))
        return;
    const QString input = PropertyFileName.trimmed();
    // An empty property file name and a missing file are both reported before any dialog opens.
    if (input.isEmpty()) {
        pd::showMessage(QStringLiteral("Please select an input file."));
        return;
    }
    if (!MapFileExists(input)) {
        pd::showMessage(UpperFileName(input) + QStringLiteral(" could not be found."));
        return;
    }
    pd::FileDialog& dialog = ExportDialog();
    bool ok = false;
    SelectDxfExportFile(RV_LastInputFile, ok, dialog);
    if (!ok)
        return;
    const TMapTransform& t = PaintBox->Transform();
    // When the paint box has no transform yet it is fitted first; if that fails the export stops.
    if (t.Scale <= 0 && !PaintBox->FitToCanvas())
        return;
    CommitPropertyFormPages();
    UpdateOutdatedDiagramData();
    ReadRadialDiagramLimits();
    // Texts are measured as on the paint box.
    QImage measure(1, 1, QImage::Format_RGB32);
    // The paint box's logical dots per inch are converted to dots per metre, so 96 dpi becomes
    // about 3780.
    measure.setDotsPerMeterX(qRound(PaintBox->logicalDpiX() / 0.0254));
    measure.setDotsPerMeterY(qRound(PaintBox->logicalDpiY() / 0.0254));
    TPaintMessages messages;
    QByteArray F;
    {
        TPaintMessageScope scope(messages);
        WaitCursor wait;
        QPainter canvas(&measure);
        // The paint box's scale is passed, so exported symbols and texts are sized as on the
        // screen.
        F = RadialDiagramMapDxf(e, PaintBox->Transform().Scale, canvas);
    }
    messages.ShowPending();
    QString error;
    // A failed save is shown as a message, not raised as an exception.
    if (!SaveDxfFile(dialog.fileName(), F, error))
        pd::showMessage(error);
}

// ------------------------------------------------------------ command

void RegisterMapFormCommands()
{
    // Registers the opening of the map window as the named command "MapFormOpen".
    RegisterCommand(QStringLiteral("MapFormOpen"), [] { TMapForm::MapFormOpen(); });
}
