/*
 * Drives one text import. It reads the file into the shared wizard state, builds the step windows
 * and column dialogs once, and presets them. It then shows steps 1 to 4 as modal dialogs, moving
 * by each dialog's result until Done, Cancel or any other result. Afterwards step 4 is closed and
 * the temporary table removed on every exit, and the site map is refitted only after a completed
 * import.
 */
#include "ImportWizard.h"

#include "Commands.h"
#include "DataModules.h"
#include "GeneralUtils.h"
#include "ImportConcForm.h"
#include "ImportCoordsForm.h"
#include "ImportForm1.h"
#include "ImportForm2.h"
#include "ImportForm3.h"
#include "ImportForm4.h"
#include "ImportUtils.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "SiteMapForm.h"
#include "SiteMapView.h"
#include "Units.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

// The event list of the concentration dialog holds at most this many events.
constexpr int kMaxImportRounds = 10000;

} // namespace

// Each window is made once with MainForm as its Qt parent, so later runs reuse the same windows.
void CreateImportForms()
{
    if (!ImportForm4)
        ImportForm4 = new TImportForm4(MainForm);
    if (!ImportForm3)
        ImportForm3 = new TImportForm3(MainForm);
    if (!ImportForm2)
        ImportForm2 = new TImportForm2(MainForm);
    if (!ImportForm1)
        ImportForm1 = new TImportForm1(MainForm);
    if (!ImportCoordsForm)
        ImportCoordsForm = new TImportCoordsForm(MainForm);
    if (!ImportConcForm)
        ImportConcForm = new TImportConcForm(MainForm);
}

QDialog* ImportStepForm(int step)
{
    CreateImportForms();
    switch (step) {
    case 1:
        return ImportForm1;
    case 2:
        return ImportForm2;
    case 3:
        return ImportForm3;
    // Any step other than 1 to 3, including 4, gives step 4's window.
    default:
        return ImportForm4;
    }
}

void InitializeImportWizard()
{
    CreateImportForms();
    PresetImportWizard(ImportWizard, ImportWizard.ImportFileName);
    ImportForm3->RB_Skip->setChecked(true);

    FillLengthUnitComboBox(ImportCoordsForm->LengthUnitComboBox);
    ImportCoordsForm->LengthUnitComboBox->setCurrentIndex(0);
    FillCoordFieldComboBox(ImportCoordsForm->CoordFldComboBox, ImportWizard.CoordSysID);
    // -1 leaves no coordinate field chosen until one is picked.
    ImportCoordsForm->CoordFldComboBox->setCurrentIndex(-1);

    FillProjectChemicalComboBox(ImportConcForm->ChemicalComboBox);
    FillConcUnitComboBox(ImportConcForm->ConcUnitComboBox);
    std::vector<QString>& ids = ImportWizard.ImportRoundIDs;
    // The id list is sized for the largest event list before filling, then cut to slot 0 plus one
    // id per listed event.
    ids.assign(std::size_t(kMaxImportRounds) + 1, QString());
    FillComboBoxFromTable(ids, ImportConcForm->RoundComboBox, ProjBaseDM->ChemRndDescTable, ProjectFolder(),
                          QStringLiteral("RND_CHEM.dbf"), QStringLiteral("ByRncDsc"), pd::DbfTableType::DBase,
                          QStringLiteral("RNC_DESC"), QStringLiteral("RNC_ID"));
    ids.resize(std::size_t(ImportConcForm->RoundComboBox->count()) + 1);
    for (QComboBox* box : {ImportConcForm->ChemicalComboBox, ImportConcForm->RoundComboBox,
                           ImportConcForm->ConcUnitComboBox})
        box->setCurrentIndex(-1);
}

void RunImportWizard(const QString& FileName)
{
    bool failed = true;
    QString message;
    // A failed read shows its message and ends the run before any window is made or preset.
    ReadImportFile(ImportWizard, FileName, failed, message);
    if (failed) {
        ShowMessage(message);
        return;
    }
    // The name is stored before InitializeImportWizard because the presets take the data type from
    // its extension.
    ImportWizard.ImportFileName = FileName.trimmed();
    ImportWizard.CoordSysID = QStringLiteral("00001");
    InitializeImportWizard();

    int step = 1;
    bool completed = false;
    for (;;) {
        // Step 4 is refreshed by an explicit FormShow each time it comes up, before exec.
        if (step == 4)
            ImportForm4->FormShow();
        const int result = ImportStepForm(step)->exec();
        if (result == ImportResultDone) {
            completed = true;
            break;
        }
        if (result == ImportResultNext) {
            // Next at step 4 stays at step 4, and Back at step 1 stays at step 1; Cancel or any
            // other result ends the loop.
            step = std::min(4, step + 1);
        } else if (result == ImportResultBack) {
            step = std::max(1, step - 1);
        } else {
            break;
        }
    }
    if (ImportForm4)
        ImportForm4->FormClose();
    DeleteTempTable();
    if (completed && SiteMapForm && SiteMapForm->MapView) {
        SiteMapForm->MapView->RefitAfterEdit();
        SiteMapSkipPaint = true;
    }
}

void RegisterImportCommands()
{
    // The wizard's dialogs are made when it first runs (InitializeImportWizard).
    CommandHooks().StartImportWizard = RunImportWizard;
}
