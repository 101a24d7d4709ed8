#pragma once
// "Quorvantis series specifications for KALDORIN": the save times of the
// transport model chosen as series of the radial diagrams, with the model's
// station associations for information.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class TTwoListChooser;
struct TDualList;

// The model editor is open and lists its save times (ModelHooks).
bool ModelEditorOpen();
// The model editor's save times (empty while it is closed).
QStringList ModelTimeSaveTexts();

class TKaldorinModelSeriesForm : public QDialog {
    Q_OBJECT
public:
    explicit TKaldorinModelSeriesForm(QWidget* parent = nullptr);
    void FormShow();
    // The chosen times into RDModelSeriesTimes; false (after the message,
    // count 0) for a time missing from the model editor's list.
    bool StoreSelection();

    QListWidget* StationsListBox;
    TTwoListChooser* Chooser;
    QPushButton *OKBtn, *CancelBtn;
    QStringList Available, Selected;

private:
    void Move(bool include, bool all);
    void ShowLists();
};

TKaldorinModelSeriesForm* KaldorinModelSeriesForm();
