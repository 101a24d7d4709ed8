#pragma once
// The name dialog of the groupings and templates manager: the name of a new
// entry or the new name of the selected one, refused when blank or equal to
// another entry's name but for case and surrounding blanks.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TGrpItemNameForm : public QDialog {
    Q_OBJECT
public:
    explicit TGrpItemNameForm(QWidget* parent = nullptr);
    ~TGrpItemNameForm() override;

    QLabel *NameLabel, *ListLabel;
    QLineEdit* NameEditBox;
    QComboBox* ListComboBox;
    QPushButton *OKBtn, *CancelBtn;

    // FormShow for New (newMode) or Edit Name of `entryName`; `others` are the
    // names compared with.
    void Prepare(bool newMode, const QString& typeName, const QString& entryName, const QStringList& others);
    void OKBtnClick();

private:
    QString typeName_;
};

extern TGrpItemNameForm* GrpItemNameForm;
TGrpItemNameForm* GetGrpItemNameForm();
