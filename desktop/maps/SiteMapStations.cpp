/*
 * Builds the site map's station list and its drawing box from the project's dBase tables before
 * any paint. BuildStationDrawList opens STATIONS.dbf and CRD00001.dbf on their STN_ID index, then
 * walks either every coordinate row or the member table of a template. For each member it
 * positions the coordinate table and takes the name from STATIONS. GetStationMapExtents and
 * AddBaseMapExtents compute the extents, and the second one also decides whether the base map may
 * be drawn. Problems are reported through TableOpenError or a message, and they leave the list
 * shorter.
 */
#include "SiteMapStations.h"

#include "DialogSeam.h"
#include "GeneralUtils.h"

#include <DbfTable.h>

#include <QDir>

namespace {

bool OpenProjectTable(pd::DbfTable& table, const QString& name, const QString& tag)
{
    // Points the table at the file in the project folder under the given index tag and opens it;
    // success is read back from the global TableOpenError that OpenTable sets.
    SetTableProperties(table, ProjectFolder(), name, tag);
    OpenTable(table, TableOpenError);
    return !TableOpenError;
}

} // namespace

std::vector<TMapStation> BuildStationDrawList(const QString& templateID)
{
    std::vector<TMapStation> list;
    pd::DbfTable stations, coords;
    TableCloser closeStations{stations}, closeCoords{coords};
    // If either table fails to open, the result is an empty list and this function shows no
    // message of its own.
    if (!OpenProjectTable(stations, QStringLiteral("STATIONS.dbf"), QStringLiteral("ByStnID")))
        return list;
    if (!OpenProjectTable(coords, QStringLiteral("CRD00001.dbf"), QStringLiteral("ByStnID")))
        return list;

    // The station of the current coordinates row, where its coordinates are valid.
    auto addCurrentStation = [&] {
        double x = 0, y = 0;
        bool valid = false;
        // Acts on whatever row coords currently sits on, so callers must position it first, either
        // by iterating or by LocateField; valid tells whether that row's X and Y can be used.
        GetCurrentStationCoords(coords, x, y, valid);
        if (!valid)
            return;
        const QString id = FieldText(coords, QStringLiteral("STN_ID"));
        // A coordinate row whose STN_ID has no row in STATIONS is reported and skipped, so that
        // station is not drawn.
        if (!LocateField(stations, QStringLiteral("STN_ID"), id, true)) {
            pd::showMessage(QStringLiteral("ERROR - ID ") + id
                            + QStringLiteral(" not found in STATIONS.DBF: TSiteMapForm.DrawStationSymbolsAndAngles"));
            return;
        }
        list.push_back({id, FieldText(stations, QStringLiteral("STN_NAME")), x, y});
    };

    // The id is compared trimmed, so " 00000 " also means all stations. An id such as "00012"
    // names the member table TMS00012.dbf.
    const QString tid = templateID.trimmed();
    if (tid != QLatin1String("00000")) {
        const QString name = QStringLiteral("TMS") + tid + QStringLiteral(".dbf");
        pd::DbfTable members;
        TableCloser closeMembers{members};
        // No index tag is given, so the members are walked in stored record order, and that order
        // becomes the drawing order.
        SetTableProperties(members, ProjectFolder(), name, QString());
        if (!members.exists()) {
            pd::showMessage(QStringLiteral("ERROR - Station Template Table TMS") + tid
                            + QStringLiteral(".DBF does not exist."));
            return list;
        }
        OpenTable(members, TableOpenError);
        if (TableOpenError)
            return list;
        for (members.first(); !members.eof(); members.next()) {
            const QString id = FieldText(members, QStringLiteral("STN_ID"));
            // A member missing from the coordinate table is reported and skipped, and the loop
            // goes on with the next member.
            if (!LocateField(coords, QStringLiteral("STN_ID"), id, true)) {
                pd::showMessage(QStringLiteral("ERROR - Station ID ") + id
                                + QStringLiteral(" not found in Coordinates Table: "
                                                 "SiteMapForm.DrawStationSymbolsAndLabels"));
                continue;
            }
            addCurrentStation();
        }
        return list;
    }
    // All-stations case: walking coords in its ByStnID index gives the stations in STN_ID order.
    for (coords.first(); !coords.eof(); coords.next())
        addCurrentStation();
    return list;
}

TMapExtents GetStationMapExtents()
{
    // The starting box is inverted (min 1e30, max -1e30), so the first real point replaces both
    // bounds. With no points it stays inverted, and MapDimensions checks for that.
    TMapExtents e{1e30, -1e30, 1e30, -1e30};
    GetStationCoordExtents(e.XMin, e.XMax, e.YMin, e.YMax);
    ExpandExtents(0.15, e.XMin, e.XMax, e.YMin, e.YMax);
    return e;
}

void AddBaseMapExtents(TMapExtents& e, const QString& extFile, const QString& mapFile, bool& valid)
{
    // valid ends true in two cases: the extents file was read and the map file exists, or the
    // extents file could not be read (e then stays unchanged). A missing map file leaves valid
    // false, but e has already taken in the base map's extents by then.
    valid = false;
    if (!MapFileExists(extFile)) {
        pd::showMessage(QStringLiteral("An error occurred in the DXF to EXT file translation."));
        return;
    }
    TMapExtents b;
    if (!ReadExtentsFile(extFile, b)) {
        pd::showMessage(QStringLiteral("An error occurred while reading EXT file."));
        valid = true;
        return;
    }
    e.XMin = std::min(e.XMin, b.XMin);
    e.XMax = std::max(e.XMax, b.XMax);
    e.YMin = std::min(e.YMin, b.YMin);
    e.YMax = std::max(e.YMax, b.YMax);
    if (!MapFileExists(mapFile)) {
        pd::showMessage(QStringLiteral("An error occurred in the DXF to MAP file translation."));
        return;
    }
    valid = true;
}
