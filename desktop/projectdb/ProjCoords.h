#pragma once
// The station coordinates editor "Monitoring Station Coordinates": the two
// coordinates of every station (CRD00001.dbf) and the project's coordinate
// names, length unit and template (the first row of COORDSYS.dbf).

#include <DbfTable.h>

#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class TDbfGrid;

// The editor without a window: the routines the window's controls call.
class TCoordsEditor {
public:
    pd::DbfTable& ScratchTable();
    pd::DbfTable& CoordsDescTable();
    void SetGrid(TDbfGrid* grid);

    // FormShow steps 1 to 8; false (after OpenTable's message) when a table
    // cannot be opened.
    bool FormShow();
    void FormClose();

    // The coordinate names (COORDSYS CRD_FIELD1 and CRD_FIELD2) being edited.
    QString CoordName(int which) const { return names_[size_t(which == 2)]; }
    void SetCoordName(int which, const QString& text) { names_[size_t(which == 2)] = text; }
    // The check on leaving a name box: the message, or empty.
    QString CoordNameCheck(int which) const;

    QStringList LengthUnitNames; // "None" alone when there are no length units
    int LengthUnitIndex = 0;
    QStringList TemplateNames;   // the hidden template list, "All stations" last
    QStringList TemplateIDs;
    int TemplateIndex = 0;
    // Minimum and maximum of each coordinate over the readable stored rows
    // (1e30 / -1e30 while no row counted).
    double MinX = 1e30, MaxX = -1e30, MinY = 1e30, MaxY = -1e30;

    // Types the two coordinates of a station and posts the row; false when refused.
    bool SetCoords(const QString& stnID, const QString& x, const QString& y);
    // A field of the current row, as typing into its cell.
    bool SetCurrentField(const QString& field, const QString& text);
    bool BeforeInsertProc();
    bool BeforeDeleteProc();
    bool BeforePostProc();

    void PostBtnClick();
    bool PostUpdatesToTempTable();
    // True when the window may close.
    bool OKBtnClick();
    bool CancelBtnClick();

    bool Posted() const { return posted_; }
    bool Modified() const { return modified_; }
    QString Panel0() const { return modified_ ? QStringLiteral("Modified Table") : QString(); }
    QString Panel1() const { return posted_ ? QStringLiteral("Table Updates Posted") : QString(); }
    std::function<void()> StateChanged;

private:
    void CloseTempTableForEditing();
    void CloseCoordsDescTable();
    bool CopyTempToCoordsTable();
    void Notify();

    TDbfGrid* grid_ = nullptr;
    std::array<QString, 2> names_;
    bool posted_ = false, modified_ = false;
};

class TProjCoordsForm : public QDialog {
    Q_OBJECT
public:
    explicit TProjCoordsForm(QWidget* parent = nullptr);
    ~TProjCoordsForm() override;

    QLineEdit *CrdField1Box, *CrdField2Box;
    QComboBox *LengthUnitComboBox, *TemplateComboBox;
    TDbfGrid* CoordsDBGrid;
    QPushButton *PostBtn, *OKBtn, *CancelBtn;
    QStatusBar* StatusBar;
    QLabel *StatusPanel0, *StatusPanel1;

    TCoordsEditor& Editor() { return editor_; }
    // FormShow, the modal showing, FormClose; true on OK.
    bool Execute();
    void OKBtnClick();
    void CancelBtnClick();
    // The name boxes' change handlers (the project window detaches them again
    // after every showing).
    void AttachNameChangeHandlers();
    void DetachNameChangeHandlers();

protected:
    void reject() override;

private:
    void UpdateState();
    void SetGridColumns();
    TCoordsEditor editor_;
    bool leaving_ = false;
    bool handlersOn_ = false;
    QMetaObject::Connection titleHandlers_[2];
};

extern TProjCoordsForm* ProjCoordsForm;
TProjCoordsForm* GetProjCoordsForm();
