/*
 * Gives the Buscheck and Alcantar kind of the shared rate window its object name and title, and
 * hands the global window pointer and open flag to the shared chart-window helpers.
 */
#include "FO_BuschekForm.h"

#include "Commands.h"
#include "MainForm.h"

TFO_BuschekForm* FO_BuschekForm = nullptr;

TFO_BuschekForm::TFO_BuschekForm(QWidget* parent) : TFO_RateForm(TChartWindowKind::Buschek, parent)
{
    setObjectName(QStringLiteral("FO_BuschekForm"));
    setWindowTitle(QStringLiteral("First-Order Rates:  Buscheck & Alcantar (1995)"));
}

void TFO_BuschekForm::FO_BuschekFormOpen()
{
    OpenOneChartWindow(FO_BuschekForm, BuschekFormIsOpen, TChildKind::Buschek);
}

void TFO_BuschekForm::FormClosed()
{
    // The global pointer and open flag are handed over to be cleared for this window.
    ForgetChartWindow(this, FO_BuschekForm, BuschekFormIsOpen);
}

void RegisterFO_BuschekCommands()
{
    RegisterCommand(QStringLiteral("FO_BuschekFormOpen"), [] { TFO_BuschekForm::FO_BuschekFormOpen(); });
}
