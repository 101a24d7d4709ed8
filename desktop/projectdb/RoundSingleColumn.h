#pragma once
// The value grid of a per-id data table, one column at a time: the
// chemistry event grid TRoundSingleColumnForm edits RNC<id>.dbf with either a
// chemical per column and a row per station, or the reverse. Values are
// concentration texts with a unit per row; each move to another column, OK,
// or Cancel answered with Yes stores the column on screen (one cached change
// set per table: the data table and both association tables written once).
// The regional and MCL grids are the single-column configuration: one row
// per chemical, no column field, one association list (ChmA_GRR, ChmA_MCL);
// the groundwater-elevation grid is one with a row per station, elevations
// with length units and StnA_RNG.

#include "CachedEditor.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QGroupBox;
class QPushButton;
class TDbfGrid;

struct TColumnGridConfig {
    QString DataTable;       // "RNC00001.dbf"
    QString ListID;          // the event id entered into the association lists
    QString ColumnKind;      // "CHEMICALS" (a chemical per column), "STATIONS", or
                             // empty: a single column of chemicals (ListID's values)
    QString StnTemplateID;   // "00000" or blank: every station
    QString ChemTemplateID;  // "00000" or blank: every chemical
    QString StnAssocTable = QStringLiteral("StnA_RNC.dbf");
    QString ChemAssocTable = QStringLiteral("ChmA_RNC.dbf");
    QString StnAssocMissing = QStringLiteral("ERROR - Station ID %1 not located in StnA_RNC.dbf: AddStationAssociations.");
    QString ChemAssocMissing =
        QStringLiteral("ERROR - Chemical ID %1 not located in ChmA_RNC.dbf: AddChemicalAssociations.");
    int RefreshCategory = 11; // event data
    // Single column only: the value column's title, the entry rules and texts.
    QString SingleTitle;
    bool NonDetects = true;    // "<" or "-" marks a non-detect
    bool PropertyRule = true;  // parameter "00003" takes any real number
    bool ApplyModifies = true; // "Apply" sets Modified
    bool DiagramFlag = true;   // OK marks the radial diagram outdated
    bool ApplyAlwaysVisible = false; // "Apply to All" shown without a unit chosen
    QString DeleteRefusal = QStringLiteral("You cannot delete records into this table.");
    QString MissingRowName = QStringLiteral("ERROR - %1 ID %2 not located in ID Table: FillTempTable.");
    // Single column of stations (STN_ID rows, station template, StnAssocTable)
    // instead of chemicals.
    bool StationRows = false;
    // The value field, the scratch fields kept blank before and after it, the
    // units, the entry rule and the unit of a row without a value.
    QString ValueField = QStringLiteral("CONC");
    QStringList LeadingBlankFields, TrailingBlankFields;
    bool LengthUnits = false;  // LN_UNITS instead of CN_UNITS
    bool RealValues = false;   // CheckRealString instead of CheckConcString
    QString DefaultUnitID;     // empty: the chemical's default unit
    QString ApplyUnitMissing = QStringLiteral("ERROR: Unit ID not found in database (TRoundSingleColumnForm.ApplyBtnClick)");
    bool Hourglass = true;     // the hourglass while the window opens
    // Window texts.
    QString DefaultUnitsCaption = QStringLiteral("Default Column Units");
    QString ApplyCaption = QStringLiteral("Apply");
    QString ApplyHint = QStringLiteral("Apply to all rows (for this column only)");
};

// The single-column configurations: the regional series grid on GRR<id>.dbf
// (rows from the chemical template) and the MCL grid on MCL00001.dbf.
TColumnGridConfig RegionalGridConfig(const QString& seriesID, const QString& seriesName,
                                     const QString& chemTemplateID);
TColumnGridConfig MCLGridConfig();
// The groundwater-elevation grid on RNG<id>.dbf: one row per station (or
// station template member), elevations with length units.
TColumnGridConfig GWElevGridConfig(const QString& eventID, const QString& stnTemplateID);

// The column list holds at most this many entries.
inline constexpr int MaxGridColumns = 1000;

class TColumnGrid : public TCachedEditor {
public:
    explicit TColumnGrid(TColumnGridConfig config);
    ~TColumnGrid();

    const TColumnGridConfig& Config() const { return cfg_; }
    bool StationColumns() const { return cfg_.ColumnKind == QLatin1String("STATIONS"); }
    bool SingleColumn() const { return cfg_.ColumnKind.isEmpty(); }
    // The rows are chemicals (a station per column, or a single column of chemicals).
    bool ChemicalRows() const { return StationColumns() || (SingleColumn() && !cfg_.StationRows); }
    // The data table's field of the row item and the tag the grid reads it by.
    QString RowField() const { return ChemicalRows() ? QStringLiteral("CHEM_ID") : QStringLiteral("STN_ID"); }
    QString DataTag() const
    {
        return StationColumns() || (SingleColumn() && cfg_.StationRows) ? QStringLiteral("ByStnID")
                                                                          : QStringLiteral("ByChemID");
    }
    // The unit names of the grid's pick list, in unit-table order.
    QStringList UnitNames() const;
    void SetGrid(TDbfGrid* grid);

    // ---- Showing ------------------------------------------------------------
    // CreateTempTable, FillColumnComboBox, FillTempTable, opening for editing
    // and the first column. False (with its message, tables released) when
    // the window must not open.
    bool FormShow();
    void CloseTempTableForEditing();
    bool IsOpen() const { return open_; }

    // ---- The columns --------------------------------------------------------
    const QStringList& ColumnIDs() const { return columnIDs_; }
    const QStringList& ColumnNames() const { return columnNames_; }
    int ColumnIndex() const { return column_; }
    QString CurrentColumnID() const;
    // Titles of the grid's three columns.
    QString RowTitle() const
    {
        return ChemicalRows() ? QStringLiteral("Chemical") : QStringLiteral("Station");
    }
    QString ValueTitle() const;
    QString GroupCaption() const;
    // Previous (from the first to the last), Next (from the last to the
    // first), the list: the column on screen is stored first. False when a
    // refused entry stopped the move.
    bool PrevBtnClick();
    bool NextBtnClick();
    bool ColumnComboBoxChange(int index);

    // ---- Rows ----------------------------------------------------------------
    int RowCount();
    QStringList RowIDs();
    QString RowText(const QString& rowID, const QString& field);
    // Typing into the row of a station or chemical; false when refused.
    bool SetRowValue(const QString& rowID, const QString& conc);
    bool SetRowUnit(const QString& rowID, const QString& unitName);
    bool SetRowFields(const QString& rowID, const std::vector<std::pair<QString, QString>>& values);
    bool GoToRowID(const QString& rowID);
    QString CurrentRowID();

    // ---- Buttons -------------------------------------------------------------
    // Every row of the column takes the unit; the values are not touched.
    void ApplyBtnClick(const QString& unitName);
    bool OKBtnClick() override;
    bool CancelBtnClick() override;

    // ---- Handlers and steps ----------------------------------------------------
    bool BeforePostProc();
    bool PostUpdatesToTempTable() override;
    // Stores the column on screen; false (nothing stored) when a table cannot
    // be opened or an association list would overflow.
    bool CopyTempTableToChemRndTable();

private:
    bool FillColumnComboBox();
    bool FillTempTable();
    bool OpenTempTableForEditing();
    void SetTempTableConcField();
    bool MoveTo(int index, const QString& handler);
    void AbortEditProcess();
    bool PostCurrentRow();
    // A change over every row: the grid frozen and its handlers off (the row
    // on screen returned), then back on that row.
    QString DetachGrid();
    void AttachGrid(const QString& keep);
    QString ColumnChemID(pd::DbfTable& s) const;

    TColumnGridConfig cfg_;
    QStringList columnIDs_, columnNames_;
    int column_ = -1;
    bool open_ = false, attached_ = false;
};

class TRoundSingleColumnForm : public TCachedEditorForm {
    Q_OBJECT
public:
    explicit TRoundSingleColumnForm(QWidget* parent = nullptr);
    ~TRoundSingleColumnForm() override;

    QGroupBox *ColumnGroupBox, *DefaultUnitsGroupBox;
    QComboBox *ColumnComboBox, *DefaultUnitsComboBox;
    QPushButton *PrevBtn, *NextBtn, *ApplyBtn, *PostBtn, *OKBtn, *CancelBtn;
    TDbfGrid* RoundDBGrid;

    // Opens the grid on the configuration; false when it did not open,
    // otherwise whether it closed with OK. `caption`: the event's name.
    bool Execute(const TColumnGridConfig& config, const QString& caption);
    TColumnGrid* Grid() { return grid_.get(); }
    // Shown and ready (for a script driving the open window).
    std::function<void(TRoundSingleColumnForm*)> AfterShow;

protected:
    TCachedEditor* CachedEditor() override { return grid_.get(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetDBGridTitles();
    std::unique_ptr<TColumnGrid> grid_;
};

extern TRoundSingleColumnForm* RoundSingleColumnForm;
TRoundSingleColumnForm* GetRoundSingleColumnForm();
