/*
 * Runs step 2 of the import wizard: delimiter and text-qualifier settings for delimited data, or a
 * read-only column count for fixed width. ShowLayout copies ImportWizard.Layout into the controls
 * under setting_. ChangeDelimitProperties copies the controls back and redraws the split preview
 * through DefineImportTable, so a user change flows from control to layout to preview, while
 * programmatic updates do not echo back. FormShow chooses the visible group from the step-1 data
 * type. Next is refused with CheckImportColumnLimit's message until the split table passes.
 */
#include "ImportForm2.h"

#include "GeneralUtils.h"
#include "ImportPreviewGrid.h"
#include "ImportUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

TImportForm2* ImportForm2 = nullptr;

namespace {

QCheckBox* CheckBox(const char* name, const QString& caption)
{
    auto* b = new QCheckBox(caption);
    b->setObjectName(name);
    return b;
}

} // namespace

TImportForm2::TImportForm2(QWidget* parent) : TImportStepForm("ImportForm2", 2, "Next  -->", parent)
{
    // Interactive sections let the user drag column widths in this step's preview.
    ImportFileStringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    DelimitedGroupBox = new QGroupBox("Delimiters");
    DelimitedGroupBox->setObjectName("DelimitedGroupBox");
    TabCheckBox = CheckBox("TabCheckBox", "Tab");
    SpaceCheckBox = CheckBox("SpaceCheckBox", "Space");
    SemiColonCheckBox = CheckBox("SemiColonCheckBox", "Semicolon");
    CommaCheckBox = CheckBox("CommaCheckBox", "Comma");
    OtherCheckBox = CheckBox("OtherCheckBox", "Other:");
    OtherEditBox = new QLineEdit;
    OtherEditBox->setObjectName("OtherEditBox");
    // The Other delimiter is a single character; the box stays read-only until Other is checked.
    OtherEditBox->setMaxLength(1);
    OtherEditBox->setFixedWidth(30);
    OtherEditBox->setReadOnly(true);
    auto* delims = new QGridLayout(DelimitedGroupBox);
    delims->addWidget(TabCheckBox, 0, 0);
    delims->addWidget(SemiColonCheckBox, 0, 1);
    delims->addWidget(CommaCheckBox, 0, 2);
    delims->addWidget(SpaceCheckBox, 1, 0);
    delims->addWidget(OtherCheckBox, 1, 1);
    delims->addWidget(OtherEditBox, 1, 2);
    ConsecutiveCheckBox = CheckBox("ConsecutiveCheckBox", "Treat Consecutive Delimiters as One");

    TextQualifierLabel = new QLabel("Text Qualifier:");
    TextQualifierComboBox = new QComboBox;
    TextQualifierComboBox->setObjectName("TextQualifierComboBox");
    // The combo index is stored as Layout.QualifierIndex, so reordering these items changes which
    // qualifier a stored index means.
    TextQualifierComboBox->addItems({"\"", "'", "none"});

    FixedWidthGroupBox = new QGroupBox;
    FixedWidthGroupBox->setObjectName("FixedWidthGroupBox");
    nColsEditBox = new QLineEdit;
    nColsEditBox->setObjectName("nColsEditBox");
    nColsEditBox->setReadOnly(true);
    nColsEditBox->setFixedWidth(60);
    auto* fixed = new QHBoxLayout(FixedWidthGroupBox);
    fixed->addWidget(new QLabel("No. of Cols:"));
    fixed->addWidget(nColsEditBox);
    fixed->addStretch();


    auto* settings = new QHBoxLayout;
    settings->addWidget(DelimitedGroupBox);
    settings->addWidget(FixedWidthGroupBox);
    auto* right = new QVBoxLayout;
    right->addWidget(ConsecutiveCheckBox);
    auto* qual = new QHBoxLayout;
    qual->addWidget(TextQualifierLabel);
    qual->addWidget(TextQualifierComboBox);
    qual->addStretch();
    right->addLayout(qual);
    right->addStretch();
    settings->addLayout(right, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(settings);
    top->addWidget(PreviewLabel);
    top->addWidget(ImportFileStringGrid, 1);
    top->addLayout(ButtonRow());

    // Each toggle reads the whole set of controls back into the layout, not only the box that
    // changed.
    for (QCheckBox* b : {TabCheckBox, SpaceCheckBox, SemiColonCheckBox, CommaCheckBox, ConsecutiveCheckBox})
        connect(b, &QCheckBox::toggled, this, [this] { ChangeDelimitProperties(); });
    // OtherCheckBoxClick runs first, so the character is already cleared when the layout is read;
    // its guarded clear keeps textChanged from redrawing a second time.
    connect(OtherCheckBox, &QCheckBox::toggled, this, [this] {
        OtherCheckBoxClick();
        ChangeDelimitProperties();
    });
    connect(OtherEditBox, &QLineEdit::textChanged, this, [this] { ChangeDelimitProperties(); });
    connect(TextQualifierComboBox, &QComboBox::currentIndexChanged, this, [this] { ChangeDelimitProperties(); });
    connect(NextBtn, &QPushButton::clicked, this, &TImportForm2::NextBtnClick);
    // Puts the state's settings into the controls when the form is built.
    ShowLayout();
}

TImportForm2::~TImportForm2()
{
    if (ImportForm2 == this)
        ImportForm2 = nullptr;
}

// The controls take the settings of the wizard state.
void TImportForm2::ShowLayout()
{
    const TImportLayout& l = ImportWizard.Layout;
    // With setting_ on, the toggled and textChanged handlers return at once. Filling the controls
    // therefore neither rewrites the layout from half-set controls nor redraws the preview once
    // per control.
    setting_ = true;
    TabCheckBox->setChecked(l.Tab);
    SpaceCheckBox->setChecked(l.Space);
    SemiColonCheckBox->setChecked(l.SemiColon);
    CommaCheckBox->setChecked(l.Comma);
    OtherCheckBox->setChecked(l.Other);
    // The edit box is writable with a white background only when Other is on; otherwise it is
    // read-only with the button colour.
    OtherEditBox->setReadOnly(!l.Other);
    QPalette p = OtherEditBox->palette();
    p.setColor(QPalette::Base, l.Other ? QColor(Qt::white) : palette().color(QPalette::Button));
    OtherEditBox->setPalette(p);
    OtherEditBox->setText(l.OtherText);
    ConsecutiveCheckBox->setChecked(l.Consecutive);
    TextQualifierComboBox->setCurrentIndex(l.QualifierIndex);
    setting_ = false;
}

void TImportForm2::FormShow()
{
    const bool delimited = ImportWizard.Layout.Delimited;
    DelimitedGroupBox->setVisible(delimited);
    ConsecutiveCheckBox->setVisible(delimited);
    FixedWidthGroupBox->setVisible(!delimited);
    PreviewLabel->setText("Preview of file " + ImportWizard.ImportFileName);
    // The qualifier goes back to double quote each time the step is shown, which drops any choice
    // made on an earlier visit.
    ImportWizard.Layout.QualifierIndex = QualifierDoubleQuote;
    ShowLayout();
    DrawNewStringGrid();
}

void TImportForm2::DrawNewStringGrid()
{
    const TImportTable table = DefineImportTable(ImportWizard);
    // The field count in the shared state follows the split table; for fixed width the read-only
    // box shows table.FieldCount.
    ImportWizard.ImportFieldCount = table.ColumnCount;
    if (!table.Delimited)
        nColsEditBox->setText(QString::number(table.FieldCount));
    ImportFileStringGrid->Model()->ShowFields(&ImportWizard, table, false);
    ImportFileStringGrid->ApplyWidths(ImportWizard.ImportLineCount, true);
}

void TImportForm2::ChangeDelimitProperties()
{
    if (setting_)
        return;
    TImportLayout& l = ImportWizard.Layout;
    l.Tab = TabCheckBox->isChecked();
    l.Space = SpaceCheckBox->isChecked();
    l.SemiColon = SemiColonCheckBox->isChecked();
    l.Comma = CommaCheckBox->isChecked();
    l.Other = OtherCheckBox->isChecked();
    l.OtherText = OtherEditBox->text();
    l.Consecutive = ConsecutiveCheckBox->isChecked();
    // std::max turns an index of -1 (no selection) into 0.
    l.QualifierIndex = std::max(0, TextQualifierComboBox->currentIndex());
    DrawNewStringGrid();
}

void TImportForm2::OtherCheckBoxClick()
{
    if (setting_)
        return;
    const bool on = OtherCheckBox->isChecked();
    OtherEditBox->setReadOnly(!on);
    QPalette p = OtherEditBox->palette();
    p.setColor(QPalette::Base, on ? QColor(Qt::white) : palette().color(QPalette::Button));
    OtherEditBox->setPalette(p);
    setting_ = true;
    // Turning Other on or off empties the character, so a delimiter typed earlier does not survive
    // unchecking and rechecking.
    OtherEditBox->clear();
    setting_ = false;
}

void TImportForm2::SetSingleDelimiterSelection(int delimiter)
{
    ::SetSingleDelimiterSelection(ImportWizard.Layout, delimiter);
    // ShowLayout runs under its guard, so the controls change here but the preview is not redrawn.
    ShowLayout();
}

void TImportForm2::NextBtnClick()
{
    // The table is rebuilt from the current layout; an empty refusal text means it passes.
    const QString refusal = CheckImportColumnLimit(DefineImportTable(ImportWizard));
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    done(ImportResultNext);
}
