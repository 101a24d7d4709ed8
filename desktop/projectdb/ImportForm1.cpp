/*
 * Runs step 1 of the text import wizard over the shared ImportWizard state. FormShow loads the
 * file name, data type and start row from that state and draws the raw preview. Edits to the
 * start-row box are checked against the file's line count, written back to Layout.StartRowText,
 * and the preview is redrawn. The Delimited radio button writes straight into the layout, and Next
 * ends the dialog with ImportResultNext. settingText_ keeps the form's own setText calls from
 * re-entering the change handler.
 */
#include "ImportForm1.h"

#include "GeneralUtils.h"
#include "ImportPreviewGrid.h"
#include "ImportUtils.h"

#include <QEvent>
#include <QShowEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TImportForm1* ImportForm1 = nullptr;

TImportForm1::TImportForm1(QWidget* parent) : TImportStepForm("ImportForm1", 1, "Next  -->", parent)
{
    DataTypeGroupBox = new QGroupBox("Original Data Type");
    DataTypeGroupBox->setObjectName("DataTypeGroupBox");
    RB_Delimited = new QRadioButton("Delimited");
    RB_Delimited->setObjectName("RB_Delimited");
    RB_FixedWidth = new QRadioButton("Fixed Width");
    RB_FixedWidth->setObjectName("RB_FixedWidth");
    auto* types = new QGridLayout(DataTypeGroupBox);
    types->addWidget(new QLabel("Choose the file type that best describes your data:"), 0, 0, 1, 2);
    types->addWidget(RB_Delimited, 1, 0);
    types->addWidget(new QLabel("- Characters such as commas or tabs separate each field."), 1, 1);
    types->addWidget(RB_FixedWidth, 2, 0);
    types->addWidget(new QLabel("- Fields are aligned in columns with spaces between each field."), 2, 1);
    types->setColumnStretch(1, 1);

    ImportRowEditBox = new QLineEdit;
    ImportRowEditBox->setObjectName("ImportRowEditBox");
    ImportRowEditBox->setFixedWidth(60);
    // The filter lets eventFilter catch focus-in on the box and remember the row in force before
    // editing starts.
    ImportRowEditBox->installEventFilter(this);

    // Back is disabled because this is the first step.
    BackBtn->setEnabled(false);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Start Import at row:"));
    row->addWidget(ImportRowEditBox);
    row->addStretch();
    auto* top = new QVBoxLayout(this);
    top->addWidget(DataTypeGroupBox);
    top->addLayout(row);
    top->addWidget(PreviewLabel);
    top->addWidget(ImportFileStringGrid, 1);
    top->addLayout(ButtonRow());

    // Only this button writes the layout; the two radio buttons share a group box and exclude each
    // other, so choosing Fixed Width turns this one off and sets Delimited to false.
    connect(RB_Delimited, &QRadioButton::toggled, this, [](bool on) { ImportWizard.Layout.Delimited = on; });
    connect(ImportRowEditBox, &QLineEdit::textChanged, this, [this] {
        if (!settingText_)
            ImportRowEditBoxChange();
    });
    connect(NextBtn, &QPushButton::clicked, this, [this] { done(ImportResultNext); });
}

TImportForm1::~TImportForm1()
{
    if (ImportForm1 == this)
        ImportForm1 = nullptr;
}

void TImportForm1::hideEvent(QHideEvent* event)
{
    // Only hides caused by the program, such as done, run FormHide; a hide sent by the window
    // system leaves a blank box as it is.
    if (!event->spontaneous())
        FormHide();
    QDialog::hideEvent(event);
}

bool TImportForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImportRowEditBox && event->type() == QEvent::FocusIn)
        ImportRowEditBoxEnter();
    return QDialog::eventFilter(watched, event);
}

void TImportForm1::FormShow()
{
    const TImportWizardState& s = ImportWizard;
    PreviewLabel->setText("Preview of file " + s.ImportFileName);
    (s.Layout.Delimited ? RB_Delimited : RB_FixedWidth)->setChecked(true);
    bool isInt = false;
    // A start row that is not an integer, including an empty one, is reset to "1" before it is
    // shown.
    s.Layout.StartRowText.trimmed().toInt(&isInt);
    if (!isInt)
        ImportWizard.Layout.StartRowText = QStringLiteral("1");
    settingText_ = true;
    ImportRowEditBox->setText(ImportWizard.Layout.StartRowText);
    settingText_ = false;
    // Remembers the row as ImportStartRow reads it, so a later invalid entry can fall back to it.
    rememberedRow_ = ImportStartRow(ImportWizard.Layout, s.ImportLineCount);
    FillImportFileStringGrid();
}

void TImportForm1::FillImportFileStringGrid()
{
    const TImportWizardState& s = ImportWizard;
    // Columns are the longest line split into pieces of ImportPreviewPieceWidth characters,
    // rounded up: with a width of 10, a 25-character line gives (25+9)/10 = 3. With no lines the
    // count is 0.
    const int longest = s.ImportLineCount >= 1 ? int(s.ImportLines[std::size_t(s.LongestImportLine)].size()) : 0;
    const int columns = (longest + ImportPreviewPieceWidth - 1) / ImportPreviewPieceWidth;
    ImportWizard.ImportFieldCount = columns;
    ImportFileStringGrid->Model()->ShowRaw(&s, ImportStartRow(s.Layout, s.ImportLineCount), columns);
    ImportFileStringGrid->ApplyWidths(s.ImportLineCount, true);
}

void TImportForm1::ImportRowEditBoxEnter()
{
    rememberedRow_ = ImportStartRow(ImportWizard.Layout, ImportWizard.ImportLineCount);
}

void TImportForm1::ImportRowEditBoxChange()
{
    const QString text = ImportRowEditBox->text().trimmed();
    // An empty box is allowed while typing. Other text must be an integer from 1 to the line
    // count; on a 50-line file, "0" or "abc" shows the message and puts the remembered row back.
    if (!text.isEmpty() && !IsIntegerInRange(text, 1, ImportWizard.ImportLineCount)) {
        ShowMessage(QStringLiteral("You must enter an integer value between 1 and %1.")
                        .arg(ImportWizard.ImportLineCount));
        // The guard keeps this setText from calling ImportRowEditBoxChange again.
        settingText_ = true;
        ImportRowEditBox->setText(QString::number(rememberedRow_));
        settingText_ = false;
    }
    // The box text, restored or not, becomes the layout's start row, and the preview is redrawn
    // from it.
    ImportWizard.Layout.StartRowText = ImportRowEditBox->text();
    FillImportFileStringGrid();
}

void TImportForm1::FormHide()
{
    // The change handler accepts blank text, so leaving the step with a blank box stores "1".
    if (ImportRowEditBox->text().trimmed().isEmpty()) {
        settingText_ = true;
        ImportRowEditBox->setText(QStringLiteral("1"));
        settingText_ = false;
        ImportWizard.Layout.StartRowText = QStringLiteral("1");
    }
}
