#pragma once
// The windows and data modules built at start-up, in the program's order, and
// the registration of the routines that other units' windows provide.

// The start-up initialisation: every built-in default (before any window);
// an exception that an event handler lets out gets the command boundary's
// message (ReportCommandException) and the program goes on.
void MainUnitInitialization();
// Starts reading the system's font configuration on a thread of its own, so
// that it overlaps the making of the application and of the main window.
// WaitForFontConfiguration waits for it (a no-op when none was started); the
// main window calls it before it first measures text.
void StartFontConfiguration();
void WaitForFontConfiguration();
// Creates MainForm, the dialogs and the three data modules in their order.
// The commands of the windows built in higher folders (Commands.h) are
// registered by the program once the main window has shown
// (TMainForm::AfterFirstPaint).
void CreateStartupForms();
// Frees what CreateStartupForms made (at program end).
void DestroyStartupForms();
