#pragma once
// The conservative-tracer rate window: first-order rates corrected for
// dilution by a conservative tracer, from a well pair and by regression of
// the corrected concentrations on travel time along a flowpath.

#include "FO_RateForm.h"

class TFO_TracerForm : public TFO_RateForm {
    Q_OBJECT
public:
    explicit TFO_TracerForm(QWidget* parent = nullptr);

    // Creates the window when none is open; registered as FO_TracerFormOpen.
    static void FO_TracerFormOpen();
    void FormClosed() override;
};

extern TFO_TracerForm* FO_TracerForm;

void RegisterFO_TracerCommands();
