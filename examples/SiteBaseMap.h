#pragma once
// The example site's base drawing (a DXF of property line, buildings, roads
// and the source area) and the site map settings file that the project window
// keeps beside the project.

#include <QString>

namespace example {

struct TSiteGeometry {
    double SourceX = 0, SourceY = 0;   // map coordinates of the source centre (m)
};

// Writes the DXF drawing: a HEADER with $EXTMIN/$EXTMAX, a LAYER table and
// LINE, POLYLINE (open and closed), CIRCLE and TEXT entities. CR LF line ends.
// False when the file cannot be written.
bool WriteSiteDxf(const QString& path, const TSiteGeometry& site);

// The site map's extents as the project window fits them when a base map is
// registered: the stations' box widened by 15% on each side, then widened to
// the extents file of the converted drawing. False when the extents file
// cannot be read.
bool SiteMapExtents(const QString& extFile, double& xMin, double& xMax, double& yMin, double& yMax);

// The project window's SiteMap.set (stand-in for its SaveSiteBaseMapSpecs):
// line 1 the base map path, line 2 the four extents (15 characters each) and
// the pan step (5 characters), line 3 the station template id, lines 4 and 5
// the station label font record (stand-in for WriteFontRecord). CR LF.
bool WriteSiteMapSettings(const QString& projectFolder, const QString& baseMapPath, double xMin, double xMax,
                          double yMin, double yMax, double panOffset, const QString& stnTemplateID);

} // namespace example
