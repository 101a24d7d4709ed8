#pragma once
// The Buscheck and Alcantar (1995) rate window: first-order rates from the
// decline of ln C with distance, the chemical velocity and the dispersivity,
// from a well pair and by regression along a flowpath.

#include "FO_RateForm.h"

class TFO_BuschekForm : public TFO_RateForm {
    Q_OBJECT
public:
    explicit TFO_BuschekForm(QWidget* parent = nullptr);

    // Creates the window when none is open; registered as FO_BuschekFormOpen.
    static void FO_BuschekFormOpen();
    void FormClosed() override;
};

extern TFO_BuschekForm* FO_BuschekForm;

void RegisterFO_BuschekCommands();
