#pragma once
// "Edit Regional Concentration Data": the regional series chooser. The
// series and its chemical template are remembered in GRP_REG.dbf (DEFAULT,
// TMPL_CHEM); the speed buttons open the series list editor and the template
// manager, "Edit Data" the value grid of the series.

#include "ProjRounds.h"

// The chosen series ("00000" without series).
extern QString CurrentRegionID;

// The chooser's configuration of the event chooser.
TEventChooserConfig RegionChooserConfig();

class TProjRegionsForm : public TProjRoundsForm {
    Q_OBJECT
public:
    explicit TProjRegionsForm(QWidget* parent = nullptr);
    ~TProjRegionsForm() override;

    QGroupBox* RegionGroupBox; // the series list's group

    TColumnGridConfig GridConfig() const override;

protected:
    bool DataAllowed() override;
};

extern TProjRegionsForm* ProjRegionsForm;
TProjRegionsForm* GetProjRegionsForm();
