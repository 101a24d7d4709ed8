/*
 * Calls each folder's registration function in a fixed order, project database first and diagrams
 * last, and gives that same sequence a second entry point with C linkage.
 */
#include "WindowCommands.h"

#include "DiagramFileCommands.h"
#include "EPAscoresheetForm.h"
#include "FO_BuschekForm.h"
#include "FO_SequentialForm.h"
#include "FO_TracerForm.h"
#include "ProjectOpen.h"
#include "QuorvantisInput.h"
#include "QuorvantisOutput.h"
#include "QuorvantisUtils.h"
#include "TrendsCvsTForm.h"
#include "TrendsCvsXForm.h"

void RegisterWindowCommands()
{
    RegisterProjectDbCommands();
    RegisterTrendsCvsXCommands();
    RegisterFO_TracerCommands();
    RegisterFO_BuschekCommands();
    RegisterTrendsCvsTCommands();
    RegisterSequentialCommands();
    RegisterEPAscoresheetCommands();
    RegisterModelHooks();
    RegisterQuorvantisInputCommands();
    RegisterQuorvantisOutputCommands();
    RegisterDiagramCommands();
}

// Only forwards, so both entry points register the same commands in the same order and cannot
// drift apart.
void RegisterWindowCommandsOfLibrary()
{
    RegisterWindowCommands();
}
