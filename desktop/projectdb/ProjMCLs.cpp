/*
 * Creates the MCL value form once, under the main window, and shows it modally with the MCL grid
 * configuration and the "Project MCLs" caption.
 */
#include "ProjMCLs.h"

#include "DbfGrid.h"
#include "MainForm.h"

TProjMCLsForm* ProjMCLsForm = nullptr;

TProjMCLsForm::TProjMCLsForm(QWidget* parent) : TRoundSingleColumnForm(parent)
{
    setObjectName("ProjMCLsForm");
    MCLDBGrid = RoundDBGrid;
    MCLDBGrid->setObjectName("MCLDBGrid");
    resize(700, 500);
}

TProjMCLsForm::~TProjMCLsForm()
{
    // The global is cleared only while it still points here, so a later GetProjMCLsForm builds a
    // fresh form.
    if (ProjMCLsForm == this)
        ProjMCLsForm = nullptr;
}

bool TProjMCLsForm::Execute()
{
    return TRoundSingleColumnForm::Execute(MCLGridConfig(), QStringLiteral("Project MCLs"));
}

TProjMCLsForm* GetProjMCLsForm()
{
    if (!ProjMCLsForm)
        ProjMCLsForm = new TProjMCLsForm(MainForm);
    return ProjMCLsForm;
}
