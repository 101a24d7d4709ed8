#include "FO_TracerForm.h"

#include "Commands.h"
#include "MainForm.h"

#include <QMdiSubWindow>
#include <QTabWidget>

TFO_TracerForm* FO_TracerForm = nullptr;

TFO_TracerForm::TFO_TracerForm(QWidget* parent) : TFO_RateForm(TChartWindowKind::Tracer, parent)
{
    setObjectName(QStringLiteral("FO_TracerForm"));
    setWindowTitle(QStringLiteral("First-Order Rates:  Convervative Tracer Method"));
}

void TFO_TracerForm::FO_TracerFormOpen()
{
    if (TracerFormIsOpen)
        return;
    auto* form = new TFO_TracerForm;
    FO_TracerForm = form;
    TracerFormIsOpen = true;
    form->FormCreate();
    form->PageControl->blockSignals(true);
    form->PageControl->setCurrentWidget(form->Pg_Series);
    form->PageControl->blockSignals(false);
    form->ChartPages->setCurrentWidget(form->Pg_Axis);
    if (MainForm) {
        QObject::connect(MainForm, &TMainForm::ChildActivated, form, [form](QWidget* w, TChildKind) {
            if (w == form)
                RunAtCommandBoundary([form] { form->FormActivate(); });
        });
        QMdiSubWindow* frame = MainForm->AddMdiChild(form, TChildKind::Tracer);
        MainForm->SetChildFileMenu(form, form->FileMenu);
        frame->showMaximized();
    } else {
        form->show();
    }
}

void TFO_TracerForm::FormClosed()
{
    TracerFormIsOpen = false;
    if (FO_TracerForm == this)
        FO_TracerForm = nullptr;
}

void RegisterFO_TracerCommands()
{
    RegisterCommand(QStringLiteral("FO_TracerFormOpen"), [] { TFO_TracerForm::FO_TracerFormOpen(); });
}
