/*
 * Builds the modal window of a description-list editor and wires its controls to an owned
 * TListEditor, which does all the list work. The constructor lays out the count box, the grid, the
 * button column and the status bar, and connects each button to its editor routine. The editor's
 * StateChanged callback drives UpdateState, which mirrors the editor's state into the controls.
 * Execute runs FormShow, the modal loop and FormClose in that order and reports whether the
 * showing stored its changes.
 */
#include "ListEditorForm.h"

#include "DbfGrid.h"
#include "GeneralUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TListEditorForm::TListEditorForm(TListEditorConfig config, const QString& countLabel, QWidget* parent)
    : TCachedEditorForm(parent), editor_(std::make_unique<TListEditor>(std::move(config)))
{
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(countLabel));
    nStationsBox = new QLineEdit;
    nStationsBox->setObjectName("nStationsBox");
    nStationsBox->setReadOnly(true);
    nStationsBox->setMaximumWidth(60);
    countRow->addWidget(nStationsBox);
    countRow->addStretch();
    top->addLayout(countRow);

    MainRow = new QHBoxLayout;
    Grid = new TDbfGrid;
    MainRow->addWidget(Grid, 1);
    auto* buttons = new QVBoxLayout;
    IndexOnCheckBox = new QCheckBox("Index on?");
    IndexOnCheckBox->setObjectName("IndexOnCheckBox");
    auto button = [&](const char* name, const char* caption) {
        QPushButton* b = NamedButton(nullptr, name, caption);
        buttons->addWidget(b);
        return b;
    };
    buttons->addWidget(IndexOnCheckBox);
    SortBtn = button("SortBtn", "Sort");
    InsBeforeBtn = button("InsBeforeBtn", "Insert Before");
    AppendBtn = button("AppendBtn", "Append");
    DeleteBtn = button("DeleteBtn", "Delete");
    RestoreBtn = button("RestoreBtn", "Restore");
    PostBtn = button("PostBtn", "Post");
    buttons->addSpacing(12);
    OKBtn = button("OKBtn", "OK");
    CancelBtn = button("CancelBtn", "Cancel");
    // Sits under the buttons and above the stretch, so controls an editor adds stay next to the
    // button column.
    ExtraLayout = new QVBoxLayout;
    buttons->addLayout(ExtraLayout);
    buttons->addStretch();
    MainRow->addLayout(buttons);
    top->addLayout(MainRow, 1);

    AddStatusBar(top, 100);

    editor_->SetGrid(Grid);
    // Every editor state change refreshes the count box, status panels, Restore and the index
    // controls.
    editor_->StateChanged = [this] { UpdateState(); };
    connect(IndexOnCheckBox, &QCheckBox::clicked, this, [this](bool on) { editor_->IndexToggleBtnClick(on); });
    connect(SortBtn, &QPushButton::clicked, this, [this] { editor_->SortBtnClick(); });
    connect(InsBeforeBtn, &QPushButton::clicked, this, [this] { editor_->InsBeforeBtnClick(); });
    connect(AppendBtn, &QPushButton::clicked, this, [this] { editor_->AppendBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { editor_->DeleteBtnClick(); });
    connect(RestoreBtn, &QPushButton::clicked, this, [this] { editor_->RestoreBtnClick(); });
    ConnectEditorButtons(PostBtn, OKBtn, CancelBtn);
}

TListEditorForm::~TListEditorForm()
{
    // Unbinds the grid while both objects still exist, because the editor member is destroyed
    // before the base destructor deletes child widgets such as the grid.
    editor_->SetGrid(nullptr);
}

void TListEditorForm::UpdateState()
{
    nStationsBox->setText(QString::number(editor_->RowCount()));
    UpdateStatusPanels();
    RestoreBtn->setEnabled(editor_->RestoreEnabled());
    IndexOnCheckBox->setChecked(editor_->IndexOn());
    // Sort only makes sense with the index on, so it follows the check box.
    SortBtn->setEnabled(editor_->IndexOn());
}

bool TListEditorForm::Execute()
{
    // The columns are set before FormShow and set again once the scratch copy is open for editing.
    SetGridColumns();
    if (!editor_->FormShow()) {
        // FormClose still runs after a failed FormShow, so any work tables it created are removed.
        editor_->FormClose();
        return false;
    }
    SetGridColumns();
    UpdateState();
    AfterFormShow();
    Grid->setFocus();
    // Cleared before each modal loop so a previous showing's result does not carry over.
    leaving_ = stored_ = false;
    exec();
    // Runs whatever way the modal loop ended.
    editor_->FormClose();
    Grid->SetDefaultColumns();
    return Stored();
}

QLabel* TListEditorForm::UseDescriptionLayout(bool dateHint)
{
    Grid->setObjectName("RoundDBGrid");
    // The description layout renames these widgets without changing how they behave.
    InsBeforeBtn->setObjectName("InsertBeforeBtn");
    for (QWidget* w : std::initializer_list<QWidget*>{nStationsBox, IndexOnCheckBox, SortBtn})
        w->hide();
    if (!dateHint)
        return nullptr;
    auto* label = new QLabel("(Enter date using yyyy-mm-dd format.)");
    label->setObjectName("DateFormatLabel");
    label->setWordWrap(true);
    ExtraLayout->addWidget(label);
    return label;
}
