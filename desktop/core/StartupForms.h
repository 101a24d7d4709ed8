#pragma once
// The windows and data modules built at start-up, in the program's order, and
// the registration of the routines that other units' windows provide.

// The start-up initialisation: every built-in default (before any window).
void MainUnitInitialization();
// Creates MainForm, the dialogs and the three data modules in their order.
void CreateStartupForms();
// Frees what CreateStartupForms made (at program end).
void DestroyStartupForms();
// Registers the commands of the windows built in other units (Commands.h).
void RegisterWindowCommands();
