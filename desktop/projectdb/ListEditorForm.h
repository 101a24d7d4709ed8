#pragma once
// The window of a description-list editor: the count box, the grid on the
// scratch copy, "Index on?", "Sort", "Insert Before", "Append", "Delete",
// "Restore", "Post", "OK", "Cancel" and the status bar with "Modified" and
// "Updates Posted". Editors add their own controls to ExtraLayout.

#include "ListEditor.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;
class TDbfGrid;

class TListEditorForm : public TCachedEditorForm {
    Q_OBJECT
public:
    TListEditorForm(TListEditorConfig config, const QString& countLabel, QWidget* parent = nullptr);
    ~TListEditorForm() override;

    QLineEdit* nStationsBox;
    TDbfGrid* Grid;
    QCheckBox* IndexOnCheckBox;
    QPushButton *SortBtn, *InsBeforeBtn, *AppendBtn, *DeleteBtn, *RestoreBtn, *PostBtn, *OKBtn, *CancelBtn;

    TListEditor& Editor() { return *editor_; }

    // FormShow, the modal showing, FormClose. False when the window did not
    // open; otherwise whether the showing stored its changes (OK, or Cancel
    // with the posted updates saved).
    bool Execute();

protected:
    TCachedEditor* CachedEditor() override { return editor_.get(); }
    // The grid's columns, set at each showing.
    virtual void SetGridColumns() = 0;
    // After FormShow succeeded, before the window shows.
    virtual void AfterFormShow() {}
    void UpdateState();
    // The layout of the event and series editors: no count box, index switch
    // or sort; the grid named RoundDBGrid, "Insert Before" InsertBeforeBtn;
    // with `dateHint` the date format under the buttons (returned).
    QLabel* UseDescriptionLayout(bool dateHint);
    QHBoxLayout* MainRow;     // grid and button column
    QVBoxLayout* ExtraLayout; // under the buttons

private:
    std::unique_ptr<TListEditor> editor_;
};
