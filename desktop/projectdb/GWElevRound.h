#pragma once
// The groundwater-elevation grid: the single-column value grid on
// RNG<id>.dbf, one elevation and length unit per station, titled with the
// event.

#include "RoundSingleColumn.h"

class TGWElevRoundForm : public TRoundSingleColumnForm {
    Q_OBJECT
public:
    explicit TGWElevRoundForm(QWidget* parent = nullptr);
    ~TGWElevRoundForm() override;

    QLabel* StatusPanel2;
};

extern TGWElevRoundForm* GWElevRoundForm;
TGWElevRoundForm* GetGWElevRoundForm();
