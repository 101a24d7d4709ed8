"""Times contourpy on the grids written by contour_bench and prints, per level,
contour's times beside it: the whole program, the tracing with its line file,
and the tracing alone, each with its time over contourpy's."""

import json
import sys
import time

import numpy as np
import contourpy


def time_contourpy(path, n, levels, repeats=20):
    z = np.fromfile(path, dtype=np.float32).reshape(n, n).astype(np.float64)
    x = np.arange(n, dtype=np.float64) * 10.0
    y = np.arange(n, dtype=np.float64) * 10.0
    best = float("inf")
    points = 0
    for _ in range(repeats):
        start = time.perf_counter()
        gen = contourpy.contour_generator(x, y, z, name="serial", line_type="Separate")
        lines = [gen.lines(level) for level in levels]
        elapsed = time.perf_counter() - start
        best = min(best, elapsed)
        points = sum(len(seg) for lvl in lines for seg in lvl)
    return best / len(levels), points


def main():
    grids_txt, bench_json = sys.argv[1], sys.argv[2]
    ours = {}
    with open(bench_json) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("run_type", "iteration") != "iteration":
                continue
            name, arg = b["name"].split("/")[:2]
            ours[(name, int(arg))] = b

    print(f"contourpy {contourpy.__version__} (serial); times per level in us, ratio = contour / contourpy")
    print(f"{'grid':>9} {'contourpy':>10} {'program':>9} {'ratio':>6} {'+bln':>8} {'ratio':>6} "
          f"{'tracing':>8} {'ratio':>6} {'points':>7} {'cp pts':>7}")
    with open(grids_txt) as f:
        for line in f:
            parts = line.split()
            n, path, levels = int(parts[0]), parts[1], [float(v) for v in parts[2:]]
            cp, cp_points = time_contourpy(path, n, levels)
            prog = ours[("BM_Program", n)]["s_per_level"]
            bln = ours[("BM_TraceToBln", n)]["s_per_level"]
            trace = ours[("BM_Trace", n)]
            tr = trace["s_per_level"]
            print(f"{n:>4} x {n:<3} {cp * 1e6:10.1f} {prog * 1e6:9.1f} {prog / cp:6.2f} {bln * 1e6:8.1f} "
                  f"{bln / cp:6.2f} {tr * 1e6:8.1f} {tr / cp:6.2f} {int(trace['points']):>7} {cp_points:>7}")
    print("goal: the tracing with its line file at most 2x contourpy per level on 156 x 156")


if __name__ == "__main__":
    main()
