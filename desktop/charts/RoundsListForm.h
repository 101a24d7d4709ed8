#pragma once
// "Data Series Selection": the regional concentration series and monitoring
// events shown as series of the radial diagrams, and the model series through
// the model-series chooser.

#include "StationsListForm.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;
class TTwoListChooser;

class TRoundsListForm : public QDialog {
    Q_OBJECT
public:
    explicit TRoundsListForm(QWidget* parent = nullptr);
    void FormShow();
    // The model-series chooser; on OK the chosen save times.
    void ModelSeriesClick();
    void OKBtnClick();

    TDualList Regions{{}, {}, {}, {}, true}, Events{{}, {}, {}, {}, true};
    TTwoListChooser *RegionChooser, *EventChooser;
    QLineEdit *ModelStatusEditBox, *RunRequiredEditBox, *NumModelSeriesEditBox;
    QToolButton* SB_ModelSeries;
    QPushButton *OKBtn, *CancelBtn;

private:
    void ShowLists();
    void Move(TDualList& list, TTwoListChooser* chooser, void (TDualList::*move)());
};

TRoundsListForm* RoundsListForm();

// The series rebuilt from the chosen regional and event names (in that
// order) and the model series: a regional or event series that stays keeps
// its settings, the others start from the defaults.
void RebuildSeries(const QStringList& regionNames, const QStringList& eventNames);
