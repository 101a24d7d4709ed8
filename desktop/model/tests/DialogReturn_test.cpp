// Return in the program's dialogs that hold a Delete, Remove, Restore or
// Cancel button: in every box, list, check and radio button it presses only
// the button the window marks as its default, and none where it marks none.
// (This folder reaches the dialogs of every folder.)
#include "QuorvantisCheck.h"
#include "QuorvantisEditorDialogs.h"

#include "AxesListForm.h"
#include "DxfPenID.h"
#include "FO_SequentialForm.h"
#include "KaldorinModelSeriesForm.h"
#include "RangeSelectionForm.h"
#include "ReplaceSeriesForm.h"
#include "RoundsListForm.h"
#include "StationsListForm.h"
#include "StnLabelForm.h"
#include "TitleTextBoxForm.h"

#include "CHEMbaseForm.h"
#include "CHEMbaseProps.h"
#include "CreateProjectForm.h"
#include "GWElevRound.h"
#include "GrpItemName.h"
#include "ImportConcForm.h"
#include "ImportCoordsForm.h"
#include "ImportForm1.h"
#include "ImportForm2.h"
#include "ImportForm3.h"
#include "ImportForm4.h"
#include "ProjChemicals.h"
#include "ProjCoords.h"
#include "ProjGWElevRoundsDesc.h"
#include "ProjGroupingItems.h"
#include "ProjGroupings.h"
#include "ProjMCLs.h"
#include "ProjRegionsDesc.h"
#include "ProjRoundsDesc.h"
#include "ProjStations.h"
#include "ProjTemplateItems.h"
#include "ProjectDesc.h"
#include "RegionsData.h"
#include "RoundSingleColumn.h"

#include "MapExtentsForm.h"

#include "DataModules.h"
#include "ScriptedDialogs.h"

#include "../../testsupport/ReturnKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One row of the table: a name for the failure trace, a factory that builds the dialog, and the
// name of the button that Return may press, which is handed unchanged to
// returnkeys::WrongReturnPresses.
struct TDialogCase {
    const char* name;
    // Called only when its row's turn comes, so each dialog is built, checked and destroyed before
    // the next one exists; the caller owns the returned pointer.
    std::function<QDialog*()> make;
    const char* marked;  // the window's default button; "" for none
};

// Turns a form type into a row's factory; F needs a constructor that takes a parent pointer, and
// each call builds a fresh instance.
template <class F>
std::function<QDialog*()> Make()
{
    // The null parent leaves no Qt object owning the dialog, so the unique_ptr in the loop is its
    // only owner and deletes it.
    return [] { return new F(nullptr); };
}

} // namespace

// A single test walks every row, and an empty result for a row means Return pressed nothing but
// the marked button, or nothing at all where the marked name is "".
TEST(DialogReturn, PressesOnlyTheMarkedDefault)
{
    // The data modules are created before any form is built and only if absent; they are never
    // deleted here, so later tests in the same process reuse them.
    if (!ProjBaseDM)
        ProjBaseDM = new TProjBaseDM;
    if (!DozaRorDM)
        DozaRorDM = new TDozaRorDM;
    // Handlers of the boxes (a check when a box is left) may say something.
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    // Rows are grouped by the folder the form comes from; most marked buttons are named "OKBtn" or
    // "NextBtn", and the two conversions use "OK".
    const TDialogCase cases[] = {
        // project database
        {"ImportForm1", Make<TImportForm1>(), "NextBtn"},
        {"ImportForm2", Make<TImportForm2>(), "NextBtn"},
        {"ImportForm3", Make<TImportForm3>(), "NextBtn"},
        {"ImportForm4", Make<TImportForm4>(), ""},
        {"ImportConcForm", Make<TImportConcForm>(), "OKBtn"},
        {"ImportCoordsForm", Make<TImportCoordsForm>(), "OKBtn"},
        {"CHEMbaseForm", Make<TCHEMbaseForm>(), ""},
        {"CHEMbaseInsertForm", Make<TCHEMbaseInsertForm>(), ""},
        {"CASNoForm", Make<TCASNoForm>(), ""},
        {"CHEMbaseOrganicsForm", Make<TCHEMbaseOrganicsForm>(), ""},
        {"CreateProjectForm", Make<TCreateProjectForm>(), ""},
        {"ProjectDescForm", Make<TProjectDescForm>(), "OKBtn"},
        {"GrpItemNameForm", Make<TGrpItemNameForm>(), "OKBtn"},
        {"ProjGroupingsForm", Make<TProjGroupingsForm>(), "OKBtn"},
        {"ProjGroupingItemsForm", Make<TProjGroupingItemsForm>(), "OKBtn"},
        {"ProjTemplateItemsForm", Make<TProjTemplateItemsForm>(), "OKBtn"},
        {"ProjStationsForm", Make<TProjStationsForm>(), ""},
        {"ProjChemicalsForm", Make<TProjChemicalsForm>(), ""},
        {"ProjRegionsDescForm", Make<TProjRegionsDescForm>(), ""},
        {"ProjRoundsDescForm", Make<TProjRoundsDescForm>(), ""},
        {"ProjGWElevRoundsDescForm", Make<TProjGWElevRoundsDescForm>(), ""},
        {"ProjCoordsForm", Make<TProjCoordsForm>(), ""},
        {"RoundSingleColumnForm", Make<TRoundSingleColumnForm>(), ""},
        {"GWElevRoundForm", Make<TGWElevRoundForm>(), ""},
        {"ProjMCLsForm", Make<TProjMCLsForm>(), ""},
        {"RegionsDataForm", Make<TRegionsDataForm>(), ""},
        // maps
        {"MapExtentsForm", Make<TMapExtentsForm>(), "OKBtn"},
        // charts
        {"AxesListForm", Make<TAxesListForm>(), ""},
        {"DxfPenIDForm", Make<TDxfPenIDForm>(), ""},
        {"KaldorinModelSeriesForm", Make<TKaldorinModelSeriesForm>(), ""},
        {"RangeSelectionForm", Make<TRangeSelectionForm>(), ""},
        {"ReplaceSeriesForm", Make<TReplaceSeriesForm>(), ""},
        {"RoundsListForm", Make<TRoundsListForm>(), ""},
        {"StationsListForm", Make<TStationsListForm>(), ""},
        {"StnLabelForm", Make<TStnLabelForm>(), "OKBtn"},
        {"TitleTextBoxForm", Make<TTitleTextBoxForm>(), "OKBtn"},
        // analyses: the conversions' OK is marked by their button box
        {"FO_SequentialForm", Make<TFO_SequentialForm>(), ""},
        {"VelocityConvertForm", Make<TVelocityConvertForm>(), "OK"},
        {"RateConversionForm", Make<TRateConversionForm>(), "OK"},
        // model
        {"QuorvantisGridForm", Make<TQuorvantisGridForm>(), "OKBtn"},
        {"QuorvantisFlowpathForm", Make<TQuorvantisFlowpathForm>(), "OKBtn"},
        {"QuorvantisStationsForm", Make<TQuorvantisStationsForm>(), "OKBtn"},
        {"QuorvantisCheckForm", Make<TQuorvantisCheckForm>(), ""},
    };
    for (const TDialogCase& c : cases) {
        // Every row shares the one EXPECT below, so the trace is what names the failing dialog in
        // the report.
        SCOPED_TRACE(c.name);
        // The dialog is deleted at the end of each iteration, which keeps one dialog alive at a
        // time and runs its destructor while the data modules still exist.
        std::unique_ptr<QDialog> dialog(c.make());
        // Comparing against an empty QStringList makes a failure print the offending entries
        // rather than just a count.
        EXPECT_EQ(returnkeys::WrongReturnPresses(dialog.get(), c.marked), QStringList());
    }
}
