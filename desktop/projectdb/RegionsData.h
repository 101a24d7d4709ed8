#pragma once
// The regional series grid: the single-column value grid on GRR<id>.dbf, one
// row per chemical (or chemical template member), titled with the series.

#include "RoundSingleColumn.h"

class TRegionsDataForm : public TRoundSingleColumnForm {
    Q_OBJECT
public:
    explicit TRegionsDataForm(QWidget* parent = nullptr);
    ~TRegionsDataForm() override;

    TDbfGrid* RegionDBGrid;
};

extern TRegionsDataForm* RegionsDataForm;
TRegionsDataForm* GetRegionsDataForm();
