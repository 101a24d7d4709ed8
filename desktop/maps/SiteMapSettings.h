#pragma once
// SiteMap.set, the site map's settings file in the project folder:
//   1  base-map DXF path (or NONE)
//   2  XMin, XMax, YMin, YMax (15 wide each) and the pan step (5 wide)
//   3  station template id
//   4,5 the station-label font record
// Lines end in CR LF.

#include "ReadTXT.h"

#include <QByteArray>
#include <QString>

struct TSiteMapSettings {
    QString BaseMapFile = QStringLiteral("NONE");
    double XMin = 0.0, XMax = 0.0, YMin = 0.0, YMax = 0.0;
    double PanOffset = 0.0;
    QString StnTemplateID = QStringLiteral("00000");
    TFontSpec LabelFont;
};

// The file's bytes for the settings.
QByteArray FormatSiteMapSettings(const TSiteMapSettings& s);

enum class TSettingsRead { Read, Missing, Unreadable };

// Reads the file into `s`. Missing: `s` untouched. Unreadable (a line missing,
// a number or the font record not readable): `s` untouched.
TSettingsRead ReadSiteMapSettings(const QString& path, TSiteMapSettings& s);
// False when the file cannot be written.
bool WriteSiteMapSettings(const QString& path, const TSiteMapSettings& s);

// "SiteMap.set" in the folder of the open project.
QString SiteMapSettingsPath();
// Removes the temporary files of SiteMap.set writes a crash stopped in `folder`.
void RemoveSiteMapSettingsLeftovers(const QString& folder);
