#include "GWElevRound.h"

#include "MainForm.h"

TGWElevRoundForm* GWElevRoundForm = nullptr;

TGWElevRoundForm::TGWElevRoundForm(QWidget* parent) : TRoundSingleColumnForm(parent)
{
    setObjectName("GWElevRoundForm");
}

TGWElevRoundForm::~TGWElevRoundForm()
{
    if (GWElevRoundForm == this)
        GWElevRoundForm = nullptr;
}

TGWElevRoundForm* GetGWElevRoundForm()
{
    if (!GWElevRoundForm)
        GWElevRoundForm = new TGWElevRoundForm(MainForm);
    return GWElevRoundForm;
}
