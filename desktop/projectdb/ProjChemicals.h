#pragma once
// The project chemical list editor "Project Chemical List": the rows of
// CHEMLIST.dbf with their default concentration units and CHEMbase links,
// through the list-editing protocol; after a commit the project chemical
// arrays are reloaded.

#include "ListEditorForm.h"

#include <QStringList>

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

TListEditorConfig ChemicalListEditorConfig();

// The chemicals of one CHEMbase class, in the order of tag ByChemAN.
struct TCHEMbaseList {
    QStringList GlobalIDs, ShortNames, LongNames, UnitIDs;
};
inline constexpr int MaxCHEMbaseListEntries = 10000;
// Class k: 0 organic ("00001"), 1 inorganic ("00002"), 2 properties ("00003").
// A class over MaxCHEMbaseListEntries stops the list there with a message.
// False when CHEMbase.dbf cannot be opened.
bool LoadCHEMbaseClass(int k, TCHEMbaseList& list);
// SelectCHEMbaseChemical on the current row: entry -1 gives "Please select a
// chemical from the CHEMbase list.". False when nothing was linked.
bool LinkCurrentChemical(TListEditor& editor, const TCHEMbaseList& list, int entry, bool properties);
// RemoveLinkBtnClick on the current row.
void RemoveCurrentChemicalLink(TListEditor& editor);

class TProjChemicalsForm : public TListEditorForm {
    Q_OBJECT
public:
    explicit TProjChemicalsForm(QWidget* parent = nullptr);
    ~TProjChemicalsForm() override;

    TDbfGrid* ChemicalsDBGrid;
    QGroupBox* CHEMbaseGroupBox;
    QComboBox* ListItemsComboBox;
    QListWidget* ChemicalListBox;
    QPushButton *SelectBtn, *RemoveLinkBtn;
    TCHEMbaseList CHEMbase;

    void UpdateChemicalListBox();
    void SelectCHEMbaseChemical();
    void RemoveLinkBtnClick();

protected:
    void SetGridColumns() override;
    void AfterFormShow() override;
};

extern TProjChemicalsForm* ProjChemicalsForm;
TProjChemicalsForm* GetProjChemicalsForm();
