#pragma once
// "Replace Data Series": one series takes the data of another event or
// regional series and keeps its line, fill and symbol settings.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

// Series `original` (1-based) shows the event (byEvent) or regional series
// `id` named `name` from now on. A series changing between the regional and
// the event block moves to the end of the regional block or the start of the
// event block; CurrentSeries is its new place. False (with a message) for a
// model series.
bool ReplaceSeries(int original, bool byEvent, const QString& id, const QString& name);

class TReplaceSeriesForm : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceSeriesForm(QWidget* parent = nullptr);
    // `series`: the property window's series combo.
    void FormShow(const QComboBox* series);
    void OKBtnClick();

    QComboBox *OriginalComboBox, *RoundComboBox, *RegionComboBox;
    QPushButton *OKBtn, *CancelBtn;
    QStringList RoundIDs, RegionIDs;
};

TReplaceSeriesForm* ReplaceSeriesForm();
