"""Times contourpy on the grids written by contour_bench and prints both timings
side by side: time per level against the node count, and their ratio."""

import json
import sys
import time

import numpy as np
import contourpy


def time_contourpy(path, n, levels, repeats=5):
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

    print(f"contourpy {contourpy.__version__} (serial), drwcon in-process; times per level")
    print(f"{'nodes':>10} {'drwcon us':>11} {'ns/node':>8} {'+bln us':>10} "
          f"{'contourpy us':>13} {'ns/node':>8} {'ratio':>7} {'points':>9} {'cp points':>10}")
    with open(grids_txt) as f:
        for line in f:
            parts = line.split()
            n, path, levels = int(parts[0]), parts[1], [float(v) for v in parts[2:]]
            nodes = n * n
            b = ours[("BM_Trace", n)]
            our_level = b["s_per_level"]
            bln = ours.get(("BM_TraceToBln", n))
            bln_text = f"{bln['s_per_level'] * 1e6:10.0f}" if bln else f"{'':>10}"
            cp_level, cp_points = time_contourpy(path, n, levels)
            print(f"{nodes:>10} {our_level * 1e6:11.0f} {our_level / nodes * 1e9:8.2f} {bln_text} "
                  f"{cp_level * 1e6:13.0f} {cp_level / nodes * 1e9:8.2f} {our_level / cp_level:7.2f} "
                  f"{int(b['points']):>9} {cp_points:>10}")
    print("ratio = drwcon time / contourpy time (below 1: drwcon is faster)")


if __name__ == "__main__":
    main()
