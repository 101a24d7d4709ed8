#pragma once
// The station coordinates editor "Monitoring Station Coordinates": the two
// coordinates of every station (CRD00001.dbf) and the project's coordinate
// names, length unit and template (the first row of COORDSYS.dbf).

#include "CachedEditor.h"

#include <QStringList>

#include <array>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDbfGrid;
struct TProjectCommit;

// The editor without a window: the routines the window's controls call.
class TCoordsEditor : public TCachedEditor {
public:
    TCoordsEditor();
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

    bool PostUpdatesToTempTable() override;
    bool OKBtnClick() override;
    bool CancelBtnClick() override;

private:
    void CloseCoordsDescTable();
    bool CopyTempToCoordsTable(TProjectCommit* commit = nullptr);

    std::array<QString, 2> names_;
};

class TProjCoordsForm : public TCachedEditorForm {
    Q_OBJECT
public:
    explicit TProjCoordsForm(QWidget* parent = nullptr);
    ~TProjCoordsForm() override;

    QLineEdit *CrdField1Box, *CrdField2Box;
    QComboBox *LengthUnitComboBox, *TemplateComboBox;
    TDbfGrid* CoordsDBGrid;
    QPushButton *PostBtn, *OKBtn, *CancelBtn;

    TCoordsEditor& Editor() { return editor_; }
    // FormShow, the modal showing, FormClose; true when the showing stored its
    // changes (OK, or Cancel with the posted updates saved).
    bool Execute();
    // The name boxes' change handlers (the project window detaches them again
    // after every showing).
    void AttachNameChangeHandlers();
    void DetachNameChangeHandlers();

protected:
    TCachedEditor* CachedEditor() override { return &editor_; }

private:
    void SetGridColumns();
    TCoordsEditor editor_;
    bool handlersOn_ = false;
    QMetaObject::Connection titleHandlers_[2];
};

extern TProjCoordsForm* ProjCoordsForm;
TProjCoordsForm* GetProjCoordsForm();
