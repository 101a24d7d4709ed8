/*
 * Builds the groundwater-elevation window on the single-column round grid and adds a third, empty
 * status panel. One shared instance lives in GWElevRoundForm; GetGWElevRoundForm makes it on
 * demand and the destructor clears it.
 */
#include "GWElevRound.h"

#include "MainForm.h"

#include <QLabel>
#include <QStatusBar>

TGWElevRoundForm* GWElevRoundForm = nullptr;

TGWElevRoundForm::TGWElevRoundForm(QWidget* parent) : TRoundSingleColumnForm(parent)
{
    setObjectName("GWElevRoundForm");
    // Its status bar has a third panel, left empty.
    StatusPanel2 = new QLabel;
    StatusPanel2->setObjectName("StatusPanel2");
    StatusBar->addWidget(StatusPanel2);
}

TGWElevRoundForm::~TGWElevRoundForm()
{
    // Only the registered instance clears the global, so destroying any other window leaves the
    // shared pointer alone.
    if (GWElevRoundForm == this)
        GWElevRoundForm = nullptr;
}

TGWElevRoundForm* GetGWElevRoundForm()
{
    if (!GWElevRoundForm)
        GWElevRoundForm = new TGWElevRoundForm(MainForm);
    return GWElevRoundForm;
}
