#include "QuorvantisInput.h"

#include "Commands.h"
#include "FileDialogs.h"
#include "FirstOrderRates.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "QuorvantisCheck.h"
#include "QuorvantisEditorDialogs.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisMapUtils.h"
#include "QuorvantisUtils.h"
#include "SiteMapView.h"
#include "WaitCursor.h"

#include <DialogSeam.h>

#include <crellin.h>

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

TQuorvantisInputForm* QuorvantisInputForm = nullptr;

namespace {

// The margin of the model map around the stations, as a fraction of their extent.
constexpr double MapMargin = 0.1;

pd::FileDialog& SaveDialog()
{
    static pd::FileDialog dialog(pd::FileDialogRequest::Mode::Save);
    return dialog;
}

QString ProjectNameText()
{
    return MainForm ? MainForm->PanelText(0).trimmed() : QString();
}

// Writes the bytes to a new file beside `path` and puts it in place of the old
// one only when every byte was written; the old file is otherwise left whole.
bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString& error)
{
    const QString temp = path + QStringLiteral(".~new");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    const qint64 written = file.write(bytes);
    const bool whole = written == bytes.size() && file.flush();
    error = file.errorString();
    file.close();
    if (!whole || file.error() != QFileDevice::NoError) {
        if (written >= 0 && written < bytes.size())
            error = QStringLiteral("the disk took %1 of %2 bytes").arg(written).arg(bytes.size());
        QFile::remove(temp);
        return false;
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace

TQuorvantisInputForm::TQuorvantisInputForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuorvantisInputForm"));
    setWindowTitle(QStringLiteral("Quorvantis - Input Parameters"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* top = new QWidget(this);
    FileEditBox = new QLineEdit(top);
    FileEditBox->setObjectName(QStringLiteral("FileEditBox"));
    FileEditBox->setReadOnly(true);
    CheckBtn = new QPushButton(QStringLiteral("Check"), top);
    CheckBtn->setObjectName(QStringLiteral("CheckBtn"));
    CheckBtn->setToolTip(QStringLiteral("Check validity of input parameters"));
    RunBtn = new QPushButton(QStringLiteral("Run"), top);
    RunBtn->setObjectName(QStringLiteral("RunBtn"));
    OutputBtn = new QPushButton(QStringLiteral("Output"), top);
    OutputBtn->setObjectName(QStringLiteral("OutputBtn"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(FileEditBox, 1);
    topLayout->addWidget(CheckBtn);
    topLayout->addWidget(RunBtn);
    topLayout->addWidget(OutputBtn);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto page = [&](const char* name, const char* caption) {
        auto* w = new QWidget(PageControl);
        w->setObjectName(QLatin1String(name));
        PageControl->addTab(w, QLatin1String(caption));
        return w;
    };
    Pg_Species = page("Pg_Species", "Species");
    Pg_Domain = page("Pg_Domain", "Domain");
    Pg_Velocity = page("Pg_Velocity", "Velocity");
    Pg_General = page("Pg_General", "General");

    ChemicalComboBox = new QComboBox(Pg_Species);
    ChemicalComboBox->setObjectName(QStringLiteral("ChemicalComboBox"));
    auto* speciesLayout = new QVBoxLayout(Pg_Species);
    speciesLayout->addWidget(ChemicalComboBox);
    speciesLayout->addStretch();

    BuildGeneralPage();
    BuildVelocityPage();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(PageControl, 1);

    runTimer_ = new QTimer(this);
    runTimer_->setInterval(500);
    connect(runTimer_, &QTimer::timeout, this, [this] { RunAtCommandBoundary([this] { PollRunStatus(); }); });
    connect(CheckBtn, &QPushButton::clicked, this, [this] { RunAtCommandBoundary([this] { CheckBtnClick(); }); });
    connect(RunBtn, &QPushButton::clicked, this, [this] { RunAtCommandBoundary([this] { RunBtnClick(); }); });
    // The output viewer is not built yet: its button stays disabled.
    OutputBtn->setEnabled(false);

    CreateNewModelInputFormSettings();
}

TQuorvantisInputForm::~TQuorvantisInputForm()
{
    if (QuorvantisInputForm == this)
        QuorvantisInputForm = nullptr;
}

void TQuorvantisInputForm::BuildGeneralPage()
{
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(Pg_General);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    SimulationTimeLabel = new QLabel(Pg_General);
    SimulationTimeEditBox = edit("SimulationTimeEditBox");
    TimeStepLabel = new QLabel(Pg_General);
    TimeStepEditBox = edit("TimeStepEditBox");
    TimeSaveGroupBox = new QGroupBox(Pg_General);
    TimeSaveListBox = new QListWidget(TimeSaveGroupBox);
    TimeSaveListBox->setObjectName(QStringLiteral("TimeSaveListBox"));
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), TimeSaveGroupBox);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    TimeSaveAddBtn = button("TimeSaveAddBtn", "Add");
    TimeSaveEditBtn = button("TimeSaveEditBtn", "Edit");
    TimeSaveDeleteBtn = button("TimeSaveDeleteBtn", "Delete");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(TimeSaveAddBtn);
    buttons->addWidget(TimeSaveEditBtn);
    buttons->addWidget(TimeSaveDeleteBtn);
    auto* groupLayout = new QVBoxLayout(TimeSaveGroupBox);
    groupLayout->addWidget(TimeSaveListBox);
    groupLayout->addLayout(buttons);
    auto* layout = new QVBoxLayout(Pg_General);
    layout->addWidget(SimulationTimeLabel);
    layout->addWidget(SimulationTimeEditBox);
    layout->addWidget(TimeStepLabel);
    layout->addWidget(TimeStepEditBox);
    layout->addWidget(new QLabel(QStringLiteral("Note - a time step of zero will cause the model to"), Pg_General));
    layout->addWidget(new QLabel(QStringLiteral("automatically select the time step."), Pg_General));
    layout->addWidget(TimeSaveGroupBox, 1);

    checks_.Real(SimulationTimeEditBox, true, true, [this](double value) {
        SimulationTime = value;
        ApplySimulationTimeToSaveTimes(TimeSaveListBox, value, SimulationTimeEditBox->text().trimmed());
        TimeSavesChanged();
        return QString();
    });
    checks_.Real(TimeStepEditBox, false, true, [this](double value) {
        TimeStep = value;
        MarkRunInputChanged();
        return QString();
    });
    auto click = [this](QPushButton* b, void (TQuorvantisInputForm::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, fn] { RunAtCommandBoundary([this, fn] { (this->*fn)(); }); });
    };
    click(TimeSaveAddBtn, &TQuorvantisInputForm::TimeSaveAddBtnClick);
    click(TimeSaveEditBtn, &TQuorvantisInputForm::TimeSaveEditBtnClick);
    click(TimeSaveDeleteBtn, &TQuorvantisInputForm::TimeSaveDeleteBtnClick);
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == Pg_General)
            Pg_GeneralShow();
    });
}

void TQuorvantisInputForm::BuildVelocityPage()
{
    auto* layout = new QVBoxLayout(Pg_Velocity);
    auto* modes = new QGroupBox(QStringLiteral("Variables"), Pg_Velocity);
    auto* modesLayout = new QHBoxLayout(modes);
    vInputK = new QRadioButton(QStringLiteral("K, i, n"), modes);
    vInputQ = new QRadioButton(QStringLiteral("q, n"), modes);
    vInputV = new QRadioButton(QStringLiteral("V"), modes);
    for (QRadioButton* r : {vInputK, vInputQ, vInputV})
        modesLayout->addWidget(r);
    layout->addWidget(modes);
    auto group = [this, layout](const char* name) {
        auto* g = new QGroupBox(Pg_Velocity);
        g->setObjectName(QLatin1String(name));
        new QVBoxLayout(g);
        layout->addWidget(g);
        return g;
    };
    auto edit = [](QWidget* parent, const char* name, const QString& label = {}) {
        if (!label.isEmpty())
            parent->layout()->addWidget(new QLabel(label, parent));
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        parent->layout()->addWidget(e);
        return e;
    };
    kinGroupBox = group("kinGroupBox");
    kinConductivityEditBox = edit(kinGroupBox, "kinConductivityEditBox", QStringLiteral("K:"));
    kinGradientEditBox = edit(kinGroupBox, "kinGradientEditBox", QStringLiteral("i:"));
    kinPorosityEditBox = edit(kinGroupBox, "kinPorosityEditBox", QStringLiteral("n-effective:"));
    kinVelocityEditBox = edit(kinGroupBox, "kinVelocityEditBox", QStringLiteral("V:"));
    kinVelocityEditBox->setReadOnly(true);
    SB_kinVelocityCalc = new QPushButton(QStringLiteral("="), kinGroupBox);
    kinGroupBox->layout()->addWidget(SB_kinVelocityCalc);
    qnGroupBox = group("qnGroupBox");
    qnDischargeEditBox = edit(qnGroupBox, "qnDischargeEditBox", QStringLiteral("q:"));
    qnPorosityEditBox = edit(qnGroupBox, "qnPorosityEditBox", QStringLiteral("n-effective:"));
    qnVelocityEditBox = edit(qnGroupBox, "qnVelocityEditBox", QStringLiteral("V:"));
    qnVelocityEditBox->setReadOnly(true);
    SB_qnVelocityCalc = new QPushButton(QStringLiteral("="), qnGroupBox);
    qnGroupBox->layout()->addWidget(SB_qnVelocityCalc);
    vGroupBox = group("vGroupBox");
    vVelocityEditBox = edit(vGroupBox, "vVelocityEditBox", QStringLiteral("V:"));
    auto* soil = group("SoilGroupBox");
    DispersivityEditBox1 = edit(soil, "DispersivityEditBox1", QStringLiteral("dispersivity:"));
    DiffusionEditBox = edit(soil, "DiffusionEditBox", QStringLiteral("diffusion:"));
    RetardationCheckBox1 = new QCheckBox(QStringLiteral("Include Retardation"), soil);
    soil->layout()->addWidget(RetardationCheckBox1);
    auto* retardation = group("RetardationGroupBox");
    retardation->setTitle(QStringLiteral("Retardation Variables"));
    focEditBox1 = edit(retardation, "focEditBox1", QStringLiteral("foc:"));
    BulkDensityEditBox = edit(retardation, "BulkDensityEditBox", QStringLiteral("Bulk density:"));
    TotalPorosityEditBox = edit(retardation, "TotalPorosityEditBox", QStringLiteral("Total porosity:"));
    KocGrid = new QTableWidget(retardation);
    KocGrid->setObjectName(QStringLiteral("KocGrid"));
    KocGrid->horizontalHeader()->hide();
    KocGrid->verticalHeader()->hide();
    KocGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    retardation->layout()->addWidget(KocGrid);
    KocGridApplyBtn = new QPushButton(QStringLiteral("Apply"), retardation);
    retardation->layout()->addWidget(KocGridApplyBtn);

    auto store = [this](QLineEdit* e, bool zeroNotAllowed, double* target, bool redraw) {
        checks_.Real(e, zeroNotAllowed, true, [this, target, redraw](double value) {
            *target = value;
            MarkRunInputChanged();
            if (redraw)
                DrawKocGridValues();
            return QString();
        });
    };
    store(kinConductivityEditBox, true, &Conductivity, false);
    store(kinGradientEditBox, true, &Gradient, false);
    store(kinPorosityEditBox, false, &EffectivePorosity, false);
    store(qnDischargeEditBox, true, &SpecificDischarge, false);
    store(qnPorosityEditBox, true, &EffectivePorosity, false);
    store(vVelocityEditBox, true, &Velocity, true);
    store(DispersivityEditBox1, true, &Dispersivity, false);
    store(DiffusionEditBox, false, &Diffusion, false);
    store(focEditBox1, true, &Foc, true);
    store(BulkDensityEditBox, true, &BulkDensity, true);
    store(TotalPorosityEditBox, true, &TotalPorosity, true);
    int mode = 0;
    for (QRadioButton* r : {vInputK, vInputQ, vInputV}) {
        connect(r, &QRadioButton::clicked, this, [this, mode] { vInputRadioGroupClick(mode); });
        ++mode;
    }
    connect(SB_kinVelocityCalc, &QPushButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { VelocityCalcClick(0); }); });
    connect(SB_qnVelocityCalc, &QPushButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { VelocityCalcClick(1); }); });
    connect(RetardationCheckBox1, &QCheckBox::clicked, this, [this](bool checked) {
        RetardationIncluded = checked;
        MarkRunInputChanged();
        DrawKocGridValues();
    });
    connect(KocGridApplyBtn, &QPushButton::clicked, this, [this] { DrawKocGrid(); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == Pg_Velocity)
            Pg_VelocityShow();
    });
}

void TQuorvantisInputForm::vInputRadioGroupClick(int mode)
{
    VelocityInputMode = mode;
    kinGroupBox->setVisible(mode == 0);
    qnGroupBox->setVisible(mode == 1);
    vGroupBox->setVisible(mode == 2);
    auto positive = [](double v) { return v > 0 ? QString::number(v, 'g', 15) : QString(); };
    if (mode == 0) {
        kinConductivityEditBox->setText(positive(Conductivity));
        kinGradientEditBox->setText(positive(Gradient));
        kinPorosityEditBox->setText(positive(EffectivePorosity));
        if (Conductivity > 0 && Gradient > 0 && EffectivePorosity > 0) {
            Velocity = Conductivity * Gradient / EffectivePorosity;
            kinVelocityEditBox->setText(FloatToText7(Velocity));
        }
    } else if (mode == 1) {
        qnDischargeEditBox->setText(positive(SpecificDischarge));
        qnPorosityEditBox->setText(positive(EffectivePorosity));
        if (SpecificDischarge > 0 && EffectivePorosity > 0) {
            Velocity = SpecificDischarge / EffectivePorosity;
            qnVelocityEditBox->setText(FloatToText7(Velocity));
        }
    } else {
        vVelocityEditBox->setText(Velocity > 0 ? FloatToText7(Velocity) : QString());
    }
    checks_.RememberTexts();
    DrawKocGridValues();
}

void TQuorvantisInputForm::VelocityCalcClick(int mode)
{
    ChangeControlFocus();
    double v = Velocity;
    QString refusal;
    const bool ok = CalculateVelocity(mode, Conductivity, Gradient, SpecificDischarge, EffectivePorosity, v, refusal);
    if (!refusal.isEmpty()) {
        pd::showMessage(refusal);
        return;
    }
    Velocity = v;
    (mode == 0 ? kinVelocityEditBox : qnVelocityEditBox)->setText(ok ? FloatToText7(v) : QString());
    DrawKocGridValues();
}

void TQuorvantisInputForm::Pg_VelocityShow()
{
    {
        const QSignalBlocker b1(vInputK), b2(vInputQ), b3(vInputV), b4(RetardationCheckBox1);
        (VelocityInputMode == 0 ? vInputK : VelocityInputMode == 1 ? vInputQ : vInputV)->setChecked(true);
        RetardationCheckBox1->setChecked(RetardationIncluded);
    }
    DispersivityEditBox1->setText(Dispersivity > 0 ? FloatToText3(Dispersivity) : QString());
    DiffusionEditBox->setText(Diffusion >= 0 ? FloatToText3(Diffusion) : QString());
    auto positive = [](double v) { return v > 0 ? QString::number(v, 'g', 15) : QString(); };
    focEditBox1->setText(positive(Foc));
    BulkDensityEditBox->setText(positive(BulkDensity));
    TotalPorosityEditBox->setText(positive(TotalPorosity));
    vInputRadioGroupClick(std::clamp(VelocityInputMode, 0, 2));
    DrawKocGrid();
}

void TQuorvantisInputForm::DrawKocGrid()
{
    const int count = std::clamp(ModelSpeciesCount, 0, MaxModelSpecies);
    KocGrid->clear();
    if (count == 0) {
        KocGrid->setRowCount(0);
        return;
    }
    KocGrid->setColumnCount(4);
    KocGrid->setRowCount(count + 2);
    for (int c = 0; c < 4; ++c)
        KocGrid->setColumnWidth(c, 100);
    const char* titles[] = {"Chemical", "Koc", "Retardation", "Vc"};
    for (int c = 0; c < 4; ++c)
        KocGrid->setItem(0, c, new QTableWidgetItem(QLatin1String(titles[c])));
    KocGrid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("(mL/g)")));
    for (int n = 1; n <= count; ++n) {
        TModelSpeciesSpec& s = ModelSpecies[n];
        QString name = QStringLiteral("undefined");
        if (s.ChemID.trimmed() != QLatin1String("00000")) {
            name = GetChemicalShortNameFromID(s.ChemID).trimmed();
            if (name.isEmpty()) {
                pd::showMessage(QStringLiteral("ERROR - Chemical ID %1 was not found in CHEMLIST.dbf: "
                                               "QuorvantisInputForm.DrawKocGridTitles")
                                    .arg(s.ChemID.trimmed()));
                name = QStringLiteral("undefined");
                s.ChemID = QStringLiteral("00000");
            }
        }
        KocGrid->setItem(n + 1, 0, new QTableWidgetItem(name));
    }
    DrawKocGridValues();
}

void TQuorvantisInputForm::DrawKocGridValues()
{
    const int count = std::clamp(ModelSpeciesCount, 0, MaxModelSpecies);
    ContaminantVelocities.assign(static_cast<std::size_t>(count) + 1, -1.0);
    if (KocGrid->rowCount() < count + 2)
        return;
    for (int n = 1; n <= count; ++n) {
        const TModelSpeciesSpec& s = ModelSpecies[n];
        QString koc = QStringLiteral("n/a"), r = koc, vc = koc;
        if (s.ChemID.trimmed() != QLatin1String("00000")) {
            koc = !RetardationIncluded ? QStringLiteral("n/a")
                  : s.Koc > 0          ? QString::number(s.Koc, 'g', 15)
                                       : QStringLiteral("undefined");
            const double factor = RetardationFactor(RetardationIncluded, s.Koc, BulkDensity, Foc, TotalPorosity);
            r = factor > 0 ? FloatToText7(factor) : QStringLiteral("undefined");
            const double v = Velocity > 0 && factor > 0 ? Velocity / factor : -1.0;
            ContaminantVelocities[static_cast<std::size_t>(n)] = v;
            vc = v > 0 ? FloatToText7(v) : QStringLiteral("undefined");
        }
        KocGrid->setItem(n + 1, 1, new QTableWidgetItem(koc));
        KocGrid->setItem(n + 1, 2, new QTableWidgetItem(r));
        KocGrid->setItem(n + 1, 3, new QTableWidgetItem(vc));
    }
}

void TQuorvantisInputForm::Pg_GeneralShow()
{
    SimulationTimeEditBox->setText(SimulationTime > -1e29 ? FloatToText3(SimulationTime) : QString());
    TimeStepEditBox->setText(TimeStep >= 0 ? FloatToText3(TimeStep) : QString());
    const QString unit = ModelTimeUnitName();
    SimulationTimeLabel->setText(QStringLiteral("Simulation length (%1):").arg(unit));
    TimeStepLabel->setText(QStringLiteral("Time step length (%1):").arg(unit));
    TimeSaveGroupBox->setTitle(QStringLiteral("Times for plotting C vs. X profiles (%1):").arg(unit));
    checks_.RememberTexts();
    TimeSaveEditBtn->setEnabled(TimeSaveListBox->count() > 0);
    TimeSaveDeleteBtn->setEnabled(TimeSaveListBox->count() > 0);
}

void TQuorvantisInputForm::TimeSavesChanged()
{
    ModelTimeSavesChanged = true;
    SpeciesListChanged = true;
    MarkRunInputChanged();
    TimeSaveEditBtn->setEnabled(TimeSaveListBox->count() > 0);
    TimeSaveDeleteBtn->setEnabled(TimeSaveListBox->count() > 0);
}

namespace {

const char* const NoSimulationTime =
    "Please define the simulation time before adding times for saving C vs. X profiles.";
const char* const NoTimeSelected = "Please click on the desired time before pressing the Edit button.";

// Shows the time-save dialog; the time entered on OK, or false.
bool AskTimeSave(const QString& caption, double preset, QString& text, double& value)
{
    TQuorvantisTimeSaveForm* form = SingleDialog<TQuorvantisTimeSaveForm>();
    form->setWindowTitle(caption);
    form->TimeSave = preset;
    if (form->exec() != mrOK)
        return false;
    text = form->TimeSaveEditBox->text().trimmed();
    return !text.isEmpty() && TryStrToFloat(text, value);
}

} // namespace

void TQuorvantisInputForm::TimeSaveAddBtnClick()
{
    if (!(SimulationTime > 0)) {
        pd::showMessage(QLatin1String(NoSimulationTime));
        return;
    }
    QString text;
    double value = 0;
    if (!AskTimeSave(QStringLiteral("Add New Time for Plotting C vs. X Profile"), UndefinedReal, text, value))
        return;
    AddTimeSaveLine(TimeSaveListBox, text, value);
    TimeSavesChanged();
}

void TQuorvantisInputForm::TimeSaveEditBtnClick()
{
    const int row = TimeSaveListBox->currentRow();
    if (row < 0) {
        pd::showMessage(QLatin1String(NoTimeSelected));
        return;
    }
    if (row == TimeSaveListBox->count() - 1) {
        pd::showMessage(QStringLiteral(
            "The final save-time cannot be edited - this value is equal to the total simulation time."));
        return;
    }
    if (!(SimulationTime > 0)) {
        pd::showMessage(QLatin1String(NoSimulationTime));
        return;
    }
    QString text;
    double value = 0;
    if (!AskTimeSave(QStringLiteral("Edit Time for Plotting C vs. X Profile"), TimeSaveLineValue(TimeSaveListBox, row),
                     text, value))
        return;
    delete TimeSaveListBox->takeItem(row);
    AddTimeSaveLine(TimeSaveListBox, text, value);
    TimeSavesChanged();
}

void TQuorvantisInputForm::TimeSaveDeleteBtnClick()
{
    const int row = TimeSaveListBox->currentRow();
    if (row < 0) {
        pd::showMessage(QLatin1String(NoTimeSelected));
        return;
    }
    if (row == TimeSaveListBox->count() - 1) {
        pd::showMessage(QStringLiteral(
            "The final save-time cannot be deleted - this value is equal to the total simulation time."));
        return;
    }
    delete TimeSaveListBox->takeItem(row);
    TimeSavesChanged();
}

void TQuorvantisInputForm::InitializeVariables()
{
    const QString baseMap = SiteMapBaseMapFile.trimmed().compare(QStringLiteral("NONE"), Qt::CaseInsensitive) == 0
                                ? QString()
                                : SiteMapBaseMapFile;
    InitializeModelGlobals(baseMap);
    SelectedSpecies = SelectedStnAssoc = SelectedObsNode = 0;
    ModelModified = false;
    ModelTimeSavesChanged = true;
    ModelOutputsStale = true;
    if (ModelBaseMapDefined)
        dxf_2_bin(QFile::encodeName(ModelBaseMapFile).constData());
}

void TQuorvantisInputForm::FillChemicalComboBoxes()
{
    FillChemicalComboBoxBasedOnTemplate(ChemicalComboBox, ChemicalIDs, ChemicalNames, ModelChemTemplateID);
}

void TQuorvantisInputForm::CreateNewModelInputFormSettings()
{
    WaitCursor wait;
    InitializeVariables();
    FillChemicalComboBoxes();
    TimeSaveListBox->clear();
    Pg_GeneralShow();
    UpdateRunComponentSettings();
    bool invalid = false;
    MapExtentsInvalid(invalid, ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax);
    CheckModelBaseMapFiles(ModelBaseMapFile, ModelBaseMapExtFile, ModelBaseMapMapFile, ModelBaseMapDefined,
                           ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax, MapMargin);
}

void TQuorvantisInputForm::NewFile()
{
    FileEditBox->setText(ModelInputFileName.trimmed());
    CreateNewModelInputFormSettings();
    PageControl->setCurrentWidget(Pg_Species);
    ModelModified = true;
    ModelOutputsStale = true;
    UpdateRunComponentSettings();
}

void TQuorvantisInputForm::OpenFile()
{
    QFile file(ModelInputFileName.trimmed());
    if (!file.exists())
        return;
    std::vector<double> saveTimes;
    TableOpenError = false;
    bool readFailed = !file.open(QIODevice::ReadOnly);
    if (!readFailed) {
        ReadModelFile(file, saveTimes);
        readFailed = TableOpenError;
    }
    if (readFailed) {
        pd::showMessage(QStringLiteral("The Quorvantis file was not opened - a new file was created."));
        CreateNewModelInputFormSettings();
    } else {
        DeriveModelGlobals();
        FileEditBox->setText(ModelInputFileName.trimmed());
        FillChemicalComboBoxes();
        CheckSpeciesPropsWithDMS(ChemicalIDs);
        CheckStationAssociations();
        SelectedSpecies = ModelSpeciesCount > 0 ? 1 : 0;
        FillTimeSaveListBox(TimeSaveListBox, static_cast<int>(saveTimes.size()), saveTimes, SimulationTime);
        if (ModelBaseMapDefined && !QFileInfo::exists(ModelBaseMapFile)) {
            ModelBaseMapDefined = false;
            ModelBaseMapFile.clear();
        }
    }
    PageControl->setCurrentWidget(Pg_Species);
    Pg_GeneralShow();
    ModelModified = false;
    ModelTimeSavesChanged = true;
    ModelOutputsStale = true;
    UpdateRunComponentSettings();
    TableOpenError = false;
}

bool TQuorvantisInputForm::SaveFile()
{
    ChangeControlFocus();
    WaitCursor wait;
    TableOpenError = false;
    int count = 0;
    std::vector<double> times;
    ReadTimeSaveList(TimeSaveListBox, count, times);
    times.resize(static_cast<std::size_t>(std::max(count, 0)));
    const QString path = ModelInputFileName.trimmed();
    QString error;
    if (!WriteFileReplacing(path, ModelFileText(times), error)) {
        pd::showMessage(QStringLiteral("ERROR - Could not write %1: %2").arg(path, error));
        return false;
    }
    ModelModified = false;
    TableOpenError = false;
    return true;
}

void TQuorvantisInputForm::SaveFileAs()
{
    ChangeControlFocus();
    const TModelFileDialogSettings s;
    bool ok = false;
    QString name = ModelInputFileName;
    GetFileNameFromSaveDialog(name, ok, SaveDialog(), s.Title, s.DefaultExt, s.Filter, s.RegistryValue);
    if (!ok)
        return;
    ModelInputFileName = name;
    FileEditBox->setText(ModelInputFileName.trimmed());
    SaveFile();
}

void TQuorvantisInputForm::UpdateRunComponentSettings()
{
    const bool runnable = ModelOutputsStale && !runPending_;
    RunBtn->setEnabled(runnable);
    // The output viewer is not built yet.
    OutputBtn->setEnabled(false);
    if (MainForm) {
        MainForm->BM_Run->setEnabled(runnable);
        MainForm->BM_Output->setEnabled(false);
    }
    SetModelOutputMenuItems(ModelOutputsStale);
}

void TQuorvantisInputForm::ChangeControlFocus()
{
    CheckFocusedBox(this);
}

void TQuorvantisInputForm::MarkRunInputChanged()
{
    ModelModified = true;
    ModelOutputsStale = true;
    if (runPending_)
        inputChangedWhilePending_ = true;
    UpdateRunComponentSettings();
}

QStringList TQuorvantisInputForm::TimeSaveLines() const
{
    QStringList lines;
    for (int i = 0; i < TimeSaveListBox->count(); ++i)
        lines << TimeSaveListBox->item(i)->text();
    return lines;
}

std::vector<double> TQuorvantisInputForm::TimeSaveValues() const
{
    std::vector<double> values;
    for (int i = 0; i < TimeSaveListBox->count(); ++i)
        values.push_back(TimeSaveLineValue(TimeSaveListBox, i));
    return values;
}

void TQuorvantisInputForm::CheckBtnClick()
{
    bool errors = false, warnings = false, run = false;
    CheckQuorvantisInputParams(TimeSaveLines(), errors, warnings, run, TimeSaveValues());
    if (!errors && !warnings)
        pd::showMessage(QStringLiteral("All input parameters are valid."));
}

void TQuorvantisInputForm::RunBtnClick()
{
    RunQuorvantisSimulation();
    OutputChartOutdated = true;
    FileEditBox->setFocus();
    UpdateRunComponentSettings();
    (ModelOutputsStale ? RunBtn : OutputBtn)->setFocus();
}

void TQuorvantisInputForm::RunQuorvantisSimulation()
{
    bool errors = false, warnings = false, run = true;
    CheckQuorvantisInputParams(TimeSaveLines(), errors, warnings, run, TimeSaveValues());
    if (!run) {
        ModelOutputsStale = true;
        UpdateRunComponentSettings();
        return;
    }
    bool started = false;
    {
        WaitCursor wait;
        ChangeControlFocus();
        int count = 0;
        std::vector<double> times;
        ReadTimeSaveList(TimeSaveListBox, count, times);
        times.resize(static_cast<std::size_t>(std::max(count, 0)));
        const QDateTime now = QDateTime::currentDateTime();
        started = ExecuteModelRun(times, ModelRunFolder, ProjectNameText(), now.toString(QStringLiteral("yyyy-MM-dd")),
                                  now.toString(QStringLiteral("hh:mm:ss")));
    }
    // The outputs stay stale until the batch reports a good end.
    ModelOutputsStale = true;
    runPending_ = started;
    inputChangedWhilePending_ = false;
    if (started)
        runTimer_->start();
    UpdateRunComponentSettings();
}

void TQuorvantisInputForm::PollRunStatus()
{
    if (!runPending_)
        return;
    QString message;
    const TRunState state = ReadRunFolderState(ModelRunFolder, &message);
    if (state == TRunState::NoStatus)
        return;
    runTimer_->stop();
    runPending_ = false;
    if (state == TRunState::Ended) {
        ModelOutputsStale = inputChangedWhilePending_;
    } else {
        ModelOutputsStale = true;
        pd::showMessage(QStringLiteral("The Quorvantis model run failed: %1").arg(message.trimmed()));
    }
    UpdateRunComponentSettings();
}

void TQuorvantisInputForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    PageControl->setCurrentWidget(Pg_Species);
}

bool TQuorvantisInputForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        SetModelOutputMenuItems(ModelOutputsStale);
    return QWidget::event(event);
}

void TQuorvantisInputForm::closeEvent(QCloseEvent* event)
{
    ChangeControlFocus();
    if (ModelModified) {
        const QString name = QFileInfo(ModelInputFileName.trimmed()).fileName();
        switch (pd::askYesNoCancel(QStringLiteral("Save changes to %1?").arg(name))) {
        case pd::Answer::Cancel:
            event->ignore();
            return;
        case pd::Answer::Yes:
            if (!SaveFile()) {
                event->ignore();
                return;
            }
            break;
        default:
            break;
        }
    }
    runTimer_->stop();
    QuorvantisInputFormExists = false;
    QuorvantisInputFormIsOpen = false;
    event->accept();
}

// ------------------------------------------------------------ page rules

void ApplySimulationTimeToSaveTimes(QListWidget* listBox, double simulationTime, const QString& text)
{
    for (int row = listBox->count() - 1; row >= 0; --row)
        if (TimeSaveLineValue(listBox, row) > simulationTime)
            delete listBox->takeItem(row);
    if (listBox->count() > 0 && simulationTime > 0)
        delete listBox->takeItem(listBox->count() - 1);
    if (simulationTime > 0)
        AddTimeSaveLine(listBox, text, simulationTime);
}

QString RenumberedTitle(const QString& title, int position)
{
    const qsizetype at = title.indexOf(QStringLiteral(".  "));
    const QString rest = at < 0 ? title.trimmed() : title.mid(at + 3);
    return QStringLiteral("%1.  %2").arg(position).arg(rest);
}

bool AddModelSpecies()
{
    if (ModelSpeciesCount >= MaxModelSpecies) {
        pd::showMessage(QStringLiteral("A model can hold no more than %1 solutes.").arg(MaxModelSpecies));
        return false;
    }
    ++ModelSpeciesCount;
    SelectedSpecies = ModelSpeciesCount;
    InitializeModelSpecies(ModelSpeciesCount, ModelSpecies, ModelConcUnitID);
    ModelSpecies[ModelSpeciesCount].Title = QStringLiteral("%1.  undefined").arg(ModelSpeciesCount);
    return true;
}

void DeleteModelSpecies(int position)
{
    const int count = std::clamp(ModelSpeciesCount, 0, MaxModelSpecies);
    if (position < 1 || position > count)
        return;
    for (int n = position; n < count; ++n) {
        ModelSpecies[n] = ModelSpecies[n + 1];
        ModelSpecies[n].Title = RenumberedTitle(ModelSpecies[n].Title, n);
    }
    InitializeModelSpecies(count, ModelSpecies, ModelConcUnitID);
    ModelSpeciesCount = count - 1;
    if (SelectedSpecies > ModelSpeciesCount)
        SelectedSpecies = ModelSpeciesCount;
}

bool CalculateVelocity(int mode, double conductivity, double gradient, double discharge, double porosity,
                       double& velocity, QString& refusal)
{
    refusal.clear();
    if (mode == 0) {
        if (!(conductivity > 0))
            refusal = QStringLiteral("Please enter a value for the hydraulic conductivity.");
        else if (!(gradient > 0))
            refusal = QStringLiteral("Please enter a value for the hydraulic gradient.");
        else if (!(porosity > 0))
            refusal = QStringLiteral("Please enter a value for the effective porosity.");
    } else {
        if (!(discharge > 0))
            refusal = QStringLiteral("Please enter a value for the specific discharge.");
        else if (!(porosity > 0))
            refusal = QStringLiteral("Please enter a value for the effective porosity.");
    }
    if (!refusal.isEmpty())
        return false;
    const double v = mode == 0 ? conductivity * gradient / porosity : discharge / porosity;
    if (!std::isfinite(v)) {
        velocity = -1;
        return false;
    }
    velocity = v;
    return true;
}

void OpenQuorvantisInputForm()
{
    if (QuorvantisInputFormIsOpen)
        return;
    QuorvantisInputForm = new TQuorvantisInputForm;
    QuorvantisInputFormIsOpen = true;
    QuorvantisInputFormExists = true;
    if (MainForm)
        MainForm->AddMdiChild(QuorvantisInputForm, TChildKind::ModelInput)->showMaximized();
    else
        QuorvantisInputForm->show();
}

void RegisterQuorvantisInputCommands()
{
    RegisterCommand(QStringLiteral("QuorvantisInputFormOpen"), [] { OpenQuorvantisInputForm(); });
    auto onForm = [](void (TQuorvantisInputForm::*fn)()) {
        return [fn] {
            if (QuorvantisInputForm)
                (QuorvantisInputForm->*fn)();
        };
    };
    RegisterCommand(QStringLiteral("QuorvantisInputForm.NewFile"), onForm(&TQuorvantisInputForm::NewFile));
    RegisterCommand(QStringLiteral("QuorvantisInputForm.OpenFile"), onForm(&TQuorvantisInputForm::OpenFile));
    RegisterCommand(QStringLiteral("QuorvantisInputForm.SaveFile"), [] {
        if (QuorvantisInputForm)
            QuorvantisInputForm->SaveFile();
    });
    RegisterCommand(QStringLiteral("QuorvantisInputForm.SaveFileAs"), onForm(&TQuorvantisInputForm::SaveFileAs));
    RegisterCommand(QStringLiteral("QuorvantisInputForm.RunQuorvantisSimulation"),
                    onForm(&TQuorvantisInputForm::RunQuorvantisSimulation));
}
