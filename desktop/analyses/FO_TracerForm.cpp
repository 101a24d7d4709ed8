/*
 * Builds the conservative-tracer window on the shared rate-window base, keeps at most one open
 * instance in the FO_TracerForm pointer and its open flag, and registers the command that opens
 * it.
 */
#include "FO_TracerForm.h"

#include "Commands.h"
#include "MainForm.h"

TFO_TracerForm* FO_TracerForm = nullptr;

TFO_TracerForm::TFO_TracerForm(QWidget* parent) : TFO_RateForm(TChartWindowKind::Tracer, parent)
{
    setObjectName(QStringLiteral("FO_TracerForm"));
    setWindowTitle(QStringLiteral("First-Order Rates:  Convervative Tracer Method"));
}

void TFO_TracerForm::FO_TracerFormOpen()
{
    OpenOneChartWindow(FO_TracerForm, TracerFormIsOpen, TChildKind::Tracer);
}

void TFO_TracerForm::FormClosed()
{
    ForgetChartWindow(this, FO_TracerForm, TracerFormIsOpen);
}

void RegisterFO_TracerCommands()
{
    RegisterCommand(QStringLiteral("FO_TracerFormOpen"), [] { TFO_TracerForm::FO_TracerFormOpen(); });
}
