// Time per tracking step of VESK on a 1000 x 1000 link file, against a plain
// fixed-step RK4 (Boost.Odeint) with bilinear velocity on the same field.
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

constexpr int kN = 1000;           // columns and rows
constexpr float kD = 10.0f;        // cell width
constexpr float kThk = 50.0f;      // cell thickness
constexpr float kPor = 0.3f;       // porosity
constexpr int kSteps = 36500;

// Face flows (volume per time) of a gently varying field flowing east and south.
float faceQx(int /*j*/, int i) { return 0.045f * (1.0f + 0.1f * std::sin(i / 50.0f)) * kD * kThk; }
float faceQy(int j, int /*i*/) { return 0.030f * (1.0f + 0.1f * std::cos(j / 70.0f)) * kD * kThk; }

void writeFiles(const std::string& dir, int itrack, float trktim)
{
    cio::LinkWriter w;
    w.mustCreate(dir + "/flow.ftl");
    cio::LinkHeader h;
    h.mtchd = 1;
    h.nperfl = 1;
    w.writeHeader(h);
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
    adv << "         1        1.      1000\n" << std::string(9, ' ') << itrack << "       0.5\n"
        << "      1E-5         0         0        16         2        32        1.\n";
    std::ofstream in(dir + "/VESK.in");
    in << "1005. 1005.\n" << trktim << " 1.\n0.00001\n";
}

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

// The tracking alone (adv3sv with the mover, trace lines and track file) on the
// arrays the flow model interface leaves for this field.
double trackOnly(const std::string& dir, int itrack)
{
    const std::size_t n = static_cast<std::size_t>(kN) * kN;
    std::vector<float> delr(kN, kD), delc(kN, kD), xbc(kN), ybc(kN), dz(n, kThk), zbc(n, kThk / 2), dh(n, kThk),
        pr(n, kPor), qx(n, 0.0f), qy(n, 0.0f), qz(n, 0.0f);
    std::vector<std::int32_t> ib(n, 1);
    for (int j = 0; j < kN; ++j)
        xbc[static_cast<std::size_t>(j)] = kD * (j + 0.5f);
    ybc = xbc;
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j) {
            const std::size_t c = static_cast<std::size_t>(i) * kN + j;
            if (j < kN - 1)
                qx[c] = faceQx(j, i) / (kD * kThk);
            if (i < kN - 1)
                qy[c] = faceQy(j, i) / (kD * kThk);
        }
    vesk::TrackGrid g;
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
    vesk::PD pd;
    pd.XMAX = pd.YMAX = kD * kN;
    pd.ZMAX = kThk;
    pd.UNIDX = pd.UNIDY = pd.UNIDZ = true;

    std::istringstream cin;
    std::ostringstream con;
    vesk::Io io(cin, con, dir);
    io.openOut(16, "track.lst");
    io.openOut(15, "vesk.dat");
    float xp = 0, yp = 0, zp = 0;
    std::int32_t ix = 0, iy = 0, iz = 0;
    int icomp = 0;
    const auto t0 = std::chrono::steady_clock::now();
    vesk::adv3sv(io, 16, g, 1, icomp, 1, 1, &xp, &yp, &zp, &ix, &iy, &iz, 1.0f, 15, float(kSteps), 101, 101, 1005.0f,
                 1005.0f, 1e-5f, pd, itrack);
    io.closeAll();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
    std::ifstream full(dir + "/vesk.dat");
    std::string line;
    long records = 0;
    while (std::getline(full, line))
        ++records;
    std::printf("VESK whole run, 1000 x 1000 link file: %ld track records in %.3f s\n", records, whole);

    // The tracking alone, best of five.
    double best = 1e30;
    for (int itrack : {1, 2}) {
        double t = 1e30;
        for (int rep = 0; rep < 5; ++rep)
            t = std::min(t, trackOnly(dir, itrack));
        std::printf("VESK tracking, %s step: %.3f us per step\n", itrack == 2 ? "Runge-Kutta" : "first-order",
                    t / kSteps * 1e6);
        std::fflush(stdout);
        if (itrack == 2)
            best = t / kSteps;
    }

    // Plain RK4 on the same field.
    Field field;
    double rk = 1e30;
    std::array<double, 2> end{};
    for (int rep = 0; rep < 5; ++rep) {
        std::array<double, 2> p{1005.0, 1005.0};
        const auto t0 = std::chrono::steady_clock::now();
        boost::numeric::odeint::integrate_const(boost::numeric::odeint::runge_kutta4<std::array<double, 2>>(), std::cref(field),
                                                p, 0.0, double(kSteps), 1.0);
        rk = std::min(rk, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        end = p;
    }
    std::printf("Boost.Odeint RK4, bilinear velocity: end point (%.2f, %.2f), %.3f us per step\n", end[0], end[1],
                rk / kSteps * 1e6);
    std::fflush(stdout);
    std::printf("ratio VESK (Runge-Kutta step) / Odeint RK4 per step: %.1f\n", best / (rk / kSteps));
    fs::remove_all(dir);
    return 0;
}
