// The FENMAR stand-in run on its own, in a scratch model run folder whose link
// file HEXLAR writes: the files it leaves, its scheme and its error stops.
#include "RunFiles.h"

#include "cio/Records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <cmath>
#include <functional>
#include <sstream>

using namespace runfiles;

namespace {

// A folder with the run files of `run`, FENMAR.RDB and the link file.
std::string prepare(const std::string& name, const ModelRun& run)
{
    const std::string dir = scratch(name);
    writeModelRun(dir, run);
    copyFile(sourceDir() + "/data/runs/FENMAR/FENMAR.RDB", dir + "/FENMAR.RDB");
    std::string out;
    EXPECT_EQ(runIn(dir, "HEXLAR", "", out), 0) << out;
    return dir;
}

int runFenmar(const std::string& dir, std::string& out)
{
    return runIn(dir, "FENMAR", readFile(dir + "/FENMAR.IN"), out);
}

struct UcnState {
    std::int32_t ntrans = 0, kstp = 0, kper = 0, nc = 0, nr = 0, ilay = 0, id = 0;
    float time = 0;
    std::string text;
    std::vector<float> conc;
    std::vector<std::int32_t> zone;
    std::vector<float> zoneValue;
};

// Reads every header and array record pair of a concentration file.
std::vector<UcnState> readUcn(const std::string& path, int ncol, int nsol)
{
    cio::RecordReader r;
    EXPECT_TRUE(r.open(path));
    std::vector<UcnState> out;
    for (int rec = 0;; ++rec) {
        cio::IoStat st = r.next();
        if (st == cio::IoStat::End)
            break;
        EXPECT_EQ(st, cio::IoStat::Ok);
        if (st != cio::IoStat::Ok)
            break;
        UcnState s;
        EXPECT_EQ(r.size(), 48u);
        r.getInt(s.ntrans), r.getInt(s.kstp), r.getInt(s.kper), r.getFloat(s.time), r.getChars(s.text, 16);
        r.getInt(s.nc), r.getInt(s.nr), r.getInt(s.ilay), r.getInt(s.id);
        EXPECT_EQ(r.next(), cio::IoStat::Ok);
        const bool first = (out.size() % std::size_t(nsol)) == 0;
        EXPECT_EQ(r.size(), std::size_t(ncol) * (first ? 12 : 4));
        for (int j = 0; j < ncol; ++j) {
            float c = 0, zv = 0;
            std::int32_t z = 0;
            r.getFloat(c);
            s.conc.push_back(c);
            if (first) {
                r.getInt(z), r.getFloat(zv);
                s.zone.push_back(z), s.zoneValue.push_back(zv);
            }
        }
        out.push_back(s);
    }
    return out;
}

std::vector<double> lastMasLine(const std::string& dir)
{
    std::vector<std::string> mas = lines(readFile(dir + "/FENMAR.MAS"));
    return mas.empty() ? std::vector<double>{} : numbers(mas.back());
}

// Parent with a source, decaying into a daughter (no source) and releasing a
// halogen product.
ModelRun chainRun()
{
    ModelRun run;
    run.ncol = 20;
    run.length = 200;
    run.velocity = 0.5;
    run.dispersivity = 10;
    run.simulationTime = 200;
    run.timeStep = 1;
    run.saveTimes = {200, 50, 100};  // as listed, not sorted
    run.obsBlocks = {3, 7};          // read, no observation file written
    run.primaries = 2;
    Solute pce{"PCE", 165.83, 265, 100, true, -0.01, false, 2, 3};
    Solute tce{"TCE", 131.39, 94, 0, true, -0.005, false, 0, 3};
    Solute cl{"Chloride", 35.45, 0, 0};
    run.solutes = {pce, tce, cl};
    return run;
}

} // namespace

TEST(Fenmar, LeavesOneStatePerSaveTimeAndTheFilesThePostProcessorReads)
{
    ModelRun run = chainRun();
    const std::string dir = prepare("layout", run);
    std::string out;
    ASSERT_EQ(runFenmar(dir, out), 0) << out;

    // Concentration file: the states of the save times in increasing order, the
    // time as read, three species each, the first with a zone per cell.
    std::vector<UcnState> ucn = readUcn(dir + "/FENMAR.UCN", run.ncol, 3);
    ASSERT_EQ(ucn.size(), 9u);
    const float times[] = {50, 100, 200};
    for (std::size_t k = 0; k < ucn.size(); ++k) {
        const UcnState& s = ucn[k];
        EXPECT_EQ(s.time, times[k / 3]) << k;
        EXPECT_EQ(s.id, int(k % 3) + 1);
        EXPECT_EQ(s.text, "CONCENTRATION   ");
        EXPECT_EQ(s.nc, run.ncol);
        EXPECT_EQ(s.nr, 1);
        EXPECT_EQ(s.ilay, 1);
        EXPECT_EQ(s.kstp, 1);
        EXPECT_EQ(s.kper, 1);
        EXPECT_GT(s.ntrans, 0);
        if (k >= 3) {
            EXPECT_GT(s.ntrans, ucn[k - 3].ntrans);
        }
        if (k % 3 == 0) {
            EXPECT_TRUE(std::all_of(s.zone.begin(), s.zone.end(), [](int z) { return z == -1; }));
            EXPECT_TRUE(std::all_of(s.zoneValue.begin(), s.zoneValue.end(), [](float z) { return z == 0; }));
        }
    }
    // The source cell is held; the daughter and the halogen are made downstream.
    const UcnState& pce = ucn[6];
    const UcnState& tce = ucn[7];
    const UcnState& cl = ucn[8];
    EXPECT_FLOAT_EQ(pce.conc[0], 100);
    EXPECT_GT(tce.conc[5], 0.1);
    EXPECT_GT(cl.conc[5], 0.1);
    for (int j = 0; j < run.ncol; ++j) {
        EXPECT_GE(tce.conc[j], 0);
        EXPECT_GE(cl.conc[j], 0);
    }

    // Grid configuration: sizes, cell widths, solute ids in run order, an empty
    // acceptor record and the inactive value.
    std::vector<std::string> cnf = lines(readFile(dir + "/FENMAR.CNF"));
    ASSERT_GE(cnf.size(), 5u);
    EXPECT_EQ(numbers(cnf[0]), (std::vector<double>{1, 1, 20, 3, 0, 0}));
    EXPECT_EQ(cnf[cnf.size() - 3], " 1 2 3");
    EXPECT_EQ(cnf[cnf.size() - 2], "");
    ASSERT_EQ(numbers(cnf.back()).size(), 1u);
    EXPECT_EQ(float(numbers(cnf.back())[0]), -999.99f);
    std::vector<double> delr;
    for (std::size_t l = 1; l < cnf.size() && delr.size() < 20; ++l)
        for (double v : numbers(cnf[l]))
            delr.push_back(v);
    EXPECT_EQ(delr, std::vector<double>(20, 10.0));

    // Mass balance: the last line holds the end time and one discrepancy per species.
    std::vector<double> mas = lastMasLine(dir);
    ASSERT_EQ(mas.size(), 4u);
    EXPECT_DOUBLE_EQ(mas[0], 200);
    for (int s = 1; s <= 3; ++s)
        EXPECT_LT(std::fabs(mas[s]), 1e-6);

    // The listing names what was read and the states saved.
    const std::string txt = readFile(dir + "/FENMAR.TXT");
    EXPECT_NE(txt.find("FENMAR.RDB: 6 REACTION(S)"), std::string::npos);
    EXPECT_NE(txt.find("CONCENTRATIONS SAVED AT TIME"), std::string::npos);
}

// Parent and daughter both held at the source, each decaying: at steady state
// the daughter follows A exp(kp x) + (Cd0 - A) exp(kd x) with
// A = y lp C0 / (ld - lp) and y the ratio of the molecular weights.
TEST(Fenmar, SequentialDecayReachesTheAnalyticalSteadyState)
{
    ModelRun run;
    run.ncol = 120;
    run.length = 120;
    run.velocity = 0.2;
    run.dispersivity = 4;
    run.simulationTime = 6000;
    run.timeStep = 10;
    run.saveTimes = {6000};
    run.primaries = 2;
    Solute parent{"PCE", 165.83, 0, 50, true, -0.004, false, 2, 0};
    Solute daughter{"TCE", 131.39, 0, 5, true, -0.001, false, 0, 0};
    run.solutes = {parent, daughter};
    const std::string dir = prepare("sequential", run);
    std::string out;
    ASSERT_EQ(runFenmar(dir, out), 0) << out;

    std::vector<UcnState> ucn = readUcn(dir + "/FENMAR.UCN", run.ncol, 2);
    ASSERT_EQ(ucn.size(), 2u);
    const double v = run.velocity, D = run.dispersivity * v, lp = 0.004, ld = 0.001;
    auto k = [&](double l) { return v / (2 * D) * (1 - std::sqrt(1 + 4 * l * D / (v * v))); };
    const double y = 131.39 / 165.83, A = y * lp * 50 / (ld - lp);
    for (int j = 0; j < 80; ++j) {
        const double x = j;  // from the centre of the source cell
        const double cp = 50 * std::exp(k(lp) * x);
        const double cd = A * std::exp(k(lp) * x) + (5 - A) * std::exp(k(ld) * x);
        EXPECT_NEAR(ucn[0].conc[j], cp, 0.01 * cp) << "parent, cell " << j + 1;
        EXPECT_NEAR(ucn[1].conc[j], cd, 0.01 * cd) << "daughter, cell " << j + 1;
    }
}

// No dispersion: advection is taken upstream; the profile stays between 0 and
// the source value, never rises downstream, and the front sits where v t puts it.
TEST(Fenmar, PureAdvectionStaysMonotoneAndBounded)
{
    ModelRun run;
    run.ncol = 100;
    run.length = 100;
    run.velocity = 1;
    run.dispersivity = 0;
    run.simulationTime = 50;
    run.timeStep = 100;  // larger than the scheme allows: the scheme takes its own
    run.saveTimes = {50};
    Solute s{"Tracer", 0, 0, 1};
    run.solutes = {s};
    const std::string dir = prepare("advection", run);
    std::string out;
    ASSERT_EQ(runFenmar(dir, out), 0) << out;
    std::vector<UcnState> ucn = readUcn(dir + "/FENMAR.UCN", run.ncol, 1);
    ASSERT_EQ(ucn.size(), 1u);
    const std::vector<float>& c = ucn[0].conc;
    for (int j = 0; j < run.ncol; ++j) {
        EXPECT_GE(c[j], 0.0f);
        EXPECT_LE(c[j], 1.0f);
        if (j > 0) {
            EXPECT_LE(c[j], c[j - 1]) << "cell " << j + 1;
        }
    }
    EXPECT_GT(c[30], 0.9);
    EXPECT_LT(c[70], 0.1);
    EXPECT_LT(std::fabs(lastMasLine(dir).at(1)), 1e-6);
}

// After the source off time the source cell is no longer held; a model of one
// cell (no face flow in the link file) runs as well.
TEST(Fenmar, SourceOffTimeAndOneCellModel)
{
    ModelRun run;
    run.ncol = 10;
    run.length = 100;
    run.simulationTime = 400;
    run.saveTimes = {100, 400};
    Solute s{"Tracer", 0, 0, 10};
    s.sourceOffTime = 100;
    run.solutes = {s};
    std::string dir = prepare("offtime", run);
    std::string out;
    ASSERT_EQ(runFenmar(dir, out), 0) << out;
    std::vector<UcnState> ucn = readUcn(dir + "/FENMAR.UCN", run.ncol, 1);
    ASSERT_EQ(ucn.size(), 2u);
    EXPECT_FLOAT_EQ(ucn[0].conc[0], 10);
    EXPECT_LT(ucn[1].conc[0], 5);
    EXPECT_LT(std::fabs(lastMasLine(dir).at(1)), 1e-6);

    // Files with plain line feeds and names in another case are read the same.
    run.ncol = 1;
    dir = prepare("onecell", run);
    for (const char* name : {"FENMAR.BTN", "FENMAR.RCT", "FENMAR.RDB"}) {
        std::string text = readFile(dir + "/" + name);
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        std::remove((dir + "/" + name).c_str());
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower(c)); });
        writeFile(dir + "/" + lower, text);
    }
    ASSERT_EQ(runFenmar(dir, out), 0) << out;
    ucn = readUcn(dir + "/FENMAR.UCN", 1, 1);
    ASSERT_EQ(ucn.size(), 2u);
    EXPECT_FLOAT_EQ(ucn[0].conc[0], 10);
}

// The save and mass-balance flags of the basic transport file switch the
// concentration and mass-balance files off.
TEST(Fenmar, SaveFlagsSwitchOutputFilesOff)
{
    ModelRun run;
    run.ncol = 10;
    run.saveTimes = {100};
    run.solutes = {Solute{"Tracer", 0, 0, 1}};
    const std::string dir = prepare("flags", run);
    std::vector<std::string> btn = lines(readFile(dir + "/FENMAR.BTN"));
    std::string text;
    for (std::string& l : btn) {
        if (l == "         T")
            l = "         F";  // CHKMAS
        else if (l.size() == 50 && l.substr(40) == "         T")
            l = l.substr(0, 40) + "         F";  // SAVUCN
        text += l + "\r\n";
    }
    writeFile(dir + "/FENMAR.BTN", text);
    std::string out;
    ASSERT_EQ(runFenmar(dir, out), 0) << out;
    EXPECT_FALSE(std::ifstream(dir + "/FENMAR.UCN").good());
    EXPECT_FALSE(std::ifstream(dir + "/FENMAR.MAS").good());
    EXPECT_TRUE(std::ifstream(dir + "/FENMAR.CNF").good());
}

// Every fault ends the run with a message and a non-zero status before any
// output file is written.
TEST(Fenmar, FaultsStopTheRunWithAMessage)
{
    auto replaceLine = [](const std::string& file, int index, const std::string& text) {
        std::vector<std::string> ls = lines(readFile(file));
        ls.at(index) = text;
        std::string t;
        for (const std::string& l : ls)
            t += l + "\r\n";
        writeFile(file, t);
    };
    struct Case {
        const char* name;
        std::function<void(ModelRun&)> edit;              // before the files are written
        std::function<void(const std::string&)> damage;   // after
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no-rdb", nullptr, [](const std::string& d) { std::remove((d + "/FENMAR.RDB").c_str()); }, 1,
         "FENMAR.RDB cannot be found"},
        {"no-btn", nullptr, [](const std::string& d) { std::remove((d + "/FENMAR.BTN").c_str()); }, 1,
         "basic transport file FENMAR.BTN cannot be found"},
        {"two-rows", nullptr,
         [&](const std::string& d) {
             replaceLine(d + "/FENMAR.BTN", 2, fixedInt(1, 10) + fixedInt(2, 10) + fixedInt(20, 10) + fixedInt(1, 10));
         },
         1, "one row of one layer"},
        {"link-size", nullptr,
         [&](const std::string& d) {
             replaceLine(d + "/HEXLAR.IN", 0, fixedInt(19, 10) + fixedInt(1, 10));
             std::string o;
             runIn(d, "HEXLAR", "", o);
         },
         1, "the model has     20 columns"},
        {"package-off", nullptr, [&](const std::string& d) { replaceLine(d + "/FENMAR.BTN", 4, " T F T T F F F F F F"); },
         1, "must switch on advection, dispersion"},
        {"late-save", [](ModelRun& r) { r.saveTimes = {50, 250}; }, nullptr, 1,
         "beyond the simulation time"},
        {"short-answers", nullptr,
         [&](const std::string& d) { writeFile(d + "/FENMAR.IN", "FENMAR.TXT\r\nFENMAR.BTN\r\n"); }, 1,
         "Standard input ended"},
        {"growth", [](ModelRun& r) { r.solutes[0].rate = 0.01; }, nullptr, 1, "must not be negative"},
        {"source-type", nullptr,
         [&](const std::string& d) {
             replaceLine(d + "/FENMAR.SSM", 3, fixedInt(1, 10) + fixedInt(1, 10) + fixedInt(1, 10) +
                                                   fixedReal(10, 5) + fixedInt(2, 10));
         },
         1, "only constant-concentration sources"},
        {"bad-number", nullptr, [&](const std::string& d) { replaceLine(d + "/FENMAR.ADV", 0, "     minus"); }, 2,
         "FENMAR.ADV"},
        {"negative-count", nullptr, [&](const std::string& d) { replaceLine(d + "/FENMAR.SSM", 2, fixedInt(-3, 10)); },
         1, "NSS =        -3 is outside 0 to MXSS =      1000 (FENMAR.SSM, line 3)."},
        // Reals beyond a single-precision value, refused with the file, line and text.
        {"dsp-beyond-reals", nullptr,
         [&](const std::string& d) { replaceLine(d + "/FENMAR.DSP", 1, fixedInt(0, 10) + "      1e39"); }, 2,
         "FENMAR.DSP\", line 2: invalid array control record for H. TRANS./LONG. DISP., real number out of range "
         "\"      1e39\""},
        {"source-beyond-reals", nullptr,
         [&](const std::string& d) {
             replaceLine(d + "/FENMAR.SSM", 3, fixedInt(1, 10) + fixedInt(1, 10) + fixedInt(1, 10) + "      1e39" +
                                                   fixedInt(-1, 10));
         },
         2, "FENMAR.SSM\", line 4: real number out of range \"      1e39\""},
        {"weight-beyond-reals", nullptr,
         [&](const std::string& d) {
             replaceLine(d + "/FENMAR.SDB", 0, "    1    1" + fixedText("Tracer", 20) + "      1e39" + fixedReal(10, 0));
         },
         2, "FENMAR.SDB\", line 1: real number out of range \"      1e39\""},
        {"redox-id-beyond-integers", nullptr,
         [&](const std::string& d) {
             std::vector<std::string> ls = lines(readFile(d + "/FENMAR.RDB"));
             ls.at(0).replace(0, 10, "9999999999");
             std::string t;
             for (const std::string& l : ls)
                 t += l + "\r\n";
             writeFile(d + "/FENMAR.RDB", t);
         },
         2, "FENMAR.RDB\", line 1: integer out of range \"9999999999\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRun run;
        run.ncol = 20;
        run.simulationTime = 200;
        run.saveTimes = {100};
        Solute s{"Tracer", 0, 0, 1, true, -0.01};
        run.solutes = {s};
        if (c.edit)
            c.edit(run);
        const std::string dir = prepare(std::string("fault-") + c.name, run);
        if (c.damage)
            c.damage(dir);
        std::string out;
        EXPECT_EQ(runFenmar(dir, out), c.status) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_FALSE(std::ifstream(dir + "/FENMAR.UCN").good());
        EXPECT_FALSE(std::ifstream(dir + "/FENMAR.MAS").good());
    }
}

// A listing the disk refuses (the full device takes nothing; the last lines
// are only written at the end) ends a finished run with the write error and a
// non-zero status, not with the end message.
TEST(Fenmar, ListingThatCannotBeWrittenEndsTheRunWithTheWriteError)
{
    ASSERT_EQ(std::ifstream("/dev/full").good(), true) << "no /dev/full on this machine";
    ModelRun run;
    run.ncol = 10;
    run.saveTimes = {100};
    run.solutes = {Solute{"Tracer", 0, 0, 1}};
    const std::string dir = prepare("full-listing", run);
    std::vector<std::string> answers = lines(readFile(dir + "/FENMAR.IN"));
    ASSERT_EQ(answers.at(0), "FENMAR.TXT");
    answers[0] = "/dev/full";
    std::string in;
    for (const std::string& a : answers)
        in += a + "\r\n";
    std::string out;
    EXPECT_EQ(runIn(dir, "FENMAR", in, out), 2) << out;
    EXPECT_NE(out.find("FENMAR: write error on \"/dev/full\""), std::string::npos) << out;
    EXPECT_EQ(out.find("Transport simulated"), std::string::npos) << out;
}
