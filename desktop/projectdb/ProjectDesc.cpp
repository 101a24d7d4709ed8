/*
 * Edits the single description row of the project's .prj table in a modal dialog whose six line
 * edits are paired by index with the entries of kDescFields. When the window is shown, FormShow
 * opens the shared ProjBaseDM->ProjectTable, loads the row (or appends one to an empty table) and
 * leaves it in edit state. OKBtnClick writes the boxes back and posts, and done closes the table
 * whichever button ended the dialog. CreateProjectDescTable prepares the .prj of a new project,
 * first copying any existing row into the scratch work table so that CopyTempToProjDescTable can
 * restore it when creation is cancelled or fails.
 */
#include "ProjectDesc.h"

#include "CreateProjectForm.h"
#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjectSchema.h"
#include "SiteMapForm.h"
#include "WaitCursor.h"
#include "WorkTables.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TProjectDescForm* ProjectDescForm = nullptr;

namespace {

// One description field: its .prj column, its label on the form, and its width, which becomes the
// line edit's maximum length.
struct TDescField {
    const char* field;
    const char* label;
    int width;
};

// The order matters: the constructor and EditsOf pair these entries with the six edits by index,
// so entry 0 belongs to ProjRefDBEdit and entry 5 to ProjMgrDBEdit.
const TDescField kDescFields[] = {
    {"PRJ_REFNO", "Project Reference No:", 15}, {"PRJ_NAME", "Project Name:", 50},
    {"PRJ_DESC", "Project Description:", 50},   {"PRJ_LOCTN", "Project Location:", 50},
    {"PRJ_CLIENT", "Client:", 50},              {"PRJ_MGR", "Project Manager:", 30},
};

// ProjectFileName holds a full path; only the file name is kept here, because the folder comes
// separately from ProjectFolder().
QString PrjFileName()
{
    return QFileInfo(ProjectFileName).fileName();
}

void PointAtPrj(pd::DbfTable& table)
{
    SetTableProperties(table, ProjectFolder(), PrjFileName(), QString());
}

} // namespace

// Only a blank or whitespace-only name gets the placeholder; any other name is returned untrimmed,
// so " Site A " stays as it is.
QString ProjectNameForPanel(const QString& prjName)
{
    return prjName.trimmed().isEmpty() ? QStringLiteral("Project Name Not Defined") : prjName;
}

TProjectDescForm::TProjectDescForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ProjectDescForm");
    setWindowTitle("Project Description");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    QLineEdit** edits[] = {&ProjRefDBEdit, &ProjNameDBEdit, &ProjDescDBEdit,
                           &ProjLocDBEdit, &ProjClientDBEdit, &ProjMgrDBEdit};
    const char* names[] = {"ProjRefDBEdit", "ProjNameDBEdit", "ProjDescDBEdit",
                           "ProjLocDBEdit", "ProjClientDBEdit", "ProjMgrDBEdit"};
    // Each box is stored through the pointer array, so the named members are set; for example, the
    // PRJ_REFNO box accepts at most 15 characters.
    for (int i = 0; i < 6; ++i) {
        auto* e = new QLineEdit;
        e->setObjectName(names[i]);
        e->setMaxLength(kDescFields[i].width);
        e->setMinimumWidth(300);
        form->addRow(kDescFields[i].label, e);
        *edits[i] = e;
    }
    top->addLayout(form);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton("OK");
    OKBtn->setObjectName("OKBtn");
    CancelBtn = new QPushButton("Cancel");
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn = new QPushButton("Help");
    HelpBtn->setObjectName("HelpBtn");
    HelpBtn->setEnabled(false);
    buttons->addStretch();
    for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn})
        buttons->addWidget(b);
    OKBtn->setDefault(true); // Return in a box presses OK
    top->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // A row that could not be stored keeps the window open (its message
        // has been shown); Cancel still drops the edit.
        OKBtnClick();
        // posted_ is false when the table was not open or the post threw, so the dialog accepts
        // only after the row was stored.
        if (posted_)
            accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TProjectDescForm::~TProjectDescForm()
{
    // The global is cleared only when it points at this window, so no pointer to a deleted dialog
    // is left behind.
    if (ProjectDescForm == this)
        ProjectDescForm = nullptr;
}

void TProjectDescForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

static QLineEdit* const* EditsOf(TProjectDescForm* f)
{
    // A function-level static array, refilled from f on every call; each returned pointer refers
    // to this same array, in kDescFields order.
    static QLineEdit* edits[6];
    edits[0] = f->ProjRefDBEdit;
    edits[1] = f->ProjNameDBEdit;
    edits[2] = f->ProjDescDBEdit;
    edits[3] = f->ProjLocDBEdit;
    edits[4] = f->ProjClientDBEdit;
    edits[5] = f->ProjMgrDBEdit;
    return edits;
}

void TProjectDescForm::FormShow()
{
    pd::DbfTable& prj = ProjBaseDM->ProjectTable;
    PointAtPrj(prj);
    OpenTable(prj, TableOpenError);
    QLineEdit* const* edits = EditsOf(this);
    tableOpen_ = !TableOpenError;
    // The boxes are emptied before the open check, so a failed open shows blank fields with OK
    // disabled.
    for (int i = 0; i < 6; ++i)
        edits[i]->clear();
    if (!tableOpen_) {
        OKBtn->setEnabled(false);
        return;
    }
    OKBtn->setEnabled(true);
    prj.first();
    if (prj.eof()) {
        // An empty table gets a new row that is left unposted; OK posts it, so Cancel leaves the
        // table with no row.
        prj.append();
        ProjRefDBEdit->setFocus();
        return;
    }
    // Fields missing from the table's layout are skipped, and their boxes stay empty.
    for (int i = 0; i < 6; ++i)
        if (prj.hasField(kDescFields[i].field))
            edits[i]->setText(FieldText(prj, kDescFields[i].field)); // as stored: OK unchanged keeps the row
    // Focus goes to the first blank of reference number and name, and to OK when both are filled.
    if (FieldTextTrimmed(prj, "PRJ_REFNO").isEmpty())
        ProjRefDBEdit->setFocus();
    else if (FieldTextTrimmed(prj, "PRJ_NAME").isEmpty())
        ProjNameDBEdit->setFocus();
    else
        OKBtn->setFocus();
    // The row is left in edit state for OKBtnClick, which calls edit again only if the state has
    // fallen back to Browse.
    prj.edit();
}

void TProjectDescForm::OKBtnClick()
{
    pd::DbfTable& prj = ProjBaseDM->ProjectTable;
    // Reset first, so a click that returns early or fails leaves the dialog open.
    posted_ = false;
    if (!tableOpen_ || !prj.active())
        return;
    QLineEdit* const* edits = EditsOf(this);
    QString name;
    try {
        if (prj.state() == pd::DbfState::Browse)
            prj.edit();
        for (int i = 0; i < 6; ++i)
            if (prj.hasField(kDescFields[i].field))
                SetFieldText(prj, kDescFields[i].field, edits[i]->text());
        prj.post();
        // The first row is read back after posting, so the status panel shows the name as it was
        // stored.
        prj.first();
        name = FieldText(prj, "PRJ_NAME");
    } catch (const std::exception& e) {
        ShowMessage(QString::fromStdString(e.what()));
        return;
    }
    posted_ = true;
    if (MainForm)
        MainForm->SetPanelText(0, ProjectNameForPanel(name));
    if (SiteMapFormIsOpen && SiteMapForm)
        SiteMapForm->RebuildSiteMapTitle();
}

void TProjectDescForm::FormClose()
{
    hide();
    ProjBaseDM->ProjectTable.close();
    tableOpen_ = false;
}

void TProjectDescForm::done(int result)
{
    // accept and reject both end here, so the .prj is closed however the dialog finishes.
    FormClose();
    QDialog::done(result);
}

TProjectDescForm* GetProjectDescForm()
{
    // Made on first use, with MainForm as its parent.
    if (!ProjectDescForm)
        ProjectDescForm = new TProjectDescForm(MainForm);
    return ProjectDescForm;
}

bool CreateProjectDescTable()
{
    const QString folder = ProjectFolder();
    pd::DbfTable& prj = ProjBaseDM->ProjectTable;
    // Tells undo and the error path whether a saved row exists to restore.
    ProjectDescBackupMade = false;
    PointAtPrj(prj);
    try {
        // For an existing .prj, its rows are copied into a freshly made scratch table before the
        // .prj is emptied, so the dialog starts blank while the old row can still be recovered.
        if (prj.exists()) {
            OpenTable(prj, TableOpenError);
            if (TableOpenError)
                return false;
            pd::DbfTable& temp = ProjBaseDM->GeneralTable;
            PointAtWorkTable(temp, ScratchTableName());
            if (temp.exists())
                temp.deleteTable();
            // Also removes any files under the scratch name that remain after deleteTable, or that
            // exist when no table was found.
            DeleteTableFiles(WorkTableFolder(), ScratchTableName());
            temp.createTable(ProjectDescFields(TProjDescRequired::VersionOnly));
            pd::dbfBatchMove(prj, temp, pd::DbfBatchMode::Append);
            temp.close();
            PointAtPrj(prj);
            prj.emptyTable();
            ProjectDescBackupMade = true;
        } else {
            DeleteTableFiles(folder, PrjFileName()); // a sidecar left without its table
            prj.createTable(ProjectDescFields(TProjDescRequired::None));
        }
    } catch (const std::exception& e) {
        prj.close();
        ShowMessage(QString::fromStdString(e.what()));
        if (ProjectDescBackupMade)
            CopyTempToProjDescTable();
        ProjectDescBackupMade = false;
        return false;
    }
    // Closed before exec, because FormShow opens the table itself when the dialog is shown.
    prj.close();

    // Puts the previous .prj row back, or removes the new .prj.
    auto undo = [&] {
        prj.close();
        if (ProjectDescBackupMade)
            CopyTempToProjDescTable();
        else
            DeleteTableFiles(folder, PrjFileName());
        ProjectDescBackupMade = false;
    };
    const bool ok = GetProjectDescForm()->exec() == QDialog::Accepted;
    // On OK the row is reopened to store CurrentDatabaseVersion in DMS_VERNO; a row is appended
    // when the table has none.
    if (ok) {
        PointAtPrj(prj);
        OpenTable(prj, TableOpenError);
        if (TableOpenError) {
            undo();
            return false;
        }
        QString name;
        try {
            prj.first();
            if (prj.eof())
                prj.append();
            else
                prj.edit();
            SetFieldText(prj, "DMS_VERNO", CurrentDatabaseVersion);
            prj.post();
            name = FieldText(prj, "PRJ_NAME");
        } catch (const std::exception& e) {
            ShowMessage(QString::fromStdString(e.what()));
            undo();
            return false;
        }
        if (MainForm)
            MainForm->SetPanelText(0, ProjectNameForPanel(name));
        prj.close();
        return true;
    }
    // Cancel and every failure after the dialog go through undo.
    undo();
    return false;
}

void CopyTempToProjDescTable()
{
    WaitCursor wait;
    const QString folder = ProjectFolder();
    pd::DbfTable temp;
    PointAtWorkTable(temp, ScratchTableName());
    OpenTable(temp, TableOpenError);
    if (TableOpenError)
        return;
    pd::DbfTable& prj = ProjBaseDM->ProjectTable;
    PointAtPrj(prj);
    try {
        if (prj.exists())
            prj.deleteTable();
        DeleteTableFiles(folder, PrjFileName());
        // The .prj is rebuilt with the AllButMap field set and filled from the scratch rows.
        prj.createTable(ProjectDescFields(TProjDescRequired::AllButMap));
        pd::dbfBatchMove(temp, prj, pd::DbfBatchMode::Append);
        prj.close();
        temp.close();
        // The scratch table is deleted only after a successful copy; when an exception occurs it
        // is kept.
        temp.deleteTable();
    } catch (const std::exception& e) {
        temp.close();
        prj.close();
        ShowMessage(QString::fromStdString(e.what()));
    }
}
