/*
 * Runs the modal dialog where the members of the current grouping or template are picked from two
 * lists. It lays out a title, a two-list chooser and OK and Cancel, and it passes every list
 * operation to the embedded TGrpItemsEditor. Each chooser button first copies the chooser's
 * selections into the editor, then applies the move, then redraws both lists. Execute titles the
 * window from the shared GrpState, has the editor build its item arrays and fill the lists, and
 * then runs the dialog. OK closes the dialog only when the editor's own OKBtnClick succeeds.
 */
#include "ProjGroupingItems.h"

#include "MainForm.h"
#include "ProjGroupings.h"
#include "TwoListChooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TProjGroupingItemsForm* ProjGroupingItemsForm = nullptr;

TProjGroupingItemsForm::TProjGroupingItemsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ProjGroupingItemsForm");
    resize(508, 473);
    TitleLabel = new QLabel;
    TitleLabel->setObjectName("TitleLabel");
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    bold.setUnderline(true);
    TitleLabel->setFont(bold);
    Label1 = new QLabel("Available:");
    Label2 = new QLabel("Grouping:");
    Chooser = new TTwoListChooser;
    OKBtn = new QPushButton("OK");
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel");
    CancelBtn->setObjectName("CancelBtn");
    auto* labels = new QHBoxLayout;
    labels->addWidget(Label1);
    labels->addStretch();
    labels->addWidget(Label2);
    labels->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* main = new QVBoxLayout(this);
    main->addWidget(TitleLabel);
    main->addLayout(labels);
    main->addWidget(Chooser, 1);
    main->addLayout(buttons);

    // act wraps an editor action in three steps. The rows highlighted in the chooser reach the
    // editor before the move, and both lists show the result after it. Without ReadSelections
    // first, the move would use the selections from the previous redraw.
    auto act = [this](auto fn) {
        return [this, fn] {
            ReadSelections();
            fn();
            ShowLists();
        };
    };
    connect(Chooser, &TTwoListChooser::includeClicked, this, act([this] { Editor.StnIncludeBtnClick(); }));
    connect(Chooser, &TTwoListChooser::excludeClicked, this, act([this] { Editor.StnExcludeBtnClick(); }));
    connect(Chooser, &TTwoListChooser::includeAllClicked, this, act([this] { Editor.StnIncAllBtnClick(); }));
    connect(Chooser, &TTwoListChooser::excludeAllClicked, this, act([this] { Editor.StnExcAllBtnClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, &TProjGroupingItemsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TProjGroupingItemsForm::ReadSelections()
{
    Editor.ReadSelections(*Chooser);
}

void TProjGroupingItemsForm::ShowLists()
{
    Editor.ShowLists(*Chooser);
}

bool TProjGroupingItemsForm::Execute()
{
    const TGrpState& g = GrpState();
    // For example, the type "Station Grouping" and the name "North wells  " give the title
    // "STATION GROUPING:  North wells".
    setWindowTitle(g.GrpTypeName.toUpper() + QStringLiteral(":  ") + g.CurrentGrpName.trimmed());
    TitleLabel->setText(g.GrpItemListTitle);
    // If the editor cannot build its item arrays, the dialog is never shown and Execute returns
    // false.
    if (!Editor.DefineItemListArrays())
        return false;
    Editor.FillSrcDestListBoxes();
    ShowLists();
    return exec() == QDialog::Accepted;
}

void TProjGroupingItemsForm::OKBtnClick()
{
    // When the editor's save fails, the dialog stays open, so the user can change the lists or
    // cancel.
    if (Editor.OKBtnClick())
        accept();
}

TProjGroupingItemsForm::~TProjGroupingItemsForm()
{
    // Clears the global only if it still refers to this form, so GetProjGroupingItemsForm builds a
    // fresh dialog afterwards.
    if (ProjGroupingItemsForm == this)
        ProjGroupingItemsForm = nullptr;
}

TProjGroupingItemsForm* GetProjGroupingItemsForm()
{
    if (!ProjGroupingItemsForm)
        ProjGroupingItemsForm = new TProjGroupingItemsForm(MainForm);
    return ProjGroupingItemsForm;
}
