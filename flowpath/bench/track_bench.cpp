// Time per tracking step of VESK on a 1000 x 1000 link file, against a plain
// fixed-step RK4 (Boost.Odeint) with bilinear velocity on the same field: the
// step as the program takes it (trace lines and track records written) and the
// bare step of the mover.
#include "ADV.h"
#include "MAIN.h"
#include "UTL.h"

#include "cio/LinkFile.h"

// Odeint's RK4 stepper trips a false maybe-uninitialized warning in GCC 12.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/numeric/odeint.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Grid and run constants; the VESK input written below repeats kD, kThk and kPor in its constant
// records.
constexpr int kN = 1000;           // columns and rows
constexpr float kD = 10.0f;        // cell width
constexpr float kThk = 50.0f;      // cell thickness
constexpr float kPor = 0.3f;       // porosity
// Steps of 1 time unit up to kSteps, since every tracker below uses step 1 and tracking time
// kSteps.
constexpr int kSteps = 36500;

// Face flows (volume per time) of a gently varying field flowing east and south.
float faceQx(int /*j*/, int i) { return 0.045f * (1.0f + 0.1f * std::sin(i / 50.0f)) * kD * kThk; }
// faceQx varies only with the row and faceQy only with the column. So inside the grid, each cell
// passes on in x what it receives in x, and in y what it receives in y.
float faceQy(int j, int /*i*/) { return 0.030f * (1.0f + 0.1f * std::cos(j / 70.0f)) * kD * kThk; }

// The link file holds a header with one flow period and three one-layer terms. Flows out of the
// last column and the last row stay 0, so nothing crosses the grid edge.
void writeFiles(const std::string& dir, int itrack, float trktim)
{
    cio::LinkWriter w;
    w.mustCreate(dir + "/flow.ftl");
    cio::LinkHeader h;
    h.mtchd = 1;
    h.nperfl = 1;
    w.writeHeader(h);
    // Cells are stored row by row, column fastest: c = i * kN + j.
    std::vector<float> thk(static_cast<std::size_t>(kN) * kN, -111.0f), qx(thk.size(), 0.0f), qy(thk.size(), 0.0f);
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j) {
            const std::size_t c = static_cast<std::size_t>(i) * kN + j;
            if (j < kN - 1)
                qx[c] = faceQx(j, i);
            if (i < kN - 1)
                qy[c] = faceQy(j, i);
        }
    cio::LinkLabel l;
    l.ncol = kN;
    l.nrow = kN;
    l.nlay = 1;
    l.text = "THKSAT";
    w.writeTerm(l, thk);
    l.text = "QXX";
    w.writeTerm(l, qx);
    l.text = "QYY";
    w.writeTerm(l, qy);
    w.close();

    // One array control record: fields of 10, 10, 20 and 10 characters carrying the constant v and
    // its read format.
    auto ctl = [](const char* v, const char* fmt) {
        char b[64];
        std::snprintf(b, sizeof b, "%10d%10s%20s%10d\n", 0, v, fmt, 0);
        return std::string(b);
    };
    std::ofstream btn(dir + "/VESK.btn");
    btn << "QUORVANT v1.0 Simulation:  bench\nPrepared using Tarnwick V1.0\n";
    char size[64];
    std::snprintf(size, sizeof size, "%10d%10d%10d%10d\n", 1, kN, kN, 1);
    btn << size << "\n T T T T F F F F F F\n 0\n"
        << ctl("10.", "(8F10.0)") << ctl("10.", "(8F10.0)") << ctl("50.", "(8F10.0)") << ctl("50.", "(8F10.0)")
        << ctl("0.3", "(8F10.0)") << ctl("1", "(15I5)");
    std::ofstream adv(dir + "/VESK.adv");
    // Record 1 chooses scheme 1, Courant number 1 and 1000 particles. itrack follows nine blanks,
    // so it fills the 10-character field only while it is one digit.
    adv << "         1        1.      1000\n" << std::string(9, ' ') << itrack << "       0.5\n"
        << "      1E-5         0         0        16         2        32        1.\n";
    // Source (1005, 1005): column edges 1000 and 1010 place it in column 101 and row 101, the cell
    // trackBare starts from.
    std::ofstream in(dir + "/VESK.in");
    in << "1005. 1005.\n" << trktim << " 1.\n0.00001\n";
}

// The canned answers follow the order in which runVesk asks: listing, transport input, advection
// input, link file, then 'n' to printing. The timing covers the whole run.
double runVesk(const std::string& dir)
{
    std::istringstream cin("VESK.out\nVESK.btn\nVESK.adv\nflow.ftl\nn\n");
    std::ostringstream con;
    vesk::Io io(cin, con, dir);
    const auto t0 = std::chrono::steady_clock::now();
    vesk::runVesk(io);
    io.closeAll();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Cell-centre velocities and their bilinear interpolation.
struct Field {
    std::vector<float> vx, vy;
    // The velocity at a cell centre is the mean of its two face flows over the pore area kD * kThk
    // * kPor, with an edge face counting 0. In row 0 inside the grid: 0.5 * (22.5 + 22.5) / 150 =
    // 0.15.
    Field() : vx(static_cast<std::size_t>(kN) * kN), vy(vx.size())
    {
        const float area = kD * kThk * kPor;
        for (int i = 0; i < kN; ++i)
            for (int j = 0; j < kN; ++j) {
                const std::size_t c = static_cast<std::size_t>(i) * kN + j;
                const float west = j > 0 ? faceQx(j - 1, i) : 0.0f, east = j < kN - 1 ? faceQx(j, i) : 0.0f;
                const float north = i > 0 ? faceQy(j, i - 1) : 0.0f, south = i < kN - 1 ? faceQy(j, i) : 0.0f;
                vx[c] = 0.5f * (west + east) / area;
                vy[c] = 0.5f * (north + south) / area;
            }
    }
    // Odeint's system call writes the derivative dp of state p. gx puts cell j's centre at j, and
    // the clamp keeps j + 1 within kN - 1. x = 1005 gives gx = 100, which is cell 100 counted from
    // 0.
    void operator()(const std::array<double, 2>& p, std::array<double, 2>& dp, double) const
    {
        const double gx = std::clamp(p[0] / kD - 0.5, 0.0, kN - 1.000001);
        const double gy = std::clamp(p[1] / kD - 0.5, 0.0, kN - 1.000001);
        const int j = static_cast<int>(gx), i = static_cast<int>(gy);
        const double fx = gx - j, fy = gy - i;
        auto at = [&](const std::vector<float>& v, int jj, int ii) { return double(v[static_cast<std::size_t>(ii) * kN + jj]); };
        auto bil = [&](const std::vector<float>& v) {
            return (1 - fy) * ((1 - fx) * at(v, j, i) + fx * at(v, j + 1, i)) +
                   fy * ((1 - fx) * at(v, j, i + 1) + fx * at(v, j + 1, i + 1));
        };
        dp[0] = bil(vx);
        dp[1] = bil(vy);
    }
};

// The arrays the flow model interface leaves for this field.
struct TrackArrays {
    std::vector<float> delr, delc, xbc, ybc, dz, zbc, dh, pr, qx, qy, qz;
    std::vector<std::int32_t> ib;
    vesk::TrackGrid g;
    vesk::PD pd;

    TrackArrays()
    {
        const std::size_t n = static_cast<std::size_t>(kN) * kN;
        delr.assign(kN, kD);
        delc.assign(kN, kD);
        xbc.resize(kN);
        dz.assign(n, kThk);
        zbc.assign(n, kThk / 2);
        dh.assign(n, kThk);
        pr.assign(n, kPor);
        qx.assign(n, 0.0f);
        qy.assign(n, 0.0f);
        qz.assign(n, 0.0f);
        ib.assign(n, 1);
        // Centres sit at kD * (j + 0.5), so 1005 is the centre of column 101. The square grid lets
        // ybc copy xbc, and zbc is mid-thickness, 25.
        for (int j = 0; j < kN; ++j)
            xbc[static_cast<std::size_t>(j)] = kD * (j + 0.5f);
        ybc = xbc;
        for (int i = 0; i < kN; ++i)
            for (int j = 0; j < kN; ++j) {
                const std::size_t c = static_cast<std::size_t>(i) * kN + j;
                // Face flow over the face area kD * kThk: row 0 gives 22.5 / 500 = 0.045.
                if (j < kN - 1)
                    qx[c] = faceQx(j, i) / (kD * kThk);
                if (i < kN - 1)
                    qy[c] = faceQy(j, i) / (kD * kThk);
            }
        g.ncol = kN;
        g.nrow = kN;
        g.nlay = 1;
        g.icbund = ib.data();
        g.delr = delr.data();
        g.delc = delc.data();
        g.dz = dz.data();
        g.xbc = xbc.data();
        g.ybc = ybc.data();
        g.zbc = zbc.data();
        g.dh = dh.data();
        g.prsity = pr.data();
        g.qx = qx.data();
        g.qy = qy.data();
        g.qz = qz.data();
        pd.XMAX = pd.YMAX = kD * kN;
        pd.ZMAX = kThk;
        pd.UNIDX = pd.UNIDY = pd.UNIDZ = true;
    }
};

// The end point lets the two timings be checked to follow the same path.
struct Timed {
    double seconds;
    float x, y;
};

// The tracking as the program runs it (adv3sv: the mover with its trace lines
// to the listing file and the track file), its work laid out once per run as
// the program does, outside the timing.
Timed trackWithLines(TrackArrays& a, const std::string& dir, int itrack, vesk::TrackWork& work)
{
    std::istringstream cin;
    std::ostringstream con;
    vesk::Io io(cin, con, dir);
    // Units 16 and 15 are the ones passed to adv3sv below as listing and track file.
    io.openOut(16, "track.lst");
    io.openOut(15, "vesk.dat");
    float xp = 0, yp = 0, zp = 0;
    std::int32_t ix = 0, iy = 0, iz = 0;
    int icomp = 0;
    const auto t0 = std::chrono::steady_clock::now();
    // One particle (mixelm 1, mxpart 1) from cell 101, 101 at (1005, 1005), with step 1 and
    // tolerance 1e-5, the same start as the VESK.in of writeFiles.
    vesk::adv3sv(io, 16, a.g, 1, icomp, 1, 1, &xp, &yp, &zp, &ix, &iy, &iz, 1.0f, 15, float(kSteps), 101, 101, 1005.0f,
                 1005.0f, 1e-5f, a.pd, itrack, work);
    io.closeAll();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), xp, yp};
}

// The same steps of the mover without any line written.
Timed trackBare(TrackArrays& a, int itrack, vesk::TrackWork& work)
{
    // Taken before the timer starts, from the same work that trackWithLines used.
    const float* reta = work.reta(static_cast<std::int64_t>(kN) * kN);
    float p[3] = {1005.0f, 1005.0f, a.zbc[0]};
    int j = 101, i = 101, k = 1;
    const auto t0 = std::chrono::steady_clock::now();
    for (int s = 0; s < kSteps; ++s) {
        // moveParticle writes the new cell into jp, ip and kp; k is not carried forward, since the
        // grid has one layer.
        int jp = j, ip = i, kp = k;
        vesk::moveParticle(a.g, p, j, i, k, jp, ip, kp, 1.0f, reta, a.pd, itrack);
        j = jp;
        i = ip;
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), p[0], p[1]};
}

} // namespace

int main()
{
    namespace fs = std::filesystem;
    const std::string dir = (fs::temp_directory_path() / "vesk-track-bench").string();
    fs::create_directories(dir);

    // A whole VESK run, for scale: reading the link file dominates it.
    writeFiles(dir, 2, static_cast<float>(kSteps));
    const double whole = runVesk(dir);
    // runVesk's unit 15 wrote vesk.dat in dir, and each line is counted as one record.
    std::ifstream full(dir + "/vesk.dat");
    std::string line;
    long records = 0;
    while (std::getline(full, line))
        ++records;
    std::printf("VESK whole run, 1000 x 1000 link file: %ld track records in %.3f s\n", records, whole);

    // The tracking alone, best of five.
    TrackArrays arrays;
    vesk::TrackWork work;
    double withLines = 1e30, bare = 1e30;
    for (int itrack : {1, 2}) {
        Timed t{1e30, 0, 0}, b{1e30, 0, 0};
        // Best of five for each method; the two paths alternate within a repetition and share one
        // work.
        for (int rep = 0; rep < 5; ++rep) {
            const Timed r = trackWithLines(arrays, dir, itrack, work);
            if (r.seconds < t.seconds)
                t = r;
            const Timed rb = trackBare(arrays, itrack, work);
            if (rb.seconds < b.seconds)
                b = rb;
        }
        // Exact comparison: the bare loop must end on the very floats the program's track reaches,
        // or the bench fails with status 1.
        if (t.x != b.x || t.y != b.y) {
            std::fprintf(stderr, "the bare steps end at (%.2f, %.2f), the track at (%.2f, %.2f)\n", b.x, b.y, t.x, t.y);
            return 1;
        }
        const char* name = itrack == 2 ? "Runge-Kutta" : "first-order";
        std::printf("VESK tracking, %s step: %.3f us per step with trace lines and track records, %.3f us bare\n",
                    name, t.seconds / kSteps * 1e6, b.seconds / kSteps * 1e6);
        std::fflush(stdout);
        // Only the Runge-Kutta timings enter the ratios.
        if (itrack == 2) {
            withLines = t.seconds / kSteps;
            bare = b.seconds / kSteps;
        }
    }

    // Plain RK4 on the same field.
    Field field;
    double rk = 1e30;
    std::array<double, 2> end{};
    for (int rep = 0; rep < 5; ++rep) {
        std::array<double, 2> p{1005.0, 1005.0};
        const auto t0 = std::chrono::steady_clock::now();
        // Takes 36500 steps of 1 from 0, as VESK does; std::cref hands odeint the field without
        // copying its two vectors of a million floats.
        boost::numeric::odeint::integrate_const(boost::numeric::odeint::runge_kutta4<std::array<double, 2>>(), std::cref(field),
                                                p, 0.0, double(kSteps), 1.0);
        rk = std::min(rk, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        end = p;
    }
    std::printf("Boost.Odeint RK4, bilinear velocity: end point (%.2f, %.2f), %.3f us per step\n", end[0], end[1],
                rk / kSteps * 1e6);
    std::fflush(stdout);
    const double odeint = rk / kSteps;
    // Ratios of time per step, printed against their stated goals.
    std::printf("time ratio VESK Runge-Kutta step / Odeint RK4 step: %.2f with trace lines (goal <= 10), %.2f bare "
                "(goal <= 2)\n",
                withLines / odeint, bare / odeint);
    // The scratch directory is removed only on success; the failure return above leaves it in
    // place.
    fs::remove_all(dir);
    return 0;
}
