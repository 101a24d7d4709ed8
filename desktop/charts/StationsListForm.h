#pragma once
// "Monitoring Stations Selection": the stations that get a radial diagram,
// offered through the station groupings chosen beside them. The flags
// SELECT_FLD and FILTER_FLD of the project's STATIONS.dbf are the working
// marks; each mark pass stores its changes in one table rewrite (cached
// updates) and the marks stay set in the table.

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QPushButton;
class TTwoListChooser;

// Lines and highlights of one pair of lists.
struct TDualList {
    QStringList Src, Dest;
    std::vector<bool> SrcSel, DestSel;
    bool Sorted = false;
    // ">" and "<": the selected entries, last first, to the end of the other
    // list; the first formerly selected place of the source is selected.
    void Include();
    void Exclude();
    void IncludeAll();
    void ExcludeAll();
    void Set(const QStringList& src, const QStringList& dest);
};

// The chooser's ">", "<", ">>" and "<<" (and drops) run `move` with Include,
// Exclude, IncludeAll and ExcludeAll.
void ConnectDualListMoves(TTwoListChooser* chooser, QObject* context,
                          const std::function<void(void (TDualList::*)())>& move);

// The marks: SELECT_FLD for the named stations (the first station of a name,
// any case), every other station cleared. Messages for names not found.
void MarkSelectedStations(const QStringList& names);
// FILTER_FLD for the members of the groupings (descriptions), or for every
// station without a grouping.
void MarkFilteredStations(const QStringList& groupings);
// Both marks, then every selected station made visible.
void UpdateStationGroupingMarks(const QStringList& names, const QStringList& groupings);
// The station lists from the marks, in ALPH_ORD order.
void StationListsFromMarks(QStringList& available, QStringList& selected);

class TStationsListForm : public QDialog {
    Q_OBJECT
public:
    explicit TStationsListForm(QWidget* parent = nullptr);
    void FormShow();
    void StnGroupingMove(void (TDualList::*move)());
    void StnMove(void (TDualList::*move)());
    void UpdateStationGroupingFilter();
    void OKBtnClick();

    TDualList Groupings, Stations;
    TTwoListChooser *GroupingChooser, *StationChooser;
    QPushButton *OKBtn, *CancelBtn;

private:
    void ShowLists();
    void ReadSelections();
};

TStationsListForm* StationsListForm();
