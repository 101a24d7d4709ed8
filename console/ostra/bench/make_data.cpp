// Writes the input files of a large model run for the OSTRA throughput
// benchmark: FENMAR.SDB, FENMAR.RDB, FENMAR.CNF and FENMAR.UCN.
//   ostra_bench_data <folder> [ncol nrow nlay nsol ntimes]
// Defaults: 1000 x 100 x 1 cells, 31 solutes, 50 save times (about 660 MB).

#include "cio/Records.h"
#include "cio/TextOut.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [ncol nrow nlay nsol ntimes]\n", argv[0]);
        return 1;
    }
    const std::string dir = argv[1];
    // A missing argument takes its default, and std::atoi gives 0 for text that is not a number.
    auto arg = [&](int i, int def) { return argc > i ? std::atoi(argv[i]) : def; };
    const int ncol = arg(2, 1000), nrow = arg(3, 100), nlay = arg(4, 1), nsol = arg(5, 31),
              ntimes = arg(6, 50);
    const int ncr = ncol * nrow;
    try {
        cio::TextOut sdb;
        sdb.mustCreate(dir + "/FENMAR.SDB");
        for (int s = 1; s <= nsol; ++s) {
            char b[80];
            // Each record holds the id, a 1, the name padded on the right to 20 characters and
            // four F10.3 values, matching the "(I5,I5,A20)" start that the solute reader takes.
            std::snprintf(b, sizeof b, "%5d%5d%-20s%10.3f%10.3f%10.3f%10.3f", s, 1,
                          ("SOLUTE " + std::to_string(s)).c_str(), 1.0, 1.0, 0.0, 0.0);
            sdb.line(b);
        }
        sdb.close();
        cio::TextOut rdb;
        rdb.mustCreate(dir + "/FENMAR.RDB");
        // One two-line reaction entry, "(I10,A20)" then "(I10)", with id 5 named AEROBIC
        // RESPIRATION.
        rdb.line("         5AEROBIC RESPIRATION");
        rdb.line("         1");
        rdb.close();

        cio::TextOut cnf;
        cnf.mustCreate(dir + "/FENMAR.CNF");
        cnf.line(cio::listText(nlay, nrow, ncol, nsol, 1, 1));
        // Writes n copies of value, ten to a line, and also ends a short last line; n = 23 gives
        // lines of 10, 10 and 3 values.
        auto record = [&](std::size_t n, const char* value) {
            std::string s;
            for (std::size_t i = 0; i < n; ++i) {
                s += value;
                if (i % 10 == 9 || i + 1 == n) {
                    cnf.line(s);
                    s.clear();
                }
            }
        };
        record(ncol, " 10.0");
        record(nrow, " 10.0");
        record(std::size_t(ncr), " 100.0");
        record(std::size_t(ncr) * nlay, " 5.0");
        std::string ids;
        for (int s = 1; s <= nsol; ++s)
            ids += " " + std::to_string(s);
        cnf.line(ids);
        cnf.line(" 5");
        cnf.line(" -1.0");
        cnf.close();

        cio::RecordWriter ucn;
        ucn.mustCreate(dir + "/FENMAR.UCN");
        std::vector<float> conc(ncr);
        cio::RecordBuilder hdr, arr;
        // One header record and one array record for every save time, solute and layer, in that
        // nesting. The header holds the step numbers t, 1, 1, the time t, a 16-character label,
        // the grid size, the layer and the solute.
        for (int t = 1; t <= ntimes; ++t)
            for (int s = 1; s <= nsol; ++s)
                for (int k = 1; k <= nlay; ++k) {
                    hdr.clear();
                    hdr.i32(t).i32(1).i32(1).f32(float(t)).chars("   CONCENTRATION", 16);
                    hdr.i32(ncol).i32(nrow).i32(k).i32(s);
                    ucn.write(hdr);
                    arr.clear();
                    for (int c = 0; c < ncr; ++c)
                        conc[c] = float(t) + float(s) / 100.0f + float(c % 97) / 1000.0f;
                    // Solute 1 records hold three values per cell: the concentration, then an
                    // integer and then 0.5. The integer is 5 on every third cell, the reaction id
                    // written to FENMAR.RDB, and -1 elsewhere.
                    if (s == 1) {
                        for (int c = 0; c < ncr; ++c)
                            arr.f32(conc[c]).i32(c % 3 == 0 ? 5 : -1).f32(0.5f);
                    } else {
                        arr.f32s(conc);
                    }
                    ucn.write(arr);
                }
        ucn.close();
    } catch (const cio::IoError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
