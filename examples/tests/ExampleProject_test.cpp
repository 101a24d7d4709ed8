// The generated example project: it opens through Project > Open without a
// message, holds the stated stations, chemicals and events, reads back its
// concentrations (non-detects included), keeps its association lists, sort
// keys and template positions as the editors keep them, and its base map
// converts with dxf_2_bin.
#include "CaseFile.h"
#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProgramFolder.h"
#include "ProjectOpen.h"
#include "ProjectUtils.h"
#include "Registry.h"
#include "ScriptedDialogs.h"
#include "SiteMapForm.h"
#include "SiteMapView.h"

#include "ExampleTestSupport.h"

#include <Scratch.h>
#include <DbfTable.h>
#include <crellin.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace {

using example_test::ExampleSiteTest;

// The project file name the generator is expected to write into its output folder, or to leave out
// of it when it refuses to run.
const QString kPrj = QStringLiteral("AttenuationSite.prj");

// One table read fully into memory: each row maps a field name to its value as text, kept in the
// order the table yields them.
struct TRows {
    std::vector<std::map<std::string, std::string>> Rows;
};

// Opens the table `name` inside `folder`, walks it from first() until eof() and copies every field
// through getString(). The caller gets plain strings, so numbers and logicals are compared as the
// DBF layer formats them.
TRows ReadTable(const QString& folder, const QString& name)
{
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName(name.toStdString());
    t.open();
    TRows r;
    for (t.first(); !t.eof(); t.next()) {
        std::map<std::string, std::string> row;
        for (const auto& f : t.fields())
            row[f.name] = t.getString(f.name);
        r.Rows.push_back(row);
    }
    t.close();
    return r;
}

// Maps each row's ID_FLD to its ASSOC_ID text. If an id appears twice, the later row overwrites
// the earlier one. at() throws if either field is absent from the table.
std::map<std::string, std::string> AssocLists(const QString& folder, const QString& table)
{
    std::map<std::string, std::string> out;
    for (const auto& row : ReadTable(folder, table).Rows)
        out[row.at("ID_FLD")] = row.at("ASSOC_ID");
    return out;
}

// Strips the zero padding of a numeric id, so "00005" becomes "5" and "00010" becomes "10". These
// are the forms the association lists hold between dots.
std::string Plain(const QString& id)
{
    return QString::number(id.toInt()).toStdString();
}

// Each test gets its own scratch copy of the site through SetUpSite. The main window is shown
// before any test body runs.
class ExampleProjectTest : public ExampleSiteTest {
protected:
    void SetUp() override
    {
        SetUpSite("example_");
        mainForm->show();
    }
};

TEST_F(ExampleProjectTest, OpensWithoutMessageWithTheStatedCounts)
{
    OpenSite();
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(MainForm->PanelText(0), "Attenuation Site");
    EXPECT_EQ(StationCount, 20);
    EXPECT_EQ(ChemicalCount, 19);
    EXPECT_EQ(ChemRoundCount, 10);
    EXPECT_EQ(StnTemplateCount, 3);
    EXPECT_EQ(RegionCount, 1);
    EXPECT_EQ(MCLGroupCount, 1);
    EXPECT_EQ(CoordSysCount, 1);
    EXPECT_EQ(ProjectCoordUnitID, "00022");
    EXPECT_EQ(ReadTable(proj, "RND_GWE.dbf").Rows.size(), 7u);
    EXPECT_EQ(ReadTable(proj, "TMP_CHEM.dbf").Rows.size(), 2u);
    EXPECT_EQ(ReadTable(proj, "TMP_FLWP.dbf").Rows.size(), 1u);
    // The chemicals are linked to CHEMbase and loaded with their properties.
    const int pce = GetProjectChemicalIndex(GetProjectChemIDFromGlobalID("00013"));
    // The lookups below index ProjChemName and ProjChemMW with this index, so a non-positive one
    // stops the test before those reads.
    ASSERT_GT(pce, 0);
    EXPECT_EQ(ProjChemName[pce], "PCE");
    EXPECT_NEAR(ProjChemMW[pce], 165.82, 0.01);
    EXPECT_EQ(GetProjectChemIDFromGlobalID("00052"), "00006"); // chloride
    EXPECT_TRUE(IsChemicalAProperty(GetProjectChemIDFromGlobalID("00079")));
    bool found = false;
    QString conc, unit;
    // The MCL comes back through the reference arguments: `found` says whether one exists, and
    // conc and unit hold its text.
    GetChemicalMCL(GetProjectChemIDFromGlobalID("00018"), found, conc, unit);
    EXPECT_TRUE(found);
    EXPECT_EQ(conc, "2");
    EXPECT_EQ(unit, "00011");
}

TEST_F(ExampleProjectTest, ReadsBackConcentrationsAndNonDetects)
{
    OpenSite();
    ASSERT_TRUE(SiteMapFormIsOpen);
    // Zero-padded project station ids, named after the wells they stand for in the comments below.
    const QString mw1 = "00001", mw2 = "00002", mw9 = "00009", mw20 = "00020";
    const QString pce = GetProjectChemIDFromGlobalID("00013"), vc = GetProjectChemIDFromGlobalID("00018"),
                  br = GetProjectChemIDFromGlobalID("00047"), orp = GetProjectChemIDFromGlobalID("00079");
    // Upgradient: no solvents, no tracer.
    EXPECT_EQ(GetStationConcInRound(mw1, pce, "00001", "00011"), "<1");
    // The same non-detect read with 00010 as the fourth argument in place of 00011 returns a value
    // a thousandth as large: "<1" becomes "<0.001".
    EXPECT_EQ(GetStationConcInRound(mw1, pce, "00001", "00010"), "<0.001");
    EXPECT_EQ(GetStationConcInRound(mw1, vc, "00003", "00011"), "<0.5");
    EXPECT_EQ(GetStationConcInRound(mw1, br, "00001", "00010"), "<0.05");
    // The source well: 40000 ug/L within the noise, weakening with time.
    const double first = GetStationConcInRound(mw2, pce, "00001", "00011").toDouble();
    const double last = GetStationConcInRound(mw2, pce, "00010", "00011").toDouble();
    EXPECT_NEAR(first, 40000, 40000 * 0.2);
    // The log ratio is checked rather than the ratio. For example, -0.15 x 5.25 = -0.7875 means
    // last is about e^-0.7875, roughly 0.455 of first. The 0.2 tolerance is in log units.
    EXPECT_NEAR(std::log(last / first), -0.15 * 5.25, 0.2);
    // A field parameter is stored as measured, negative values included.
    std::string orpText;
    // The raw event table is scanned instead of calling GetStationConcInRound, so the check sees
    // the stored text. If no row matches, orpText stays empty and std::stod throws.
    for (const auto& r : ReadTable(proj, "RNC00001.dbf").Rows)
        if (r.at("STN_ID") == "00002" && r.at("CHEM_ID") == orp.toStdString())
            orpText = r.at("CONC");
    EXPECT_LT(std::stod(orpText), -100);
    // Down the axis the parent falls and vinyl chloride builds up.
    EXPECT_LT(GetStationConcInRound(mw9, pce, "00001", "00011").toDouble(), 400);
    EXPECT_GT(GetStationConcInRound(mw9, vc, "00001", "00011").toDouble(), 1000);
    // MW-20 was first sampled in the fifth event.
    EXPECT_EQ(GetStationConcInRound(mw20, pce, "00004", "00011"), "");
    EXPECT_FALSE(GetStationConcInRound(mw20, pce, "00005", "00011").isEmpty());
}

// Every list and key the editors keep beside the data agrees with the data.
TEST_F(ExampleProjectTest, SideRowsAreThoseTheEditorsWrite)
{
    // These hold the dot lists the editors store per station and per chemical. The loops below
    // rebuild the same lists from the event tables themselves.
    const auto stnRNC = AssocLists(proj, "StnA_RNC.dbf"), chmRNC = AssocLists(proj, "ChmA_RNC.dbf");
    const auto stnRNG = AssocLists(proj, "StnA_RNG.dbf");
    // Each set collects the Plain event numbers in which a station or chemical has at least one
    // row.
    std::map<std::string, std::set<std::string>> stnEvents, chmEvents, stnGW;
    // Every chemistry event owns a table named RNC plus its RNC_ID, for example RNC00001.dbf.
    for (const auto& ev : ReadTable(proj, "RND_CHEM.dbf").Rows) {
        const QString id = QString::fromStdString(ev.at("RNC_ID"));
        for (const auto& row : ReadTable(proj, "RNC" + id + ".dbf").Rows) {
            stnEvents[row.at("STN_ID")].insert(Plain(id));
            chmEvents[row.at("CHEM_ID")].insert(Plain(id));
            QString text = QString::fromStdString(row.at("CONC"));
            bool error = false;
            // This compares zero-padded ids as strings. That matches numeric order only because
            // every id has the same width, so "00016" < "00017" holds. CheckConcString rewrites
            // `text` in place, so equality afterwards means the stored text was already in its
            // normalised form.
            if (row.at("CHEM_ID") < "00017") { // concentrations: stored as the grid normalises them
                CheckConcString(true, text, error);
                EXPECT_FALSE(error);
                EXPECT_EQ(text.toStdString(), row.at("CONC"));
            }
        }
    }
    // Groundwater-elevation events are gathered the same way, from the RNG tables listed in
    // RND_GWE.dbf.
    for (const auto& ev : ReadTable(proj, "RND_GWE.dbf").Rows)
        for (const auto& row : ReadTable(proj, "RNG" + QString::fromStdString(ev.at("RNG_ID")) + ".dbf").Rows)
            stnGW[row.at("STN_ID")].insert(Plain(QString::fromStdString(ev.at("RNG_ID"))));
    // Sorts the ids numerically so that 10 follows 9, then joins them with surrounding dots:
    // {"10","5","6"} gives ".5.6.10.". An empty set gives "", matching a station with no events.
    auto listOf = [](const std::set<std::string>& ids) {
        std::vector<int> n;
        for (const auto& s : ids)
            n.push_back(std::stoi(s));
        std::sort(n.begin(), n.end());
        std::string l = n.empty() ? "" : ".";
        for (int i : n)
            l += std::to_string(i) + ".";
        return l;
    };
    ASSERT_EQ(stnRNC.size(), 20u);
    for (const auto& [stn, list] : stnRNC) {
        // Because stnEvents is indexed with operator[], a station with no event rows yields an
        // empty set and must carry "" in its list.
        EXPECT_EQ(list, listOf(stnEvents[stn])) << stn;
        // at() throws if a station listed in StnA_RNC.dbf has no row in StnA_RNG.dbf.
        EXPECT_EQ(stnRNG.at(stn), listOf(stnGW[stn])) << stn;
    }
    EXPECT_EQ(stnRNC.at("00020"), ".5.6.7.8.9.10.");
    ASSERT_EQ(chmRNC.size(), 19u);
    for (const auto& [chem, list] : chmRNC)
        EXPECT_EQ(list, listOf(chmEvents[chem])) << chem;

    // Natural sort keys, coordinates, empty side rows.
    for (const auto& row : ReadTable(proj, "STATIONS.dbf").Rows)
        EXPECT_EQ(row.at("ALPH_ORD"), GetAlphaOrderString(QString::fromStdString(row.at("STN_NAME"))).toStdString());
    // Each stored ALPH_ORD must equal the key GetAlphaOrderString derives from the name. Stations
    // are checked the same way just above.
    for (const auto& row : ReadTable(proj, "CHEMLIST.dbf").Rows)
        EXPECT_EQ(row.at("ALPH_ORD"),
                  GetAlphaOrderString(QString::fromStdString(row.at("CHEM_SNAME"))).toStdString());
    // There is one coordinate row per station: 20, the same as the station count asserted above.
    EXPECT_EQ(ReadTable(proj, "CRD00001.dbf").Rows.size(), 20u);
    // These side tables have rows, but each row's association list must be empty.
    for (const char* t : {"StnA_GRS.dbf", "ChmA_GRC.dbf"})
        for (const auto& row : ReadTable(proj, t).Rows)
            EXPECT_EQ(row.at("ASSOC_ID"), "") << t;

    // Templates: positions 1..n and the template id in each member's list.
    struct Kind {
        // desc lists the templates, prefix names both the id field and the member tables, assoc is
        // the list table, and item is the member id field.
        const char *desc, *prefix, *assoc, *item;
    };
    for (const Kind k : {Kind{"TMP_STN.dbf", "TMS", "StnA_TMS.dbf", "Stn_ID"},
                         Kind{"TMP_CHEM.dbf", "TMC", "ChmA_TMC.dbf", "Chem_ID"},
                         Kind{"TMP_FLWP.dbf", "TMF", "StnA_TMF.dbf", "Stn_ID"}}) {
        const auto assoc = AssocLists(proj, k.assoc);
        int defaults = 0;
        for (const auto& tmpl : ReadTable(proj, k.desc).Rows) {
            // The id field name is built from the prefix, so "TMS" reads "TMS_ID".
            const std::string id = tmpl.at(std::string(k.prefix) + "_ID");
            // DEFAULT is compared as the text "True", which is the form getString returns here.
            defaults += tmpl.at("DEFAULT") == "True";
            int order = 0;
            // Members of template 00001 of kind TMS sit in TMS00001.dbf. Their ORDER_FLD must run
            // 1, 2, 3 in the order the rows are read.
            for (const auto& m : ReadTable(proj, QString(k.prefix) + QString::fromStdString(id) + ".dbf").Rows) {
                EXPECT_EQ(m.at("ORDER_FLD"), std::to_string(++order)) << k.prefix << id;
                // The search includes both dots so that template 1 cannot match inside ".11.".
                // at() also fails the test if a member has no list row at all.
                EXPECT_NE(assoc.at(m.at(k.item)).find("." + Plain(QString::fromStdString(id)) + "."),
                          std::string::npos)
                    << k.prefix << id << " " << m.at(k.item);
            }
            // Every template has at least one member.
            EXPECT_GT(order, 0);
        }
        EXPECT_EQ(defaults, 1) << k.desc;
    }
    // MCLs and the regional series.
    const auto mclList = AssocLists(proj, "ChmA_MCL.dbf");
    // Every chemical with a limit in MCL00001.dbf lists exactly group 1.
    for (const auto& row : ReadTable(proj, "MCL00001.dbf").Rows)
        EXPECT_EQ(mclList.at(row.at("CHEM_ID")), ".1.");
    const auto grrList = AssocLists(proj, "ChmA_GRR.dbf");
    // The regional series gets the same check, using GRR00001.dbf and its list table.
    for (const auto& row : ReadTable(proj, "GRR00001.dbf").Rows)
        EXPECT_EQ(grrList.at(row.at("CHEM_ID")), ".1.");
    // One DEFAULT event of each kind: the one the chooser showed last.
    for (const char* t : {"RND_CHEM.dbf", "RND_GWE.dbf", "GRP_REG.dbf"}) {
        int defaults = 0;
        for (const auto& row : ReadTable(proj, t).Rows)
            defaults += row.at("DEFAULT") == "True";
        // Exactly one event or group per table may be flagged DEFAULT.
        EXPECT_EQ(defaults, 1) << t;
    }
    // Only the project's own tables: no scratch table left behind.
    for (const char* t : {"TEMPTABL.dbf", "InsRecs.dbf", "DelRecs.dbf"})
        EXPECT_FALSE(QFile::exists(proj + "/" + t)) << t;
}

TEST_F(ExampleProjectTest, BaseMapConvertsAndFramesTheSite)
{
    QFile set(proj + "/SiteMap.set");
    ASSERT_TRUE(set.open(QIODevice::ReadOnly));
    // The settings file is split on CRLF, so each element is one stored line.
    const QStringList lines = QString::fromLatin1(set.readAll()).split("\r\n");
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(QFileInfo(lines[0]).isAbsolute());
    EXPECT_TRUE(QFile::exists(lines[0])) << lines[0].toStdString();
    EXPECT_EQ(QFileInfo(lines[0]).fileName(), "SiteBase.dxf");
    // The extents line is checked for its exact width before it is split into five fields on
    // whitespace.
    ASSERT_EQ(lines[1].size(), 65);
    const QStringList ext = lines[1].simplified().split(' ');
    ASSERT_EQ(ext.size(), 5);
    EXPECT_EQ(ext[4], "10");
    EXPECT_EQ(lines[2], "00000");
    EXPECT_EQ(lines[3], "Arial");

    // The drawing in the copied project converts on its own.
    const QString dxf = proj + "/SiteBase.dxf";
    // Removing earlier outputs means the existence checks below can only pass if this dxf_2_bin
    // call wrote them.
    QFile::remove(proj + "/SiteBase.map");
    QFile::remove(proj + "/SiteBase.ext");
    const QByteArray path = QFile::encodeName(dxf);
    EXPECT_EQ(dxf_2_bin(path.constData()), 1);
    QFile map(proj + "/SiteBase.map"), extFile(proj + "/SiteBase.ext");
    ASSERT_TRUE(map.exists());
    EXPECT_GT(map.size(), 1000);
    ASSERT_TRUE(extFile.open(QIODevice::ReadOnly));
    // The .ext file holds four numbers. The checks below read them as low x, high x, low y and
    // high y.
    const QStringList e = QString::fromLatin1(extFile.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e, (QStringList{"290.000000", "1130.000000", "90.000000", "610.000000"}));
    // The stored extents hold the drawing and every station.
    EXPECT_LE(ext[0].toDouble(), 290.0);
    EXPECT_GE(ext[1].toDouble(), 1130.0);
    for (const auto& row : ReadTable(proj, "CRD00001.dbf").Rows) {
        const double x = std::stod(row.at("CRD_FIELD1")), y = std::stod(row.at("CRD_FIELD2"));
        // The comparisons are strict, so a station lying exactly on an extent edge fails.
        EXPECT_TRUE(x > ext[0].toDouble() && x < ext[1].toDouble() && y > ext[2].toDouble() &&
                    y < ext[3].toDouble())
            << row.at("STN_ID");
    }
    // Kinds of the records: lines, circles and texts (first int of each record).
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QByteArray bytes = map.readAll();
    std::map<int, int> kinds;
    qsizetype at = 0;
    // Each pass needs at least 8 bytes left. The kind is the first 4 bytes, read in host byte
    // order. A kind-4 record also carries a length n at offset 24 that extends its fixed 56 bytes.
    while (at + 8 <= bytes.size()) {
        qint32 kind, n = 0;
        std::memcpy(&kind, bytes.constData() + at, 4);
        ++kinds[kind];
        if (kind == 4)
            std::memcpy(&n, bytes.constData() + at + 24, 4);
        const qsizetype len = kind == 0 ? 56 : kind == 2 ? 32 : kind == 4 ? 56 + n : -1;
        // Any kind other than 0, 2 or 4 gets length -1 and stops the walk here.
        ASSERT_GT(len, 0) << "unexpected record kind " << kind;
        at += len;
    }
    // The last record must end exactly at the end of the file, with no trailing bytes.
    EXPECT_EQ(at, bytes.size());
    EXPECT_GE(kinds[0], 20);
    EXPECT_EQ(kinds[2], 2);
    EXPECT_EQ(kinds[4], 8);
}

TEST_F(ExampleProjectTest, GeneratorIsRepeatableAndSparesForeignFolders)
{
    // This lambda runs the generator with stderr merged into the captured output and waits up to
    // 120 seconds. It returns the exit code and the text.
    auto run = [&](const QString& out, const QStringList& extra) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(PD_MAKE_EXAMPLE, QStringList{"--params", PD_EXAMPLE_PARAMS, "--bin", prog, "--out", out} + extra);
        EXPECT_TRUE(p.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(p.readAll());
        return std::make_pair(p.exitCode(), output);
    };
    // Turning noise off makes the stored values equal the model's, so they can be compared exactly
    // below.
    const auto [rc1, out1] = run(root + "/gen", {"--set", "noise/concentration_percent=0"});
    ASSERT_EQ(rc1, 0) << out1.toStdString();
    EXPECT_FALSE(out1.contains("message")) << out1.toStdString();
    // Noise-free values are the model's (three significant digits).
    const auto rows = ReadTable(root + "/gen", "RNC00001.dbf").Rows;
    std::map<std::pair<std::string, std::string>, std::string> conc;
    for (const auto& r : rows)
        conc[{r.at("STN_ID"), r.at("CHEM_ID")}] = r.at("CONC");
    using Key = std::pair<std::string, std::string>;
    EXPECT_EQ(conc[Key("00002", "00001")], "40000");
    EXPECT_EQ(conc[Key("00003", "00001")], "24700");
    EXPECT_EQ(conc[Key("00001", "00008")], "6.50");
    // The tracer-corrected rate of PCE along the flowpath template (MW-2 ..
    // MW-9) is the stated vc |g| = 0.53798 /yr; vc = V / R with V = 87.66 m/yr
    // and R = 1 + 155 x 1.7 x 0.001 / 0.3.
    std::map<std::string, std::pair<double, double>> xy;
    for (const auto& r : ReadTable(root + "/gen", "CRD00001.dbf").Rows)
        xy[r.at("STN_ID")] = {std::stod(r.at("CRD_FIELD1")), std::stod(r.at("CRD_FIELD2"))};
    std::vector<std::string> axis;
    for (const auto& r : ReadTable(root + "/gen", "TMF00001.dbf").Rows)
        axis.push_back(r.at("Stn_ID"));
    ASSERT_EQ(axis.size(), 8u);
    // Here vc = 87.66 / (1 + 155 x 1.7 x 0.001 / 0.3) = 87.66 / 1.8783, which is about 46.67 m/yr.
    const double vc = 87.66 / (1 + 155 * 1.7 * 0.001 / 0.3);
    for (std::size_t i = 1; i < axis.size(); ++i) {
        const std::string a = axis[i - 1], b = axis[i];
        const double x = std::hypot(xy[a].first - xy[b].first, xy[a].second - xy[b].second);
        const double ca = std::stod(conc[Key(a, "00001")]), cb = std::stod(conc[Key(b, "00001")]);
        const double ta = std::stod(conc[Key(a, "00007")]), tb = std::stod(conc[Key(b, "00007")]);
        // For each pair of neighbouring wells, x / vc is the travel time. The ratio ta / tb scales
        // the concentration drop by the tracer's drop, so when ta = tb only the decay remains in
        // the log.
        EXPECT_NEAR(-std::log(cb * (ta / tb) / ca) / (x / vc), 0.53798, 0.01) << a << " -> " << b;
    }

    // Same parameters, same project: a second run writes the build's example again.
    const auto [rc2, out2] = run(root + "/gen", {});
    ASSERT_EQ(rc2, 0) << out2.toStdString();
    for (const char* t : {"RNC00007.dbf", "RNG00003.dbf", "StnA_RNC.dbf", "GRR00001.dbf"})
        EXPECT_EQ(ReadTable(root + "/gen", t).Rows, ReadTable(proj, t).Rows) << t;

    // A folder holding other files is not replaced.
    QDir().mkpath(root + "/other");
    QFile f(root + "/other/notes.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    // The output folder already holds notes.txt, so the run must exit with 1, keep the file and
    // write no project.
    const auto [rc3, out3] = run(root + "/other", {});
    EXPECT_EQ(rc3, 1);
    EXPECT_TRUE(QFile::exists(root + "/other/notes.txt"));
    EXPECT_FALSE(QFile::exists(root + "/other/" + kPrj));

    // A fault in the parameters is named.
    const auto [rc4, out4] = run(root + "/bad", {"--set", "aquifer/hydraulic_gradient=steep"});
    EXPECT_EQ(rc4, 1);
    EXPECT_TRUE(out4.contains("hydraulic_gradient")) << out4.toStdString();
}

TEST_F(ExampleProjectTest, PrivateCopyInAFolderWithAPointAndABlank)
{
    // Only the folder: the build's parameters and program folder are the defaults.
    const QString out = root + "/my.projects/Site A";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The only argument is the output folder, whose path contains both a point and a blank.
    p.start(PD_MAKE_EXAMPLE, QStringList{out});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(p.readAll());
    ASSERT_EQ(p.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(QFile::exists(out + "/" + kPrj));
    // The base map named in SiteMap.set is the copy's own, converted beside it.
    QFile set(out + "/SiteMap.set");
    ASSERT_TRUE(set.open(QIODevice::ReadOnly));
    // Only the first line is read, and trimmed() drops its CRLF before the comparison.
    const QString baseMap = QString::fromLatin1(set.readLine()).trimmed();
    EXPECT_EQ(baseMap, out + "/SiteBase.dxf");
    for (const char* ext : {".dxf", ".ext", ".map"})
        EXPECT_TRUE(pd::fileExistsNoCase((out + "/SiteBase" + ext).toStdString())) << ext;

    // The copy opens with its own base map.
    {
        // The dialog script lives only inside this block, so its answers and recorded texts cover
        // just the open.
        pd::ScriptedDialogs dlg;
        dlg.expectFile(out + "/" + kPrj);
        PM_OpenClick(false);
        EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
    }
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_TRUE(SiteMapBaseMapValid);
    EXPECT_EQ(SiteMapBaseMapFile, out + "/SiteBase.dxf");
}

} // namespace

// The project window is opened on the copied site and its map view is grabbed after the layout is
// given a fixed size.
TEST_F(ExampleProjectTest, ProjectWindowDrawsTheStationsOverTheBaseMap)
{
    OpenSite();
    ASSERT_TRUE(SiteMapFormIsOpen);
    ASSERT_NE(SiteMapForm, nullptr);
    ASSERT_NE(SiteMapForm->MapView, nullptr);
    EXPECT_TRUE(SiteMapBaseMapValid);
    EXPECT_FALSE(SiteMapForm->MapView->BaseMap().IsEmpty()) << "the converted drawing is loaded";

    mainForm->resize(1200, 800);
    SiteMapForm->MapView->parentWidget()->resize(1000, 700);
    // Pending resize and layout events are processed before the grab, so the image shows the new
    // sizes.
    QCoreApplication::processEvents();
    QImage image = mainForm->grab().toImage();
    // The image is written to the parent of root, outside the folder that SetUpSite clears at the
    // start of each test.
    image.save(root + "/../example_project_window.png");
    // Something besides the background is drawn inside the map.
    const QImage map = SiteMapForm->MapView->grab().toImage();
    std::set<QRgb> colours;
    // Sampling every third pixel in both directions is enough to find three distinct colours in a
    // drawn map.
    for (int y = 0; y < map.height(); y += 3)
        for (int x = 0; x < map.width(); x += 3)
            colours.insert(map.pixel(x, y));
    EXPECT_GE(colours.size(), 3u);
}
