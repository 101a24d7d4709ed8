/*
 * Lets the user assign DXF pen numbers to the items a radial-diagram export draws, through a modal
 * grid backed by a scratch table. DxfPenItemDescriptions and DxfPensFromProperties walk the same
 * order: three label pens, one axis-line pen, then for each series its line and each category
 * symbol in use. Because of that shared order, row r of the table pairs description r with pen r.
 * FormShow fills the table from the properties; OK reads the rows back in the same order and
 * DxfPensToProperties stores them, marking the set modified only when a pen changed. Cancel and
 * the destructor discard cached edits and close the table.
 */
#include "DxfPenID.h"

#include "CheckOnLeaving.h"
#include "Commands.h"
#include "Declare.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "NumberFormat.h"
#include "WorkTables.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString kSeriesLine = QStringLiteral("SERIES LINE:  ");

int SeriesCount()
{
    return std::clamp(NumDiagramSeries, 0, MaxDiagramSeries);
}

bool SymbolInUse(int s, int k)
{
    // A shape above SymbolShapeCount marks a category with no symbol; such a category gets no row
    // and no pen.
    return SeriesSpecs[s].Symbols[k].Shape <= SymbolShapeCount;
}

bool TextIsInteger(const QString& text, int& n)
{
    return TryStrToInt(text.trimmed(), n);
}

const QString kDefaultPenMessage = QStringLiteral("The default Pen No. must be a valid integer value.");

} // namespace

QStringList DxfPenItemDescriptions()
{
    QStringList items{QStringLiteral("Monitoring station labels"), QStringLiteral("Axis chemical labels"),
                      QStringLiteral("Axis values"), QStringLiteral("Axis lines")};
    for (int s = 1; s <= SeriesCount(); ++s) {
        const QString name = SeriesSpecs[s].SeriesName.trimmed();
        items << kSeriesLine + name;
        for (int k = 1; k <= PointCategoryCount; ++k)
            if (SymbolInUse(s, k))
                items << QStringLiteral("SERIES SYMBOL (") + PointCategoryNames[k].trimmed() + QStringLiteral("):  ")
                             + name;
    }
    return items;
}

std::vector<int> DxfPensFromProperties()
{
    // Only axis 1's pen is read, and that single value stands for every axis.
    std::vector<int> pens{StationLabelPenID, AxisChemicalLabelPenID, AxisValuePenID, AxisSpecs[1].PenID};
    for (int s = 1; s <= SeriesCount(); ++s) {
        pens.push_back(SeriesSpecs[s].PenID);
        for (int k = 1; k <= PointCategoryCount; ++k)
            if (SymbolInUse(s, k))
                pens.push_back(SeriesSpecs[s].Symbols[k].PenID);
    }
    return pens;
}

bool DxfPensToProperties(const std::vector<int>& pens)
{
    // A list whose length differs from the current walk is rejected before anything is written.
    if (pens.size() != DxfPensFromProperties().size())
        return false;
    bool changed = false;
    size_t r = 0;
    // take consumes the next value and records whether it differed; the call order must match
    // DxfPensFromProperties exactly, or pens land on the wrong items.
    auto take = [&](auto& pen) {
        const int v = pens[r++];
        changed = changed || pen != v;
        pen = v;
    };
    take(StationLabelPenID);
    take(AxisChemicalLabelPenID);
    take(AxisValuePenID);
    // The single axis value goes to axes 1 through NumDiagramAxes, and always to at least axis 1.
    // Example: pens 4, 5, 6, 7, … give every axis pen 7.
    const int axisPen = pens[r];
    for (int i = 1; i <= std::clamp(NumDiagramAxes, 1, MaxDiagramAxes); ++i) {
        changed = changed || AxisSpecs[i].PenID != axisPen;
        AxisSpecs[i].PenID = axisPen;
    }
    ++r;
    for (int s = 1; s <= SeriesCount(); ++s) {
        take(SeriesSpecs[s].PenID);
        for (int k = 1; k <= PointCategoryCount; ++k)
            if (SymbolInUse(s, k))
                take(SeriesSpecs[s].Symbols[k].PenID);
    }
    return changed;
}

TDxfPenIDForm::TDxfPenIDForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DxfPenIDForm"));
    setWindowTitle(QStringLiteral("DXF Pen Allocations"));
    auto* layout = new QVBoxLayout(this);
    DxfPenDBGrid = new TDbfGrid(this);
    DxfPenDBGrid->setObjectName(QStringLiteral("DxfPenDBGrid"));
    layout->addWidget(DxfPenDBGrid);
    auto* group = new QGroupBox(QStringLiteral("Default Pen No."), this);
    auto* gl = new QHBoxLayout(group);
    DefaultPenIDEditBox = new QLineEdit(group);
    DefaultPenIDEditBox->setObjectName(QStringLiteral("DefaultPenIDEditBox"));
    ApplyBtn = new QPushButton(QStringLiteral("Apply to All"), group);
    // A click leaves the focus in the pen box: Apply checks the box itself, once.
    ApplyBtn->setFocusPolicy(Qt::TabFocus);
    gl->addWidget(DefaultPenIDEditBox);
    gl->addWidget(ApplyBtn);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(group);
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    StatusBar = new QStatusBar(this);
    layout->addWidget(StatusBar);
    resize(500, 360);

    connect(OKBtn, &QPushButton::clicked, this, [this] { RunAtCommandBoundary([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { RunAtCommandBoundary([this] { ApplyBtnClick(); }); });
    connect(DefaultPenIDEditBox, &QLineEdit::textEdited, this, [this] { IntegerEditBoxOnChange(); });
    // The leave check refuses text that is not an integer; an empty message means the text passes.
    CheckOnLeaving(
        DefaultPenIDEditBox,
        [](const QString& text) {
            int n = 0;
            return TextIsInteger(text, n) ? QString() : kDefaultPenMessage;
        },
        false);

    // Rows are fixed and the insert and delete hooks refuse with a message, so the row order
    // always matches the property walk.
    DxfPenDBGrid->FixedRows = true;
    DxfPenDBGrid->BeforeInsert = [] {
        ShowMessage(QStringLiteral("You cannot insert records into this table."));
        return false;
    };
    DxfPenDBGrid->BeforeDelete = [] {
        ShowMessage(QStringLiteral("You cannot delete records from this table."));
        return false;
    };
    DxfPenDBGrid->BeforePost = [this] { return BeforePostProc(); };
    DxfPenDBGrid->FieldSetText = [](const QString& field, QString& text) {
        int n = 0;
        // Only PEN_ID text is checked here, so a non-integer entry is refused before it reaches
        // the field.
        if (field == QLatin1String("PEN_ID") && !TextIsInteger(text, n)) {
            ShowMessage(QStringLiteral("'") + text.trimmed() + QStringLiteral("' is not a valid integer value."));
            return false;
        }
        return true;
    };
}

TDxfPenIDForm::~TDxfPenIDForm()
{
    CloseTempTableForEditing();
}

int TDxfPenIDForm::ShowModal()
{
    if (!FormShow())
        return QDialog::Rejected;
    return exec();
}

bool TDxfPenIDForm::CreateTempTable()
{
    // Any earlier scratch table with this name is deleted, so each show starts from an empty
    // two-field table. Creation errors are shown and make FormShow fail.
    PointAtWorkTable(table_, ScratchTableName());
    try {
        if (table_.exists())
            table_.deleteTable();
        pd::DbfFieldDef pen, item;
        pen.name = "PEN_ID";
        pen.type = pd::DbfFieldType::Integer;
        item.name = "ITEM_DESC";
        item.type = pd::DbfFieldType::Character;
        item.width = 100;
        table_.createTable({pen, item});
    } catch (const std::exception& e) {
        ShowMessage(QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

bool TDxfPenIDForm::FormShow()
{
    setWindowTitle(QStringLiteral("DXF Pen Allocation (") + ExtractFileName(PropertyFileName).trimmed()
                   + QStringLiteral(")"));
    DefaultPenIDEditBox->setText(QString::number(DefaultPenID));
    StatusBar->clearMessage();
    if (!CreateTempTable())
        return false;
    OpenTable(table_, TableOpenError);
    if (TableOpenError)
        return false;
    // Filled in the cache and written once; the rows are only read back.
    const QStringList items = DxfPenItemDescriptions();
    const std::vector<int> pens = DxfPensFromProperties();
    // Both lists come from the same walk, so their sizes agree and row r gets description r and
    // pen r.
    for (int r = 0; r < items.size(); ++r) {
        table_.append();
        table_.setInt("PEN_ID", pens[static_cast<size_t>(r)]);
        table_.setString("ITEM_DESC", ToTableText(items[r]));
        table_.post();
    }
    table_.flush();
    // From here on, edits stay in the cache: OK reads them back through the table, and closing
    // cancels them, so the file on disk keeps the initial pens.
    table_.setCachedUpdates(true);
    DxfPenDBGrid->SetTable(&table_);
    DxfPenDBGrid->SetColumns({{QStringLiteral("PEN_ID"), QStringLiteral("Pen"), 38, false, {}},
                              {QStringLiteral("ITEM_DESC"), QStringLiteral("DXF Export Item"), 390, true, {}}});
    DxfPenDBGrid->Reload();
    DxfPenDBGrid->GoToRow(0);
    DxfPenDBGrid->setFocus();
    return true;
}

bool TDxfPenIDForm::BeforePostProc()
{
    // A row whose description starts with the series line prefix must hold a pen from 0 to
    // MaxSeriesLinePen; other rows take any integer. A negative pen is refused on a series line
    // row but accepted on a symbol row.
    if (table_.getString("ITEM_DESC").rfind(kSeriesLine.toStdString(), 0) == 0) {
        const int pen = table_.getInt("PEN_ID");
        if (pen < 0 || pen > MaxSeriesLinePen) {
            ShowMessage(QStringLiteral("A series line pen must be between 0 and 15."));
            return false;
        }
    }
    StatusBar->showMessage(QStringLiteral("Modified"));
    return true;
}

void TDxfPenIDForm::RefuseDefaultPen(const QString& message)
{
    ShowMessage(message);
    // The box is set to the trimmed EnteredText, then refocused and selected so the user can type
    // again.
    DefaultPenIDEditBox->setText(EnteredText(DefaultPenIDEditBox).trimmed());
    DefaultPenIDEditBox->setFocus();
    DefaultPenIDEditBox->selectAll();
}

void TDxfPenIDForm::IntegerEditBoxOnChange()
{
    const QString text = DefaultPenIDEditBox->text().trimmed();
    int n = 0;
    // An empty box is accepted while typing; only non-empty text that is not an integer is refused
    // on each edit.
    if (!text.isEmpty() && !TextIsInteger(text, n))
        RefuseDefaultPen(kDefaultPenMessage);
}

bool TDxfPenIDForm::ApplyBtnClick()
{
    int pen = 0;
    if (!TextIsInteger(DefaultPenIDEditBox->text(), pen)) {
        RefuseDefaultPen(QStringLiteral("The Default Pen No. must be a valid integer value."));
        return false;
    }
    // Every row gets the same pen. The first row that SetCell refuses stops the loop, and rows
    // before it keep the new pen.
    for (int r = 0; r < DxfPenDBGrid->RowCount(); ++r)
        if (!DxfPenDBGrid->SetCell(r, QStringLiteral("PEN_ID"), QString::number(pen)))
            return false;
    return true;
}

void TDxfPenIDForm::OKBtnClick()
{
    // Without an open table there is nothing to read back, so the dialog closes as cancelled.
    if (!table_.active()) {
        reject();
        return;
    }
    // A pending grid edit must post, passing BeforePostProc, before the rows are read; a refused
    // row keeps the dialog open.
    if (!DxfPenDBGrid->PostRow())
        return;
    std::vector<int> pens;
    for (table_.first(); !table_.eof(); table_.next())
        pens.push_back(table_.getInt("PEN_ID"));
    if (DxfPensToProperties(pens))
        PropertiesModified = true;
    CloseTempTableForEditing();
    accept();
}

void TDxfPenIDForm::CancelBtnClick()
{
    CloseTempTableForEditing();
    reject();
}

void TDxfPenIDForm::CloseTempTableForEditing()
{
    // The grid is detached first so that it stops reading the table being closed. Errors while
    // closing are dropped, and a second call finds the table inactive and does nothing.
    DxfPenDBGrid->SetTable(nullptr);
    try {
        if (table_.active()) {
            table_.cancelUpdates();
            table_.close();
        }
    } catch (const std::exception&) {
    }
}

void RegisterDxfPenCommands()
{
    RegisterCommand(QStringLiteral("DM_DxfPensClick"), [] {
        // Each run builds a fresh form on the stack, and its destructor closes the scratch table
        // when the dialog ends.
        TDxfPenIDForm form;
        form.ShowModal();
    });
}
