#pragma once
// What the project editors store when the user presses OK, for the example
// generator. Each routine writes exactly the rows that the named editor's
// commit writes (the project's data tables, their association lists, the
// natural sort keys and DEFAULT marks), through the
// program's own table, association-list and sort-key routines, so that a
// generated project cannot be told from one typed in through the editors.
//
// These are stand-ins for editors still to come; the station, coordinate and
// chemical lists, the templates, the chemistry events, the MCLs and the
// regional series list and values are stored by their
// editors' own routines.
// Every routine works on the project of ProjectFileName
// and throws TCommitError (after the program's own message, if any) when a
// table cannot be opened or a value would be refused by the editor.

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <utility>
#include <vector>

namespace example {

class TCommitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value of a grid column: the row's station (or chemical) id, the text as
// typed, and its unit id.
struct TCellValue {
    QString RowID;
    QString Text;
    QString UnitID;
};

// ---- Groundwater-elevation events ----------------------------------------------------------
// RND_GWE.dbf rows and RNG<id>.dbf for each (as the chemistry event list).
QStringList GWEventListCommitAppended(const std::vector<std::pair<QString, QString>>& events);
// The chooser: DEFAULT moves to the event; "Edit Data" stores TMPL_STN.
void GWEventChooserEditData(const QString& eventID, const QString& stnTemplateID = QStringLiteral("00000"));
// The grid's store: RNG<event>.dbf rows (STN_ID, GWE_ELEV as CheckRealString
// normalises it, UNIT_ID) and the event id in each station's StnA_RNG list.
void GWElevGridCommit(const QString& eventID, const std::vector<TCellValue>& elevations);

// ---- Regional series ----------------------------------------------------------------------
// The chooser: DEFAULT moves to the series; "Edit Data" stores TMPL_CHEM.
void RegionChooserEditData(const QString& seriesID, const QString& chemTemplateID = QStringLiteral("00000"));

} // namespace example
