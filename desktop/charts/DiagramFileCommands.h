#pragma once
// The main window's diagram file commands: New, Open, Save, Save As of the
// radial-diagram property file (.krd). The main window reaches them through
// the registered commands and CommandHooks().DM_OpenPropertyFile.

#include <QString>

// New (isNew) or Open of a property file.
void DM_OpenPropertyFile(bool isNew);
// Save, with the hourglass cursor.
void DM_SaveClick();
// Commits the property window, brings values and positions up to date and
// rewrites PropertyFileName. Throws when the file cannot be written (the set
// stays modified) and SilentAbort when a page of the window failed its check.
void SavePropertiesFile();
void DM_SaveAsClick();
// The map settings of a new property file.
void InitializeRDMapSettings();
// The property window's pages into the set; false when a page check failed
// (true while the window does not exist).
bool CommitPropertyFormPages();
extern bool InputErrorFlag;

// After a model run has ended, or when the model's outputs became stale: the
// diagrams' model series are read again for the model's present associations
// and cells, and the open diagram windows repaint with them.
void RefreshDiagramModelSeries();

// Registers the commands above, the property utilities and the set's fonts.
void RegisterDiagramCommands();

inline const QString KrdDefaultExt = QStringLiteral("krd");
inline const QString KrdFilter =
    QStringLiteral("KALDORIN File (*.krd)|*.krd|Text Document (*.txt)|*.txt|All Files (*.*)|*.*");
