// The model output viewer on the example site: the example model run from the
// editor in a private copy of the program folder, then the viewer opened by
// the editor's Output button: its pages, a chart of the simulated PCE profile
// at the last save time and the PCE of the last chemistry event at the wells
// of the flowpath template "Plume Axis" (the model's station associations).
// With PD_SCREENSHOT_DIR set, the Chart and Contours pages are saved there.
#include "Commands.h"
#include "DataModules.h"
#include "Declare.h"
#include "ExampleTestSupport.h"
#include "GeneralUtils.h"
#include "ProgramFolder.h"
#include "QuorvantisCheck.h"
#include "QuorvantisDomainMap.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisInput.h"
#include "QuorvantisOutput.h"
#include "QuorvantisStreamtubeState.h"
#include "QuorvantisUtils.h"
#include "ScriptedDialogs.h"
#include "SiteMapView.h"

#include <Scratch.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using example_test::ReadAll;

// With PD_SCREENSHOT_DIR set, the window is saved there as <name>.png.
void SaveScreenshot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("PD_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    w->grab().save(dir + "/" + name + ".png");
}

class ExampleModelOutputTest : public example_test::ExampleModelTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpModel("example_output_"));
        RegisterQuorvantisOutputCommands();
    }
};

int ItemIndex(const QComboBox* combo, const QString& text)
{
    return combo->findText(text);
}

} // namespace

TEST_F(ExampleModelOutputTest, RunFromTheEditorThenTheViewersPages)
{
    pd::ScriptedDialogs dlg;
    ModelInputFileName = project + "/AttenuationSite.QV";
    ASSERT_TRUE(RunCommand("QuorvantisInputFormOpen"));
    ASSERT_TRUE(RunCommand("QuorvantisInputForm.OpenFile"));
    TQuorvantisInputForm* f = QuorvantisInputForm;
    ASSERT_TRUE(f);
    TQuorvantisOutputForm* out = QuorvantisOutputForm;
    ASSERT_TRUE(out);
    f->show();
    QApplication::setActiveWindow(f);
    // The model's own base map, converted beside its drawing.
    EXPECT_TRUE(ModelBaseMapDefined);
    EXPECT_TRUE(MapFileExists(ModelBaseMapMapFile)) << ModelBaseMapMapFile.toStdString();

    // The Domain page starts the flowpath and contour runs the maps draw.
    f->PageControl->setCurrentWidget(f->Pg_Domain);
    EXPECT_TRUE(example_test::ProcessUntil(
        [f] {
            return f->InputMapPaintBox->FlowpathRunState() != TLineRunState::Running
                   && f->InputMapPaintBox->ContourRunState() != TLineRunState::Running;
        },
        120000));
    EXPECT_EQ(f->InputMapPaintBox->FlowpathRunState(), TLineRunState::Ended);

    // Run, the check's warnings passed with Continue.
    QTimer::singleShot(0, [] {
        TQuorvantisCheckForm* c = QuorvantisCheckForm();
        if (c->isVisible())
            c->OKBtn->click();
    });
    f->RunBtn->click();
    ASSERT_TRUE(f->RunPending());
    ASSERT_TRUE(example_test::ProcessUntil([f] { return !f->RunPending(); }, 300000))
        << ReadAll(ModelRunFolder + "BATCHRUN.LOG").toStdString();
    ASSERT_FALSE(ModelOutputsStale) << ReadAll(ModelRunFolder + "BATCHRUN.STS").toStdString();
    ASSERT_TRUE(f->OutputBtn->isEnabled());

    f->OutputBtn->click();
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
    out->resize(1280, 860);
    out->show();
    QApplication::setActiveWindow(out);
    QStringList pages;
    for (int i = 0; i < out->PageControl->count(); ++i)
        pages << out->PageControl->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Mass Balance", "Contours", "Chart Series", "Chart", "Table"}));
    EXPECT_EQ(out->PageControl->currentWidget(), out->Pg_MassBalance);
    ASSERT_EQ(out->MassBalanceGrid->rowCount(), 6);
    for (int k = 1; k <= 5; ++k)
        EXPECT_NE(out->MassBalanceGrid->item(k, 1)->text(), "undefined") << k;

    // A model series of PCE at the last save time (30 years).
    const QStringList times = EditorTimeSaveLines();
    ASSERT_EQ(times.size(), 3);
    out->PageControl->setCurrentWidget(out->Pg_Series);
    out->AddBtnClick();
    out->SoluteComboBox->setCurrentIndex(ItemIndex(out->SoluteComboBox, "PCE"));
    ASSERT_EQ(out->SeriesCount, 1);
    EXPECT_EQ(out->ChartTimeSaveComboBox->currentText(), "30");
    EXPECT_EQ(out->Series[1].Title, "1.  [MODEL] PCE:  30");
    // A field series of PCE at the last chemistry event.
    out->AddBtnClick();
    out->FieldRadioButton->click();
    out->ChemicalComboBox->setCurrentIndex(ItemIndex(out->ChemicalComboBox, "PCE"));
    ASSERT_GT(out->EventComboBox->count(), 0);
    out->EventComboBox->setCurrentIndex(out->EventComboBox->count() - 1);
    EXPECT_EQ(out->EventComboBox->currentText(), "2024 Q2");
    EXPECT_EQ(out->Series[2].Title, "2.  [FIELD] PCE:  2024 Q2");
    EXPECT_TRUE(out->Series[2].Defined);

    // The chart: the profile at every plotted cell block, the field values at
    // the blocks of the associated wells only.
    out->PageControl->setCurrentWidget(out->Pg_Chart);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
    ASSERT_GT(out->AbscissaCount, 8);
    const QStringList axis{"MW-2", "MW-3", "MW-4", "MW-5", "MW-6", "MW-7", "MW-8", "MW-9"};
    QStringList wells;
    double previous = 1e30;
    for (int i = 1; i <= out->AbscissaCount; ++i) {
        const QString model = out->Series[1].ConcTexts[i], field = out->Series[2].ConcTexts[i];
        bool ok = false;
        const double c = model.toDouble(&ok);
        ASSERT_TRUE(ok) << i << " " << model.toStdString();
        EXPECT_LE(c, previous) << i;
        previous = c;
        const bool well = !IsNoID(out->Stations[i].ID);
        if (well)
            wells << out->AbscissaValues[i].Label.trimmed();
        EXPECT_EQ(!field.isEmpty(), well) << i << " " << field.toStdString();
    }
    EXPECT_EQ(wells, axis);
    EXPECT_TRUE(out->Stored.Valid);
    SaveScreenshot(out, "OutputChart");

    // The Contours page: the last save time of the first solute.
    out->PageControl->setCurrentWidget(out->Pg_Contours);
    QCoreApplication::processEvents();
    EXPECT_EQ(out->ContoursTimeSaveComboBox->currentText(), "30");
    EXPECT_EQ(out->ContoursSoluteComboBox->currentText(), "PCE");
    EXPECT_TRUE(out->OutputMapPaintBox->Title().startsWith("Simulated PCE Concentrations (t = 30"))
        << out->OutputMapPaintBox->Title().toStdString();
    EXPECT_EQ(out->OutputMapPaintBox->CellConcs().size(), 100u);
    // The cursor over the map: its coordinates in the page's status bar.
    out->OutputMapPaintBox->repaint();
    const TMapFrame frame = out->OutputMapPaintBox->Frame();
    out->OutputMapPaintBox->MapMouseMove((frame.Left + frame.Right) / 2, (frame.Top + frame.Bottom) / 2);
    EXPECT_TRUE(out->StatusPanel1->text().startsWith("X = ")) << out->StatusPanel1->text().toStdString();
    SaveScreenshot(out, "OutputContours");

    // The Table page: the last save time, a row per cell block.
    out->PageControl->setCurrentWidget(out->Pg_Table);
    EXPECT_EQ(out->TableTimeSaveComboBox->currentText(), "30");
    EXPECT_EQ(out->OutputDataGrid->rowCount(), 102);
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
}
