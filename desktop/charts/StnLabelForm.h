#pragma once
// "Station Label Offset": the offset and the two angles of the diagram map's
// station labels, typed in percent of the reference axis and in degrees.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// Checks the three texts, then stores the offset and the two angles (degrees
// brought into [0, 360), kept in radians). A text that is not a number gives
// its message and nothing is stored.
QString StoreStnLabelTexts(const QString& offset, const QString& axisAngle, const QString& textAngle);

class TStnLabelForm : public QDialog {
    Q_OBJECT
public:
    explicit TStnLabelForm(QWidget* parent = nullptr);
    // The boxes from the property set (angles in degrees, one decimal).
    void FillFromProperties();
    void OKBtnClick();

    QLineEdit *OffsetEditBox, *AxisAngleEditBox, *TextAngleEditBox;
    QPushButton* OKBtn;
};

TStnLabelForm* StnLabelForm();
// Fills the dialog and shows it modally; true after OK.
bool ShowStnLabelForm();
