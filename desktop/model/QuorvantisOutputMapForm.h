#pragma once
// "Quorvantis Contour Map Options": the save time, solute and title of the
// output viewer's streamtube map, and its concentration intervals and colours.
// The levels, colours and intervals go into the streamtube state at once (OK
// or Cancel alike); the viewer takes the save time, solute and title from the
// boxes after OK.

#include "QuorvantisDialogChecks.h"
#include "QuorvantisEditorDialogs.h"
#include "QuorvantisUtils.h"

#include <QFrame>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// A panel showing a colour; a click runs OnClick while it is enabled.
class TColorPanel : public QFrame {
public:
    explicit TColorPanel(QWidget* parent);
    void SetColor(TColor color);
    TColor Color() const { return color_; }
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TColor color_ = clBlack;
};

// More intervals than this are refused.
inline constexpr int MaxStreamtubeIntervals = 1000;

class TQuorvantisOutputMapForm : public TModelDialog {
    Q_OBJECT
public:
    explicit TQuorvantisOutputMapForm(QWidget* parent = nullptr);
    QComboBox *TimeSaveComboBox, *SoluteComboBox, *ContourIntervalsComboBox;
    QLabel *TimeSaveLabel, *MinConcLabel, *MaxConcLabel, *IntervalLabel;
    QLineEdit *SimulatedCmaxEditBox, *MinConcEditBox, *MaxConcEditBox, *IntervalEditBox, *MapTitleEditBox;
    TColorPanel *MinColorPanelBox, *MaxColorPanelBox, *ContourColorPanel;
    QCheckBox* ManualColorsCheckBox;
    // The modelled maximum of the chosen save time and solute.
    double SimulatedCmax = 0.0;

    void FormShow() override;
    void UpdateSimulatedCmax();
    void RebuildIntervals();
    void MinColorPanelClick();
    void MaxColorPanelClick();
    void ContourIntervalsComboBoxChange();
    void ContourColorPanelClick();
    void ManualColorsCheckBoxClick();

private:
    void ShowSelectedIntervalColor();
    QString LevelRefusal(double cmin, double cmax, double interval) const;
};

// Made once, on first use, with the dialogs' parent.
TQuorvantisOutputMapForm* GetQuorvantisOutputMapForm();
