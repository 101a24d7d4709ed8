/*
 * Finds the smallest and largest measured and non-detect values of an axis chemical across event
 * (RNC) and region (GRR) tables, turns them into box texts, and derives a proposed axis range from
 * them. TRangeSelectionForm is the dialog around this. ShowFor restores the saved combo choices,
 * fills the read-only boxes through ReplaceMinMaxRangeValues, Calc turns the extremes into
 * Min/Max, and OK checks both boxes, saves the choices and writes the range and log scale back to
 * the calling TPropertyForm. ProposeAxisRange runs the same search and calculation without showing
 * the dialog. Combo indexes carry the meaning: Stations 0 = selected and 1 = all, MinMax 1 =
 * include non-detects, and for Rounds and Regions 0 = selected, 1 = all and 2 = none.
 */
#include "RangeSelectionForm.h"

#include "PropertyForm.h"

#include "CheckOnLeaving.h"
#include "Declare.h"
#include "MainForm.h"
#include "GeneralUtils.h"
#include "ProjectUtils.h"
#include "Units.h"
#include "WaitCursor.h"

#include <DbfTable.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A CONC text converted into the axis unit; false for a text without a value.
bool RowValue(const pd::DbfTable& t, const QString& unitID, double& v)
{
    // Any conversion exception counts as no value rather than stopping the search.
    try {
        v = ConvertConcString(FieldTextTrimmed(t, QStringLiteral("CONC")), FieldTextTrimmed(t, QStringLiteral("UNIT_ID")),
                              unitID);
    } catch (const std::exception&) {
        return false;
    }
    // Infinite or NaN results and the not-measured value never reach the extremes.
    return std::isfinite(v) && v != NMConcValue;
}

bool SameID(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The ids of a field of a list table, in table order.
QStringList TableIDs(const QString& table, const QString& field)
{
    QStringList ids;
    pd::DbfTable t;
    // A table that cannot be opened gives an empty list, so "All" then searches nothing.
    if (!OpenTableInProject(t, table, QString()))
        return ids;
    for (t.first(); !t.eof(); t.next())
        ids << FieldTextTrimmed(t, field);
    t.close();
    return ids;
}

QStringList ListIDs(const std::array<QString, MaxRDListIDs + 1>& ids, int count)
{
    QStringList out;
    // The count is bounded by ClampListCount against the array size before ids are read from slot
    // 1 on.
    for (int k = 1; k <= ClampListCount(count, ids.size()); ++k)
        out << ids[std::size_t(k)].trimmed();
    return out;
}

void SearchEvent(const QString& id, const QString& chemID, const QString& unitID, bool allStations, bool isProperty,
                 TRangeExtremes& e)
{
    pd::DbfTable t;
    if (!OpenTableInProject(t, QStringLiteral("RNC") + id + QStringLiteral(".dbf"), QString()))
        return;
    QSet<QString> wanted, seen;
    // Station ids are upper-cased and trimmed here and below, so the match ignores case and
    // blanks.
    if (!allStations)
        for (int k = 1; k <= ClampListCount(RDStationIDCount, RDStationIDs.size()); ++k)
            wanted.insert(RDStationIDs[std::size_t(k)].trimmed().toUpper());
    for (t.first(); !t.eof(); t.next()) {
        if (!SameID(FieldText(t, QStringLiteral("CHEM_ID")), chemID))
            continue;
        if (!allStations) {
            // The first row of each chosen station.
            const QString stn = FieldTextTrimmed(t, QStringLiteral("STN_ID")).toUpper();
            if (!wanted.contains(stn) || seen.contains(stn))
                continue;
            seen.insert(stn);
        }
        double v = 0;
        if (RowValue(t, unitID, v))
            CompareRangeValue(e, v, isProperty);
    }
    t.close();
}

void SearchRegion(const QString& id, const QString& chemID, const QString& unitID, bool isProperty, TRangeExtremes& e)
{
    pd::DbfTable t;
    if (!OpenTableInProject(t, QStringLiteral("GRR") + id + QStringLiteral(".dbf"), QString()))
        return;
    for (t.first(); !t.eof(); t.next()) {
        if (!SameID(FieldText(t, QStringLiteral("CHEM_ID")), chemID))
            continue;
        double v = 0;
        if (RowValue(t, unitID, v))
            CompareRangeValue(e, v, isProperty);
        // Only the first row with the chemical is used, even when its value is unreadable.
        break;
    }
    t.close();
}

bool Unset(double v)
{
    // Values below -1e29 count as never set.
    return v < -1e29;
}

// A box text as a value; "N/A" (or no number) gives false.
bool BoxValue(const QString& text, double& v)
{
    // "N/A" is what RangeExtremeTexts writes for a missing extreme, so it reads back as no value.
    if (text.trimmed().toUpper() == QLatin1String("N/A"))
        return false;
    return TryStrToFloat(text.trimmed(), v);
}

} // namespace

void CompareRangeValue(TRangeExtremes& e, double v, bool isProperty)
{
    // For a property every value counts as measured, including zero and negatives, and there are
    // no non-detects.
    if (isProperty) {
        if (v < e.MinMeasured || Unset(e.MinMeasured))
            e.MinMeasured = v;
        e.MaxMeasured = std::max(v, e.MaxMeasured);
        return;
    }
    // Otherwise a negative value is a non-detect stored by its size. For example, -0.5 can set
    // MinND or MaxND to 0.5. A negative field counts as not yet set, and a value of zero is
    // ignored.
    if (v < 0) {
        const double a = std::fabs(v);
        if (e.MinND < 0 || e.MinND > a)
            e.MinND = a;
        if (e.MaxND < 0 || a > e.MaxND)
            e.MaxND = a;
    } else if (v > 0) {
        if (e.MinMeasured < 0 || v < e.MinMeasured)
            e.MinMeasured = v;
        if (e.MaxMeasured < 0 || v > e.MaxMeasured)
            e.MaxMeasured = v;
    }
}

TRangeExtremes SearchAxisRangeExtremes(int Axis, TRangeSelectionSettings& s)
{
    TRangeExtremes e;
    // An axis number out of range or a chemical without an id gives the extremes untouched, as
    // constructed.
    if (Axis < 1 || Axis > MaxDiagramAxes)
        return e;
    const TAxisSpec& a = AxisSpecs[std::size_t(Axis)];
    const QString chemID = a.ChemID.trimmed();
    const QString unitID = a.UnitID.trimmed();
    if (IsNoID(chemID))
        return e;
    const bool isProperty = IsChemicalAProperty(chemID);
    WaitCursor wait;
    // Rounds 2 means "No Rounds", so event tables are skipped.
    if (s.Rounds != 2) {
        // Without series or stations in the diagram, "selected" has nothing to select, so the
        // setting is forced to "All". The change goes back through `s` to the caller.
        if (!DiagramHasSeries)
            s.Rounds = 1;
        if (!DiagramHasStations)
            s.Stations = 1;
        const QStringList events = s.Rounds == 1 ? TableIDs(QStringLiteral("RND_CHEM.dbf"), QStringLiteral("RNC_ID"))
                                                 : ListIDs(RDRoundIDs, RDRoundIDCount);
        for (const QString& id : events)
            SearchEvent(id, chemID, unitID, s.Stations == 1, isProperty, e);
    }
    if (s.Regions != 2) {
        if (!DiagramHasSeries)
            s.Regions = 1;
        const QStringList regions = s.Regions == 1 ? TableIDs(QStringLiteral("GRP_REG.dbf"), QStringLiteral("GRR_ID"))
                                                   : ListIDs(RDRegionIDs, RDRegionIDCount);
        for (const QString& id : regions)
            SearchRegion(id, chemID, unitID, isProperty, e);
    }
    return e;
}

void RangeExtremeTexts(const TRangeExtremes& e, bool isProperty, QString& minMeasured, QString& maxMeasured,
                       QString& minND, QString& maxND)
{
    const QString na = QStringLiteral("N/A");
    if (isProperty) {
        // A property can have zero or negative extremes, so only the unset marker shows N/A.
        minMeasured = Unset(e.MinMeasured) ? na : FloatToStr(e.MinMeasured);
        maxMeasured = Unset(e.MaxMeasured) ? na : FloatToStr(e.MaxMeasured);
        minND = maxND = na;
        return;
    }
    // For chemicals, zero and negative values, including unset fields, show as N/A.
    auto text = [&](double v) { return v > 0 ? FloatToStr(v) : na; };
    minMeasured = text(e.MinMeasured);
    maxMeasured = text(e.MaxMeasured);
    minND = text(e.MinND);
    maxND = text(e.MaxND);
}

void CalcRangeFromTexts(const QString& minMeasured, const QString& maxMeasured, const QString& minND,
                        const QString& maxND, bool withNonDetects, bool logScale, double& min, double& max)
{
    // A missing measured value leaves 0, so the data range then includes zero.
    double dataMin = 0, dataMax = 0, v = 0;
    if (BoxValue(minMeasured, v))
        dataMin = v;
    // Non-detects can only widen the range. For example, measured min 2 with ND min 0.5 gives
    // dataMin 0.5.
    if (withNonDetects && BoxValue(minND, v) && v < dataMin)
        dataMin = v;
    if (BoxValue(maxMeasured, v))
        dataMax = v;
    if (withNonDetects && BoxValue(maxND, v) && v > dataMax)
        dataMax = v;
    CalcAxisRangeValues(min, max, logScale, dataMin, dataMax, true, true);
}

void ProposeAxisRange(int Axis, bool logScale, double& min, double& max)
{
    TRangeSelectionForm* f = RangeSelectionForm();
    f->RestoreSettings();
    // A copy is taken: changes SearchAxisRangeExtremes makes to the settings are used for this
    // call but not shown in the combos.
    TRangeSelectionSettings s = f->Settings();
    const TRangeExtremes e = SearchAxisRangeExtremes(Axis, s);
    QString t[4];
    const bool isProperty =
        Axis >= 1 && Axis <= MaxDiagramAxes && IsChemicalAProperty(AxisSpecs[std::size_t(Axis)].ChemID.trimmed());
    RangeExtremeTexts(e, isProperty, t[0], t[1], t[2], t[3]);
    CalcRangeFromTexts(t[0], t[1], t[2], t[3], s.MinMax == 1, logScale, min, max);
}

QString CheckRangeTexts(const QString& minText, const QString& maxText, bool logScale, bool isMin)
{
    // Checks run in order: empty, not a number, order against the other box, then the log-scale
    // rules. The first failure is returned, and an empty result means the text is accepted.
    const QString own = (isMin ? minText : maxText).trimmed();
    if (own.isEmpty())
        return QStringLiteral("You must enter a valid number in this box.");
    double mn = 0, mx = 0;
    if (!TryStrToFloat(own, isMin ? mn : mx))
        return own + QStringLiteral(" is not a valid number.");
    const QString other = (isMin ? maxText : minText).trimmed();
    // The order test runs only if the other box holds a number. For example, min "5" with max "3"
    // fails, and min "5" with max "abc" passes here.
    if (TryStrToFloat(other, isMin ? mx : mn) && mn >= mx)
        return isMin ? QStringLiteral("The MIN range must be less than the MAX range.")
                     : QStringLiteral("The MAX range must be greater than the MIN range.");
    if (logScale) {
        if (IsZeroNumberString(own))
            return isMin ? QStringLiteral("The MIN range cannot be zero when Log Scale is ON.")
                         : QStringLiteral("The MAX range cannot be zero when Log Scale is ON.");
        if ((isMin ? mn : mx) < 0)
            return isMin ? QStringLiteral("The MIN range cannot be negative when Log Scale is ON.")
                         : QStringLiteral("The MAX range cannot be negative when Log Scale is ON.");
    }
    return {};
}

// ------------------------------------------------------------ the dialog

TRangeSelectionForm::TRangeSelectionForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RangeSelectionForm"));
    setWindowTitle(QStringLiteral("Axis Range Selection"));
    auto readOnly = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        SetEditReadOnly(e, true);
        return e;
    };
    auto combo = [this](const char* name, const QStringList& items) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        return c;
    };
    ChemicalEditBox = readOnly("ChemicalEditBox");
    ConcUnitsEditBox = readOnly("ConcUnitsEditBox");
    LogCheckBox = new QCheckBox(QStringLiteral("Log Scale?"), this);
    LogCheckBox->setObjectName(QStringLiteral("LogCheckBox"));
    nSelStnEditBox = readOnly("nSelStnEditBox");
    nSelRndEditBox = readOnly("nSelRndEditBox");
    nSelRegEditBox = readOnly("nSelRegEditBox");
    StationsComboBox = combo("StationsComboBox", {QStringLiteral("Selected Stations"), QStringLiteral("All Stations")});
    MinMaxComboBox =
        combo("MinMaxComboBox", {QStringLiteral("Measured Values Only"), QStringLiteral("Measured + Non-Detects")});
    RoundsComboBox = combo("RoundsComboBox",
                           {QStringLiteral("Selected Rounds"), QStringLiteral("All Rounds"), QStringLiteral("No Rounds")});
    RegionsComboBox = combo("RegionsComboBox", {QStringLiteral("Selected Regions"), QStringLiteral("All Regions"),
                                                QStringLiteral("No Regions")});
    MinMeasuredBox = readOnly("MinMeasuredBox");
    MaxMeasuredBox = readOnly("MaxMeasuredBox");
    MinNDBox = readOnly("MinNDBox");
    MaxNDBox = readOnly("MaxNDBox");
    MinRangeBox = new QLineEdit(this);
    MinRangeBox->setObjectName(QStringLiteral("MinRangeBox"));
    MaxRangeBox = new QLineEdit(this);
    MaxRangeBox->setObjectName(QStringLiteral("MaxRangeBox"));
    SB_CalcRange = new QToolButton(this);
    SB_CalcRange->setObjectName(QStringLiteral("SB_CalcRange"));
    SB_CalcRange->setText(QStringLiteral("Calc"));
    SB_CalcRange->setToolTip(QStringLiteral("Calculate Min/Max Range Values"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Chemical:")), 0, 0);
    top->addWidget(ChemicalEditBox, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Units:")), 0, 2);
    top->addWidget(ConcUnitsEditBox, 0, 3);
    top->addWidget(LogCheckBox, 0, 4);
    top->addWidget(new QLabel(QStringLiteral("Stations:")), 1, 0);
    top->addWidget(nSelStnEditBox, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Rounds as Series:")), 1, 2);
    top->addWidget(nSelRndEditBox, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Regions as Series:")), 2, 2);
    top->addWidget(nSelRegEditBox, 2, 3);
    top->addWidget(new QLabel(QStringLiteral("Monitoring Stations:")), 3, 0);
    top->addWidget(StationsComboBox, 3, 1);
    top->addWidget(new QLabel(QStringLiteral("Min/Max Calc Options:")), 3, 2);
    top->addWidget(MinMaxComboBox, 3, 3, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Monitoring Rounds:")), 4, 0);
    top->addWidget(RoundsComboBox, 4, 1);
    top->addWidget(new QLabel(QStringLiteral("Regional Concentrations:")), 4, 2);
    top->addWidget(RegionsComboBox, 4, 3, 1, 2);

    auto* db = new QGroupBox(QStringLiteral("Chemistry Database"), this);
    auto* dbl = new QGridLayout(db);
    dbl->addWidget(new QLabel(QStringLiteral("Measured")), 0, 1);
    dbl->addWidget(new QLabel(QStringLiteral("Non-Detect MDL")), 0, 2);
    dbl->addWidget(new QLabel(QStringLiteral("Minimum:")), 1, 0);
    dbl->addWidget(MinMeasuredBox, 1, 1);
    dbl->addWidget(MinNDBox, 1, 2);
    dbl->addWidget(new QLabel(QStringLiteral("Maximum:")), 2, 0);
    dbl->addWidget(MaxMeasuredBox, 2, 1);
    dbl->addWidget(MaxNDBox, 2, 2);
    auto* range = new QGroupBox(QStringLiteral("Min/Max Range Values"), this);
    auto* rl = new QGridLayout(range);
    rl->addWidget(new QLabel(QStringLiteral("Minimum:")), 0, 0);
    rl->addWidget(MinRangeBox, 0, 1);
    rl->addWidget(new QLabel(QStringLiteral("Maximum:")), 1, 0);
    rl->addWidget(MaxRangeBox, 1, 1);
    rl->addWidget(SB_CalcRange, 0, 2, 2, 1);
    auto* mid = new QHBoxLayout;
    mid->addWidget(db);
    mid->addWidget(range);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(mid);
    all->addLayout(buttons);

    // Each range box is checked with the current text of the other box and the current log setting
    // when it is left.
    CheckOnLeaving(MinRangeBox, [this](const QString& t) {
        return CheckRangeTexts(t, MaxRangeBox->text(), LogCheckBox->isChecked(), true);
    });
    CheckOnLeaving(MaxRangeBox, [this](const QString& t) {
        return CheckRangeTexts(MinRangeBox->text(), t, LogCheckBox->isChecked(), false);
    });
    for (QLineEdit* e : {MinRangeBox, MaxRangeBox})
        connect(e, &QLineEdit::textEdited, this, [e] { ValidateRealEditOnExit(e, EnteredText(e)); });
    // Changing which stations, rounds or regions are searched reloads the extremes at once and
    // re-enables Calc, except while SetCombos is filling the combos.
    for (QComboBox* c : {StationsComboBox, RoundsComboBox, RegionsComboBox})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (filling_)
                return;
            ReplaceMinMaxRangeValues();
            SB_CalcRange->setEnabled(true);
        });
    // The extremes do not depend on MinMax, so only Calc is re-enabled.
    connect(MinMaxComboBox, &QComboBox::currentIndexChanged, this, [this] { SB_CalcRange->setEnabled(true); });
    connect(SB_CalcRange, &QToolButton::clicked, this, [this] { CalcNewRangeValues(); });
    // Toggling log scale recalculates Min/Max right away, since the allowed range changes.
    connect(LogCheckBox, &QCheckBox::clicked, this, [this] { CalcNewRangeValues(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TRangeSelectionSettings TRangeSelectionForm::Settings()
{
    return TRangeSelectionSettings{StationsComboBox->currentIndex(), MinMaxComboBox->currentIndex(),
                                   RoundsComboBox->currentIndex(), RegionsComboBox->currentIndex()};
}

void TRangeSelectionForm::SetCombos(const TRangeSelectionSettings& s)
{
    // filling_ keeps the combo handlers from searching the tables while indexes are set by code.
    filling_ = true;
    // Out-of-range stored indexes are clamped to each combo's items.
    StationsComboBox->setCurrentIndex(std::clamp(s.Stations, 0, 1));
    MinMaxComboBox->setCurrentIndex(std::clamp(s.MinMax, 0, 1));
    RoundsComboBox->setCurrentIndex(std::clamp(s.Rounds, 0, 2));
    RegionsComboBox->setCurrentIndex(std::clamp(s.Regions, 0, 2));
    filling_ = false;
}

void TRangeSelectionForm::RestoreSettings()
{
    // The project's choices at the first use per project; afterwards the
    // combos keep what was chosen (also after Cancel) until OK saves them.
    if (loadedFor_ == ProjectFileName && !loadedFor_.isEmpty())
        return;
    LoadRangeSelectionSettings();
    SetCombos(RangeSelectionSettings);
    loadedFor_ = ProjectFileName;
}

void TRangeSelectionForm::ReplaceMinMaxRangeValues()
{
    TRangeSelectionSettings s = Settings();
    const TRangeExtremes e = SearchAxisRangeExtremes(CurrentAxis, s);
    // Writes back any setting the search forced, such as Rounds switched to All when the diagram
    // has no series.
    SetCombos(s);
    const bool isProperty = CurrentAxis >= 1 && CurrentAxis <= MaxDiagramAxes
                            && IsChemicalAProperty(AxisSpecs[std::size_t(CurrentAxis)].ChemID.trimmed());
    QString t[4];
    RangeExtremeTexts(e, isProperty, t[0], t[1], t[2], t[3]);
    MinMeasuredBox->setText(t[0]);
    MaxMeasuredBox->setText(t[1]);
    MinNDBox->setText(t[2]);
    MaxNDBox->setText(t[3]);
}

void TRangeSelectionForm::CalcNewRangeValues()
{
    double mn = 0, mx = 0;
    CalcRangeFromTexts(MinMeasuredBox->text(), MaxMeasuredBox->text(), MinNDBox->text(), MaxNDBox->text(),
                       MinMaxComboBox->currentIndex() == 1, LogCheckBox->isChecked(), mn, mx);
    MinRangeBox->setText(FloatToStr(mn));
    MaxRangeBox->setText(FloatToStr(mx));
    // Calc stays disabled until a combo change makes a new calculation meaningful.
    SB_CalcRange->setEnabled(false);
}

int TRangeSelectionForm::ShowFor(TPropertyForm* form)
{
    form_ = form;
    RestoreSettings();
    // CurrentAxis is clamped so the log setting is read from a valid axis slot.
    const TAxisSpec& a = AxisSpecs[std::size_t(std::clamp(CurrentAxis, 1, MaxDiagramAxes))];
    ChemicalEditBox->setText(form->AxisComboBoxes[0]->currentText());
    ConcUnitsEditBox->setText(form->ConcUnitsComboBox->currentText());
    {
        // The stored log setting is shown without running the handlers connected to the box.
        const QSignalBlocker block(LogCheckBox);
        LogCheckBox->setChecked(a.LogScale);
    }
    nSelStnEditBox->setText(QString::number(RDStationIDCount));
    nSelRndEditBox->setText(QString::number(RDRoundIDCount));
    nSelRegEditBox->setText(QString::number(RDRegionIDCount));
    MinRangeBox->setText(form->MinRangeEditBox->text());
    MaxRangeBox->setText(form->MaxRangeEditBox->text());
    SB_CalcRange->setEnabled(true);
    // The extremes are searched again on every opening, because the tables may have changed.
    ReplaceMinMaxRangeValues();
    MinRangeBox->setFocus();
    const int r = exec();
    // form_ only points at the property form while the dialog is running.
    form_ = nullptr;
    return r;
}

void TRangeSelectionForm::OKBtnClick()
{
    // A range edit still being typed in is checked first.
    if (!CheckEditNow(MinRangeBox) || !CheckEditNow(MaxRangeBox))
        return;
    // Combo choices are saved only on OK. Cancel keeps them in the combos but not in the stored
    // settings.
    RangeSelectionSettings = Settings();
    SaveRangeSelectionSettings();
    if (form_) {
        TAxisSpec& a = AxisSpecs[std::size_t(std::clamp(CurrentAxis, 1, MaxDiagramAxes))];
        a.LogScale = LogCheckBox->isChecked();
        form_->SetLogScaleCheck(a.LogScale);
        // Each text is put in the property form's box before its Store call, which reads that box.
        form_->MinRangeEditBox->setText(MinRangeBox->text());
        form_->StoreAxisMinValue();
        form_->MaxRangeEditBox->setText(MaxRangeBox->text());
        form_->StoreAxisMaxValue();
        form_->RecalculateAxisUnits();
    }
    PropertiesModified = true;
    accept();
}

TRangeSelectionForm* RangeSelectionForm()
{
    // QPointer becomes null if the dialog is destroyed, so a new one is made on the next call,
    // owned by MainForm.
    static QPointer<TRangeSelectionForm> form;
    if (!form)
        form = new TRangeSelectionForm(MainForm);
    return form;
}
