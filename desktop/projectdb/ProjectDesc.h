#pragma once
// The project description editor: the one row of the project's .prj table.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TProjectDescForm : public QDialog {
    Q_OBJECT
public:
    explicit TProjectDescForm(QWidget* parent = nullptr);
    ~TProjectDescForm() override;

    QLineEdit *ProjRefDBEdit, *ProjNameDBEdit, *ProjDescDBEdit, *ProjLocDBEdit, *ProjClientDBEdit, *ProjMgrDBEdit;
    QPushButton *OKBtn, *CancelBtn, *HelpBtn;

    void FormShow();
    void OKBtnClick();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool tableOpen_ = false;
    bool posted_ = false; // the last OK stored the row
};

extern TProjectDescForm* ProjectDescForm;
// The window, made on first use when the start-up did not make it.
TProjectDescForm* GetProjectDescForm();

// Builds the .prj of a new project (keeping an existing row in TEMPTABL.dbf),
// shows the editor and, on OK, stores DMS_VERNO "2.2". True on OK. On Cancel
// the previous .prj row is put back, or the new .prj removed.
bool CreateProjectDescTable();
// Re-creates the .prj table and fills it from TEMPTABL.dbf, then deletes the
// scratch copy. Nothing is touched when TEMPTABL.dbf cannot be opened.
void CopyTempToProjDescTable();

// Status-bar panel 0 text for a project name.
QString ProjectNameForPanel(const QString& prjName);
