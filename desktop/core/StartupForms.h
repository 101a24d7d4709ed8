#pragma once
// The windows and data modules built at start-up, in the program's order, and
// the registration of the routines that other units' windows provide.

#include <functional>

// The start-up initialisation: every built-in default (before any window);
// an exception that an event handler lets out gets the command boundary's
// message (ReportCommandException) and the program goes on.
void MainUnitInitialization();
// Creates MainForm, the dialogs and the three data modules in their order,
// then calls `registerWindowCommands`: the program registers there the
// commands of the windows built in higher folders (Commands.h).
void CreateStartupForms(const std::function<void()>& registerWindowCommands = {});
// Frees what CreateStartupForms made (at program end).
void DestroyStartupForms();
