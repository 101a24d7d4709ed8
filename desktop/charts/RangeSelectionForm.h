#pragma once
// "Axis Range Selection": finds the smallest and largest measured value and
// non-detect limit of an axis's chemical in the project's events and regional
// series, and proposes an axis range from them. The property window uses the
// search and the proposal without showing the dialog (RecalculateAxisRange).

#include "ProjectOpen.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class QPushButton;
class TPropertyForm;

// An extreme that no value has set.
inline constexpr double UnsetExtreme = -1e31;

struct TRangeExtremes {
    double MinMeasured = UnsetExtreme, MaxMeasured = UnsetExtreme, MinND = UnsetExtreme, MaxND = UnsetExtreme;
};

// Searches the project for axis `Axis` of AxisSpecs with the combo choices
// of `Settings` (its Rounds and Regions turn to "All ..." when the set has no
// series, its Stations to "All Stations" when it has no stations). A table
// that cannot be opened is reported by name and the search goes on.
TRangeExtremes SearchAxisRangeExtremes(int Axis, TRangeSelectionSettings& Settings);
// Compares one value into the extremes (P: the chemical is a property).
void CompareRangeValue(TRangeExtremes& e, double v, bool isProperty);
// The texts of the four boxes: general format, "N/A" for a value not set.
void RangeExtremeTexts(const TRangeExtremes& e, bool isProperty, QString& minMeasured, QString& maxMeasured,
                       QString& minND, QString& maxND);
// The proposed range from the four box texts.
void CalcRangeFromTexts(const QString& minMeasured, const QString& maxMeasured, const QString& minND,
                        const QString& maxND, bool withNonDetects, bool logScale, double& min, double& max);
// The range proposed for axis `Axis` with the remembered choices.
void ProposeAxisRange(int Axis, bool logScale, double& min, double& max);

// The message for the range edits' texts, empty when they are accepted.
// `isMin` for the minimum edit.
QString CheckRangeTexts(const QString& minText, const QString& maxText, bool logScale, bool isMin);

class TRangeSelectionForm : public QDialog {
    Q_OBJECT
public:
    explicit TRangeSelectionForm(QWidget* parent = nullptr);
    // Fills from the property window (its current axis) and runs the modal loop.
    int ShowFor(TPropertyForm* form);
    // The remembered choices (read from the project at the first showing).
    TRangeSelectionSettings Settings();
    void RestoreSettings();
    void ReplaceMinMaxRangeValues();
    void CalcNewRangeValues();
    void OKBtnClick();

    QLineEdit *ChemicalEditBox, *ConcUnitsEditBox;
    QCheckBox* LogCheckBox;
    QLineEdit *nSelStnEditBox, *nSelRndEditBox, *nSelRegEditBox;
    QComboBox *StationsComboBox, *MinMaxComboBox, *RoundsComboBox, *RegionsComboBox;
    QLineEdit *MinMeasuredBox, *MaxMeasuredBox, *MinNDBox, *MaxNDBox;
    QLineEdit *MinRangeBox, *MaxRangeBox;
    QToolButton* SB_CalcRange;
    QPushButton *OKBtn, *CancelBtn;

private:
    void SetCombos(const TRangeSelectionSettings& s);
    TPropertyForm* form_ = nullptr;
    QString loadedFor_;
    bool filling_ = false;
};

// The dialog, made at the first use.
TRangeSelectionForm* RangeSelectionForm();
