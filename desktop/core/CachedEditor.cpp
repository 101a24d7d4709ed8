/*
 * Holds the modified and posted state of an edit on the scratch table and the shared steps behind
 * Post and Cancel; subclasses decide how to post and whether OK or Cancel may close. Each state
 * change calls StateChanged, so the window can refresh its status panels. TCachedEditorForm sends
 * its buttons to the editor and closes only when the editor agrees.
 */
#include "CachedEditor.h"

#include "DataModules.h"
#include "DbfGrid.h"
#include "GeneralUtils.h"

#include <DialogSeam.h>

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <utility>

TCachedEditor::TCachedEditor(QString modifiedText, QString postedText)
    : modifiedText_(std::move(modifiedText)), postedText_(std::move(postedText))
{
}

pd::DbfTable& TCachedEditor::ScratchTable()
{
    // The project module is created on first use, so a scratch table always exists to return.
    if (!ProjBaseDM)
        ProjBaseDM = new TProjBaseDM;
    return ProjBaseDM->GeneralTable;
}

void TCachedEditor::Notify()
{
    if (StateChanged)
        StateChanged();
}

void TCachedEditor::Reload()
{
    if (grid_)
        grid_->Reload();
}

void TCachedEditor::SetModified()
{
    modified_ = true;
    Notify();
}

void TCachedEditor::SetPosted()
{
    posted_ = true;
    // Posting clears Modified, so Post then says nothing changed until the next edit.
    modified_ = false;
    Notify();
}

bool TCachedEditor::ApplyScratchUpdates()
{
    try {
        ScratchTable().applyUpdates();
    } catch (const pd::DbfError& e) {
        ShowMessage(QString::fromStdString(e.what()));
        return false;
    }
    SetPosted();
    return true;
}

void TCachedEditor::PostBtnClick()
{
    if (!modified_)
        ShowMessage(QStringLiteral("Table has not been modified."));
    else if (PostUpdatesToTempTable())
        AfterPostBtn();
    if (grid_)
        grid_->setFocus();
}

bool TCachedEditor::DropUnpostedAndAskToSave()
{
    // After a save that could not be undone, clearing posted_ means the question below is never
    // asked.
    if (notUndone_)
        posted_ = false;
    pd::DbfTable& s = ScratchTable();
    if (s.active()) {
        // The row being edited is cancelled before the cached changes are dropped; the grid then
        // reloads to show the remaining rows.
        s.cancel();
        s.cancelUpdates();
        Reload();
    }
    // Remembered so the form can report whether this Cancel stored the changes.
    savedOnCancel_ = posted_ && pd::askYesNo(QStringLiteral("Save Posted Updates?")) == pd::Answer::Yes;
    return savedOnCancel_;
}

void TCachedEditor::CloseTempTableForEditing()
{
    pd::DbfTable& s = ScratchTable();
    // The grid is detached before the table closes and its tag and caching are cleared.
    if (grid_)
        grid_->SetTable(nullptr);
    s.close();
    s.setIndexName({});
    s.setCachedUpdates(false);
}

// ------------------------------------------------------------ window

TCachedEditorForm::TCachedEditorForm(QWidget* parent) : QDialog(parent) {}

void TCachedEditorForm::ConnectEditorButtons(QPushButton* post, QPushButton* ok, QPushButton* cancel)
{
    connect(post, &QPushButton::clicked, this, [this] {
        if (TCachedEditor* e = CachedEditor())
            e->PostBtnClick();
    });
    connect(ok, &QPushButton::clicked, this, &TCachedEditorForm::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TCachedEditorForm::CancelBtnClick);
}

void TCachedEditorForm::AddStatusBar(QVBoxLayout* layout, int panel0Width)
{
    StatusBar = new QStatusBar;
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel;
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setMinimumWidth(panel0Width);
    StatusPanel1 = new QLabel;
    StatusPanel1->setObjectName("StatusPanel1");
    StatusBar->addWidget(StatusPanel0);
    StatusBar->addWidget(StatusPanel1, 1);
    layout->addWidget(StatusBar);
}

void TCachedEditorForm::UpdateStatusPanels()
{
    TCachedEditor* e = CachedEditor();
    if (!e)
        return;
    StatusPanel0->setText(e->Panel0());
    StatusPanel1->setText(e->Panel1());
}

void TCachedEditorForm::OKBtnClick()
{
    TCachedEditor* e = CachedEditor();
    // A refusal from the editor keeps the window open.
    if (!e || !e->OKBtnClick())
        return;
    leaving_ = true;
    stored_ = true;
    done(QDialog::Accepted);
}

void TCachedEditorForm::CancelBtnClick()
{
    TCachedEditor* e = CachedEditor();
    if (!e || !e->CancelBtnClick())
        return;
    leaving_ = true;
    // Cancel counts as stored only if the user chose to save posted updates.
    stored_ = e->SavedOnCancel();
    done(QDialog::Rejected);
}

void TCachedEditorForm::reject()
{
    // Before OK or Cancel has ended the showing, closing the window runs Cancel, which may refuse
    // to close.
    if (leaving_)
        QDialog::reject();
    else
        CancelBtnClick();
}
