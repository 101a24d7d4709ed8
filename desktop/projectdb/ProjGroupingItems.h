#pragma once
// The grouping member editor: the stations or chemicals of the project in two
// lists, the available ones and the grouping's members, both by name. OK
// rewrites GRS<id>.dbf or GRC<id>.dbf and the association lists, each once.

#include "ProjTemplateItems.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TTwoListChooser;

class TProjGroupingItemsForm : public QDialog {
    Q_OBJECT
public:
    explicit TProjGroupingItemsForm(QWidget* parent = nullptr);
    ~TProjGroupingItemsForm() override;

    QLabel *TitleLabel, *Label1, *Label2;
    TTwoListChooser* Chooser;
    QPushButton *OKBtn, *CancelBtn;
    TGrpItemsEditor Editor{false};

    // FormShow, the modal showing; true on OK.
    bool Execute();
    void ShowLists();
    void OKBtnClick();

private:
    void ReadSelections();
};

extern TProjGroupingItemsForm* ProjGroupingItemsForm;
TProjGroupingItemsForm* GetProjGroupingItemsForm();
