/*
 * Builds the navigation panel of a map view: a grid of zoom and pan tool buttons plus a read-only
 * box showing the pan step. LayOutMapNavPanel places buttons that already exist and creates the
 * box. The TMapNavPanel constructor makes the buttons, hands them to it, and wires each click to
 * the matching callback in its own copy of TMapNavHandlers. The checkable Zoom In button mirrors
 * the canvas's zoomModeChanged signal, so the canvas decides the mode and the panel only shows it.
 */
#include "MapNavPanel.h"

#include "KeyFilters.h"
#include "MapCanvas.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

QLineEdit* LayOutMapNavPanel(QWidget* panel, const TMapNavButtons& b)
{
    // Only ShowPanOffset writes this box; read-only keeps the user from typing a step here.
    auto* box = new QLineEdit(panel);
    box->setObjectName(QStringLiteral("PanOffsetEditBox"));
    box->setReadOnly(true);
    box->setFixedWidth(40);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    // Columns 0 and 1 hold the zoom block. Columns 2 to 4 form the pan cross: Up and Down in
    // column 3, Left and Right on either side in row 1. Row 3 holds the label across three columns
    // and the box across two.
    grid->addWidget(b.ZoomFull, 0, 0);
    grid->addWidget(b.MapExtents, 0, 1);
    grid->addWidget(b.ZoomIn, 1, 0);
    grid->addWidget(b.ZoomOut, 1, 1);
    grid->addWidget(b.PanUp, 0, 3);
    grid->addWidget(b.PanLeft, 1, 2);
    grid->addWidget(b.PanRight, 1, 4);
    grid->addWidget(b.PanDown, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Pan Offset (%):"), panel), 3, 0, 1, 3);
    grid->addWidget(box, 3, 3, 1, 2);
    // Tab goes through the zoom block, then the arrows, then the offset box.
    TabChain({b.ZoomFull, b.MapExtents, b.ZoomIn, b.ZoomOut, b.PanUp, b.PanLeft, b.PanRight, b.PanDown, box});
    return box;
}

TMapNavPanel::TMapNavPanel(TMapCanvas* view, TMapNavHandlers handlers, QWidget* parent)
    : QWidget(parent), handlers_(std::move(handlers))
{
    setObjectName(QStringLiteral("MapPanel"));
    auto button = [this](const char* name, const QString& hint, const QString& glyph, const QString& fallback) {
        return MapToolButton(this, name, hint, glyph, fallback);
    };
    SB_MapExtents = button("SB_MapExtents", QStringLiteral("Edit Map Extents"), QStringLiteral("extents"),
                           QStringLiteral("E"));
    SB_ZoomFull = button("SB_ZoomFull", QStringLiteral("Zoom to Full Screen"), QStringLiteral("zoomfull"),
                         QStringLiteral("[ ]"));
    SB_ZoomIn = button("SB_ZoomIn", QStringLiteral("Zoom In"), QStringLiteral("zoomin"), QStringLiteral("+"));
    // Checkable so the button can show whether the canvas is in zoom-window mode; its checked
    // state is set from the canvas signal connected below.
    SB_ZoomIn->setCheckable(true);
    SB_ZoomOut = button("SB_ZoomOut", QStringLiteral("Zoom Out"), QStringLiteral("zoomout"), QStringLiteral("-"));
    // The four pan buttons get an empty hint.
    SB_PanLeft = button("SB_PanLeft", QString(), QStringLiteral("panleft"), QStringLiteral("<"));
    SB_PanRight = button("SB_PanRight", QString(), QStringLiteral("panright"), QStringLiteral(">"));
    SB_PanUp = button("SB_PanUp", QString(), QStringLiteral("panup"), QStringLiteral("^"));
    SB_PanDown = button("SB_PanDown", QString(), QStringLiteral("pandown"), QStringLiteral("v"));
    PanOffsetEditBox = LayOutMapNavPanel(
        this, {SB_ZoomFull, SB_MapExtents, SB_ZoomIn, SB_ZoomOut, SB_PanLeft, SB_PanRight, SB_PanUp, SB_PanDown});

    // Binds a button to a member of handlers_ through a pointer-to-member. The member is tested at
    // every click, so a handler left empty makes the button do nothing instead of throwing
    // std::bad_function_call.
    auto run = [this](QToolButton* b, std::function<void()> TMapNavHandlers::*fn) {
        connect(b, &QToolButton::clicked, this, [this, fn] {
            if (handlers_.*fn)
                (handlers_.*fn)();
        });
    };
    run(SB_ZoomFull, &TMapNavHandlers::ZoomFull);
    run(SB_MapExtents, &TMapNavHandlers::MapExtents);
    run(SB_ZoomIn, &TMapNavHandlers::ZoomIn);
    run(SB_ZoomOut, &TMapNavHandlers::ZoomOut);
    // The pan buttons share the single Pan handler and differ only in the direction captured with
    // each connection.
    const std::pair<QToolButton*, TPanDirection> pans[] = {{SB_PanLeft, TPanDirection::Left},
                                                           {SB_PanRight, TPanDirection::Right},
                                                           {SB_PanUp, TPanDirection::Up},
                                                           {SB_PanDown, TPanDirection::Down}};
    for (const auto& [b, direction] : pans)
        connect(b, &QToolButton::clicked, this, [this, direction = direction] {
            if (handlers_.Pan)
                handlers_.Pan(direction);
        });
    // The blocker stops setChecked from emitting the button's own signals while it mirrors the
    // canvas, so nothing listening to the button reacts to the echo. Using SB_ZoomIn as context
    // ends the connection when the button is destroyed.
    connect(view, &TMapCanvas::zoomModeChanged, SB_ZoomIn, [this](bool on) {
        const QSignalBlocker block(SB_ZoomIn);
        SB_ZoomIn->setChecked(on);
    });
}

void TMapNavPanel::ShowPanOffset(double percent)
{
    // RoundHalfAway rounds halves away from zero, so 12.5 shows as 13 and -12.5 as -13.
    PanOffsetEditBox->setText(QString::number(RoundHalfAway(percent)));
}
