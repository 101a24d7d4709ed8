/*
 * Shows the project's stations over an optional DXF base map, together with its navigation panel,
 * its popup menu and printing. The state lives in the SiteMap* globals. OpenSiteMapSettings loads
 * them from SiteMap.set, and FinishSiteMapOpening then checks the base-map files and extents and
 * paints. Most user actions change a global, save SiteMap.set through SaveSiteBaseMapSpecs and
 * call PaintSiteMap, which rebuilds the station list and refits before asking for a repaint.
 * ResetSiteMapExtents copies extents_ into the globals, and CheckMapExtents copies the globals
 * into extents_ or recomputes them. The label font is cached in gLabelFont and mirrored onto the
 * main form's label.
 */
#include "SiteMapView.h"

#include "Declare.h"
#include "DialogSeam.h"
#include "DxfUtils.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "Glyphs.h"
#include "MainForm.h"
#include "MapNavPanel.h"
#include "MapExtentsForm.h"
#include "NumberFormat.h"
#include "WaitCursor.h"

#include <crellin.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <cmath>
#include <optional>

QString SiteMapBaseMapFile = QStringLiteral("NONE");
QString SiteMapExtFile, SiteMapMapFile;
bool SiteMapBaseMapValid = false;
double SiteMapXMin = 0.0, SiteMapXMax = 0.0, SiteMapYMin = 0.0, SiteMapYMax = 0.0;
double SiteMapPanOffset = 0.0;
// Entry k holds the template id of combo box item k, as FillStnGrpComboBox fills it; there is room
// for 999 templates plus the trailing "All Stations" entry.
std::array<QString, 1000> SiteMapTemplateIDs;
TZoomHistory SiteMapZoomHistory;
QString SiteMapTitle;
QString SiteMapStnTemplateID = QStringLiteral("00000");
int SiteMapZoomLevel = 0;
bool SiteMapDragging = false;
bool SiteMapSkipPaint = false;

namespace {

// Stays empty until the first SiteMapLabelFont or SetSiteMapLabelFont call.
std::optional<TFontSpec> gLabelFont;

// Map-text font and colour taken from a main-form label when there is one, otherwise built from
// the given default.
TMapFont FromLabel(const QLabel* label, const TFontDefault& fallback)
{
    if (label)
        return {label->font(), TMainForm::LabelColor(label)};
    const TFontSpec s = TFontSpec::FromDefault(fallback);
    return {s.ToQFont(), s.ToQColor()};
}

TMapFont ToMapFont(const TFontSpec& s)
{
    return {s.ToQFont(), s.ToQColor()};
}

void DrawStations(QPainter& p, const std::vector<TMapStation>& stations, const TMapTransform& t, int radius,
                  int labelOffset)
{
    // The label font is looked up once per draw, not once per station.
    const TMapFont font = ToMapFont(SiteMapLabelFont());
    for (const TMapStation& s : stations) {
        DrawCircleSymbol(p, radius, 0x800000, s.X, s.Y, t, 0x800000, Qt::SolidPattern);
        DrawStationLabel(p, font, s.Name, s.X, s.Y, t, 0.0, labelOffset);
    }
}

QString RoundedText(double v)
{
    return QString::number(RoundHalfAway(v));
}

} // namespace

// ------------------------------------------------------------ fonts

TFontSpec SiteMapLabelFont()
{
    // The first call takes the font from the main form's station label when it exists, else from
    // the SiteMapStnLabelFont default. Later calls return the cached value, even if the label has
    // since been changed some other way.
    if (!gLabelFont) {
        if (MainForm && MainForm->SiteMapStnLabel)
            gLabelFont = TFontSpec::FromQFont(MainForm->SiteMapStnLabel->font(),
                                              TMainForm::LabelColor(MainForm->SiteMapStnLabel));
        else
            gLabelFont = TFontSpec::FromDefault(SiteMapStnLabelFont);
    }
    return *gLabelFont;
}

void SetSiteMapLabelFont(const TFontSpec& font)
{
    gLabelFont = font;
    // Keeps the main form's label showing the same font and colour as the cache.
    if (MainForm && MainForm->SiteMapStnLabel) {
        MainForm->SiteMapStnLabel->setFont(font.ToQFont());
        QPalette pal = MainForm->SiteMapStnLabel->palette();
        pal.setColor(QPalette::WindowText, font.ToQColor());
        MainForm->SiteMapStnLabel->setPalette(pal);
    }
}

TMapFont SiteMapTitleMapFont()
{
    // MainForm may be null; FromLabel then falls back to the SiteMapTitleFont default.
    return FromLabel(MainForm ? MainForm->SiteMapTitleLabel : nullptr, SiteMapTitleFont);
}

TMapFont BaseMapTextMapFont()
{
    // Base-map text uses BaseMapTextLabel when it is available, otherwise Arial 8 in black.
    return FromLabel(MainForm ? MainForm->BaseMapTextLabel : nullptr, TFontDefault{"Arial", 8, clBlack});
}

// ------------------------------------------------------------ template list

void FillStnGrpComboBox(QComboBox* comboBox)
{
    // Signals are blocked so that clearing and refilling the box does not fire selection handlers
    // in the middle of the fill.
    const QSignalBlocker block(comboBox);
    pd::DbfTable table;
    SetTableProperties(table, ProjectFolder(), QStringLiteral("TMP_STN.dbf"), QStringLiteral("ByGrpDsc"));
    comboBox->clear();
    int selected = -1;
    int k = 0;
    if (table.exists()) {
        OpenTable(table, TableOpenError);
        if (!TableOpenError) {
            // Stops after 999 templates, so k is at most 999 and the trailing "All Stations" entry
            // still fits in the 1000-entry array.
            for (table.first(); !table.eof() && k < 999; table.next(), ++k) {
                comboBox->addItem(FieldText(table, QStringLiteral("TMS_DESC")));
                SiteMapTemplateIDs[k] = FieldTextTrimmed(table, QStringLiteral("TMS_ID"));
                // The saved template id picks the selected item; both sides are compared trimmed.
                if (SiteMapTemplateIDs[k] == SiteMapStnTemplateID.trimmed())
                    selected = k;
            }
            table.close();
        }
    }
    // "All Stations" is always the last item, at index k, with id 00000, even when the table is
    // missing or fails to open.
    comboBox->addItem(QStringLiteral("All Stations"));
    SiteMapTemplateIDs[k] = QStringLiteral("00000");
    // If the saved template was not found, the selection falls back to All Stations and the global
    // is reset to match, so the saved and shown templates agree.
    if (selected < 0) {
        selected = k;
        SiteMapStnTemplateID = QStringLiteral("00000");
    }
    comboBox->setCurrentIndex(selected);
}

// ------------------------------------------------------------ the view

TSiteMapView::TSiteMapView(QWidget* parent)
    : TMapCanvas(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName("PaintBox");
    // The canvas works through pointers to these globals, so its zoom and drag handling updates
    // them directly.
    UseZoomLevel(&SiteMapZoomLevel);
    UseDraggingFlag(&SiteMapDragging);
    UseZoomHistory(&SiteMapZoomHistory);

    SiteMapPopupMenu = new QMenu(this);
    SiteMapPopupMenu->setObjectName("SiteMapPopupMenu");
    SMPM_PrinterSetup = SiteMapPopupMenu->addAction("Printer Set&up");
    SMPM_Print = SiteMapPopupMenu->addAction("&Print");
    SiteMapPopupMenu->addSeparator();
    SMPM_Export = SiteMapPopupMenu->addAction("E&xport");
    // The Export action and the separator after it are created but hidden.
    SMPM_Export->setVisible(false);
    QAction* hiddenSeparator = SiteMapPopupMenu->addSeparator();
    hiddenSeparator->setVisible(false);
    SMPM_Close = SiteMapPopupMenu->addAction("&Close");
    connect(SMPM_PrinterSetup, &QAction::triggered, this, [this] { SMPM_PrinterSetupClick(); });
    connect(SMPM_Print, &QAction::triggered, this, [this] { SMPM_PrintClick(); });
    connect(SMPM_Export, &QAction::triggered, this,
            [] { pd::showMessage(QStringLiteral("Site Map export program under development.")); });
    // Closing is left to whatever is connected to closeRequested.
    connect(SMPM_Close, &QAction::triggered, this, [this] { emit closeRequested(); });
}

TSiteMapView::~TSiteMapView() = default;

void TSiteMapView::AttachBaseMapEditBox(QLineEdit* box)
{
    // Once a box is attached, BaseMapBoxText reads its text. Any text set before the attachment is
    // copied into it, so nothing is lost.
    baseMapBox_ = box;
    if (box)
        box->setText(ownBoxText_);
}

QString TSiteMapView::BaseMapBoxText() const
{
    return baseMapBox_ ? baseMapBox_->text() : ownBoxText_;
}

void TSiteMapView::SetBaseMapBoxText(const QString& text)
{
    // ownBoxText_ is always updated, so the text survives while no box is attached.
    ownBoxText_ = text;
    if (baseMapBox_)
        baseMapBox_->setText(text);
}

void TSiteMapView::AttachPanOffsetEditBox(QLineEdit* box)
{
    panOffsetBox_ = box;
}

// ------------------------------------------------------------ opening

void TSiteMapView::InitializeSiteMapSettings()
{
    // Zeroed before loading, so a missing or unreadable SiteMap.set leaves these zeros in place.
    SiteMapXMin = SiteMapXMax = SiteMapYMin = SiteMapYMax = 0.0;
    SiteMapPanOffset = 0.0;
}

void TSiteMapView::OpenSiteMapSettings()
{
    InitializeSiteMapSettings();
    LoadSiteBaseMapSpecs();
    // A pan step below 1, including the 0 a missing file leaves, is replaced by DefaultPanOffset.
    if (SiteMapPanOffset < 1)
        SiteMapPanOffset = DefaultPanOffset;
    // A stored base map is kept only while its file exists. The .ext and .map names are derived
    // from the box text, which holds the trimmed name just put there.
    if (SiteMapBaseMapFile != QLatin1String("NONE") && MapFileExists(SiteMapBaseMapFile)) {
        SetBaseMapBoxText(SiteMapBaseMapFile.trimmed());
        SiteMapExtFile = BaseMapExtFileName(BaseMapBoxText());
        SiteMapMapFile = BaseMapMapFileName(BaseMapBoxText());
    } else {
        SiteMapBaseMapFile = QStringLiteral("NONE");
        SetBaseMapBoxText(QString());
    }
}

void TSiteMapView::FinishSiteMapOpening()
{
    CheckBaseMapFiles(SiteMapBaseMapValid, BaseMapBoxText(), SiteMapExtFile, SiteMapMapFile, &baseMap_);
    CheckMapExtents();
    // Opening always ends with zoom-window mode off.
    if (ZoomWindowMode())
        SetZoomWindowMode(false);
    setCursor(Qt::ArrowCursor);
    SiteMapSkipPaint = false;
    if (panOffsetBox_) {
        // Blocked so that filling the box does not run PanOffsetEditBoxChange and save the file
        // again.
        const QSignalBlocker block(panOffsetBox_);
        panOffsetBox_->setText(RoundedText(SiteMapPanOffset));
    }
    PaintSiteMap();
}

// ------------------------------------------------------------ settings file

void TSiteMapView::LoadSiteBaseMapSpecs()
{
    TSiteMapSettings s;
    s.XMin = SiteMapXMin;
    s.XMax = SiteMapXMax;
    s.YMin = SiteMapYMin;
    s.YMax = SiteMapYMax;
    s.PanOffset = SiteMapPanOffset;
    s.LabelFont = SiteMapLabelFont();
    const QString path = SiteMapSettingsPath();
    // Missing: the defaults are chosen and a new SiteMap.set is written at once. Unreadable: a
    // message is shown and the defaults are used in memory, while the unreadable file stays until
    // the next save overwrites it.
    switch (ReadSiteMapSettings(path, s)) {
    case TSettingsRead::Missing:
        SiteMapBaseMapFile = QStringLiteral("NONE");
        SiteMapStnTemplateID = QStringLiteral("00000");
        SaveSiteBaseMapSpecs();
        return;
    case TSettingsRead::Unreadable:
        pd::showMessage(path + QStringLiteral(" could not be read - the site map starts with its default settings."));
        SiteMapBaseMapFile = QStringLiteral("NONE");
        SiteMapStnTemplateID = QStringLiteral("00000");
        return;
    case TSettingsRead::Read: break;
    }
    SiteMapBaseMapFile = s.BaseMapFile;
    SiteMapXMin = s.XMin;
    SiteMapXMax = s.XMax;
    SiteMapYMin = s.YMin;
    SiteMapYMax = s.YMax;
    SiteMapPanOffset = s.PanOffset;
    SiteMapStnTemplateID = s.StnTemplateID;
    // Goes through SetSiteMapLabelFont so that the main form's label shows the loaded font too.
    SetSiteMapLabelFont(s.LabelFont);
    // A base-map path whose file is gone falls back to NONE, and a blank template id falls back to
    // 00000.
    if (!MapFileExists(SiteMapBaseMapFile))
        SiteMapBaseMapFile = QStringLiteral("NONE");
    if (SiteMapStnTemplateID.trimmed().isEmpty())
        SiteMapStnTemplateID = QStringLiteral("00000");
}

void TSiteMapView::SaveSiteBaseMapSpecs()
{
    TSiteMapSettings s;
    s.BaseMapFile = SiteMapBaseMapFile;
    s.XMin = SiteMapXMin;
    s.XMax = SiteMapXMax;
    s.YMin = SiteMapYMin;
    s.YMax = SiteMapYMax;
    s.PanOffset = SiteMapPanOffset;
    s.StnTemplateID = SiteMapStnTemplateID;
    s.LabelFont = SiteMapLabelFont();
    const QString path = SiteMapSettingsPath();
    // Called after each user change, so SiteMap.set follows the current globals; a failed write
    // only shows a message.
    if (!WriteSiteMapSettings(path, s))
        pd::showMessage(path + QStringLiteral(" could not be written."));
}

// ------------------------------------------------------------ extents

void TSiteMapView::LoadBaseMapRecords()
{
    // Cleared first, so a skipped or failed load leaves no old records to draw; a load error is
    // shown and turns off drawing of the base map.
    baseMap_.Clear();
    if (!SiteMapBaseMapValid || !MapFileExists(SiteMapMapFile))
        return;
    QString error;
    if (!baseMap_.Load(SiteMapMapFile, error)) {
        pd::showMessage(error);
        SiteMapBaseMapValid = false;
    }
}

void TSiteMapView::MapDimensions()
{
    // Full extents: the stations, widened by 15%, joined with the base map's .ext box when the box
    // names an existing file.
    TMapExtents e = GetStationMapExtents();
    // Validity and records are reset up front; only AddBaseMapExtents and LoadBaseMapRecords can
    // turn drawing of the base map back on.
    SiteMapBaseMapValid = false;
    baseMap_.Clear();
    const QString box = BaseMapBoxText();
    if (MapFileExists(box.trimmed())) {
        AddBaseMapExtents(e, SiteMapExtFile, SiteMapMapFile, SiteMapBaseMapValid);
        LoadBaseMapRecords();
    } else if (!box.trimmed().isEmpty()) {
        pd::showMessage(box + QStringLiteral(" was not found - please enter new Base Map filename."));
    }
    // Neither a station nor a base map gave a point: the map has no extents,
    // kept as four zeros (as in a SiteMap.set without extents), not as the
    // inverted start box.
    if (e.XMin > e.XMax || e.YMin > e.YMax)
        e = TMapExtents{0.0, 0.0, 0.0, 0.0};
    extents_ = e;
    // Copies the new extents into the globals so the next save stores them.
    ResetSiteMapExtents();
}

void TSiteMapView::CheckMapExtents()
{
    // Usable stored extents are taken as they are; otherwise they are recomputed from the stations
    // and the base map.
    if (!MapExtentsUsable(SiteMapXMin, SiteMapXMax, SiteMapYMin, SiteMapYMax))
        MapDimensions();
    else
        extents_ = {SiteMapXMin, SiteMapXMax, SiteMapYMin, SiteMapYMax};
}

void TSiteMapView::ResetSiteMapExtents()
{
    SiteMapXMin = extents_.XMin;
    SiteMapXMax = extents_.XMax;
    SiteMapYMin = extents_.YMin;
    SiteMapYMax = extents_.YMax;
}

void TSiteMapView::PaintSiteMap()
{
    // The station list is rebuilt from the tables on each call, so table changes appear at the
    // next PaintSiteMap; painting only draws this list.
    stations_ = BuildStationDrawList(SiteMapStnTemplateID);
    FitToCanvas();
    Invalidate();
}

void TSiteMapView::RefitAfterEdit()
{
    // At zoom level 0, the full view, the extents follow the edited data and are saved; a zoomed
    // view keeps its window.
    if (SiteMapZoomLevel == 0) {
        MapDimensions();
        SaveSiteBaseMapSpecs();
    }
    PaintSiteMap();
    // Set after PaintSiteMap has run; the next paintEvent clears it again.
    SiteMapSkipPaint = true;
}

bool TSiteMapView::RenderSiteMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f)
{
    TMapLayers layers;
    // The base-map layer is filled in only while the base map is valid; otherwise layers has none.
    if (SiteMapBaseMapValid) {
        layers.BaseMap = &baseMap_;
        layers.BaseMapTextFont = BaseMapTextMapFont();
    }
    // On screen, symbols have radius 2 and labels sit 6 away; printing raises these through
    // AtLeastScreenSize.
    layers.Contents = [this](QPainter& painter, const TMapTransform& tr) { DrawStations(painter, stations_, tr, 2, 6); };
    layers.Title = SiteMapTitle;
    layers.TitleFont = SiteMapTitleMapFont();
    return PaintMapLayers(p, W, H, extents_, layers, t, f);
}

bool TSiteMapView::RenderMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f)
{
    return RenderSiteMap(p, W, H, t, f);
}

void TSiteMapView::paintEvent(QPaintEvent* event)
{
    // Drawn from what PaintSiteMap and the other routines left behind; a
    // paint request right after an explicit repaint only shows it again.
    SiteMapSkipPaint = false;
    TMapCanvas::paintEvent(event);
}

void TSiteMapView::ShowPopupMenu(const QPoint& globalPos)
{
    SiteMapPopupMenu->popup(globalPos);
}

// ------------------------------------------------------------ base map, template, font

void TSiteMapView::SB_BaseMapClick()
{
    QString chosen;
    if (!SelectDxfBaseMapFile(chosen))
        return;
    SetBaseMapBoxText(chosen);
    RegisterNewSiteBaseMap();
}

void TSiteMapView::BaseMapEditBoxExit()
{
    // Compared trimmed, so a box holding "a.dxf " matches a stored "a.dxf" and nothing is
    // registered again.
    if (BaseMapBoxText().trimmed() != SiteMapBaseMapFile)
        RegisterNewSiteBaseMap();
}

void TSiteMapView::RegisterNewSiteBaseMap()
{
    // Three cases. A name with no file shows a message, clears the box and drops the base map. An
    // empty box just drops the base map. An existing file is converted with dxf_2_bin, and the
    // .ext and .map names are derived from it. Every case then recomputes the extents, saves and
    // repaints.
    const QString text = BaseMapBoxText().trimmed();
    if (!text.isEmpty() && !MapFileExists(text)) {
        pd::showMessage(text + QStringLiteral(" does not exist."));
        SetBaseMapBoxText(QString());
        SiteMapBaseMapFile = QStringLiteral("NONE");
        SiteMapBaseMapValid = false;
    } else if (text.isEmpty()) {
        SiteMapBaseMapFile = QStringLiteral("NONE");
        SiteMapBaseMapValid = false;
    } else {
        SiteMapBaseMapFile = text;
        SiteMapBaseMapValid = true;
        // dxf_2_bin takes a C string in the local 8-bit encoding; the QByteArray keeps it alive
        // for the call. The inner braces end the wait cursor as soon as the conversion returns.
        const QByteArray path = text.toLocal8Bit();
        {
            WaitCursor wait;
            dxf_2_bin(path.constData());
        }
        SiteMapExtFile = BaseMapExtFileName(text);
        SiteMapMapFile = BaseMapMapFileName(text);
    }
    MapDimensions();
    SaveSiteBaseMapSpecs();
    PaintSiteMap();
}

void TSiteMapView::ChooseStationTemplate(const QString& id, const QString& title)
{
    SiteMapStnTemplateID = id;
    SiteMapTitle = title;
    // Only a real template is marked as the default row in TMP_STN.dbf; choosing all stations
    // leaves that table alone.
    if (id.trimmed() != QLatin1String("00000")) {
        bool error = false;
        pd::DbfTable table;
        SetDefaultItemInDescTable(table, ProjectFolder(), QStringLiteral("TMP_STN.dbf"),
                                  QStringLiteral("ByGrpID"), pd::DbfTableType::DBase, QStringLiteral("TMS_ID"), id,
                                  error);
    }
    SaveSiteBaseMapSpecs();
    PaintSiteMap();
}

void TSiteMapView::SB_SiteMapFontClick()
{
    const TFontSpec current = SiteMapLabelFont();
    QFont font = current.ToQFont();
    QColor color = current.ToQColor();
    // A cancelled dialog changes nothing and saves nothing.
    if (!pd::fontDialog(font, &color))
        return;
    SetSiteMapLabelFont(TFontSpec::FromQFont(font, color));
    SaveSiteBaseMapSpecs();
    PaintSiteMap();
}

// ------------------------------------------------------------ navigation

void TSiteMapView::SB_ZoomInClick()
{
    // Toggles the mode: it is switched on only when neither zoom-window mode nor a drag is active,
    // and switched off otherwise.
    SetZoomWindowMode(!(ZoomWindowMode() || Dragging()));
}

void TSiteMapView::SB_ZoomOutClick()
{
    // Only when the canvas reports a change are the globals updated and the map repainted; unlike
    // a pan, a zoom-out is not written to SiteMap.set.
    if (ZoomOutClick()) {
        ResetSiteMapExtents();
        PaintSiteMap();
    }
}

void TSiteMapView::SB_ZoomFullClick()
{
    // Recomputes the extents from the data, discarding the stored window, and saves them.
    MapDimensions();
    SaveSiteBaseMapSpecs();
    PaintSiteMap();
}

void TSiteMapView::Pan(TPanDirection direction)
{
    // Moves the view by SiteMapPanOffset in the given direction; if nothing changes, nothing is
    // saved or repainted.
    if (!PanBy(direction, SiteMapPanOffset))
        return;
    ResetSiteMapExtents();
    SaveSiteBaseMapSpecs();
    PaintSiteMap();
}

void TSiteMapView::SB_PanLeftClick() { Pan(TPanDirection::Left); }
void TSiteMapView::SB_PanRightClick() { Pan(TPanDirection::Right); }
void TSiteMapView::SB_PanUpClick() { Pan(TPanDirection::Up); }
void TSiteMapView::SB_PanDownClick() { Pan(TPanDirection::Down); }

void TSiteMapView::SB_MapExtentsClick()
{
    // The dialog edits extents_ in place; cancelling leaves both extents_ and the globals
    // unchanged.
    if (!EditMapExtents(extents_))
        return;
    ResetSiteMapExtents();
    SaveSiteBaseMapSpecs();
    PaintSiteMap();
    SiteMapSkipPaint = true;
}

void TSiteMapView::PanOffsetEditBoxChange()
{
    if (!panOffsetBox_)
        return;
    // Blocked because setText would otherwise run this handler again through textChanged.
    const QSignalBlocker block(panOffsetBox_);
    double v = 0;
    // Any text that parses as a number is taken as it is, for example "12.6", and the box then
    // shows its rounded form. Text that is no number resets both the box and the global to
    // DefaultPanOffset. Every change saves the file.
    if (TryStrToFloat(panOffsetBox_->text(), v)) {
        SiteMapPanOffset = v;
        panOffsetBox_->setText(RoundedText(v));
    } else {
        panOffsetBox_->setText(RoundedText(DefaultPanOffset));
        SiteMapPanOffset = DefaultPanOffset;
    }
    SaveSiteBaseMapSpecs();
}

void TSiteMapView::ZoomWindowDone()
{
    // Copies extents_, as the canvas left it after the zoom window, into the globals, then saves
    // and repaints.
    ResetSiteMapExtents();
    SaveSiteBaseMapSpecs();
    PaintSiteMap();
}

// ------------------------------------------------------------ printing

void TSiteMapView::SMPM_PrinterSetupClick()
{
    pd::printerSetupDialog(printer_.get());
}

void TSiteMapView::SMPM_PrintClick()
{
    // Without usable extents there is nothing to print, so the print dialog is never shown.
    if (!MapExtentsUsable(extents_))
        return;
    if (!pd::printDialog(printer_.get()))
        return;
    PrintSiteMap(*printer_);
}

bool TSiteMapView::PrintSiteMap(QPrinter& printer)
{
    if (!MapExtentsUsable(extents_))
        return false;
    TMapTransform t;
    TMapFrame f;
    // The extents are fitted to the printer's page size; if they cannot be fitted, nothing is
    // printed.
    if (!FitMapExtents(printer.width(), printer.height(), 0.7, extents_, t, f))
        return false;
    // The station list is rebuilt from the tables for the print instead of reusing stations_.
    const std::vector<TMapStation> stations = BuildStationDrawList(SiteMapStnTemplateID);
    QPainter p;
    if (!p.begin(&printer)) {
        pd::showMessage(QStringLiteral("The site map could not be printed - the printer is not available."));
        return false;
    }
    WaitCursor wait;
    const bool printed = PrintSiteMapOn(p, printer.width(), printer.height(), stations);
    // p.end() runs whether or not the drawing succeeded; the result is true only when both
    // succeeded.
    return p.end() && printed;
}

bool TSiteMapView::PrintSiteMapOn(QPainter& p, int W, int H, const std::vector<TMapStation>& stations) const
{
    TMapLayers layers;
    if (SiteMapBaseMapValid) {
        layers.BaseMap = &baseMap_;
        layers.BaseMapTextFont = BaseMapTextMapFont();
    }
    // Symbols and label offsets at least as large on paper as on the screen.
    const int radius = AtLeastScreenSize(10, 2, p), offset = AtLeastScreenSize(30, 6, p);
    layers.Contents = [&](QPainter& painter, const TMapTransform& tr) {
        DrawStations(painter, stations, tr, radius, offset);
    };
    layers.Title = SiteMapTitle;
    layers.TitleFont = SiteMapTitleMapFont();
    // t and f are only filled by PrintMapLayers and are not used afterwards.
    TMapTransform t;
    TMapFrame f;
    return PrintMapLayers(p, W, H, extents_, layers, t, f);
}

// ------------------------------------------------------------ navigation panel

TSiteMapNavPanel::TSiteMapNavPanel(TSiteMapView* view, QWidget* parent) : QWidget(parent)
{
    setObjectName("MapPanel");
    auto button = [this](const char* name, const QString& hint, const QString& glyph, const QString& fallback) {
        return MapToolButton(this, name, hint, glyph, fallback);
    };
    SB_ZoomFull = button("SB_ZoomFull", "Zoom to Full Screen", "zoomfull", QStringLiteral("[ ]"));
    SB_MapExtents = button("SB_MapExtents", "Edit Map Extents", "extents", QStringLiteral("E"));
    SB_ZoomIn = button("SB_ZoomIn", "Zoom In", "zoomin", QStringLiteral("+"));
    // Zoom In is the only checkable button; its checked state follows the view's zoomModeChanged
    // signal.
    SB_ZoomIn->setCheckable(true);
    SB_ZoomOut = button("SB_ZoomOut", "Zoom Out", "zoomout", QStringLiteral("-"));
    SB_PanLeft = button("SB_PanLeft", "Pan Left", "panleft", QStringLiteral("<"));
    SB_PanRight = button("SB_PanRight", "Pan Right", "panright", QStringLiteral(">"));
    SB_PanUp = button("SB_PanUp", "Pan Up", "panup", QStringLiteral("^"));
    SB_PanDown = button("SB_PanDown", "Pan Down", "pandown", QStringLiteral("v"));
    // Lays out the buttons in this order and returns the pan-offset edit box it places with them.
    PanOffsetEditBox = LayOutMapNavPanel(
        this, {SB_ZoomFull, SB_MapExtents, SB_ZoomIn, SB_ZoomOut, SB_PanLeft, SB_PanRight, SB_PanUp, SB_PanDown});
    QPalette pal = PanOffsetEditBox->palette();
    pal.setColor(QPalette::Base, TColorToQColor(clBtnFace));
    PanOffsetEditBox->setPalette(pal);

    // Attached before the connections below, so PanOffsetEditBoxChange finds the box from its
    // first call.
    view->AttachPanOffsetEditBox(PanOffsetEditBox);
    connect(SB_ZoomFull, &QToolButton::clicked, view, [view] { view->SB_ZoomFullClick(); });
    connect(SB_MapExtents, &QToolButton::clicked, view, [view] { view->SB_MapExtentsClick(); });
    connect(SB_ZoomIn, &QToolButton::clicked, view, [view] { view->SB_ZoomInClick(); });
    connect(SB_ZoomOut, &QToolButton::clicked, view, [view] { view->SB_ZoomOutClick(); });
    connect(SB_PanLeft, &QToolButton::clicked, view, [view] { view->SB_PanLeftClick(); });
    connect(SB_PanRight, &QToolButton::clicked, view, [view] { view->SB_PanRightClick(); });
    connect(SB_PanUp, &QToolButton::clicked, view, [view] { view->SB_PanUpClick(); });
    connect(SB_PanDown, &QToolButton::clicked, view, [view] { view->SB_PanDownClick(); });
    connect(PanOffsetEditBox, &QLineEdit::textChanged, view, [view] { view->PanOffsetEditBoxChange(); });
    connect(view, &TSiteMapView::zoomModeChanged, SB_ZoomIn, [this](bool on) {
        // Blocked so that setting the button from the view's signal sends nothing back out of the
        // button.
        const QSignalBlocker block(SB_ZoomIn);
        SB_ZoomIn->setChecked(on);
    });
}
