// The sequential decay-rate rule on the example's chain: the five species'
// concentrations at 80 m and their total rates there (V d ln C / dx), from
// the plume model without dispersion, split back into the degradation rates
// -lambda R of the parameter file.
#include "ExampleParams.h"
#include "FO_SequentialForm.h"
#include "GeneralUtils.h"
#include "PlumeModel.h"
#include "ScriptedDialogs.h"

#include <DbfTable.h>

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// KOC and MW of a CHEMbase id from the build's program folder.
bool CHEMbaseValues(const QString& id, double& koc, double& mw)
{
    // The table is scanned row by row until G_CHEMID matches. When no row matches, koc and mw keep
    // their values and false is returned.
    pd::DbfTable t;
    t.setDatabaseName(qEnvironmentVariable("PD_BIN_DIR").toStdString());
    t.setTableName("CHB00001.dbf");
    t.open();
    bool found = false;
    for (t.first(); !t.eof() && !found; t.next()) {
        if (FieldTextTrimmed(t, "G_CHEMID") != id)
            continue;
        found = true;
        koc = FieldTextTrimmed(t, "KOC").toDouble();
        mw = FieldTextTrimmed(t, "MW").toDouble();
    }
    t.close();
    return found;
}

TEST(ExampleSequentialRates, ChainAt80Metres)
{
    example::TExampleParams params;
    params.Load(QStringLiteral(PD_EXAMPLE_PARAMS));
    const example::TParamSection& aq = params.Section("aquifer");
    example::TPlumeModel m;
    // The seepage velocity is conductivity times gradient over effective porosity, scaled by
    // 365.25.
    m.SeepageVelocity = aq.Number("hydraulic_conductivity") * aq.Number("hydraulic_gradient") /
                        aq.Number("effective_porosity") * 365.25;
    // Without dispersion, V·d ln C/dx at a point is exactly the species' own decay plus its
    // production from the parent.
    m.AlphaX = 0;
    std::vector<QString> ids;
    std::vector<double> expected;
    for (const example::TParamSection* p : params.OfType("chemical")) {
        if (p->Text("role") != QLatin1String("chain"))
            continue;
        example::TChainSpecies c;
        double koc = 0, mw = 0;
        ASSERT_TRUE(CHEMbaseValues(p->Text("id"), koc, mw)) << p->Text("id").toStdString();
        c.SourceConc = p->Number("source");
        c.Rate = p->Number("rate");
        // The retardation is 1 + Koc·bulk density·foc/total porosity. A Koc of 0 gives no sorption
        // and R = 1.
        c.Retardation =
            koc > 0 ? 1 + koc * aq.Number("bulk_density") * aq.Number("foc") / aq.Number("total_porosity") : 1;
        c.MolWeight = mw;
        m.Chain.push_back(c);
        ids.push_back(p->Text("id"));
        // The degradation rate expected back is −lambda·R for each species.
        expected.push_back(-c.Rate * c.Retardation);
    }
    ASSERT_EQ(m.Chain.size(), 5u);
    m.Prepare();

    // The process id keeps concurrent runs apart. The folder is cleared before use and removed at
    // the end.
    const QString folder = qEnvironmentVariable("PD_TEST_TMP", QDir::tempPath()) + "/sequential_" +
                           QString::number(QCoreApplication::applicationPid());
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName("SEQRATES.dbf");
    using F = pd::DbfFieldDef;
    const auto C = pd::DbfFieldType::Character;
    t.createTable({F{"TYPE", C, 15}, F{"G_CHEMID", C, 5}, F{"CHEM_SNAME", C, 15}, F{"CHEM_MW", C, 15},
                   F{"CONC", C, 15}, F{"TOTAL", C, 15}, F{"DEGRADATN", C, 15}, F{"PRODUCTN", C, 15}});
    t.open();
    const double x = 80, h = 1e-3;
    for (std::size_t i = 0; i < m.Chain.size(); ++i) {
        const double c = m.Chain1D(i, x);
        // The total rate is V times a central difference of ln C over ±1 mm around 80 m.
        const double total = m.SeepageVelocity * (std::log(m.Chain1D(i, x + h)) - std::log(m.Chain1D(i, x - h))) /
                             (2 * h);
        t.append();
        SetFieldText(t, "G_CHEMID", ids[i]);
        SetFieldText(t, "CHEM_MW", QString::number(m.Chain[i].MolWeight, 'g', 10));
        SetFieldText(t, "CONC", QString::number(c, 'g', 10));
        SetFieldText(t, "TOTAL", QString::number(total, 'g', 10));
        t.post();
    }
    pd::ScriptedDialogs dlg;   // any message fails the test
    CalculateDegradationAndProductionValues(t);
    // These are the rates the parameter file states. They are matched to 5e-4, looser than the
    // 5e-5 used against the rates computed above.
    const double stated[] = {-1.127, -0.8733, -0.36035, -0.27635, -0.1};
    std::size_t i = 0;
    // Rows are paired with species in the order they were appended, which is the chain's order.
    for (t.first(); !t.eof(); t.next(), ++i) {
        const double d = FieldTextTrimmed(t, "DEGRADATN").toDouble();
        EXPECT_NEAR(d, expected[i], 5e-5) << i;
        EXPECT_NEAR(d, stated[i], 5e-4) << i;
    }
    t.close();
    QDir(folder).removeRecursively();
}

} // namespace
