/*
 * Implements the property editor shared by the organic and inorganic CHEMbase windows, showing one
 * chemical at a time across three working tables: the chemical list, the properties copy held in
 * GeneralTable, and the redox copy. FillFormComponents copies the current records into the
 * controls with filling_ set, so the change handlers stay quiet. User edits then mark their table
 * group in recordChanged_ and their field in changed_. PostRecordModifications writes only marked
 * fields, on OK and before every Top, Back, Next or Bottom step, and raises the shared modified
 * flags. Cancel drops the unposted marks and closes the property and redox tables, which the
 * caller must have opened.
 */
#include "CHEMbaseProps.h"

#include "CHEMbaseForm.h"
#include "CHEMbaseUtils.h"
#include "CheckOnLeaving.h"
#include "Commands.h"
#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "NumberFormat.h"
#include "ProjectUtils.h"
#include "TextRoom.h"
#include "Units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Guarded pointers: a window deleted with its parent is rebuilt by its getter.
QPointer<TCHEMbaseOrganicsForm> g_organics;
QPointer<TCHEMbaseInorganicsForm> g_inorganics;

// These are the tables the CHEMbase window opened on the work copies. This file closes the
// property and redox tables but never opens them.
pd::DbfTable& ChemTable() { return GlobalBaseDM->CHEMbaseBackupTable; }
pd::DbfTable& PropTable() { return GlobalBaseDM->GeneralTable; }
pd::DbfTable& RdxTable() { return GlobalBaseDM->RDXbaseBackupTable; }

const QString kDuplicateName =
    QStringLiteral("That name is already used for another chemical in CHEMbase.  Please enter a new name.");

QComboBox* Combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Directions for Step; StepBottom is handled by the default branch.
enum { StepTop, StepBack, StepNext, StepBottom };

} // namespace

TCHEMbasePropsForm::TCHEMbasePropsForm(bool organic, QWidget* parent) : QDialog(parent), organic_(organic)
{
    setObjectName(organic ? QStringLiteral("CHEMbaseOrganicsForm") : QStringLiteral("CHEMbaseInorganicsForm"));
    setWindowTitle(organic ? QStringLiteral("CHEMbase:  Organic Chemical Properties")
                           : QStringLiteral("CHEMbase:  Inorganic Chemical Properties"));
    setModal(true);

    SpecsGroupBox = new QGroupBox(QStringLiteral("Chemical Specifications"), this);
    LongNameEditBox = NamedEdit(SpecsGroupBox, "LongNameEditBox", 75);
    ShortNameEditBox = NamedEdit(SpecsGroupBox, "ShortNameEditBox", 15);
    CASNoEditBox = NamedEdit(SpecsGroupBox, "CASNoEditBox", 0);
    // The CAS number cannot be typed here. It changes only through the CAS window, which runs the
    // duplicate check.
    CASNoEditBox->setReadOnly(true);
    CASNoEditBox->setStyleSheet(QStringLiteral("background-color: palette(button);"));
    SB_EditCASNo = new QToolButton(SpecsGroupBox);
    SB_EditCASNo->setObjectName(QStringLiteral("SB_EditCASNo"));
    SB_EditCASNo->setText(QStringLiteral("..."));
    FormulaEditBox = NamedEdit(SpecsGroupBox, "FormulaEditBox", 60);
    UnitsComboBox = Combo(SpecsGroupBox, "UnitsComboBox");
    nHalogensEditBox = NamedEdit(SpecsGroupBox, "nHalogensEditBox", 10);
    HalogensComboBox = Combo(SpecsGroupBox, "HalogensComboBox");
    auto* propsGrid = new QGridLayout(SpecsGroupBox);
    auto label = [](QWidget* parent, const char* text) { return new QLabel(QString::fromLatin1(text), parent); };
    propsGrid->addWidget(label(SpecsGroupBox, "Long Name:"), 0, 0);
    propsGrid->addWidget(LongNameEditBox, 0, 1, 1, 3);
    propsGrid->addWidget(label(SpecsGroupBox, "Short Name:"), 1, 0);
    propsGrid->addWidget(ShortNameEditBox, 1, 1);
    propsGrid->addWidget(label(SpecsGroupBox, "CAS No:"), 1, 2);
    auto* cas = new QHBoxLayout;
    cas->addWidget(CASNoEditBox);
    cas->addWidget(SB_EditCASNo);
    propsGrid->addLayout(cas, 1, 3);
    propsGrid->addWidget(label(SpecsGroupBox, "Formula:"), 2, 0);
    propsGrid->addWidget(FormulaEditBox, 2, 1);
    propsGrid->addWidget(label(SpecsGroupBox, "Default units:"), 2, 2);
    propsGrid->addWidget(UnitsComboBox, 2, 3);
    QLabel* nHaloLabel = label(SpecsGroupBox, "No. Halogens:");
    QLabel* haloLabel = label(SpecsGroupBox, "Halogen:");
    propsGrid->addWidget(nHaloLabel, 3, 0);
    propsGrid->addWidget(nHalogensEditBox, 3, 1);
    propsGrid->addWidget(haloLabel, 3, 2);
    propsGrid->addWidget(HalogensComboBox, 3, 3);

    PropsGroupBox = new QGroupBox(QStringLiteral("General Properties"), this);
    MWEditBox = NamedEdit(PropsGroupBox, "MWEditBox", 15);
    KocEditBox = NamedEdit(PropsGroupBox, "KocEditBox", 15);
    SolEditBox = NamedEdit(PropsGroupBox, "SolEditBox", 15);
    MWRefComboBox = Combo(PropsGroupBox, "MWRefComboBox");
    KocRefComboBox = Combo(PropsGroupBox, "KocRefComboBox");
    SolRefComboBox = Combo(PropsGroupBox, "SolRefComboBox");
    auto* props = new QGridLayout(PropsGroupBox);
    QLabel* solLabel = label(PropsGroupBox, "Solubility  (mg/L):");
    QLabel* solRefLabel = label(PropsGroupBox, "Ref:");
    const struct {
        QLabel* Label;
        QLineEdit* Edit;
        QLabel* RefLabel;
        QComboBox* Ref;
    } rows[] = {{label(PropsGroupBox, "Molecular Weight  (g/mol):"), MWEditBox, label(PropsGroupBox, "Ref:"),
                 MWRefComboBox},
                {label(PropsGroupBox, "Koc  (mL/g):"), KocEditBox, label(PropsGroupBox, "Ref:"), KocRefComboBox},
                {solLabel, SolEditBox, solRefLabel, SolRefComboBox}};
    // The molecular weight, Koc and solubility rows share one layout; the solubility row's widgets
    // are kept by name so the inorganic form can hide them.
    for (int r = 0; r < 3; ++r) {
        // A value such as -1.2345E+002 shown whole beside the wide reference combo.
        HoldDigits(rows[r].Edit, 12);
        props->addWidget(rows[r].Label, r, 0);
        props->addWidget(rows[r].Edit, r, 1);
        props->addWidget(rows[r].RefLabel, r, 2);
        props->addWidget(rows[r].Ref, r, 3, 1, 1);
    }

    StoichiometryGroupBox = new QGroupBox(QStringLiteral("No. of Electrons Transferred"), this);
    StoichiometryGroupBox->setObjectName(QStringLiteral("StoichiometryGroupBox"));
    RDC_CheckBox = new QCheckBox(QStringLiteral("Donor:"), StoichiometryGroupBox);
    OXC_CheckBox = new QCheckBox(QStringLiteral("Acceptor:"), StoichiometryGroupBox);
    RDC_EditBox = NamedEdit(StoichiometryGroupBox, "RDC_EditBox", 15);
    OXC_EditBox = NamedEdit(StoichiometryGroupBox, "OXC_EditBox", 15);
    RDC_RefComboBox = Combo(StoichiometryGroupBox, "RDC_RefComboBox");
    OXC_RefComboBox = Combo(StoichiometryGroupBox, "OXC_RefComboBox");
    auto* redox = new QGridLayout(StoichiometryGroupBox);
    HoldDigits(RDC_EditBox, 12);
    HoldDigits(OXC_EditBox, 12);
    redox->addWidget(RDC_CheckBox, 0, 0);
    redox->addWidget(RDC_EditBox, 0, 1);
    redox->addWidget(label(StoichiometryGroupBox, "Ref:"), 0, 2);
    redox->addWidget(RDC_RefComboBox, 0, 3);
    redox->addWidget(OXC_CheckBox, 1, 0);
    redox->addWidget(OXC_EditBox, 1, 1);
    redox->addWidget(label(StoichiometryGroupBox, "Ref:"), 1, 2);
    redox->addWidget(OXC_RefComboBox, 1, 3);
    // The redox group is built and filled but hidden; nothing in this file shows it.
    StoichiometryGroupBox->hide();

    OkBtn = NamedButton(this, "OkBtn", QStringLiteral("OK"));
    TopBtn = NamedButton(this, "TopBtn", QStringLiteral("<<--  Top"));
    BackBtn = NamedButton(this, "BackBtn", QStringLiteral("<--  Back"));
    NextBtn = NamedButton(this, "NextBtn", QStringLiteral("Next  -->"));
    BottomBtn = NamedButton(this, "BottomBtn", QStringLiteral("Bottom  -->>"));
    CancelBtn = NamedButton(this, "CancelBtn", QStringLiteral("Cancel"));
    REFbaseBtn = NamedButton(this, "REFbaseBtn", QStringLiteral("REFbase"));
    // REFbaseBtn stays hidden, though its handler is connected below.
    REFbaseBtn->hide();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {OkBtn, TopBtn, BackBtn, NextBtn, BottomBtn, CancelBtn, REFbaseBtn})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SpecsGroupBox);
    layout->addWidget(PropsGroupBox);
    layout->addWidget(StoichiometryGroupBox);
    layout->addLayout(buttons);

    if (!organic_) {
        // The halogen and solubility controls exist hidden, without handlers.
        for (QWidget* w : std::initializer_list<QWidget*>{nHaloLabel, haloLabel, nHalogensEditBox, HalogensComboBox,
                                                          solLabel, solRefLabel, SolEditBox, SolRefComboBox})
            w->hide();
    }
    // The inorganic form is shorter because its halogen and solubility rows are hidden.
    resize(620, organic_ ? 330 : 290);

    // Change handlers.
    auto onText = [this](QLineEdit* e, TGroup g, const char* field) {
        // Text set while filling_ is on, that is, while a record is loaded, is not marked as an
        // edit.
        connect(e, &QLineEdit::textChanged, this, [this, g, field] {
            if (!filling_)
                Mark(g, QLatin1String(field));
        });
    };
    onText(LongNameEditBox, Chem, "LONG_NAME");
    onText(ShortNameEditBox, Chem, "SHORT_NAME");
    onText(CASNoEditBox, Chem, "CAS_NO");
    onText(FormulaEditBox, Props, "FORMULA");
    auto onCombo = [this](QComboBox* c, TGroup g, const char* field) {
        connect(c, &QComboBox::currentIndexChanged, this, [this, g, field] {
            if (!filling_)
                Mark(g, QLatin1String(field));
        });
    };
    onCombo(UnitsComboBox, Chem, "D_UNITID");
    onCombo(MWRefComboBox, Props, "MW_REFID");
    onCombo(KocRefComboBox, Props, "KOC_REFID");
    onCombo(RDC_RefComboBox, Rdx, "RDC_REFID");
    onCombo(OXC_RefComboBox, Rdx, "OXC_REFID");
    // Number edits are validated on every change. The event filter records their text on focus-in,
    // so an invalid entry can be put back.
    auto onNumber = [this](QLineEdit* e, TGroup g, const char* field) {
        connect(e, &QLineEdit::textChanged, this, [this, e, g, field] { NumericChanged(e, g, QLatin1String(field)); });
        e->installEventFilter(this);
    };
    onNumber(MWEditBox, Props, "MW");
    onNumber(KocEditBox, Props, "KOC");
    onNumber(RDC_EditBox, Rdx, "RDC_NELEC");
    onNumber(OXC_EditBox, Rdx, "OXC_NELEC");
    // Only organic chemicals get handlers for the halogen and solubility fields, so the hidden
    // inorganic ones never mark anything.
    if (organic_) {
        onNumber(nHalogensEditBox, Props, "NHALOGENS");
        onNumber(SolEditBox, Props, "SOL");
        onCombo(SolRefComboBox, Props, "SOL_REFID");
        connect(HalogensComboBox, &QComboBox::currentIndexChanged, this, [this](int i) { HalogenChanged(i); });
    }
    // toggled also fires when FillFormComponents sets the boxes; RedoxCheckClick ignores those
    // calls through filling_.
    connect(RDC_CheckBox, &QCheckBox::toggled, this, [this] { RedoxCheckClick(true); });
    connect(OXC_CheckBox, &QCheckBox::toggled, this, [this] { RedoxCheckClick(false); });
    for (QLineEdit* e : {LongNameEditBox, ShortNameEditBox}) {
        const bool longName = e == LongNameEditBox;
        // NameCheck runs when a name box loses focus and restores the last accepted text on
        // refusal; the event filter supplies the text held on entry.
        CheckOnLeaving(e, [this, e, longName](const QString& text) { return NameCheck(e, longName, text); }, false);
        e->installEventFilter(this);
    }

    // Every handler runs at the command boundary: a table error ends it with one message.
    auto on = [this](QAbstractButton* b, void (TCHEMbasePropsForm::*handler)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, handler] { RunAtCommandBoundary([this, handler] { (this->*handler)(); }); });
    };
    on(OkBtn, &TCHEMbasePropsForm::OkBtnClick);
    on(CancelBtn, &TCHEMbasePropsForm::CancelBtnClick);
    on(TopBtn, &TCHEMbasePropsForm::TopBtnClick);
    on(BackBtn, &TCHEMbasePropsForm::BackBtnClick);
    on(NextBtn, &TCHEMbasePropsForm::NextbtnClick);
    on(BottomBtn, &TCHEMbasePropsForm::BottomBtnClick);
    on(SB_EditCASNo, &TCHEMbasePropsForm::SB_EditCASNoClick);
    on(REFbaseBtn, &TCHEMbasePropsForm::REFbaseBtnClick);
}

TCHEMbasePropsForm::~TCHEMbasePropsForm()
{
    // The name edits lose the focus while they go: no check then.
    dying_ = true;
    // The name boxes are deleted while dying_ is set, so their leave checks return nothing during
    // destruction.
    delete LongNameEditBox;
    delete ShortNameEditBox;
}

bool TCHEMbasePropsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Entering an edit remembers its text and selects it all.
    if (event->type() == QEvent::FocusIn)
        if (auto* e = qobject_cast<QLineEdit*>(watched)) {
            // entered_ holds the text to restore when an entry is refused. For example, MW shows
            // 78.11, the user types 78.x, and the box returns to 78.11.
            entered_[e] = e->text();
            e->selectAll();
        }
    return QDialog::eventFilter(watched, event);
}

QString TCHEMbasePropsForm::NameCheck(QLineEdit* edit, bool longName, const QString& text)
{
    QString message;
    if (dying_)
        return message;
    // An empty name is refused before any lookup. CurrentChemID is passed to the duplicate lookup
    // along with the name.
    if (text.trimmed().isEmpty())
        message = QStringLiteral("You must enter a chemical name.");
    else if (longName ? LongNameExistsInCHEMbase(CurrentChemID, text, CHEMbaseCount)
                      : ShortNameExistsInCHEMbase(CurrentChemID, text, CHEMbaseCount))
        message = kDuplicateName;
    // An accepted name becomes the new restore point. A refused one puts back the previous text
    // with filling_ set, so the restore is not marked as an edit.
    if (message.isEmpty()) {
        entered_[edit] = text;
    } else {
        filling_ = true;
        edit->setText(entered_.value(edit));
        filling_ = false;
    }
    return message;
}

void TCHEMbasePropsForm::SetEnabledColour(QWidget* w, bool on)
{
    w->setEnabled(on);
    w->setStyleSheet(on ? QStringLiteral("background-color: white;")
                        : QStringLiteral("background-color: palette(button);"));
}

void TCHEMbasePropsForm::Mark(TGroup group, const QString& field)
{
    // group decides which table PostRecordModifications writes; field decides which of its fields,
    // since the Post* methods write a field only when FieldChanged reports it.
    recordChanged_[group] = true;
    changed_.insert(field);
}

void TCHEMbasePropsForm::NumericChanged(QLineEdit* edit, TGroup group, const QString& field)
{
    if (filling_)
        return;
    const QString text = edit->text().trimmed();
    // Blank text is neither refused nor marked.
    if (text.isEmpty())
        return;
    if (IsValidRealEdit(edit)) {
        Mark(group, field);
        return;
    }
    // An invalid number is reported, the remembered text returns without a mark, and focus goes
    // back to the box with its text selected.
    ShowMessage(text + QStringLiteral(" is not a valid number."));
    filling_ = true;
    edit->setText(entered_.value(edit));
    filling_ = false;
    edit->setFocus();
    edit->selectAll();
}

void TCHEMbasePropsForm::HalogenChanged(int index)
{
    if (filling_)
        return;
    Mark(Props, QStringLiteral("HALO_ID"));
    // filling_ keeps the count box's own change from being marked as NHALOGENS.
    filling_ = true;
    // The last halogen entry empties and disables the count. Choosing any other entry while the
    // count is disabled reloads the record's stored NHALOGENS.
    if (index == HalogensComboBox->count() - 1) {
        nHalogensEditBox->clear();
        SetEnabledColour(nHalogensEditBox, false);
    } else if (!nHalogensEditBox->isEnabled()) {
        nHalogensEditBox->setText(FieldTextTrimmed(PropTable(), QStringLiteral("NHALOGENS")));
        SetEnabledColour(nHalogensEditBox, true);
    }
    filling_ = false;
}

void TCHEMbasePropsForm::RedoxCheckClick(bool donor)
{
    if (filling_)
        return;
    QCheckBox* check = donor ? RDC_CheckBox : OXC_CheckBox;
    QLineEdit* edit = donor ? RDC_EditBox : OXC_EditBox;
    QComboBox* ref = donor ? RDC_RefComboBox : OXC_RefComboBox;
    // Only the VAR flag is marked here. The value and reference are reloaded from the record or
    // cleared with filling_ set, so they are not marked.
    Mark(Rdx, donor ? QStringLiteral("RDC_VAR") : QStringLiteral("OXC_VAR"));
    filling_ = true;
    if (check->isChecked()) {
        edit->setText(FieldTextTrimmed(RdxTable(), donor ? QStringLiteral("RDC_NELEC") : QStringLiteral("OXC_NELEC")));
        SetItemIndexForRefComboBox(ref, FieldTextTrimmed(RdxTable(), donor ? QStringLiteral("RDC_REFID")
                                                                           : QStringLiteral("OXC_REFID")));
    } else {
        edit->clear();
        // Index -1 leaves the reference combo with no selection.
        ref->setCurrentIndex(-1);
    }
    SetEnabledColour(edit, check->isChecked());
    SetEnabledColour(ref, check->isChecked());
    filling_ = false;
}

void TCHEMbasePropsForm::FillAllRefComboBoxes()
{
    for (QComboBox* c : {MWRefComboBox, KocRefComboBox, SolRefComboBox, RDC_RefComboBox, OXC_RefComboBox})
        if (organic_ || c != SolRefComboBox) {
            FillRefComboBox(c);
            HoldItems(c);  // every reference name shown whole
        }
}

void TCHEMbasePropsForm::FormShow()
{
    // The combos are refilled each time the editor opens, with filling_ set so their index changes
    // are not marks.
    filling_ = true;
    FillConcUnitComboBox(UnitsComboBox);
    if (organic_)
        FillHalogenComboBox(HalogensComboBox);
    FillAllRefComboBoxes();
    filling_ = false;
    LocateNewRecordAndDisplayInfo();
}

bool TCHEMbasePropsForm::SeekCurrentRecord()
{
    const QString id = CurrentChemID.trimmed();
    // Both copies must hold a row for CurrentChemID. A missing row stops with a message, and the
    // controls keep what they showed before.
    if (!LocateField(PropTable(), QStringLiteral("G_CHEMID"), id, true)) {
        ShowMessage(
            QStringLiteral("ERROR - Chemical ID %1 was not found in the chemical properties database.").arg(id));
        return false;
    }
    if (!LocateField(RdxTable(), QStringLiteral("G_CHEMID"), id, true)) {
        ShowMessage(QStringLiteral("ERROR - Chemical ID %1 was not found in the redox properties database.").arg(id));
        return false;
    }
    return true;
}

void TCHEMbasePropsForm::LocateNewRecordAndDisplayInfo()
{
    // Marks belong to one record, so they are reset before the next record is sought.
    recordChanged_[0] = recordChanged_[1] = recordChanged_[2] = false;
    changed_.clear();
    if (!SeekCurrentRecord())
        return;
    FillFormComponents();
    DefineButtonSettings();
}

void TCHEMbasePropsForm::FillFormComponents()
{
    filling_ = true; // TurnComponentEventsOff
    auto text = [](pd::DbfTable& t, const char* field) { return FieldTextTrimmed(t, QLatin1String(field)); };
    LongNameEditBox->setText(text(ChemTable(), "LONG_NAME"));
    ShortNameEditBox->setText(text(ChemTable(), "SHORT_NAME"));
    CASNoEditBox->setText(text(ChemTable(), "CAS_NO"));
    SetItemIndexForConcUnitComboBox(UnitsComboBox, text(ChemTable(), "D_UNITID"));
    FormulaEditBox->setText(text(PropTable(), "FORMULA"));
    if (organic_) {
        const QString halo = text(PropTable(), "HALO_ID");
        // For HALO_ID "00000" the count box is cleared and disabled; any other ID shows the stored
        // count.
        if (halo != QLatin1String("00000")) {
            nHalogensEditBox->setText(text(PropTable(), "NHALOGENS"));
            SetEnabledColour(nHalogensEditBox, true);
        } else {
            nHalogensEditBox->clear();
            SetEnabledColour(nHalogensEditBox, false);
        }
        SetItemIndexForHalogenComboBox(HalogensComboBox, halo);
        SolEditBox->setText(text(PropTable(), "SOL"));
    }
    MWEditBox->setText(text(PropTable(), "MW"));
    KocEditBox->setText(text(PropTable(), "KOC"));
    const struct {
        QCheckBox* Check;
        QLineEdit* Edit;
        QComboBox* Ref;
        const char *Var, *Nelec;
    } redox[] = {{RDC_CheckBox, RDC_EditBox, RDC_RefComboBox, "RDC_VAR", "RDC_NELEC"},
                 {OXC_CheckBox, OXC_EditBox, OXC_RefComboBox, "OXC_VAR", "OXC_NELEC"}};
    for (const auto& r : redox) {
        // RDC_VAR and OXC_VAR switch the donor and acceptor rows on or off. When a row is off, its
        // value and reference are blank and disabled.
        const bool on = RdxTable().getBool(r.Var);
        r.Check->setChecked(on);
        if (on)
            r.Edit->setText(text(RdxTable(), r.Nelec));
        else {
            r.Edit->clear();
            r.Ref->setCurrentIndex(-1);
        }
        SetEnabledColour(r.Edit, on);
        SetEnabledColour(r.Ref, on);
    }
    // The reference combos are set after the checkboxes, because the redox ones are set only when
    // their box is checked.
    SetIndicesForAllRefComboBoxes();
    // Each edit's loaded text becomes its restore point, so a refused entry returns to the stored
    // value.
    for (QLineEdit* e : {LongNameEditBox, ShortNameEditBox, MWEditBox, KocEditBox, SolEditBox, nHalogensEditBox,
                         RDC_EditBox, OXC_EditBox})
        entered_[e] = e->text();
    filling_ = false; // TurnComponentEventsOn
}

void TCHEMbasePropsForm::SetIndicesForAllRefComboBoxes()
{
    auto text = [](pd::DbfTable& t, const char* field) { return FieldTextTrimmed(t, QLatin1String(field)); };
    SetItemIndexForRefComboBox(MWRefComboBox, text(PropTable(), "MW_REFID"));
    SetItemIndexForRefComboBox(KocRefComboBox, text(PropTable(), "KOC_REFID"));
    if (organic_)
        SetItemIndexForRefComboBox(SolRefComboBox, text(PropTable(), "SOL_REFID"));
    if (RDC_CheckBox->isChecked())
        SetItemIndexForRefComboBox(RDC_RefComboBox, text(RdxTable(), "RDC_REFID"));
    if (OXC_CheckBox->isChecked())
        SetItemIndexForRefComboBox(OXC_RefComboBox, text(RdxTable(), "OXC_REFID"));
}

void TCHEMbasePropsForm::DefineButtonSettings()
{
    // The step buttons follow the chemical table's bof and eof flags at the record just shown.
    BackBtn->setEnabled(!ChemTable().bof());
    NextBtn->setEnabled(!ChemTable().eof());
    TopBtn->setEnabled(BackBtn->isEnabled());
    BottomBtn->setEnabled(NextBtn->isEnabled());
}

void TCHEMbasePropsForm::Step(int how)
{
    // Pending marks are written to the current record before the cursor moves; the next record's
    // load clears them otherwise.
    PostRecordModifications();
    pd::DbfTable& t = ChemTable();
    switch (how) {
    case StepTop: t.first(); break;
    case StepBack: if (!t.bof()) t.prior(); break;
    case StepNext: if (!t.eof()) t.next(); break;
    default: t.last(); break;
    }
    // The new position sets CurrentChemID, so the seeks and the name checks use the chemical now
    // shown. The table's range keeps steps within the current class.
    CurrentChemID = FieldTextTrimmed(t, QStringLiteral("G_CHEMID"));
    LocateNewRecordAndDisplayInfo();
}

void TCHEMbasePropsForm::TopBtnClick() { Step(StepTop); }
void TCHEMbasePropsForm::BackBtnClick() { Step(StepBack); }
void TCHEMbasePropsForm::NextbtnClick() { Step(StepNext); }
void TCHEMbasePropsForm::BottomBtnClick() { Step(StepBottom); }

void TCHEMbasePropsForm::PostRecordModifications()
{
    if (recordChanged_[Chem]) {
        PostCHEMbaseFields();
        // A chemical field change also sets CHEMbaseListPending, so the CHEMbase window applies
        // the held list edit.
        CHEMbaseListPending = CHEMbaseModified = true;
    }
    // The properties flag raised depends on which copy GeneralTable holds for this window.
    if (recordChanged_[Props]) {
        PostPROPbaseFields();
        (organic_ ? OrganicPropsModified : InorganicPropsModified) = true;
    }
    if (recordChanged_[Rdx]) {
        PostRDXbaseFields();
        RDXbaseModified = true;
    }
    recordChanged_[0] = recordChanged_[1] = recordChanged_[2] = false;
    changed_.clear();
}

void TCHEMbasePropsForm::PostCHEMbaseFields()
{
    pd::DbfTable& t = ChemTable();
    // The ID is read before editing so the name lists can be updated by it after the post.
    const QString id = FieldTextTrimmed(t, QStringLiteral("G_CHEMID"));
    t.edit();
    // Unchanged fields leave these strings empty and pass nullptr below, so only the changed parts
    // of the list entry are updated.
    QString longName, shortName, casID;
    if (FieldChanged(QStringLiteral("LONG_NAME"))) {
        longName = LongNameEditBox->text().trimmed();
        SetFieldText(t, QStringLiteral("LONG_NAME"), longName);
        SetFieldText(t, QStringLiteral("ALPH_ORD"), GetAlphaOrderString(longName));
    }
    if (FieldChanged(QStringLiteral("SHORT_NAME"))) {
        shortName = ShortNameEditBox->text().trimmed();
        SetFieldText(t, QStringLiteral("SHORT_NAME"), shortName);
    }
    if (FieldChanged(QStringLiteral("CAS_NO"))) {
        const QString cas = CASNoEditBox->text().trimmed();
        // An empty CAS number stores an empty CAS_ID rather than an alpha-order form.
        casID = cas.isEmpty() ? QString() : GetAlphaOrderString(cas);
        SetFieldText(t, QStringLiteral("CAS_NO"), cas);
        SetFieldText(t, QStringLiteral("CAS_ID"), casID);
    }
    if (FieldChanged(QStringLiteral("D_UNITID"))) {
        // Combo index i maps to ConcUnitID[i + 1]; for example, index 0 stores ConcUnitID[1]. No
        // selection, or an index past ConcUnitCount, stores "00000".
        const int i = UnitsComboBox->currentIndex();
        SetFieldText(t, QStringLiteral("D_UNITID"),
                     i < 0 || i + 1 > ConcUnitCount ? QStringLiteral("00000") : ConcUnitID[i + 1]);
    }
    t.post();
    // The name lists follow a posted rename or CAS change.
    UpdateCHEMbaseListEntry(id, FieldChanged(QStringLiteral("LONG_NAME")) ? &longName : nullptr,
                            FieldChanged(QStringLiteral("SHORT_NAME")) ? &shortName : nullptr,
                            FieldChanged(QStringLiteral("CAS_NO")) ? &casID : nullptr);
}

void TCHEMbasePropsForm::PostPROPbaseFields()
{
    pd::DbfTable& t = PropTable();
    t.edit();
    // put writes a field only when it was marked. The reference and halogen IDs are computed in
    // every case but stored only when marked.
    auto put = [&](const char* field, const QString& value) {
        if (FieldChanged(QLatin1String(field)))
            SetFieldText(t, QLatin1String(field), value.trimmed());
    };
    put("FORMULA", FormulaEditBox->text());
    put("MW", MWEditBox->text());
    put("MW_REFID", RefIDOfItem(MWRefComboBox->currentIndex()));
    put("KOC", KocEditBox->text());
    put("KOC_REFID", RefIDOfItem(KocRefComboBox->currentIndex()));
    if (organic_) {
        put("NHALOGENS", nHalogensEditBox->text());
        put("HALO_ID", HalogenIDOfItem(HalogensComboBox->currentIndex()));
        put("SOL", SolEditBox->text());
        put("SOL_REFID", RefIDOfItem(SolRefComboBox->currentIndex()));
    }
    t.post();
}

void TCHEMbasePropsForm::PostRDXbaseFields()
{
    pd::DbfTable& t = RdxTable();
    t.edit();
    if (FieldChanged(QStringLiteral("RDC_VAR")))
        t.setBool("RDC_VAR", RDC_CheckBox->isChecked());
    if (FieldChanged(QStringLiteral("OXC_VAR")))
        t.setBool("OXC_VAR", OXC_CheckBox->isChecked());
    if (FieldChanged(QStringLiteral("RDC_NELEC")))
        SetFieldText(t, QStringLiteral("RDC_NELEC"), RDC_EditBox->text().trimmed());
    if (FieldChanged(QStringLiteral("OXC_NELEC")))
        SetFieldText(t, QStringLiteral("OXC_NELEC"), OXC_EditBox->text().trimmed());
    if (FieldChanged(QStringLiteral("RDC_REFID")))
        SetFieldText(t, QStringLiteral("RDC_REFID"), RefIDOfItem(RDC_RefComboBox->currentIndex()));
    if (FieldChanged(QStringLiteral("OXC_REFID")))
        SetFieldText(t, QStringLiteral("OXC_REFID"), RefIDOfItem(OXC_RefComboBox->currentIndex()));
    t.post();
}

void TCHEMbasePropsForm::CloseTempTables()
{
    PropTable().close();
    RdxTable().close();
}

void TCHEMbasePropsForm::OkBtnClick()
{
    // Marks are posted while the tables are still open.
    PostRecordModifications();
    CloseTempTables();
    done(QDialog::Accepted);
}

void TCHEMbasePropsForm::CancelBtnClick()
{
    // Unposted marks are dropped. Changes already posted by earlier Top, Back, Next or Bottom
    // steps stay in the work copies.
    recordChanged_[0] = recordChanged_[1] = recordChanged_[2] = false;
    changed_.clear();
    CloseTempTables();
    done(QDialog::Rejected);
}

void TCHEMbasePropsForm::reject()
{
    // Escape and the close box act as Cancel.
    CancelBtnClick();
}

void TCHEMbasePropsForm::SB_EditCASNoClick()
{
    // The CAS window reads these globals in its FormShow.
    CASNoChemName = ShortNameEditBox->text().trimmed();
    CASNoValue = CASNoEditBox->text().trimmed();
    TCASNoForm* form = GetCASNoForm();
    form->FormShow();
    if (form->exec() != QDialog::Accepted)
        return;
    // setText marks CAS_NO through the change handler when the text differs; the explicit Mark
    // also covers an accepted number equal to the old one. CHEMbaseListPending is set so the
    // CHEMbase window applies the list change.
    CASNoEditBox->setText(form->CASNoEditBox->text().trimmed());
    CHEMbaseListPending = true;
    Mark(Chem, QStringLiteral("CAS_NO"));
}

void TCHEMbasePropsForm::REFbaseBtnClick()
{
    // After REFbase OK, the reference lists are rebuilt and reselected from the record, with
    // filling_ set so no field is marked.
    if (GetREFbaseForm()->exec() != QDialog::Accepted)
        return;
    filling_ = true;
    FillAllRefComboBoxes();
    SetIndicesForAllRefComboBoxes();
    filling_ = false;
}

TCHEMbaseOrganicsForm* GetCHEMbaseOrganicsForm()
{
    // Built on first use, or again if the earlier window was deleted.
    if (!g_organics)
        g_organics = new TCHEMbaseOrganicsForm(MainForm);
    return g_organics;
}

TCHEMbaseInorganicsForm* GetCHEMbaseInorganicsForm()
{
    if (!g_inorganics)
        g_inorganics = new TCHEMbaseInorganicsForm(MainForm);
    return g_inorganics;
}
