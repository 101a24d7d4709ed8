#pragma once
// What the editors on a cached scratch copy share: the scratch table
// (the project module's general table) edited with cached updates through a
// TDbfGrid, "Modified" while a change is not posted, "Updates Posted" once
// Post applied the changes to the scratch copy (OK, or Cancel answered
// "Save Posted Updates?" with Yes, stores them), the Post button, and the
// window's OK, Cancel and status bar.

#include <DbfTable.h>

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QStatusBar;
class QVBoxLayout;
class TDbfGrid;

class TCachedEditor {
public:
    virtual ~TCachedEditor() = default;

    pd::DbfTable& ScratchTable();

    // Post: "Table has not been modified." when nothing changed, otherwise
    // the changes go to the scratch copy; the grid keeps the focus.
    void PostBtnClick();
    // Applies the changes to the scratch copy; false (with a message) when refused.
    virtual bool PostUpdatesToTempTable() = 0;
    // True when the window may close.
    virtual bool OKBtnClick() = 0;
    virtual bool CancelBtnClick() = 0;

    bool Posted() const { return posted_; }
    // The last Cancel stored the posted updates ("Save Posted Updates?" Yes).
    bool SavedOnCancel() const { return savedOnCancel_; }
    bool Modified() const { return modified_; }
    QString Panel0() const { return modified_ ? modifiedText_ : QString(); }
    QString Panel1() const { return posted_ ? postedText_ : QString(); }
    // Called after every change the window shows.
    std::function<void()> StateChanged;

protected:
    explicit TCachedEditor(QString modifiedText = QStringLiteral("Modified"),
                           QString postedText = QStringLiteral("Updates Posted"));

    void Notify();
    void Reload();
    void SetModified();
    // Posted, nothing modified since.
    void SetPosted();
    // The scratch copy's cached changes applied (posted); false with the
    // table's message.
    bool ApplyScratchUpdates();
    // Cancel's first step: the row being edited and the changes not posted
    // are dropped. True when there are posted updates, they can be stored,
    // and the user wants them saved.
    bool DropUnpostedAndAskToSave();
    // The grid is taken off the scratch copy, which is closed without caching.
    void CloseTempTableForEditing();
    // After Post stored the changes in the scratch copy.
    virtual void AfterPostBtn() {}

    TDbfGrid* grid_ = nullptr;
    bool posted_ = false, modified_ = false;
    // A store said that a save could not be undone: nothing can be stored
    // before the project is opened again, so Cancel drops the posted updates
    // without asking.
    bool notUndone_ = false;

private:
    bool savedOnCancel_ = false;
    QString modifiedText_, postedText_;
};

// The window of a cached editor: Post, OK and Cancel go to the editor;
// closing the window is Cancel; the status bar shows the editor's panels.
class TCachedEditorForm : public QDialog {
public:
    QStatusBar* StatusBar = nullptr;
    QLabel *StatusPanel0 = nullptr, *StatusPanel1 = nullptr;

    void OKBtnClick();
    void CancelBtnClick();
    // The showing stored its changes: it ended with OK, or with Cancel and
    // "Save Posted Updates?" answered Yes.
    bool Stored() const { return stored_; }

protected:
    explicit TCachedEditorForm(QWidget* parent = nullptr);
    // The editor of the showing; null while none.
    virtual TCachedEditor* CachedEditor() = 0;
    void reject() override;
    void ConnectEditorButtons(QPushButton* post, QPushButton* ok, QPushButton* cancel);
    // The status bar with its two panels, added to the layout.
    void AddStatusBar(QVBoxLayout* layout, int panel0Width);
    void UpdateStatusPanels();

    bool leaving_ = false;
    bool stored_ = false;
};
