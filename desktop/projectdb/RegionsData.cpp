/*
 * Keeps one shared regional-series window. It is made on first request with MainForm as parent.
 * Its destructor clears the global, so a later request builds a fresh window.
 */
#include "RegionsData.h"

#include "DbfGrid.h"
#include "MainForm.h"

TRegionsDataForm* RegionsDataForm = nullptr;

TRegionsDataForm::TRegionsDataForm(QWidget* parent) : TRoundSingleColumnForm(parent)
{
    setObjectName("RegionsDataForm");
    RegionDBGrid = RoundDBGrid;
    RegionDBGrid->setObjectName("RegionDBGrid");
    resize(700, 500);
}

TRegionsDataForm::~TRegionsDataForm()
{
    if (RegionsDataForm == this)
        RegionsDataForm = nullptr;
}

TRegionsDataForm* GetRegionsDataForm()
{
    if (!RegionsDataForm)
        RegionsDataForm = new TRegionsDataForm(MainForm);
    return RegionsDataForm;
}
