/*
 * Keeps one TChartWindowData in the window together with a modified flag. The controls change only
 * Data through the chart routines, and the paint box reads Data again on every paint. The
 * constructor builds the widgets, attaches the paint handler, wires every signal in Connect and
 * then loads the controls from the records with ShowChart. Open goes through ShowChart the same
 * way after it reads a file. Save and Open hand the IDs array to the file writer and reader. The
 * closing_ flag stops any leave check from changing Data once the destructor has begun.
 */
#pragma once
// A test window standing in for a chart window: the paint box, the chart
// property controls, a data grid, and Save, Open and Export. Every control
// calls its chart routine, then the chart is redrawn and marked modified.

#include "ChartControls.h"
#include "ChartFiles.h"
#include "ChartsTestSupport.h"
#include "CheckOnLeaving.h"
#include "ComboItemDrawing.h"
#include "FileDialogs.h"
#include "TableExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace charts_test {

class TChartHarness : public QWidget {
public:
    // The records every control edits and every paint reads: chart, legend, series and abscissa
    // entries, which are indexed from 1.
    TChartWindowData Data;
    // Sticky: Redraw can only set it, and only a successful Save or any Open clears it.
    bool Modified = false;
    QString ChartUnitID = QStringLiteral("00001");
    // Four identifiers written by WriteCvsXChartFile and filled again by ReadCvsXChartFile, in the
    // order IDs[0] to IDs[3].
    QString IDs[4] = {QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("00001"),
                      QStringLiteral("00001")};

    TChartPaintBox* PaintBox;
    QLineEdit *ChartTitleEdit, *XTitleEdit, *YTitleEdit;
    QPushButton *TitleFontButton, *AxisFontButton;
    QComboBox* AxisCombo;
    QLineEdit *MinEdit, *MaxEdit, *MajorUnitEdit, *MinorUnitEdit;
    QCheckBox *AutoMinCheck, *AutoMaxCheck, *AutoMajorUnitCheck, *AutoMinorUnitCheck, *MajorTicksCheck,
        *MinorTicksCheck, *MajorGridCheck, *MinorGridCheck, *LogScaleCheck, *ReverseCheck;
    QCheckBox* ShowLegendCheck;
    QLabel* PlacementLabel;
    QComboBox* PlacementCombo;
    QGroupBox* CaptionsGroupBox;
    QComboBox* SeriesCombo;
    QLineEdit* LegendTitleEdit;
    QPushButton* ApplyButton;
    QComboBox *NDPlotCombo, *NDDesignationCombo, *NDSymbolCombo, *LineStyleCombo;
    QGroupBox* NDSymbolGroupBox;
    QFrame* NDSymbolColorPanel;
    QPushButton* NDColorButton;
    QCheckBox* ShowXLabelsCheck;
    QTableWidget* DataGrid;
    QPushButton *SaveButton, *OpenButton, *ExportButton;

    // The window splits into two columns. On the left the paint box (stretch 3) sits above the
    // data grid (stretch 1); on the right is a grid of property controls. The left column gets 3
    // parts of the width and the right column 2.
    TChartHarness()
    {
        setWindowTitle(QStringLiteral("Chart harness"));
        auto* top = new QHBoxLayout(this);
        auto* left = new QVBoxLayout;
        PaintBox = new TChartPaintBox(this);
        PaintBox->setMinimumSize(560, 380);
        left->addWidget(PaintBox, 3);
        DataGrid = new QTableWidget(this);
        left->addWidget(DataGrid, 1);
        top->addLayout(left, 3);
        auto* page = new QGridLayout;
        top->addLayout(page, 2);
        // Shared by the edit and check lambdas. Each placement advances it, so controls stack in
        // the order they are added here.
        int row = 0;
        // Puts a label in column 0 and a new edit in column 1 of the current row, then moves to
        // the next row.
        auto edit = [&](const char* label, QLineEdit*& e) {
            page->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
            e = new QLineEdit(this);
            page->addWidget(e, row++, 1);
        };
        // A box placed in column 0 leaves the row open, so the next box in column 1 lands beside
        // it. Calls therefore come in pairs, 0 then 1, and each pair takes one row.
        auto check = [&](const char* text, QCheckBox*& c, int col) {
            c = new QCheckBox(QString::fromLatin1(text), this);
            page->addWidget(c, row, col);
            if (col == 1)
                ++row;
        };
        edit("Chart title:", ChartTitleEdit);
        edit("X-axis title:", XTitleEdit);
        edit("Y-axis title:", YTitleEdit);
        TitleFontButton = new QPushButton(QStringLiteral("Title Font..."), this);
        AxisFontButton = new QPushButton(QStringLiteral("Axis Title Font..."), this);
        page->addWidget(TitleFontButton, row, 0);
        page->addWidget(AxisFontButton, row++, 1);
        AxisCombo = new QComboBox(this);
        page->addWidget(new QLabel(QStringLiteral("Axis:"), this), row, 0);
        page->addWidget(AxisCombo, row++, 1);
        edit("Minimum:", MinEdit);
        edit("Maximum:", MaxEdit);
        edit("Major unit:", MajorUnitEdit);
        edit("Minor unit:", MinorUnitEdit);
        check("Auto min", AutoMinCheck, 0);
        check("Auto max", AutoMaxCheck, 1);
        check("Auto major unit", AutoMajorUnitCheck, 0);
        check("Auto minor unit", AutoMinorUnitCheck, 1);
        check("Major ticks", MajorTicksCheck, 0);
        check("Minor ticks", MinorTicksCheck, 1);
        check("Major grid", MajorGridCheck, 0);
        check("Minor grid", MinorGridCheck, 1);
        check("Log Scale?", LogScaleCheck, 0);
        check("Reverse", ReverseCheck, 1);
        check("Show legend", ShowLegendCheck, 0);
        check("Show X-axis labels?", ShowXLabelsCheck, 1);
        PlacementLabel = new QLabel(QStringLiteral("Placement:"), this);
        PlacementCombo = new QComboBox(this);
        page->addWidget(PlacementLabel, row, 0);
        page->addWidget(PlacementCombo, row++, 1);
        CaptionsGroupBox = new QGroupBox(QStringLiteral("Legend captions"), this);
        auto* cap = new QVBoxLayout(CaptionsGroupBox);
        SeriesCombo = new QComboBox(CaptionsGroupBox);
        LegendTitleEdit = new QLineEdit(CaptionsGroupBox);
        cap->addWidget(SeriesCombo);
        cap->addWidget(LegendTitleEdit);
        page->addWidget(CaptionsGroupBox, row, 0);
        ApplyButton = new QPushButton(QStringLiteral("Apply"), this);
        page->addWidget(ApplyButton, row++, 1);
        NDPlotCombo = new QComboBox(this);
        NDPlotCombo->addItems({QStringLiteral("one-half MDL"), QStringLiteral("MDL")});
        NDDesignationCombo = new QComboBox(this);
        NDDesignationCombo->addItems({QStringLiteral("MDL label"), QStringLiteral("inverse ND symbol"),
                                      QStringLiteral("unique ND symbol"), QStringLiteral("no change")});
        page->addWidget(NDPlotCombo, row, 0);
        page->addWidget(NDDesignationCombo, row++, 1);
        NDSymbolGroupBox = new QGroupBox(QStringLiteral("ND symbol"), this);
        auto* nd = new QHBoxLayout(NDSymbolGroupBox);
        NDSymbolCombo = new QComboBox(NDSymbolGroupBox);
        NDSymbolCombo->addItems({"CIRCLE", "DIAMOND", "SQUARE", "TRIANGLE", "SOLID CIRCLE", "SOLID DIAMOND",
                                 "SOLID SQUARE", "SOLID TRIANGLE", "NONE"});
        // The delegate asks the lambda for the colour each time it draws, so a colour picked later
        // shows in the list without a new delegate.
        NDSymbolCombo->setItemDelegate(
            new TSymbolItemDelegate(NDSymbolCombo, [this] { return Data.Chart.NDSymbolColor; }, NDSymbolCombo));
        NDSymbolColorPanel = new QFrame(NDSymbolGroupBox);
        NDSymbolColorPanel->setFixedSize(24, 24);
        NDColorButton = new QPushButton(QStringLiteral("Colour..."), NDSymbolGroupBox);
        nd->addWidget(NDSymbolCombo);
        nd->addWidget(NDSymbolColorPanel);
        nd->addWidget(NDColorButton);
        page->addWidget(NDSymbolGroupBox, row, 0);
        LineStyleCombo = new QComboBox(this);
        LineStyleCombo->addItems({"Solid", "Dash", "Dot", "None"});
        // This delegate has a fixed navy colour and a width of 2, so it draws the same way
        // whatever Data holds.
        LineStyleCombo->setItemDelegate(new TLineStyleItemDelegate([] { return clNavy; }, [] { return 2; },
                                                                   LineStyleCombo));
        page->addWidget(LineStyleCombo, row++, 1);
        SaveButton = new QPushButton(QStringLiteral("Save"), this);
        OpenButton = new QPushButton(QStringLiteral("Open"), this);
        ExportButton = new QPushButton(QStringLiteral("Export Table"), this);
        page->addWidget(SaveButton, row, 0);
        page->addWidget(OpenButton, row++, 1);
        page->addWidget(ExportButton, row++, 0);
        // The empty row below the last control takes the spare height, which keeps the controls
        // packed at the top.
        page->setRowStretch(row, 1);

        // Paint is called for each repaint of the box, with the box's width and height.
        AttachChartPaintHandler(PaintBox, [this](QPainter& p, int W, int H) { Paint(p, W, H); }, this);
        // Connect must run before ShowChart, because ShowChart reads Data, which is already built,
        // into controls that must then exist with their handlers attached.
        Connect();
        ShowChart();
    }

    // The box with the focus is left while the window still exists, and no
    // check runs after.
    ~TChartHarness() override
    {
        // Set first: clearing the focus below can start the leave check of an edit, and OnLeave's
        // handler sees this flag and skips its setter.
        closing_ = true;
        if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
            f->clearFocus();
    }

    // Everything the controls show, from the records.
    void ShowChart()
    {
        // The combos are filled before any control is set, so SetChartPropertyControls and
        // ShowAxis can select entries that exist.
        FillChartPropertyCombos(PlacementCombo, AxisCombo, SeriesCombo, NDPlotCombo, NDDesignationCombo,
                                NDSymbolCombo, Data.SeriesCount, Data.Series, Data.Legend, Data.Chart,
                                NDSymbolColorPanel, NDSymbolGroupBox);
        SetChartPropertyControls(Data.Chart, Data.Legend, ChartTitleEdit, XTitleEdit, YTitleEdit, NDPlotCombo,
                                 ShowLegendCheck, ShowXLabelsCheck, PlacementCombo);
        ShowAxis();
        ShowSeriesLegendTitle(SeriesCombo, Data.Series, Data.SeriesCount, LegendTitleEdit);
        FillGrid();
        // false: refilling the controls repaints but does not mark the chart modified.
        Redraw(false);
    }
    void ShowAxis()
    {
        // Loads the edits and boxes for the axis currently chosen in AxisCombo, so it is run again
        // whenever that choice or the axis record changes.
        SetChartAxisControls(Data.Chart, AxisCombo, MinEdit, MaxEdit, MajorUnitEdit, MinorUnitEdit, AutoMinCheck,
                             AutoMaxCheck, AutoMajorUnitCheck, AutoMinorUnitCheck, MajorTicksCheck, MinorTicksCheck,
                             MajorGridCheck, MinorGridCheck, LogScaleCheck, ReverseCheck, true);
    }
    void Redraw(bool modified = true)
    {
        // OR keeps an earlier change: Redraw(false) after an edit still leaves Modified true.
        Modified = Modified || modified;
        // Marks the messages as changed, so the next paint can report its messages again and does
        // not treat them as already shown.
        PaintBox->Messages().MarkChanged();
        PaintBox->update();
    }
    void FillGrid()
    {
        // One extra row and one extra column for the headers. With 3 abscissa entries and 2
        // series, the grid is 4 x 3: row 0 holds "X" and the legend titles, and column 0 holds the
        // X values.
        DataGrid->setRowCount(Data.AbscissaCount + 1);
        DataGrid->setColumnCount(Data.SeriesCount + 1);
        DataGrid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("X")));
        for (int j = 1; j <= Data.SeriesCount; ++j)
            DataGrid->setItem(0, j, new QTableWidgetItem(Data.Series[j].LegendTitle));
        for (int i = 1; i <= Data.AbscissaCount; ++i) {
            DataGrid->setItem(i, 0, new QTableWidgetItem(FloatToStr(Data.Abscissa[i].X)));
            for (int j = 1; j <= Data.SeriesCount; ++j)
                DataGrid->setItem(i, j, new QTableWidgetItem(Data.Series[j].ConcTexts[i]));
        }
    }

    // The drawing of a chart window: the series values, then the chart, on
    // copies so that each paint starts from the same records.
    void Paint(QPainter& p, int W, int H)
    {
        TgChart chart = Data.Chart;
        TgChartLegend legend = Data.Legend;
        // Inverted starting ranges, so the first defined value sets both the minimum and the
        // maximum.
        double XMin = 1e30, YMin = 1e30, XMax = -1e30, YMax = -1e30;
        DefineChartSeriesValues(Data.SeriesCount, Data.AbscissaCount, chart, Data.Series, ChartUnitID,
                                Data.Abscissa, XMin, YMin, XMax, YMax, chart);
        // Regression 0, with -1e30 for its two coefficients, and black for its colour. Only the
        // series values defined just above go into the drawing.
        RenderChart(p, W, H, chart, legend, Data.SeriesCount, Data.AbscissaCount, Data.Series, ChartUnitID,
                    Data.Abscissa, 0, -1e30, -1e30, clBlack, 1, 1, XMin, YMin, XMax, YMax);
    }

    bool Save()
    {
        QString name;
        bool ok = false;
        pd::FileDialog dialog(pd::FileDialogRequest::Mode::Save);
        GetFileNameFromSaveDialog(name, ok, dialog, QStringLiteral("Save C vs X Chart"), QStringLiteral("cx"),
                                  QStringLiteral("C vs X Chart (*.cx)|*.cx|All Files (*.*)|*.*"), RV_LastCvsXChart);
        // A cancelled dialog leaves Modified unchanged.
        if (!ok)
            return false;
        TTextWriter F;
        WriteCvsXChartFile(F, Data.Chart, Data.Legend, Data.Series, Data.SeriesCount, IDs[0], IDs[1], IDs[2],
                           IDs[3]);
        // A failed write returns false and keeps Modified, so the chart still counts as unsaved.
        if (!F.SaveToFile(name))
            return false;
        Modified = false;
        return true;
    }

    bool Open()
    {
        QString name;
        bool ok = false;
        pd::FileDialog dialog;
        GetFileNameFromOpenDialog(name, ok, dialog, QStringLiteral("OPEN"), QStringLiteral("cx"),
                                  QStringLiteral("C vs X Chart (*.cx)|*.cx|All Files (*.*)|*.*"), RV_LastCvsXChart);
        if (!ok)
            return false;
        TTextReader F;
        // The result of LoadFromFile is not checked here. Only TableOpenError, set during the
        // read, decides whether the open failed.
        F.LoadFromFile(name);
        ReadCvsXChartFile(F, Data.Chart, Data.Legend, Data.Series, Data.SeriesCount, IDs[0], IDs[1], IDs[2], IDs[3]);
        const bool failed = TableOpenError;
        if (failed) {
            ShowMessage(QStringLiteral("The chart file was not opened - a new chart was created."));
            // On failure Data goes back to a default TChartWindowData, so the window shows a new
            // chart and not a half-read one.
            Data = TChartWindowData();
        }
        // Cleared in both cases: after a failed read, the new default chart counts as unchanged
        // too.
        Modified = false;
        ShowChart();
        return !failed;
    }

    bool Export()
    {
        QString name;
        bool ok = false;
        pd::FileDialog dialog(pd::FileDialogRequest::Mode::Save);
        GetFileNameFromSaveDialog(name, ok, dialog, QStringLiteral("Export Chart Table"), QStringLiteral("txt"),
                                  QStringLiteral("C vs X Table (*.txt)|*.txt|All Files (*.*)|*.*"),
                                  RV_LastCvsXChartExportTable);
        // The && skips the export after a cancel. The file gets the grid as FillGrid last filled
        // it, not a fresh copy of Data.
        return ok && ExportStringGrid(name, DataGrid);
    }

private:
    // Set only by the destructor; OnLeave's handler reads it.
    bool closing_ = false;

    template <class Routine>
    void OnClick(QCheckBox* c, Routine routine)
    {
        // The routine gets AxisCombo, so each box applies to the axis selected there. Every click
        // redraws and marks the chart modified.
        QObject::connect(c, &QCheckBox::clicked, this, [this, c, routine] {
            routine(Data.Chart, c, AxisCombo);
            Redraw();
        });
    }
    template <class Setter>
    void OnLeave(QLineEdit* e, Setter setter)
    {
        CheckOnLeaving(
            e,
            [this, e, setter](const QString&) {
                // The setter receives the edit's entered text, and only a true result triggers a
                // redraw. During destruction the setter is skipped, so Data and Modified stay as
                // they were.
                if (!closing_ && setter(EnteredText(e)))
                    Redraw();
                // An empty result is returned whatever the setter did.
                return QString();
            },
            false);
    }
    void OnChange(QLineEdit* e, void (*routine)(TgChart&, const QLineEdit*))
    {
        // editingFinished comes on Return and on loss of focus, so leaving the edit unchanged
        // still redraws and sets Modified.
        QObject::connect(e, &QLineEdit::editingFinished, this, [this, e, routine] {
            routine(Data.Chart, e);
            Redraw();
        });
    }

    void Connect()
    {
        OnChange(ChartTitleEdit, SetChartTitleText);
        OnChange(XTitleEdit, SetXAxisTitleText);
        OnChange(YTitleEdit, SetYAxisTitleText);
        connect(TitleFontButton, &QPushButton::clicked, this, [this] {
            SelectChartTitleFont(Data.Chart);
            Redraw();
        });
        connect(AxisFontButton, &QPushButton::clicked, this, [this] {
            SelectAxisTitleFont(Data.Chart);
            Redraw();
        });
        // A new axis choice only loads that axis into the controls. Data is not changed, so there
        // is no redraw.
        connect(AxisCombo, &QComboBox::currentIndexChanged, this, [this] { ShowAxis(); });
        OnClick(AutoMinCheck, SetAxisAutoMin);
        OnClick(AutoMaxCheck, SetAxisAutoMax);
        OnClick(AutoMajorUnitCheck, SetAxisAutoMajorUnit);
        OnClick(AutoMinorUnitCheck, SetAxisAutoMinorUnit);
        OnClick(MajorTicksCheck, SetAxisMajorTicks);
        OnClick(MinorTicksCheck, SetAxisMinorTicks);
        OnClick(MajorGridCheck, SetAxisMajorGrid);
        OnClick(MinorGridCheck, SetAxisMinorGrid);
        OnClick(ReverseCheck, SetAxisReverse);
        connect(LogScaleCheck, &QCheckBox::clicked, this, [this] {
            // This routine also gets the abscissa entries, unlike the other axis boxes. ShowAxis
            // then reloads the edits, so they show whatever the routine left in the axis record.
            SetAxisLogScale(Data.Chart, LogScaleCheck, AxisCombo, Data.AbscissaCount, Data.Abscissa);
            ShowAxis();
            Redraw();
        });
        OnLeave(MinEdit, [this](const QString& old) {
            return SetAxisMinFromEdit(Data.Chart, MinEdit, MaxEdit, AxisCombo, old, AutoMinCheck);
        });
        OnLeave(MaxEdit, [this](const QString& old) {
            return SetAxisMaxFromEdit(Data.Chart, MinEdit, MaxEdit, AxisCombo, old, AutoMaxCheck);
        });
        OnLeave(MajorUnitEdit, [this](const QString& old) {
            return SetAxisMajorUnitFromEdit(Data.Chart, MajorUnitEdit, AxisCombo, old, AutoMajorUnitCheck);
        });
        OnLeave(MinorUnitEdit, [this](const QString& old) {
            return SetAxisMinorUnitFromEdit(Data.Chart, MinorUnitEdit, AxisCombo, old, AutoMinorUnitCheck);
        });
        connect(ShowLegendCheck, &QCheckBox::clicked, this, [this] {
            SetLegendVisible(Data.Legend, ShowLegendCheck, PlacementCombo, PlacementLabel, CaptionsGroupBox,
                             ApplyButton);
            Redraw();
        });
        connect(PlacementCombo, &QComboBox::currentIndexChanged, this, [this] {
            SetLegendPlacement(Data.Legend, PlacementCombo);
            Redraw();
        });
        // Showing another series' title changes nothing, so there is no redraw. The edited title
        // is stored only by the Apply button.
        connect(SeriesCombo, &QComboBox::currentIndexChanged, this,
                [this] { ShowSeriesLegendTitle(SeriesCombo, Data.Series, Data.SeriesCount, LegendTitleEdit); });
        connect(ApplyButton, &QPushButton::clicked, this, [this] {
            SetSeriesLegendTitle(SeriesCombo, Data.Series, Data.SeriesCount, LegendTitleEdit);
            Redraw();
        });
        connect(NDPlotCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
            // Index 0 ("one-half MDL") gives 2 and index 1 ("MDL") gives 3. The chart's option is
            // then copied to every series from 1 to SeriesCount.
            Data.Chart.NDOption = i + 2;
            for (int s = 1; s <= Data.SeriesCount; ++s)
                Data.Series[s].NDOption = Data.Chart.NDOption;
            Redraw();
        });
        connect(NDDesignationCombo, &QComboBox::currentIndexChanged, this, [this] {
            SetNonDetectDesignation(Data.Chart, NDDesignationCombo, NDSymbolGroupBox);
            Redraw();
        });
        connect(NDSymbolCombo, &QComboBox::currentIndexChanged, this, [this] {
            SetNonDetectSymbolShape(Data.Chart, NDSymbolCombo);
            Redraw();
        });
        connect(NDColorButton, &QPushButton::clicked, this, [this] {
            SelectNonDetectSymbolColor(Data.Chart, NDSymbolColorPanel);
            Redraw();
        });
        connect(ShowXLabelsCheck, &QCheckBox::clicked, this, [this] {
            SetShowXAxisLabels(Data.Chart, ShowXLabelsCheck);
            Redraw();
        });
        connect(SaveButton, &QPushButton::clicked, this, [this] { Save(); });
        connect(OpenButton, &QPushButton::clicked, this, [this] { Open(); });
        connect(ExportButton, &QPushButton::clicked, this, [this] { Export(); });
    }
};

} // namespace charts_test
