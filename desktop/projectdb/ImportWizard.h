#pragma once
// The text import driver: reads the file, presets every step and shows the
// steps one after another until Cancel, or Next in the last step built.

#include <QString>

class QDialog;

// The whole import of one file.
void RunImportWizard(const QString& FileName);
// The presets of every step and of the two column dialogs.
void InitializeImportWizard();
// The step windows and the two column dialogs, made once, on first use.
void CreateImportForms();
// Step 1 to 3.
QDialog* ImportStepForm(int step);
// Project > Import runs the wizard on the chosen file.
void RegisterImportCommands();
