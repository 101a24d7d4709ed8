#pragma once
// "Project MCLs": the MCL grid, the single-column value grid on MCL00001.dbf
// (one row per project chemical, limits without non-detects).

#include "RoundSingleColumn.h"

class TProjMCLsForm : public TRoundSingleColumnForm {
    Q_OBJECT
public:
    explicit TProjMCLsForm(QWidget* parent = nullptr);
    ~TProjMCLsForm() override;

    TDbfGrid* MCLDBGrid;

    // Shows the grid modally; whether it closed with OK.
    bool Execute();
};

extern TProjMCLsForm* ProjMCLsForm;
TProjMCLsForm* GetProjMCLsForm();
