// Every window and dialog of the program opened at its default size on the
// example site (its project, its model and a new diagram set): no caption,
// label, button text, group or tab title, column header, value box or result
// cell shows its text cut. A failure names the window and each cut text.
// With PD_SCREENSHOT_DIR set, each window is saved there as <name>.png.
#include "Commands.h"
#include "DiagramFileCommands.h"
#include "KaldorinModelSeriesForm.h"
#include "RoundsListForm.h"
#include "EPAscoresheetForm.h"
#include "ExampleTestSupport.h"
#include "FO_BuschekForm.h"
#include "FO_SequentialForm.h"
#include "CheckOnLeaving.h"
#include "FO_RateForm.h"
#include "FO_TracerForm.h"
#include "ImportConcForm.h"
#include "ImportCoordsForm.h"
#include "ImportForm1.h"
#include "ImportForm3.h"
#include "ImportForm4.h"
#include "ImportStatus.h"
#include "PropertyForm.h"
#include "StationsListForm.h"
#include "TwoListChooser.h"
#include "QuorvantisInput.h"
#include "QuorvantisOutput.h"
#include "QuorvantisUtils.h"
#include "Splash.h"
#include "TrendsCvsTForm.h"
#include "TrendsCvsXForm.h"
#include "WindowCommands.h"

#include "../../desktop/testsupport/TextFit.h"
#include "../../desktop/testsupport/GridKeys.h"

#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

void Screenshot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("PD_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    w->grab().save(dir + "/" + file + ".png");
    // Each page of its tabs too.
    for (QTabWidget* tabs : textfit::OuterTabs(w)) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QString page = tabs->tabText(i);
            page.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
            w->grab().save(dir + "/" + file + "_" + page + ".png");
            for (QTabWidget* inner : textfit::OuterTabs(tabs->widget(i)))
                for (int k = 0; k < inner->count(); ++k) {
                    inner->setCurrentIndex(k);
                    QCoreApplication::processEvents();
                    QString sub = inner->tabText(k);
                    sub.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
                    w->grab().save(dir + "/" + file + "_" + page + "_" + sub + ".png");
                }
        }
        tabs->setCurrentIndex(current);
    }
}

// Watches for modal windows while a row's command runs: each one is checked
// on every page, then either drilled into (a button pressed that opens the
// next window) or closed.
class ModalWatch : public QObject {
public:
    ModalWatch()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start(10);
        active_ = this;
    }
    ~ModalWatch() override { active_ = nullptr; }
    // The window checked again after a drill changed it (`stage` says how).
    static void CheckAgain(QWidget* w, const QString& stage)
    {
        if (!active_)
            return;
        QCoreApplication::processEvents();
        const QString name = active_->Row + " / " + textfit::Name(w) + " \"" + w->windowTitle() + "\" " + stage;
        Screenshot(w, active_->Row + "_" + textfit::Name(w) + "_" + stage);
        const QStringList cut = textfit::CutTextsOnEveryPage(w);
        if (!cut.isEmpty())
            active_->Cut[name] = cut;
    }
    QString Row;
    // Window object name -> what to press in it before it is closed (each
    // entry once per row, in the row's order for a window shown again).
    std::multimap<QString, std::function<void(QWidget*)>> Drill;
    std::map<QString, QStringList> Cut;  // window -> cut texts
    QStringList Seen;

protected:
    // A window hidden is new again when it is shown again (a dialog shown
    // twice by one handler, with no turn of the timer in between).
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)
            handled_.removeAll(qobject_cast<QWidget*>(o));
        return false;
    }

private:
    void Tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        for (int i = handled_.size() - 1; i >= 0; --i)
            if (!handled_[i] || !handled_[i]->isVisible())
                handled_.removeAt(i);
        if (!w || handled_.contains(w))
            return;
        handled_ << w;
        w->installEventFilter(this);
        QCoreApplication::processEvents();
        const QString name = Row + " / " + textfit::Name(w) + " \"" + w->windowTitle() + "\"";
        Seen << name;
        Screenshot(w, Row + "_" + textfit::Name(w));
        const QStringList cut = textfit::CutTextsOnEveryPage(w);
        if (!cut.isEmpty())
            Cut[name] = cut;
        const QPointer<QWidget> guard(w);
        auto close = [guard] {
            if (!guard || !guard->isVisible())
                return;
            if (auto* d = qobject_cast<QDialog*>(guard.data()))
                d->reject();
            else
                guard->close();
        };
        const auto drill = Drill.equal_range(textfit::Name(w)).first;
        if (drill != Drill.end() && drill->first == textfit::Name(w)) {
            auto fn = drill->second;
            Drill.erase(drill);
            QTimer::singleShot(0, w, [guard, fn, close] {
                if (guard)
                    fn(guard);
                close();
            });
        } else {
            QTimer::singleShot(0, w, close);
        }
    }
    QTimer timer_;
    QList<QPointer<QWidget>> handled_;
    static inline ModalWatch* active_ = nullptr;
};

template <class T>
void Click(QWidget* w, const char* name)
{
    if (auto* b = w->findChild<T*>(name))
        b->click();
    else
        ADD_FAILURE() << "no " << name << " in " << textfit::Name(w).toStdString();
}
void Press(QWidget* w, const char* name) { Click<QAbstractButton>(w, name); }

struct TWindowRow {
    const char* Name;
    std::function<void()> Open;                                   // runs the command
    std::function<QWidget*()> Form;                               // the MDI window it leaves open (or none)
    std::multimap<QString, std::function<void(QWidget*)>> Drill = {};  // buttons pressed in its dialogs
    std::function<void(QWidget*)> Fill = {};                      // what a user enters before looking
};

// Chooses the item with `text` as a user does.
bool Choose(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    if (i < 0)
        return false;
    c->setCurrentIndex(i);
    emit c->activated(i);
    return true;
}

// A velocity typed on the Velocity page, retardation off: the rates are
// computed on the Well Pairs and Rates pages.
void WithVelocity(TFO_RateForm* w)
{
    w->PageControl->setCurrentWidget(w->Pg_Velocity);
    Choose(w->vInputTimeUnitsComboBox, "per year");
    if (w->RetardationCheckBox->isChecked())
        w->RetardationCheckBox->click();
    w->vVelocityEditBox->setText("30");
    CheckEditNow(w->vVelocityEditBox);
    w->PageControl->setCurrentWidget(w->Pg_WellPairs);
    Choose(w->WellAComboBox, "MW-2");
    Choose(w->WellBComboBox, "MW-9");
    w->PageControl->setCurrentWidget(w->Pg_Rates);
    QCoreApplication::processEvents();
    QStringList cells;
    for (int r = 0; r < w->FlowpathRatesGrid->rowCount(); ++r)
        for (int c = 0; c < w->FlowpathRatesGrid->columnCount(); ++c)
            if (auto* it = w->FlowpathRatesGrid->item(r, c))
                cells << it->text();
    EXPECT_NE(w->FlowpathRatesGrid->item(2, 6), nullptr) << cells.join(" | ").toStdString();
    w->PageControl->setCurrentIndex(0);
}

// The drop-down of a units combo lists every concentration unit, each name
// whole.
void CheckUnitsDropDown(QComboBox* c)
{
    ASSERT_TRUE(c);
    ASSERT_GT(ConcUnitCount, 0);
    ASSERT_EQ(c->count(), ConcUnitCount) << textfit::Name(c).toStdString();
    // The list shows the combo's items (a popup list is as wide as its widest item).
    EXPECT_EQ(c->view()->model()->rowCount(), ConcUnitCount);
    for (int i = 1; i <= ConcUnitCount; ++i)
        EXPECT_EQ(c->itemText(i - 1).trimmed(), ConcUnitName[size_t(i)].trimmed()) << i;
}

// The cell editor of a grid's units column opened as a user opens it (F2 on
// the first row's cell), the window checked again with it, then left with
// Escape.
void OpenUnitsCellEditor(QWidget* w, const char* grid, int column)
{
    auto* g = w->findChild<QTableView*>(grid);
    ASSERT_TRUE(g) << grid;
    ASSERT_GT(g->model()->rowCount(), 0) << grid;
    ASSERT_TRUE(gridkeys::FocusReady(g));
    g->setCurrentIndex(g->model()->index(0, column));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QCoreApplication::processEvents();
    const QPointer<QComboBox> editor = g->viewport()->findChild<QComboBox*>();
    ASSERT_TRUE(editor && editor->isVisible()) << grid << ": no drop-down editor";
    ModalWatch::CheckAgain(w, "units cell edited");
    if (editor)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
}

// One series of PCE at the last event along the flowpath template "Plume Axis".
void OnePceSeries(TChartWindowFrame* w)
{
    Choose(w->StnTemplateComboBox, "Plume Axis");  // the C vs T window has station templates
    w->AddBtn->click();
    EXPECT_TRUE(Choose(w->ChemicalComboBox, "PCE"));
    if (w->EventComboBox->count() > 0)
        w->EventComboBox->setCurrentIndex(w->EventComboBox->count() - 1), emit w->EventComboBox->activated(
                                                                              w->EventComboBox->currentIndex());
}

QWidget* Child(TChildKind kind)
{
    QMdiSubWindow* s = MainForm->FindChild(kind);
    return s ? s->widget() : nullptr;
}

class TextFitTest : public example_test::ExampleSiteTest {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(QStringLiteral(PD_EXAMPLE_DIR) + "/AttenuationSite.prj"))
            GTEST_SKIP() << "the example site is not built";
        ASSERT_NO_FATAL_FAILURE(SetUpSite("textfit_"));
        if (!DozaRorDM)
            DozaRorDM = new TDozaRorDM;
        RegisterWindowCommands();
        // The program's window on a 1600 x 1000 screen.
        MainForm->setGeometry(0, 0, 1600, 1000);
        MainForm->show();
        QApplication::setActiveWindow(MainForm);
        OpenSite();
    }
    void TearDown() override
    {
        {
            pd::ScriptedDialogs quiet(pd::ScriptedDialogs::Unscripted::Record);
            PropertiesModified = false;
            ModelModified = false;
            for (QMdiSubWindow* s : MainForm ? MainForm->MdiArea->subWindowList() : QList<QMdiSubWindow*>())
                if (auto* f = qobject_cast<TChartWindowFrame*>(s->widget()))
                    f->Modified = false;
            if (MainForm)
                MainForm->MdiArea->closeAllSubWindows();
            QCoreApplication::processEvents();
        }
        ExampleSiteTest::TearDown();
    }

    // Runs every row; the cut texts of every window, by window.
    std::unique_ptr<pd::ScriptedDialogs> dlg;

    std::map<QString, QStringList> Run(const std::vector<TWindowRow>& rows)
    {
        std::map<QString, QStringList> cut;
        dlg = std::make_unique<pd::ScriptedDialogs>(pd::ScriptedDialogs::Unscripted::Record);
        for (const TWindowRow& row : rows) {
            ModalWatch watch;
            watch.Row = row.Name;
            watch.Drill = row.Drill;
            row.Open();
            QCoreApplication::processEvents();
            if (row.Form) {
                QWidget* f = row.Form();
                EXPECT_TRUE(f) << row.Name << " did not open";
                if (f && row.Fill) {
                    row.Fill(f);
                    QCoreApplication::processEvents();
                }
                if (f) {
                    Screenshot(f, row.Name);
                    const QStringList c = textfit::CutTextsOnEveryPage(f);
                    if (!c.isEmpty())
                        cut[QString(row.Name) + " \"" + f->windowTitle() + "\""] = c;
                }
            } else {
                EXPECT_FALSE(watch.Seen.isEmpty()) << row.Name << " showed no window";
            }
            EXPECT_TRUE(watch.Drill.empty()) << row.Name << ": a window to drill into did not open";
            for (const auto& [w, c] : watch.Cut)
                cut[w] = c;
        }
        dlg.reset();
        return cut;
    }
    // A new diagram set through the diagram menu: its property window.
    TWindowRow NewDiagramSet()
    {
        return {"Diagram properties",
                [this] {
                    dlg->expectFile(proj + "/TextFit.krd");
                    MainForm->DM_New->trigger();
                },
                [] { return Child(TChildKind::RDProperties); }};
    }
    // The model editor on `file` of the project folder; `then` runs after it opened.
    TWindowRow OpenModel(const QString& file, std::function<void()> then = {})
    {
        return {"Model editor",
                [this, file, then] {
                    dlg->expectFile(proj + "/" + file);
                    MainForm->BM_Open->trigger();
                    if (then)
                        then();
                },
                [] { return Child(TChildKind::ModelInput); }};
    }
    static std::string Report(const std::map<QString, QStringList>& cut)
    {
        QString s;
        for (const auto& [w, c] : cut)
            s += "\n" + w + ":\n    " + c.join("\n    ");
        return s.toStdString();
    }
};

} // namespace

// The project window, its editors and the global lists.
TEST_F(TextFitTest, ProjectWindowsAndDialogs)
{
    auto trigger = [](QAction* a) { return [a] { a->trigger(); }; };
    const std::vector<TWindowRow> rows{
        {"Project window", [] {}, [] { return Child(TChildKind::SiteMap); }},
        {"Project description", trigger(MainForm->PM_Description), {}},
        {"Templates", trigger(MainForm->PM_Templates), {}},
        {"Groupings", trigger(MainForm->PM_Groupings), {}},
        {"Station list", trigger(MainForm->SM_List), {}},
        {"Coordinates", trigger(MainForm->SM_Coords), {}},
        {"GW elevation events", trigger(MainForm->SM_GWElevs), {}, {{"ProjGWElevRoundsForm", [](QWidget* w) { Press(w, "DataBtn"); }}}},
        {"Chemical list", trigger(MainForm->CM_List), {},
         {{"ProjChemicalsForm", [](QWidget* w) { OpenUnitsCellEditor(w, "ChemicalsDBGrid", 1); }}}},
        {"MCLs", trigger(MainForm->CM_MCLs), {}},
        {"Chemistry events", trigger(MainForm->CM_Rounds), {},
         {{"ProjRoundsForm", [](QWidget* w) { Press(w, "DataBtn"); }},
          {"RoundSingleColumnForm",
           [](QWidget* w) {
               CheckUnitsDropDown(w->findChild<QComboBox*>("DefaultUnitsComboBox"));
               OpenUnitsCellEditor(w, "RoundDBGrid", 2);
           }}}},
        {"Regional data", trigger(MainForm->CM_Regions), {},
         {{"ProjRegionsForm", [](QWidget* w) { Press(w, "DataBtn"); }},
          {"RegionsDataForm", [](QWidget* w) { CheckUnitsDropDown(w->findChild<QComboBox*>("DefaultUnitsComboBox")); }}}},
        {"CHEMbase organic", trigger(MainForm->GM_CHEMbase), {},
         {{"CHEMbaseForm", [](QWidget* w) { Press(w, "EditBtn"); }},
          {"CHEMbaseOrganicsForm", [](QWidget* w) { Press(w, "SB_EditCASNo"); }}}},
        {"CHEMbase inorganic", trigger(MainForm->GM_CHEMbase), {},
         {{"CHEMbaseForm",
           [](QWidget* w) {
               EXPECT_TRUE(Choose(w->findChild<QComboBox*>("ListItemsComboBox"), "Inorganic chemicals"));
               Press(w, "EditBtn");
           }}}},
        {"CHEMbase insert", trigger(MainForm->GM_CHEMbase), {},
         {{"CHEMbaseForm", [](QWidget* w) { Press(w, "InsertBtn"); }}}},
        {"UNITbase", trigger(MainForm->GM_UNITbase), {}},
        {"Site map extents", [] { Press(Child(TChildKind::SiteMap), "SB_MapExtents"); }, {}},
    };
    const auto cut = Run(rows);
    EXPECT_TRUE(cut.empty()) << Report(cut);
}

// The trend, rate and scoresheet windows with a series of the example's plume
// on every page, and the analyses' dialogs.
TEST_F(TextFitTest, AnalysisWindowsAndDialogs)
{
    auto trigger = [](QAction* a) { return [a] { a->trigger(); }; };
    auto series = [](QWidget* w) { OnePceSeries(qobject_cast<TChartWindowFrame*>(w)); };
    const std::vector<TWindowRow> rows{
        {"C vs T", trigger(MainForm->MM_CvsT), [] { return Child(TChildKind::CvsT); }, {}, series},
        {"C vs X", trigger(MainForm->MM_CvsX), [] { return Child(TChildKind::CvsX); }, {}, series},
        {"Tracer", trigger(MainForm->MM_Tracer), [] { return Child(TChildKind::Tracer); }, {},
         [](QWidget* w) {
             auto* f = qobject_cast<TFO_TracerForm*>(w);
             OnePceSeries(f);
             EXPECT_TRUE(Choose(f->SeriesTracerComboBox, "Bromide"));
             WithVelocity(f);
         }},
        {"Buscheck", trigger(MainForm->MM_Buschek), [] { return Child(TChildKind::Buschek); }, {},
         [](QWidget* w) {
             auto* f = qobject_cast<TFO_RateForm*>(w);
             OnePceSeries(f);
             WithVelocity(f);
         }},
        {"Scoresheet", trigger(MainForm->MM_Score), [] { return Child(TChildKind::Scoresheet); }},
        {"Sequential rates", trigger(MainForm->MM_Sequential), {}},
        {"Velocity conversion", trigger(MainForm->MM_ConvVelocity), {}},
        {"Rate conversion", trigger(MainForm->MM_ConvRates), {}},
    };
    const auto cut = Run(rows);
    EXPECT_TRUE(cut.empty()) << Report(cut);
}

// A new diagram set with its property window and map, and the model editor
// with its viewer on the example model.
TEST_F(TextFitTest, DiagramAndModelWindows)
{
    const std::vector<TWindowRow> rows{
        NewDiagramSet(),
        // Every station on the map.
        {"Diagram stations list", [] { PropertyForm->EditStationsList(); }, {},
         {{"StationsListForm",
           [](QWidget* w) {
               auto* f = qobject_cast<TStationsListForm*>(w);
               f->StationChooser->IncAllBtn->click();
               f->OKBtn->click();
           }}}},
        {"Diagram axes list", [] { PropertyForm->EditAxesList(); }, {}},
        {"Diagram series list", [] { PropertyForm->EditSeriesList(); }, {}},
        {"Diagram ranges", [] { PropertyForm->RangeSelectionClick(); }, {}},
        {"Diagram label position", [] { Press(PropertyForm, "PositionBtn"); }, {}},
        {"Diagram DXF pens", [] { MainForm->DM_DxfPens->trigger(); }, {}},
        {"Diagram map", [] { MainForm->DM_Map->trigger(); }, [] { return Child(TChildKind::RDMap); }},
        {"Diagram map extents", [] { Press(Child(TChildKind::RDMap), "SB_MapExtents"); }, {}},
        OpenModel("AttenuationSite.QV"),
        {"Model grid", [] { QuorvantisInputForm->GridBtn->click(); }, {}},
        {"Model flowpath", [] { QuorvantisInputForm->FlowpathBtn->click(); }, {}},
        {"Model map options", [] { QuorvantisInputForm->OptionsBtn->click(); }, {}},
        {"Model station association", [] { QuorvantisInputForm->StnAssocAddBtn->click(); }, {}},
        {"Model save time", [] { QuorvantisInputForm->TimeSaveAddBtn->click(); }, {}},
        {"Model observation node", [] { QuorvantisInputForm->ObsNodeAddBtn->click(); }, {}},
        {"Model output", [] { MainForm->BM_Output->trigger(); }, [] { return Child(TChildKind::ModelOutput); }},
    };
    const auto cut = Run(rows);
    EXPECT_TRUE(cut.empty()) << Report(cut);
}

// The sub-dialogs of the diagram property window on a set with three event
// series and the model series of the example model (run first, as the model
// series need current outputs): the series choosers, the replacement dialog
// and the two title dialogs.
TEST_F(TextFitTest, DiagramPropertySubDialogs)
{
    // A program folder of its own: the run writes into its run folders.
    const QString runProgram = root + "/runprog";
    QDir().mkpath(runProgram);
    ASSERT_NO_FATAL_FAILURE(example_test::LinkProgramFolder(QDir(qEnvironmentVariable("PD_BIN_DIR")), runProgram));
    pd::setProgramFolderOverride(runProgram);
    const std::vector<TWindowRow> rows{
        OpenModel("AttenuationSite.QV",
                  [] {
                      QuorvantisInputForm->RunBtn->click();
                      EXPECT_TRUE(
                          example_test::ProcessUntil([] { return !QuorvantisInputForm->RunPending(); }, 300000));
                      EXPECT_FALSE(ModelOutputsStale);
                  }),
        // The viewer of the run's outputs, first shown with no series.
        {"Model output after the run", [] { QuorvantisInputForm->OutputBtn->click(); },
         [] { return Child(TChildKind::ModelOutput); }, {},
         [](QWidget* w) {
             auto* f = qobject_cast<TChartWindowFrame*>(w);
             f->PageControl->setCurrentWidget(f->Pg_Chart);
         }},
        NewDiagramSet(),
        // Three events and every save time as series.
        {"Diagram series and model series", [] { PropertyForm->EditSeriesList(); }, {},
         {{"RoundsListForm",
           [](QWidget* w) {
               auto* f = qobject_cast<TRoundsListForm*>(w);
               for (int i = 0; i < f->EventChooser->SrcList->count(); ++i)
                   f->EventChooser->SrcList->item(i)->setSelected(i < 3);
               f->EventChooser->IncludeBtn->click();
               ModalWatch::CheckAgain(w, "chosen");
               EXPECT_TRUE(f->SB_ModelSeries->isEnabled());
               f->SB_ModelSeries->click();
               f->OKBtn->click();
           }},
          {"KaldorinModelSeriesForm",
           [](QWidget* w) {
               auto* f = qobject_cast<TKaldorinModelSeriesForm*>(w);
               f->Chooser->IncAllBtn->click();
               ModalWatch::CheckAgain(w, "chosen");
               f->OKBtn->click();
           }}}},
        {"Diagram replace series",
         [] {
             EXPECT_GT(NumDiagramSeries, 1);
             Press(PropertyForm, "ReplaceBtn1");
         },
         {}},
        {"Diagram legend title", [] { Press(PropertyForm, "LegendTitleTextBtn"); }, {}},
        {"Diagram map title", [] { Press(PropertyForm, "MapTitleTextBtn"); }, {}},
    };
    const auto cut = Run(rows);
    EXPECT_TRUE(cut.empty()) << Report(cut);
}

// The check report of the model editor on a copy of the example model with
// faults: a solute that never forms its daughter, a well associated with two
// cell blocks and an association beyond the grid's end; from Check and from
// Run.
TEST_F(TextFitTest, ModelCheckReport)
{
    QString model = QString::fromLatin1(example_test::ReadAll(proj + "/AttenuationSite.QV"));
    const std::pair<const char*, const char*> faults[] = {
        {"40   -1E31   165.82   155   -0.6 ", "40   -1E31   165.82   155   0 "},
        {"        69         8  340.008735009873 ", "        69         9  340.008735009873 "},
        {"        87         9  430.040951142792 ", "        87         9  620 "},
    };
    for (const auto& [from, to] : faults) {
        ASSERT_TRUE(model.contains(QLatin1String(from))) << from;
        model.replace(QLatin1String(from), QLatin1String(to));
    }
    ASSERT_TRUE(example_test::WriteAll(proj + "/Faulty.QV", model.toLatin1()));
    const std::vector<TWindowRow> rows{
        OpenModel("Faulty.QV"),
        {"Model check", [] { QuorvantisInputForm->CheckBtn->click(); }, {},
         {{"QuorvantisCheckForm",
           [](QWidget* w) {
               const auto* grid = w->findChild<QTableWidget*>("StringGrid");
               ASSERT_TRUE(grid);
               QStringList kinds;
               for (int r = 1; r < grid->rowCount(); ++r)
                   kinds << grid->item(r, 0)->text().trimmed();
               EXPECT_TRUE(kinds.contains("ERROR") && kinds.contains("Warning")) << kinds.join(", ").toStdString();
           }}}},
        {"Model check on run", [] { QuorvantisInputForm->RunBtn->click(); }, {}},
    };
    const auto cut = Run(rows);
    EXPECT_TRUE(cut.empty()) << Report(cut);
}

// The text import wizard on a laboratory's Tab-delimited file: each step as
// shown and after its settings, the column dialogs, the review table and the
// status window before and after the run; then steps 1 to 3 of a fixed-width
// file.
TEST_F(TextFitTest, ImportWizard)
{
    const QString file = root + "/import/Lab results 2024 Q2.txt";
    ASSERT_TRUE(example_test::WriteAll(file, "Attenuation Site - 2024 Q2 laboratory results (ug/L, vinyl chloride nM)\r\n"
            "Station\tEasting\tNorthing\tPCE\tcis-1,2-DCE\tVinyl chloride (nM)\tSampled\r\n"
            "MW-1\t1000.5\t2000.25\t12\t3.4\t<3\t2024-05-14\r\n"
            "MW-2\t1010\t2010\t38000\t5100\t13900\t2024-05-14\r\n"
            "MW-3\t1020\t2030\t<1\t0.52\t<3\t2024-05-15\r\n"
            "MW-3\t1020\t2030\t<1\t0.6\tND<3\t2024-05-16\r\n"
            "MW-21 (new)\t1250.75\t2260.5\t1.5\t<0.5\t5.0\t2024-05-15\r\n"));
    auto coords = [](int index) {
        return [index](QWidget* w) {
            auto* d = qobject_cast<TImportCoordsForm*>(w);
            d->CoordFldComboBox->setCurrentIndex(index);
            ModalWatch::CheckAgain(w, "chosen");
            d->OKBtn->click();
        };
    };
    auto conc = [](const char* chemical, const char* unit) {
        return [chemical, unit](QWidget* w) {
            auto* d = qobject_cast<TImportConcForm*>(w);
            d->ChemicalComboBox->setCurrentIndex(d->ChemicalComboBox->findText(chemical, Qt::MatchStartsWith));
            d->RoundComboBox->setCurrentIndex(d->RoundComboBox->count() - 1);
            d->ConcUnitComboBox->setCurrentIndex(d->ConcUnitComboBox->findText(unit, Qt::MatchStartsWith));
            ModalWatch::CheckAgain(w, "chosen");
            d->OKBtn->click();
        };
    };
    std::vector<TWindowRow> rows{
        {"Import",
         [this, file] {
             dlg->expectFile(file);
             MainForm->PM_Import->trigger();
         },
         {},
         {{"ImportForm1",
           [](QWidget* w) {
               auto* s1 = qobject_cast<TImportForm1*>(w);
               EXPECT_TRUE(gridkeys::FocusReady(s1->ImportRowEditBox));
               s1->ImportRowEditBox->selectAll();
               QTest::keyClicks(s1->ImportRowEditBox, "3");
               ModalWatch::CheckAgain(w, "from row 3");
               s1->NextBtn->click();
           }},
          {"ImportForm2", [](QWidget* w) { qobject_cast<TImportStepForm*>(w)->NextBtn->click(); }},
          {"ImportForm3",
           [](QWidget* w) {
               auto* s3 = qobject_cast<TImportForm3*>(w);
               s3->RB_Stations->click();
               s3->ChangeColumnIndex(2);
               s3->RB_Coords->click();
               s3->ChangeColumnIndex(3);
               s3->RB_Coords->click();
               s3->ChangeColumnIndex(4);
               s3->RB_Conc->click();
               s3->ChangeColumnIndex(5);
               s3->RB_Conc->click();
               s3->ChangeColumnIndex(6);
               s3->RB_Conc->click();
               ModalWatch::CheckAgain(w, "columns defined");
               s3->NextBtn->click();
           }},
          {"ImportCoordsForm", coords(0)},
          {"ImportCoordsForm", coords(1)},
          {"ImportConcForm", conc("PCE", "ug/L")},
          {"ImportConcForm", conc("cis-1,2-DCE", "ug/L")},
          {"ImportConcForm", conc("Vinyl chloride", "nmol/L")},
          {"ImportForm4",
           [](QWidget* w) {
               auto* s4 = qobject_cast<TImportForm4*>(w);
               s4->NewStnOptionsComboBox->setCurrentIndex(1);  // Add all
               // The longest column description chosen.
               s4->ColDescComboBox->setCurrentIndex(s4->ColDescComboBox->count() - 1);
               emit s4->ColDescComboBox->activated(s4->ColDescComboBox->currentIndex());
               ModalWatch::CheckAgain(w, "new stations added");
               s4->ImportBtn->click();
           }},
          {"ImportStatusForm",
           [](QWidget* w) {
               auto* st = qobject_cast<TImportStatusForm*>(w);
               st->StartBtn->click();
               ModalWatch::CheckAgain(w, "started");
               st->AcceptBtn->click();
           }}}},
    };
    // Steps 1 and 2 of a fixed-width file.
    const QString prn = root + "/import/Lab results 2024 Q2.prn";
    ASSERT_TRUE(example_test::WriteAll(prn, "Station      Easting    Northing   PCE        Sampled\r\n"
                "MW-1         1000.5     2000.25    12         2024-05-14\r\n"
                "MW-21 (new)  1250.75    2260.5     1.5        2024-05-15\r\n"));
    auto next = [](QWidget* w) { qobject_cast<TImportStepForm*>(w)->NextBtn->click(); };
    rows.push_back({"Import fixed width",
                    [this, prn] {
                        dlg->expectFile(prn);
                        MainForm->PM_Import->trigger();
                    },
                    {},
                    {{"ImportForm1", next}, {"ImportForm2", next}}});
    const auto cut = Run(rows);
    EXPECT_TRUE(cut.empty()) << Report(cut);
    // The import ran to its end: the new well is a project station.
    pd::DbfTable stations;
    stations.setDatabaseName(proj.toStdString());
    stations.setTableName("STATIONS.dbf");
    stations.open();
    QStringList names;
    for (stations.first(); !stations.eof(); stations.next())
        names << FieldTextTrimmed(stations, "STN_NAME");
    stations.close();
    EXPECT_TRUE(names.contains("MW-21 (new)")) << names.join(", ").toStdString();
}

// The windows of the program itself: the splash and the about window.
TEST_F(TextFitTest, SplashAndAbout)
{
    TAboutKaldorinForm about(MainForm);
    AboutKaldorinForm = &about;
    const std::vector<TWindowRow> rows{
        {"About", [] { MainForm->AM_DozaRorClick(); }, {}},
    };
    auto cut = Run(rows);
    AboutKaldorinForm = nullptr;
    TitleFormRunning = true;
    TitleFormStep = 1;
    TTitleForm splash;
    QCoreApplication::processEvents();
    if (const QStringList c = textfit::CutTexts(&splash); !c.isEmpty())
        cut["Splash"] = c;
    EXPECT_TRUE(cut.empty()) << Report(cut);
}
