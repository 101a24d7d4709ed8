#pragma once
// What the project editors store when the user presses OK, for the example
// generator. Each routine writes exactly the rows that the named editor's
// commit writes (the project's data tables, their association lists, the
// natural sort keys and DEFAULT marks), through the
// program's own table, association-list and sort-key routines, so that a
// generated project cannot be told from one typed in through the editors.
//
// These are stand-ins for editors still to come; the station, coordinate and
// chemical lists and the templates are stored by their editors' own routines.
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

// ---- MCL grid, OK ----------------------------------------------------------------------
// MCL00001.dbf rows (CHEM_ID, CONC as CheckConcString stores a limit, UNIT_ID),
// and ".1." in each such chemical's ChmA_MCL list.
void MCLGridCommit(const std::vector<TCellValue>& limits);

// ---- Monitoring event list editor, OK after appending events --------------------------
// RND_CHEM.dbf rows (RNC_ID the next ids, RNC_SDATE, RNC_DESC trimmed,
// DEFAULT False; the other fields blank), then RNC<id>.dbf for each.
// Each event is (name, date "yyyy-mm-dd").
QStringList EventListCommitAppended(const std::vector<std::pair<QString, QString>>& events);
// The event chooser: choosing the event (DEFAULT moves to it) and "Edit Data"
// (SaveCurrentSettings: TMPL_STN, TMPL_CHEM, COL_FLDS "CHEMICALS").
void EventChooserEditData(const QString& eventID, const QString& stnTemplateID = QStringLiteral("00000"),
                          const QString& chemTemplateID = QStringLiteral("00000"));
// The event data grid storing chemical columns one after the other
// (CopyTempTableToChemRndTable on an event without rows for the chemical):
// each non-blank value, checked and normalised as the grid's entry rule does
// (a property takes any real number, a concentration CheckConcString with
// non-detects), is appended to RNC<event>.dbf; the event id is added to the
// station's StnA_RNC list and, at the column's first stored row, to the
// chemical's ChmA_RNC list.
struct TEventColumn {
    QString ChemID;
    bool ChemIsProperty = false;
    std::vector<TCellValue> Values;   // stations in grid order
};
void EventGridCommitColumns(const QString& eventID, const std::vector<TEventColumn>& columns);

// ---- Groundwater-elevation events ----------------------------------------------------------
// RND_GWE.dbf rows and RNG<id>.dbf for each (as the chemistry event list).
QStringList GWEventListCommitAppended(const std::vector<std::pair<QString, QString>>& events);
// The chooser: DEFAULT moves to the event; "Edit Data" stores TMPL_STN.
void GWEventChooserEditData(const QString& eventID, const QString& stnTemplateID = QStringLiteral("00000"));
// The grid's store: RNG<event>.dbf rows (STN_ID, GWE_ELEV as CheckRealString
// normalises it, UNIT_ID) and the event id in each station's StnA_RNG list.
void GWElevGridCommit(const QString& eventID, const std::vector<TCellValue>& elevations);

// ---- Regional series ----------------------------------------------------------------------
// GRP_REG.dbf rows (GRR_ID the next ids, GRR_DESC, DEFAULT False) and
// GRR<id>.dbf for each.
QStringList RegionListCommitAppended(const QStringList& names);
// The chooser: DEFAULT moves to the series; "Edit Data" stores TMPL_CHEM.
void RegionChooserEditData(const QString& seriesID, const QString& chemTemplateID = QStringLiteral("00000"));
// The regional grid's store: GRR<id>.dbf rows (entry rule as the event grid)
// and the series id in each chemical's ChmA_GRR list.
void RegionalGridCommit(const QString& seriesID, const std::vector<TCellValue>& values,
                        const std::vector<bool>& isProperty);

} // namespace example
