/*
 * The three data-module pointers, each null until the program sets it.
 */
#include "DataModules.h"

TProjBaseDM* ProjBaseDM = nullptr;
TGlobalBaseDM* GlobalBaseDM = nullptr;
TDozaRorDM* DozaRorDM = nullptr;
