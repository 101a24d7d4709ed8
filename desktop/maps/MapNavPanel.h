#pragma once
// The navigation panel of a model map: Zoom Full, Map Extents, Zoom In (a
// toggle that follows the map's zoom-window mode), Zoom Out, the four pan
// buttons and the read-only pan step box.

#include "MapNavigation.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;
class TMapCanvas;

// What the buttons run.
struct TMapNavHandlers {
    std::function<void()> ZoomFull, MapExtents, ZoomIn, ZoomOut;
    std::function<void(TPanDirection)> Pan;
};

// The buttons of a navigation panel.
struct TMapNavButtons {
    QToolButton *ZoomFull, *MapExtents, *ZoomIn, *ZoomOut, *PanLeft, *PanRight, *PanUp, *PanDown;
};

// Lays the buttons out on the panel in their grid (the zoom buttons, right of
// them the pan cross, below the pan step box) and returns the new read-only box.
QLineEdit* LayOutMapNavPanel(QWidget* panel, const TMapNavButtons& b);

class TMapNavPanel : public QWidget {
    Q_OBJECT
public:
    TMapNavPanel(TMapCanvas* view, TMapNavHandlers handlers, QWidget* parent = nullptr);
    QToolButton *SB_MapExtents, *SB_ZoomFull, *SB_ZoomOut, *SB_ZoomIn, *SB_PanLeft, *SB_PanRight, *SB_PanUp,
        *SB_PanDown;
    QLineEdit* PanOffsetEditBox;
    // The box shows the pan step rounded to an integer.
    void ShowPanOffset(double percent);

private:
    TMapNavHandlers handlers_;
};
