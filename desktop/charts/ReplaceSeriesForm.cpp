/*
 * Replaces the data source of one chart series with a monitoring event or regional series while
 * keeping the rest of its spec, and hosts the dialog that picks the pair. The dialog copies the
 * property window's series list and fills two combos from RND_CHEM.dbf and GRP_REG.dbf, keeping a
 * parallel list of IDs for each combo. On OK it passes the chosen row's ID and description to
 * ReplaceSeries. ReplaceSeries edits the shared SeriesSpecs, RDRoundIDs, RDRegionIDs, their counts
 * and CurrentSeries, with the regional block at series 1..R and the event block at R+1..R+E.
 */
#include "ReplaceSeriesForm.h"

#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"

#include <DbfTable.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

bool ReplaceSeries(int original, bool byEvent, const QString& id, const QString& name)
{
    const int R = RDRegionIDCount, E = RDRoundIDCount;
    // Model series lie after R+E. A value of 0 arrives when the original combo has no current row,
    // since index -1 plus one is 0.
    if (original < 1 || original > R + E) {
        ShowMessage(QStringLiteral("Only a regional or a monitoring event series can be replaced."));
        return false;
    }
    const QString shortName = name.trimmed().left(RDSeriesNameLength);
    const bool wasEvent = original > R;
    CurrentSeries = original;
    // Within the same block only the ID and name change, so line, fill and symbol settings stay in
    // their slot and CurrentSeries stays at original.
    if (wasEvent && byEvent) {
        SeriesSpecs[std::size_t(original)].RoundID = id;
        SeriesSpecs[std::size_t(original)].SeriesName = shortName;
        RDRoundIDs[std::size_t(original - R)] = id;
    } else if (!wasEvent && !byEvent) {
        SeriesSpecs[std::size_t(original)].RegionID = id;
        SeriesSpecs[std::size_t(original)].SeriesName = shortName;
        RDRegionIDs[std::size_t(original)] = id;
    } else if (wasEvent) {
        // The event series becomes the last regional series.
        TSeriesSpec s = SeriesSpecs[std::size_t(original)];
        // Slides the events before the original one slot up, which fills its slot and frees slot
        // R+1. Example with R=2, E=3 and original=4: slot 4 takes old series 3, slot 3 takes the
        // replaced series, and the events become old series 3 and 5.
        for (int k = original; k > R + 1; --k)
            SeriesSpecs[std::size_t(k)] = SeriesSpecs[std::size_t(k - 1)];
        s.RoundID = QStringLiteral("00000");
        s.RegionID = id;
        s.SeriesName = shortName;
        SeriesSpecs[std::size_t(R + 1)] = s;
        RDRoundIDCount = E - 1;
        RDRegionIDCount = R + 1;
        // Rebuilds the event IDs from the shifted specs and blanks the slot that falls off the end
        // of the shorter event block.
        for (int k = 1; k <= RDRoundIDCount; ++k)
            RDRoundIDs[std::size_t(k)] = SeriesSpecs[std::size_t(RDRegionIDCount + k)].RoundID;
        RDRoundIDs[std::size_t(E)] = QStringLiteral("00000");
        RDRegionIDs[std::size_t(RDRegionIDCount)] = id;
        CurrentSeries = R + 1;
    } else {
        // The regional series becomes the first event series.
        TSeriesSpec s = SeriesSpecs[std::size_t(original)];
        // Closes the gap by moving later regional series down one slot, which frees slot R. With
        // the regional count now R-1, slot R is the first event slot. Series beyond R+E are not
        // touched because the total count does not change.
        for (int k = original; k < R; ++k)
            SeriesSpecs[std::size_t(k)] = SeriesSpecs[std::size_t(k + 1)];
        RDRegionIDCount = R - 1;
        for (int k = 1; k <= RDRegionIDCount; ++k)
            RDRegionIDs[std::size_t(k)] = SeriesSpecs[std::size_t(k)].RegionID;
        RDRegionIDs[std::size_t(R)] = QStringLiteral("00000");
        s.RegionID = QStringLiteral("00000");
        s.RoundID = id;
        s.SeriesName = shortName;
        SeriesSpecs[std::size_t(R)] = s;
        // Shifts the event IDs up one slot so that the new ID goes first, matching its spec at
        // slot R.
        for (int k = E; k >= 1; --k)
            RDRoundIDs[std::size_t(k + 1)] = RDRoundIDs[std::size_t(k)];
        RDRoundIDs[1] = id;
        RDRoundIDCount = E + 1;
        CurrentSeries = R;
    }
    return true;
}

TReplaceSeriesForm::TReplaceSeriesForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReplaceSeriesForm"));
    setWindowTitle(QStringLiteral("Replace Data Series"));
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setMinimumWidth(260);
        return c;
    };
    OriginalComboBox = combo("OriginalComboBox");
    RoundComboBox = combo("RoundComboBox");
    RegionComboBox = combo("RegionComboBox");
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("Replace Original Series:"), this), OriginalComboBox);
    form->addRow(new QLabel(QStringLiteral("With a New Monitoring Round Series:"), this), RoundComboBox);
    form->addRow(new QLabel(QStringLiteral("OR a New Regional Concentration Series:"), this), RegionComboBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addWidget(new QLabel(
        QStringLiteral("This form allows you to replace one data series with another, and keep all "), this));
    all->addWidget(new QLabel(QStringLiteral("line, fill, and symbol properties associated with the original series."), this));
    all->addLayout(form);
    all->addLayout(buttons);
    // Activating one replacement combo clears the other, so from the dialog at most one of them
    // has a current row when OK is pressed.
    connect(RoundComboBox, &QComboBox::activated, this, [this] { RegionComboBox->setCurrentIndex(-1); });
    connect(RegionComboBox, &QComboBox::activated, this, [this] { RoundComboBox->setCurrentIndex(-1); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TReplaceSeriesForm::FormShow(const QComboBox* series)
{
    // The original combo mirrors the property window's series in order, so its index plus one is
    // the 1-based series number that ReplaceSeries expects.
    OriginalComboBox->clear();
    for (int i = 0; i < series->count(); ++i)
        OriginalComboBox->addItem(series->itemText(i));
    OriginalComboBox->setCurrentIndex(series->currentIndex());
    // Each combo row's ID is kept at the same index in `ids`. A table that cannot be opened leaves
    // both the combo and the list empty. No row is current afterwards, so nothing is replaced
    // until a choice is made.
    auto fill = [](QComboBox* c, QStringList& ids, const QString& table, const QString& idField,
                   const QString& descField) {
        c->clear();
        ids.clear();
        pd::DbfTable t;
        if (OpenTableInProject(t, table, QString())) {
            for (t.first(); !t.eof(); t.next()) {
                c->addItem(FieldTextTrimmed(t, descField));
                ids << FieldTextTrimmed(t, idField);
            }
            t.close();
        }
        c->setCurrentIndex(-1);
    };
    fill(RoundComboBox, RoundIDs, QStringLiteral("RND_CHEM.dbf"), QStringLiteral("RNC_ID"), QStringLiteral("RNC_DESC"));
    fill(RegionComboBox, RegionIDs, QStringLiteral("GRP_REG.dbf"), QStringLiteral("GRR_ID"),
         QStringLiteral("GRR_DESC"));
}

void TReplaceSeriesForm::OKBtnClick()
{
    const int round = RoundComboBox->currentIndex(), region = RegionComboBox->currentIndex();
    if (round < 0 && region < 0) {
        ShowMessage(QStringLiteral("No replacement was made because neither a Round or a Regional concentration "
                                   "series were selected."));
    } else {
        // If both combos have a row, the event choice wins.
        const bool byEvent = round >= 0;
        const int k = byEvent ? round : region;
        ReplaceSeries(OriginalComboBox->currentIndex() + 1, byEvent, byEvent ? RoundIDs[k] : RegionIDs[k],
                      byEvent ? RoundComboBox->itemText(k) : RegionComboBox->itemText(k));
    }
    // The dialog closes on OK whether or not a replacement was chosen or accepted by
    // ReplaceSeries.
    accept();
}

TReplaceSeriesForm* ReplaceSeriesForm()
{
    // QPointer goes null if the dialog is destroyed, so a new one is made on the next call.
    static QPointer<TReplaceSeriesForm> form;
    if (!form)
        form = new TReplaceSeriesForm(MainForm);
    return form;
}
