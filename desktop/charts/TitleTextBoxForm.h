#pragma once
// The title dialog of the property window: one text box, OK and Cancel.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class TTitleTextBoxForm : public QDialog {
    Q_OBJECT
public:
    explicit TTitleTextBoxForm(QWidget* parent = nullptr);
    QLineEdit* TitleEditBox;
    QPushButton *OKBtn, *CancelBtn;
};

TTitleTextBoxForm* TitleTextBoxForm();
// Shows `text` under `caption`; on OK `text` becomes the trimmed text.
bool EditTitleText(const QString& caption, QString& text);
