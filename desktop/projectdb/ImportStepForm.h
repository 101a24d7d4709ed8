#pragma once
// The common frame of the text import wizard's steps 1 to 3: the preview label
// and grid, and the buttons Cancel, "<--  Back" and Next in a right-aligned
// row (Cancel and Back end the step with their results). FormShow runs each
// time the step is shown by the program.

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class TImportPreviewGrid;

class TImportStepForm : public QDialog {
    Q_OBJECT
public:
    QLabel* PreviewLabel;
    TImportPreviewGrid* ImportFileStringGrid;
    QPushButton *CancelBtn, *BackBtn, *NextBtn;

    virtual void FormShow() = 0;

protected:
    // name: object name; step: 1 to 3; nextCaption: the Next button's caption.
    TImportStepForm(const char* name, int step, const QString& nextCaption, QWidget* parent);
    // The button row, for the step's layout.
    QHBoxLayout* ButtonRow();
    void showEvent(QShowEvent* event) override;
};
