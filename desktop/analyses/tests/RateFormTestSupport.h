#pragma once
// The rate windows on a private copy of the example site, opened through the
// analyses menu. The fixture variant rewrites the copy before it is opened:
// MW-3 100 m east of MW-2, "Plume Axis" holding MW-2 and MW-3 only, and the
// given PCE and Bromide values (mg/L) at the two wells in "2019 Q1".

#include "FO_BuschekForm.h"
#include "FO_TracerForm.h"
#include "TrendsCvsTForm.h"
#include "TrendsCvsXForm.h"

#include "ChartControls.h"
#include "CheckOnLeaving.h"
#include "Commands.h"
#include "RefreshFlags.h"
#include "ScriptedDialogs.h"

#include "ExampleSiteTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <functional>
#include <map>
#include <optional>

namespace rates_test {

using namespace projdb_test;
using analyses_test::Select;

// PCE and Bromide at MW-2 (A) and MW-3 (B); nullopt: no sample row.
struct TWellValues {
    std::optional<QString> Ca, Cb, Ta, Tb;
};

class RateWindowTest : public ProjDbTest {
protected:
    void SetUp() override
    {
        ProjDbTest::SetUp();
        RegisterProjectDbCommands();
        RegisterFO_TracerCommands();
        RegisterFO_BuschekCommands();
        ClearRefreshFlags();
        TFO_RateForm::Dispersivity = 0.0;
        if (!projectcopy::ExampleBuilt())
            GTEST_SKIP() << "the build has not written the example site";
        // The global tables only: the windows run no program.
        ASSERT_NO_FATAL_FAILURE(analyses_test::CopyExampleSite(proj, prog));
    }
    void TearDown() override
    {
        analyses_test::CloseChartWindow(FO_TracerForm, TChildKind::Tracer);
        analyses_test::CloseChartWindow(FO_BuschekForm, TChildKind::Buschek);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnregisterCommand("FO_TracerFormOpen");
        UnregisterCommand("FO_BuschekFormOpen");
        ClearRefreshFlags();
        ProjDbTest::TearDown();
        QDir(root).removeRecursively();
    }

    void OpenProject() { analyses_test::OpenExampleProject(proj); }

    // Rewrites each row of a project table through `fn`; a false return
    // deletes the row.
    void EditRows(const QString& table, const std::function<bool(pd::DbfTable&)>& fn)
    {
        pd::DbfTable t;
        t.setDatabaseName(proj.toStdString());
        t.setTableName(table.toStdString());
        t.open();
        t.first();
        while (!t.eof()) {
            t.edit();
            if (fn(t)) {
                t.post();
                t.next();
            } else {
                t.cancel();
                t.deleteRecord();
            }
        }
        t.close();
    }
    void SetSample(const QString& stn, const QString& chem, const std::optional<QString>& conc)
    {
        bool found = false;
        EditRows("RNC00001.dbf", [&](pd::DbfTable& t) {
            if (QString::fromStdString(t.getString("STN_ID")) != stn ||
                QString::fromStdString(t.getString("CHEM_ID")) != chem)
                return true;
            found = true;
            if (!conc)
                return false;
            t.setString("CONC", conc->toStdString());
            t.setString("UNIT_ID", "00010");
            return true;
        });
        if (!found && conc) {
            pd::DbfTable t;
            t.setDatabaseName(proj.toStdString());
            t.setTableName("RNC00001.dbf");
            t.open();
            t.append();
            t.setString("STN_ID", stn.toStdString());
            t.setString("CHEM_ID", chem.toStdString());
            t.setString("CONC", conc->toStdString());
            t.setString("UNIT_ID", "00010");
            t.post();
            t.close();
        }
    }
    // The fixture site; an empty coordinate text leaves MW-3 without one.
    void MakeFixture(const TWellValues& v, const QString& mw3x = "600.0")
    {
        EditRows("CRD00001.dbf", [&](pd::DbfTable& t) {
            if (t.getString("STN_ID") == "00003") {
                t.setString("CRD_FIELD1", mw3x.toStdString());
                t.setString("CRD_FIELD2", "300.0");
            }
            return true;
        });
        EditRows("TMF00001.dbf", [](pd::DbfTable& t) {
            const std::string id = t.getString("Stn_ID");
            return id == "00002" || id == "00003";
        });
        SetSample("00002", "00001", v.Ca);
        SetSample("00003", "00001", v.Cb);
        SetSample("00002", "00007", v.Ta);
        SetSample("00003", "00007", v.Tb);
    }

    static QString Cell(const QTableWidget* g, int col, int row)
    {
        // Number texts may start with a blank (the negative and zero forms).
        const QTableWidgetItem* it = g->item(row, col);
        return it ? it->text().trimmed() : QString();
    }
    static QStringList Row(const QTableWidget* g, int row)
    {
        QStringList r;
        for (int c = 0; c < g->columnCount(); ++c)
            r << Cell(g, c, row);
        return r;
    }
    // Types a value into a number box and leaves it.
    static void Type(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        CheckEditNow(e);
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A window with PCE in "2019 Q1" on "Plume Axis"; velocity per year,
    // retardation off, V typed.
    template <class Form>
    void Prepare(Form* w, const QString& v)
    {
        Select(w->StnTemplateComboBox, "Plume Axis");
        w->AddBtn->click();
        Select(w->ChemicalComboBox, "PCE");
        Select(w->EventComboBox, "2019 Q1");
        w->PageControl->setCurrentWidget(w->Pg_Velocity);
        Select(w->vInputTimeUnitsComboBox, "per year");
        w->RetardationCheckBox->click();
        Type(w->vVelocityEditBox, v);
    }
    void Wells(TFO_RateForm* w, const QString& a, const QString& b)
    {
        w->PageControl->setCurrentWidget(w->Pg_WellPairs);
        Select(w->WellAComboBox, a);
        Select(w->WellBComboBox, b);
    }
};

// The four chart windows: the trend windows' commands too.
class FourChartWindowsTest : public RateWindowTest {
protected:
    void SetUp() override
    {
        RateWindowTest::SetUp();
        if (IsSkipped())
            return;
        RegisterTrendsCvsXCommands();
        RegisterTrendsCvsTCommands();
    }
    void TearDown() override
    {
        analyses_test::CloseChartWindow(TrendsCvsXForm, TChildKind::CvsX);
        analyses_test::CloseChartWindow(TrendsCvsTForm, TChildKind::CvsT);
        UnregisterCommand("TrendsCvsXFormOpen");
        UnregisterCommand("TrendsCvsTFormOpen");
        RateWindowTest::TearDown();
    }
};

} // namespace rates_test
