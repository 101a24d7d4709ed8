#pragma once
// "Map Extents": four boxes for the easting and northing ranges of a map.

#include "MapUtils.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TMapExtentsForm : public QDialog {
    Q_OBJECT
public:
    explicit TMapExtentsForm(QWidget* parent = nullptr);
    QLineEdit *Easting1EditBox, *Easting2EditBox, *Northing1EditBox, *Northing2EditBox;
    QPushButton *OKBtn, *CancelBtn;

    // The boxes take the extents, each with one decimal.
    void SetExtents(const TMapExtents& e);
    // The four texts as numbers; false (with `badText`, the first text that
    // is no number) when one does not convert.
    bool GetExtents(TMapExtents& e, QString& badText) const;
};

// Shows the dialog on `e`. True with the four numbers after OK; a text that
// is no number is reported ("<text> is not a valid number.") and `e` kept.
bool EditMapExtents(TMapExtents& e);
