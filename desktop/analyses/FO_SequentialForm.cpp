/*
 * Runs the sequential-transformations dialog, which derives first-order degradation and production
 * rates for a parent species and its daughters in a temporary dbf work table edited through a
 * grid. ShowModal builds one shared dialog, and showing it runs FormShow at a command boundary:
 * FormShow fills the template and variable boxes, recreates the table with four starting rows,
 * then binds the grid and its hooks. While the hooks are attached, new rows come only from Append
 * and deletions only from Delete, and each posted row is checked against the project chemical
 * list. Calculate turns the hooks off, rewrites the two computed columns and turns them back on.
 * Closing posts any pending row and then deletes the work table.
 */
#include "FO_SequentialForm.h"

#include "ChartWindowFrame.h"
#include "Commands.h"
#include "DataModules.h"
#include "DbfGrid.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "NumberFormat.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "TextRoom.h"
#include "TrendUtils.h"
#include "WorkTables.h"

#include <DbfTable.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

// Shared by ShowModal; a QPointer becomes null once the dialog is destroyed, so the next ShowModal
// builds a new one.
QPointer<TFO_SequentialForm> FO_SequentialForm;

namespace {

const QString kNoID = QStringLiteral("00000");
const QString kTable = QStringLiteral("SEQRATES.dbf");

// Callers must test ok before they use the result, because v keeps no meaning on a failed parse.
double Number(const QString& text, bool& ok)
{
    double v = 0;
    ok = TryStrToFloat(text.trimmed(), v);
    return v;
}

// A conversion dialog's rows (label, value box, units combo) and its OK and
// Cancel buttons.
void AddValueRowsAndButtons(QDialog* dialog, QVBoxLayout* top, std::initializer_list<const char*> labels)
{
    // The row index moves on once per label, so each label, value box and units combo share one
    // grid row; the dialog owns every widget it creates.
    auto* values = new QGridLayout;
    int row = 0;
    for (const char* label : labels) {
        values->addWidget(new QLabel(QString::fromLatin1(label), dialog), row, 0);
        values->addWidget(new QLineEdit(dialog), row, 1);
        values->addWidget(new QComboBox(dialog), row++, 2);
    }
    top->addLayout(values);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    top->addWidget(box);
}

} // namespace

// ============================================================== calculation

void CalculateDegradationAndProductionValues(pd::DbfTable& table)
{
    // Walks the rows in table order, and the first record is the parent. Each daughter's
    // production comes from the row above it: its rate, molecular weight and concentration. The
    // run stops at the first unusable row, marks only that row undefined and leaves later rows as
    // they were.
    const QString undefined = QStringLiteral("undefined");
    double prevRate = 0, prevMW = 0, prevConc = 0;
    int record = 0;
    for (table.first(); !table.eof(); table.next()) {
        ++record;
        const bool parent = record == 1;
        const QString gid = FieldTextTrimmed(table, "G_CHEMID");
        const QString mwText = FieldTextTrimmed(table, "CHEM_MW");
        const QString concText = FieldTextTrimmed(table, "CONC");
        bool mwOk = false;
        const double mw = Number(mwText, mwOk);
        // A row counts only when it has a real global ID, a molecular weight that parses and is
        // above 0, and (for daughters) some concentration text; the parent may leave CONC empty.
        const bool usable = !gid.isEmpty() && gid != kNoID && !mwText.isEmpty() && mwOk && mw > 0 &&
                            (parent || !concText.isEmpty());
        if (!usable) {
            table.edit();
            SetFieldText(table, "DEGRADATN", undefined);
            SetFieldText(table, "PRODUCTN", undefined);
            table.post();
            return;
        }
        bool totalOk = false, concOk = true;
        const double total = Number(FieldTextTrimmed(table, "TOTAL"), totalOk);
        const double conc = concText.isEmpty() ? 0.0 : Number(concText, concOk);
        // A TOTAL or CONC that will not parse ends the run without writing to this row.
        if (!totalOk || !concOk) {
            ShowMessage(QStringLiteral("ERROR: Invalid TOTAL value in Record No. %1; "
                                       "FO_Sequential.CalculateDegradationAndProductionValues.")
                            .arg(record));
            return;
        }
        if (parent) {
            table.edit();
            SetFieldText(table, "DEGRADATN", FloatToText7(total));
            SetFieldText(table, "PRODUCTN", QStringLiteral("n/a"));
            table.post();
        } else {
            // Example: parent total -0.1, MW 100, conc 2; daughter MW 50, conc 1, total 0.05.
            // Production = -(50/100)*(2/1)*(-0.1) = 0.1, and degradation = 0.05 - 0.1 = -0.05.
            const double production = -(mw / prevMW) * (prevConc / conc) * prevRate;
            table.edit();
            SetFieldText(table, "DEGRADATN", FloatToText7(total - production));
            SetFieldText(table, "PRODUCTN", FloatToText7(production));
            table.post();
        }
        // The next row uses the rate as stored (rounded).
        bool ok = false;
        // Reading the rate back from the field makes the next daughter use the seven-digit rounded
        // text, not the unrounded double.
        prevRate = Number(FieldTextTrimmed(table, "DEGRADATN"), ok);
        prevMW = mw;
        // Only the parent can reach here with empty CONC, and in that case the check below ends
        // the loop.
        if (!concText.isEmpty())
            prevConc = conc;
        // A parent without a concentration leaves no prevConc to divide by, so only the parent row
        // gets values.
        if (parent && concText.isEmpty())
            return;
    }
}

// ============================================================== dialog

TFO_SequentialForm::TFO_SequentialForm(QWidget* parent) : QDialog(parent)
{
    // Builds the layout: a template filter with its edit button, a Variable box that starts
    // hidden, a note on sign meaning, the grid and the action buttons.
    setObjectName(QStringLiteral("FO_SequentialForm"));
    setWindowTitle(QStringLiteral("First-Order Rates: Sequential Transformations"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* filter = new QGroupBox(QStringLiteral("Chemical Filter"), this);
    auto* fl = new QHBoxLayout(filter);
    fl->addWidget(new QLabel(QStringLiteral("Chemical Template:"), filter));
    ChemTemplateComboBox = new QComboBox(filter);
    ChemTemplateComboBox->setMinimumWidth(180);
    fl->addWidget(ChemTemplateComboBox, 1);
    SB_EditChemTemplate = new QToolButton(filter);
    SB_EditChemTemplate->setText(QStringLiteral("..."));
    SB_EditChemTemplate->setToolTip(QStringLiteral("Edit chemical templates"));
    fl->addWidget(SB_EditChemTemplate);
    head->addWidget(filter, 1);
    VariableLabel = new QLabel(QStringLiteral("Variable:"), this);
    VariableComboBox = new QComboBox(this);
    VariableLabel->hide();
    VariableComboBox->hide();
    head->addWidget(VariableLabel);
    head->addWidget(VariableComboBox);
    NoteLabel = new QLabel(QStringLiteral("Note:\nNegative rates represent DEGRADATION\n"
                                          "Positive rates represent PRODUCTION"),
                           this);
    head->addWidget(NoteLabel);
    top->addLayout(head);

    DBGrid = new TDbfGrid(this);
    DBGrid->setMinimumSize(700, 200);
    top->addWidget(DBGrid, 1);

    auto* buttons = new QHBoxLayout;
    AppendBtn = new QPushButton(QStringLiteral("Append"), this);
    DeleteBtn = new QPushButton(QStringLiteral("Delete"), this);
    SB_CalcRates = new QToolButton(this);
    SB_CalcRates->setText(QStringLiteral("Calculate"));
    SB_CalcRates->setToolTip(QStringLiteral("Calculate degradation and production values"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{AppendBtn, DeleteBtn, SB_CalcRates})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    top->addLayout(buttons);

    // The edit button works only when the groupings command has been registered.
    SB_EditChemTemplate->setEnabled(HasCommand(QStringLiteral("ProjGroupingsForm.ShowModal")));
    // Each handler is wrapped so it runs through RunAtCommandBoundary and not directly inside the
    // signal.
    auto cmd = [](std::function<void()> fn) { return [fn] { RunAtCommandBoundary(fn); }; };
    connect(ChemTemplateComboBox, &QComboBox::currentIndexChanged, this, cmd([this] { ChemTemplateComboBoxChange(); }));
    connect(SB_EditChemTemplate, &QToolButton::clicked, this, cmd([this] { SB_EditChemTemplateClick(); }));
    connect(SB_CalcRates, &QToolButton::clicked, this, cmd([this] { SB_CalcRatesClick(); }));
    connect(AppendBtn, &QPushButton::clicked, this, cmd([this] { AppendBtnClick(); }));
    connect(DeleteBtn, &QPushButton::clicked, this, cmd([this] { DeleteBtnClick(); }));
    connect(VariableComboBox, &QComboBox::currentIndexChanged, this, cmd([this] { VariableComboBoxChange(); }));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TFO_SequentialForm::ShowModal()
{
    // The dialog is built under MainForm on first use and reused on later calls.
    if (!FO_SequentialForm)
        FO_SequentialForm = new TFO_SequentialForm(MainForm);
    FO_SequentialForm->exec();
}

void TFO_SequentialForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres the dialog on the available area of the screen it is on.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Setup is deferred through the command boundary so it runs after the base show has finished.
    RunAtCommandBoundary([this] { FormShow(); });
}

void TFO_SequentialForm::done(int result)
{
    // A pending edit is posted (or refused) before the dialog closes.
    if (DBGrid->Table())
        DBGrid->PostRow();
    // The work table is removed before the base class closes the dialog.
    RunAtCommandBoundary([this] { FormClose(); });
    QDialog::done(result);
}

void TFO_SequentialForm::FormShow()
{
    // Each show starts fresh: no insert or delete permission and no chemical template chosen.
    InsertAllowed = DeleteAllowed = false;
    ChemTemplateID = kNoID;
    FillChemTemplateComboBox();
    {
        // Signals are blocked so that filling the box does not run VariableComboBoxChange, which
        // would recalculate before the table exists.
        const QSignalBlocker b(VariableComboBox);
        VariableComboBox->clear();
        VariableComboBox->addItems({QStringLiteral("Rate"), QStringLiteral("Half-Life")});
        VariableComboBox->setCurrentIndex(0);
    }
    NoteLabel->show();
    // When the table cannot be built or opened, the message has already been shown and the grid
    // stays unbound.
    if (!CreateTempTable())
        return;
    OpenTempTableForEditing();
    FillDBGrid();
    // Makes the first record current before the grid reloads.
    DozaRorDM->GeneralTable.first();
    DBGrid->Reload();
}

void TFO_SequentialForm::FormClose()
{
    // The hooks and the grid are let go of the table before its file is removed.
    AttachChecks(false);
    DBGrid->SetTable(nullptr);
    RemoveWorkTable(DozaRorDM->GeneralTable, kTable);
}

void TFO_SequentialForm::FillChemTemplateComboBox()
{
    FillChemTemplateList(ChemTemplateComboBox, TemplateIDs, ChemTemplateID);
    SetChemicalPickList();
}

void TFO_SequentialForm::ChemTemplateComboBoxChange()
{
    const int i = ChemTemplateComboBox->currentIndex();
    // TemplateIDs runs one ahead of the combo: item i maps to TemplateIDs[i+1], so index 0 gives
    // TemplateIDs[1]. Indexes outside that range are ignored.
    if (i < 0 || size_t(i) + 1 >= TemplateIDs.size())
        return;
    ChemTemplateID = TemplateIDs[size_t(i) + 1];
    SetChemicalPickList();
    FillDBGrid();
}

void TFO_SequentialForm::SB_EditChemTemplateClick()
{
    // After the groupings dialog the template list and the grid's name choices are rebuilt,
    // because templates may have changed.
    CreateGeneralTempTable();
    ShowProjGroupingsForm(QStringLiteral("TEMPLATE"), 1);
    CreateGeneralTempTable();
    FillChemTemplateComboBox();
    FillDBGrid();
}

void TFO_SequentialForm::SetChemicalPickList()
{
    // PickNames and PickIDs stay parallel, with a name's position matching its ID. Entries past
    // 10000 are dropped without a message.
    PickNames.clear();
    PickIDs.clear();
    constexpr int capacity = 10000;
    auto add = [&](const QString& id, const QString& name) {
        if (int(PickIDs.size()) >= capacity)
            return;
        PickNames << name;
        PickIDs.push_back(id);
    };
    const TTemplateItemTables tables{QStringLiteral("CHEMLIST.dbf"),
                                  QStringLiteral("ByChemAN"),
                                  QStringLiteral("CHEM_ID"),
                                  QStringLiteral("CHEM_SNAME"),
                                  QStringLiteral("TMC"),
                                  QStringLiteral("ERROR - Chemical ID "),
                                  QStringLiteral("not found in CHEMLIST.dbf: FO_SequentialForm.SetChemicalPickList")};
    // ListTemplateItems calls add for each chemical of the chosen template, looked up in
    // CHEMLIST.dbf by the fields named above.
    ListTemplateItems(tables, ChemTemplateID, add);
}

bool TFO_SequentialForm::CreateTempTable()
{
    // The grid and the hooks are detached before the table closes so neither touches it during the
    // rebuild. Any old file is deleted, eight character fields are created and the table is
    // reopened.
    pd::DbfTable& t = DozaRorDM->GeneralTable;
    AttachChecks(false);
    DBGrid->SetTable(nullptr);
    t.close();
    PointAtWorkTable(t, kTable);
    try {
        if (TableFileExists(WorkTableFolder(), kTable))
            t.deleteTable();
        using F = pd::DbfFieldDef;
        const auto C = pd::DbfFieldType::Character;
        t.createTable({F{"TYPE", C, 15, 0, true}, F{"G_CHEMID", C, 5, 0, true}, F{"CHEM_SNAME", C, 15},
                       F{"CHEM_MW", C, 15}, F{"CONC", C, 15}, F{"TOTAL", C, 15}, F{"DEGRADATN", C, 15},
                       F{"PRODUCTN", C, 15}});
    } catch (const pd::DbfError& e) {
        ShowMessage(QString::fromStdString(e.what()));
        return false;
    }
    OpenTable(t, TableOpenError);
    if (TableOpenError)
        return false;
    // Four starting rows: row 0 is the Parent and rows 1 to 3 are Daughters. Each has the
    // placeholder ID and MW -1.0, so the calculation stops at it until a valid name has been
    // posted.
    for (int i = 0; i < 4; ++i) {
        t.append();
        SetFieldText(t, "TYPE", i == 0 ? QStringLiteral("Parent") : QStringLiteral("Daughter"));
        SetFieldText(t, "G_CHEMID", kNoID);
        SetFieldText(t, "CHEM_SNAME", QStringLiteral("undefined"));
        SetFieldText(t, "CHEM_MW", QStringLiteral("-1.0"));
        SetFieldText(t, "DEGRADATN", QStringLiteral("undefined"));
        SetFieldText(t, "PRODUCTN", QStringLiteral("undefined"));
        t.post();
    }
    return true;
}

void TFO_SequentialForm::OpenTempTableForEditing()
{
    // The grid is bound before the hooks so the hooks act only on a table the grid shows.
    DBGrid->SetTable(&DozaRorDM->GeneralTable);
    AttachChecks(true);
}

void TFO_SequentialForm::AttachChecks(bool on)
{
    // Detaching clears all five hooks, so grid inserts, deletes and posts go unchecked until they
    // are attached again.
    checksAttached_ = on;
    if (!on) {
        DBGrid->BeforeInsert = nullptr;
        DBGrid->AfterInsert = nullptr;
        DBGrid->BeforeDelete = nullptr;
        DBGrid->AfterDelete = nullptr;
        DBGrid->BeforePost = nullptr;
        return;
    }
    DBGrid->BeforeInsert = [this] { return BeforeInsertProc(); };
    DBGrid->AfterInsert = [this] { AfterInsertProc(); };
    DBGrid->BeforeDelete = [this] { return BeforeDeleteProc(); };
    DBGrid->AfterDelete = [this] { AfterDeleteProc(); };
    DBGrid->BeforePost = [this] { return BeforePostProc(); };
}

void TFO_SequentialForm::FillDBGrid()
{
    // Without a bound table there is nothing to lay out. G_CHEMID and CHEM_MW are not shown; they
    // are filled when a row is posted, and the name column offers PickNames as its choices.
    if (!DBGrid->Table())
        return;
    // Widths fit the captions in this font.
    DBGrid->SetColumns({{"TYPE", "Species Type", 95, true, {}},
                        {"CHEM_SNAME", "Name", 125, false, PickNames},
                        {"CONC", "Concentration", 100, false, {}},
                        {"TOTAL", "Total Rate", 90, false, {}},
                        {"DEGRADATN", "Degradation Rate", 120, true, {}},
                        {"PRODUCTN", "Production Rate", 120, true, {}}});
}

void TFO_SequentialForm::VariableComboBoxChange()
{
    // The sign note is shown only for "Rate" (index 0), and any change runs the calculation again.
    NoteLabel->setVisible(VariableComboBox->currentIndex() == 0);
    SB_CalcRatesClick();
}

void TFO_SequentialForm::SB_CalcRatesClick()
{
    // Needs an open table and a pending edit that posts. The hooks are off during the run so its
    // posts skip BeforePostProc, which would reset both computed fields to undefined.
    pd::DbfTable& t = DozaRorDM->GeneralTable;
    if (!t.active())
        return;
    if (!DBGrid->PostRow())
        return;
    const int row = DBGrid->CurrentRow();
    AttachChecks(false);
    CalculateDegradationAndProductionValues(t);
    AttachChecks(true);
    DBGrid->Reload();
    // The saved row is clamped to 0 for the case where the grid reported no current row.
    DBGrid->GoToRow(std::max(0, row));
}

void TFO_SequentialForm::AppendBtnClick()
{
    pd::DbfTable& t = DozaRorDM->GeneralTable;
    if (!t.active() || !DBGrid->PostRow())
        return;
    // The flag is raised only for the append and lowered afterwards, so inserts started from the
    // grid stay refused.
    InsertAllowed = true;
    // The placeholder row is written without the posting check.
    AttachChecks(false);
    // The new Daughter row has empty CONC and TOTAL and MW -1.0, so the calculation stops at it
    // until it is posted with a name.
    t.append();
    SetFieldText(t, "TYPE", QStringLiteral("Daughter"));
    SetFieldText(t, "G_CHEMID", kNoID);
    SetFieldText(t, "CHEM_SNAME", QStringLiteral("undefined"));
    SetFieldText(t, "CHEM_MW", QStringLiteral("-1.0"));
    t.post();
    AttachChecks(true);
    InsertAllowed = false;
    DBGrid->Reload();
}

void TFO_SequentialForm::DeleteBtnClick()
{
    pd::DbfTable& t = DozaRorDM->GeneralTable;
    if (!t.active() || !DBGrid->PostRow())
        return;
    // Row 0 is the parent, and -1 means no current row; both are refused.
    if (DBGrid->CurrentRow() <= 0) {
        ShowMessage(QStringLiteral("Warning - The parent species cannot be deleted."));
        return;
    }
    // The flag is true only during DeleteRow, so BeforeDeleteProc refuses deletions the grid
    // starts by itself.
    DeleteAllowed = true;
    DBGrid->DeleteRow();
    DeleteAllowed = false;
}

bool TFO_SequentialForm::BeforeInsertProc()
{
    // Rows come only from "Append".
    return InsertAllowed;
}

void TFO_SequentialForm::AfterInsertProc()
{
    // Clearing the flag limits each permission to one insert.
    InsertAllowed = false;
}

bool TFO_SequentialForm::BeforeDeleteProc()
{
    if (!DeleteAllowed) {
        ShowMessage(QStringLiteral("You must press the ") + QStringLiteral("\"Delete\"") +
                    QStringLiteral(" button to delete records from this table."));
        return false;
    }
    return true;
}

void TFO_SequentialForm::AfterDeleteProc()
{
    DeleteAllowed = false;
}

// Any posted edit first resets both computed fields to undefined, so old results are cleared until
// Calculate runs again. The checks run in order (name, TOTAL, pick list, molecular weight, CONC),
// and the first failure refuses the post with a message.
bool TFO_SequentialForm::BeforePostProc()
{
    pd::DbfTable& t = DozaRorDM->GeneralTable;
    SetFieldText(t, "DEGRADATN", QStringLiteral("undefined"));
    SetFieldText(t, "PRODUCTN", QStringLiteral("undefined"));
    const QString name = FieldTextTrimmed(t, "CHEM_SNAME");
    if (name.isEmpty() || name.toUpper() == QStringLiteral("UNDEFINED")) {
        ShowMessage(QStringLiteral("Please define a project chemical name."));
        return false;
    }
    SetFieldText(t, "CHEM_SNAME", name);
    QString total = FieldText(t, "TOTAL");
    bool error = false;
    // CheckRealString may rewrite the text, and the rewritten form is what gets stored.
    CheckRealString(total, error);
    if (error) {
        ShowMessage(FieldTextTrimmed(t, "TOTAL") + QStringLiteral(" is not a valid rate value."));
        return false;
    }
    SetFieldText(t, "TOTAL", total);
    // The lookup uses the trimmed name and takes its first exact match, and PickIDs at that
    // position gives the chemical ID.
    const int k = int(PickNames.indexOf(name));
    if (k < 0) {
        ShowMessage(name.toUpper() + QStringLiteral(" is not in the Project chemical list."));
        return false;
    }
    const int index = GetProjectChemicalIndex(PickIDs[size_t(k)]);
    // An index below 1 counts as not found, and !(MW > 0) also refuses a NaN weight.
    if (index < 1 || !(ProjChemMW[size_t(index)] > 0)) {
        ShowMessage(name.toUpper() +
                    QStringLiteral(" does not have a valid molecular weight value, or is not linked to a "
                                   "chemical in CHEMbase."));
        return false;
    }
    QString conc = FieldText(t, "CONC");
    CheckConcString(false, conc, error);
    if (error) {
        ShowMessage(FieldTextTrimmed(t, "CONC") + QStringLiteral(" is not a valid ") +
                    QStringLiteral("concentration value."));
        return false;
    }
    SetFieldText(t, "CONC", conc);
    // Fills the hidden ID and weight that CalculateDegradationAndProductionValues needs for this
    // row.
    SetFieldText(t, "G_CHEMID", ProjChemGlobalID[size_t(index)].trimmed());
    SetFieldText(t, "CHEM_MW", FloatToText7(ProjChemMW[size_t(index)]));
    return true;
}

// ============================================================== conversions

TVelocityConvertForm::TVelocityConvertForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VelocityConvertForm"));
    setWindowTitle(QStringLiteral("Velocity Conversion"));
    auto* top = new QVBoxLayout(this);
    // Lays out a choice of velocity source and five value rows, all owned by the dialog.
    auto* from = new QGroupBox(QStringLiteral("Velocity from"), this);
    auto* fl = new QVBoxLayout(from);
    fl->addWidget(new QRadioButton(QStringLiteral("K, i, n-effective"), from));
    fl->addWidget(new QRadioButton(QStringLiteral("q, n-effective"), from));
    top->addWidget(from);
    AddValueRowsAndButtons(this, top, {"K:", "i:", "n-effective:", "q:", "Velocity:"});
}

TRateConversionForm::TRateConversionForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RateConversionForm"));
    setWindowTitle(QStringLiteral("First-Order Rate  <-->  Half-life Conversions"));
    HoldCaption(this);
    auto* top = new QVBoxLayout(this);
    AddValueRowsAndButtons(this, top, {"First-Order Rate:", "Half-life:"});
}

// The two conversion dialogs sit in function-local QPointers, so each is built once under MainForm
// and built again only after it has been destroyed.
void RegisterSequentialCommands()
{
    RegisterCommand(QStringLiteral("FO_SequentialForm.ShowModal"), [] { TFO_SequentialForm::ShowModal(); });
    RegisterCommand(QStringLiteral("VelocityConvertForm.ShowModal"), [] {
        static QPointer<TVelocityConvertForm> form;
        if (!form)
            form = new TVelocityConvertForm(MainForm);
        form->exec();
    });
    RegisterCommand(QStringLiteral("RateConversionForm.ShowModal"), [] {
        static QPointer<TRateConversionForm> form;
        if (!form)
            form = new TRateConversionForm(MainForm);
        form->exec();
    });
}
