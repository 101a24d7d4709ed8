#pragma once
// "Groundwater Elevation Monitoring Events": the groundwater-elevation event
// chooser. The event and its station template are remembered in RND_GWE.dbf
// (DEFAULT, TMPL_STN); the speed buttons open the event list editor and the
// template manager, "Edit Data" the elevation grid of the event.

#include "ProjRounds.h"

// The chosen event ("00000" without events).
extern QString CurrentGWRoundID;

// The chooser's configuration of the event chooser.
TEventChooserConfig GWElevChooserConfig();

class TProjGWElevRoundsForm : public TProjRoundsForm {
    Q_OBJECT
public:
    explicit TProjGWElevRoundsForm(QWidget* parent = nullptr);
    ~TProjGWElevRoundsForm() override;

    TColumnGridConfig GridConfig() const override;

protected:
    bool DataAllowed() override;
};

extern TProjGWElevRoundsForm* ProjGWElevRoundsForm;
TProjGWElevRoundsForm* GetProjGWElevRoundsForm();
