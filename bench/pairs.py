#!/usr/bin/env python3
"""Interleaved pairs of measurements, one pair a line: "baseline program".
Prints the median of each, the median of the pairs' ratios (program / baseline) and
their spread: the lowest and highest ratio of a pair.
  pairs.py FILE [UNIT-SCALE]"""
import statistics
import sys

rows = [tuple(map(float, line.split()[:2])) for line in open(sys.argv[1]) if line.strip()]
scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
if not rows:
    sys.exit("pairs.py: no pairs in " + sys.argv[1])
base = statistics.median(r[0] for r in rows) * scale
prog = statistics.median(r[1] for r in rows) * scale
ratios = [r[1] / r[0] for r in rows if r[0] > 0]
if ratios:
    print(f"{base:.4g} {prog:.4g} {statistics.median(ratios):.2f} {min(ratios):.2f} {max(ratios):.2f} {len(rows)}")
else:  # a baseline of nothing gives no ratio
    print(f"{base:.4g} {prog:.4g} nan nan nan {len(rows)}")
