#pragma once
// Remembered file dialogs: each kind of file keeps the last chosen path as a
// string value under RegistryKeyPath, and its dialog starts in that folder.

#include "DialogSeam.h"

#include <QString>

// The registry values of the remembered files.
inline const QString RV_LastProject = QStringLiteral("LastProject");
inline const QString RV_LastInputFile = QStringLiteral("LastInputFile");
inline const QString RV_LastImportFile = QStringLiteral("LastImportFile");
inline const QString RV_LastExportFile = QStringLiteral("LastExportFile");
inline const QString RV_LastQuorvantisInputFile = QStringLiteral("LastQuorvantisInputFile");
inline const QString RV_LastQuorvantisCvsXChartExportTable = QStringLiteral("LastQuorvantisCvsXChartExportTable");
inline const QString RV_LastRDBaseMap = QStringLiteral("LastRDBaseMap");
inline const QString RV_LastCvsXChart = QStringLiteral("LastCvsXChart");
inline const QString RV_LastCvsTChart = QStringLiteral("LastCvsTChart");
inline const QString RV_LastCvsXChartExportTable = QStringLiteral("LastCvsXChartExportTable");
inline const QString RV_LastTracerChart = QStringLiteral("LastTracerChart");
inline const QString RV_LastBuschekChart = QStringLiteral("LastBuschekChart");
inline const QString RV_LastEPAscoresheet = QStringLiteral("LastEPAscoresheet");

// One access each: opens the key, reads or writes one value, closes the key.
// Reading does not create the key and gives "" when key or value is missing;
// writing creates the key. A failed write is ignored (returns false).
QString ReadRegistryString(const QString& valueName, bool* exists = nullptr);
bool WriteRegistryString(const QString& valueName, const QString& value);

// The file dialog loops. OK is False when the user cancels.
// Open mode (NewFile False) insists on an existing file; New mode and the save
// dialog ask "Overwrite <NAME>?" for an existing one. The registry is not written.
void ExecuteOpenFileDialog(bool& OK, bool NewFile, const QString& ValueName, const QString& Title,
                           const QString& DefaultExt, const QString& Filter, pd::FileDialog& Dialog);
void ExecuteSaveFileDialog(bool& OK, pd::FileDialog& Dialog, const QString& Title, const QString& DefaultExt,
                           const QString& Filter, const QString& ValueName);

// Runs the dialog until it gives a file that does not exist or one the user
// agrees to overwrite ("Overwrite <NAME>?": Yes takes it, No clears the name and
// runs the dialog again, Cancel ends). False on Cancel.
bool RunOverwriteLoop(pd::FileDialog& dialog);

// Mode "NEW" or "OPEN". On OK stores the chosen path under ValueName and in FileName.
void GetFileNameFromOpenDialog(QString& FileName, bool& OK, pd::FileDialog& Dialog, const QString& Mode,
                               const QString& DefaultExt, const QString& Filter, const QString& ValueName);
void GetFileNameFromSaveDialog(QString& FileName, bool& OK, pd::FileDialog& Dialog, const QString& Title,
                               const QString& DefaultExt, const QString& Filter, const QString& ValueName);

// Folder part and file part of a path (either separator).
QString ExtractFileDir(const QString& path);
QString ExtractFileName(const QString& path);
