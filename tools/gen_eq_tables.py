#!/usr/bin/env python3
"""Generate the equaliser's band curve tables (src/processor/EqCurveData.inc).

The six band curve tables hold one row for every combination of a band's
nominal frequency (7), "EQ Mult." multiplier (1.0, 0.5, 0.25) and non-zero
gain step (full scale -12, -9, -6, -4, -2, 2, 4, 6, 9, 12 dB): 210 rows each.
Only a few rows are written out by hand (the reference rows below: one nominal
frequency per table, at multiplier 1.0; the low band also at 0.5 and 0.25),
because the equaliser's curves keep their shape from one nominal frequency to
the next. Every other row is derived from them by the rule below, so a change
of the voicing is one edit of a reference row and the tables stay consistent.

Rule
----
Reference rows are copied verbatim. For every other row:

1. Centre frequencies (peak tables of the low, low-mid, mid-high and high
   bands): the reference row's centre is taken as a ratio of its nominal
   frequency, ratio(step) = centre / nominal, and that ratio is applied to
   every other nominal frequency of the band (the offset from the nominal
   frequency scales with it).
   The low band has reference rows at all three multipliers; its ratios give the
   multiplier's shape: shape(m, step) = lowRatio(m, step) / lowRatio(1.0, step).
   Bands with reference rows only at 1.0 use ratio(m, step) = ratio(1.0, step) * shape.
2. Gain and Q of the high band in peak mode, and every result column of the
   two shelf tables at multipliers below 1.0: the row takes the value of the
   reference 1.0 curve at its effective gain step * m, linearly interpolated
   between the two reference steps around it (same sign). Below the smallest
   reference step (2 dB) the linear band gain goes proportionally to 0 at 0 dB
   and the other columns keep the 2 dB values. At other nominal frequencies
   these values are the same as at the reference nominal frequency.
3. Shelf corner frequencies: interpolated like rule 2, then scaled by
   nominal / reference nominal, like the centres of rule 1.
4. Frequencies are rounded to 0.01 Hz, all other columns to 0.0001; each value
   is then clamped to the range its column must stay within.

Run from anywhere: python3 tools/gen_eq_tables.py   (writes the file)
                   python3 tools/gen_eq_tables.py --check   (exit 1 if stale)
Standard library only; the output is byte-identical on every run.
"""

import argparse
import os
import sys

STEPS = [-12, -9, -6, -4, -2, 2, 4, 6, 9, 12]
MULTIPLIERS = [1.0, 0.5, 0.25]

NOMINALS = {
    "L": [30.0, 40.0, 50.0, 100.0, 200.0, 300.0, 400.0],
    "LM": [75.0, 150.0, 180.0, 240.0, 500.0, 700.0, 1000.0],
    "MH": [800.0, 1500.0, 3000.0, 5000.0, 8000.0, 10000.0, 12500.0],
    "H": [2500.0, 5000.0, 7000.0, 10000.0, 12500.0, 15000.0, 20000.0],
}

# Column ranges (inclusive) every generated value is clamped to.
CENTRE_RANGE = {
    "L": (24.0, 430.0),
    "LM": (55.0, 1140.0),
    "MH": (662.5, 14702.18),
    "H": (2013.98, 25000.0),
}
H_GAIN_RANGE = (-2.25, 2.8155)
H_Q_RANGE = (0.18, 1.1727)
SHELF_RANGES = {
    "L": {"corner": (923.18, 39878.0), "q": (0.0522, 0.159),
          "gain": (-0.0507, 0.1803), "depth": (0.001, 0.6)},
    "H": {"corner": (69.018, 1020.02), "q": (0.0731, 0.227),
          "gain": (-0.153, 0.197), "depth": (0.001, 0.2)},
}

# Reference rows, values per step in the order of STEPS.
PEAK_REFERENCE = {
    "L": (100.0, {
        1.0: [102, 100, 95, 95, 95, 95, 95, 95, 100, 102],
        0.5: [96, 93, 93, 93, 93, 93, 93, 93, 93, 96],
        0.25: [83, 80, 80, 80, 80, 80, 80, 80, 80, 83],
    }),
    "LM": (500.0, {
        1.0: [508, 515, 500, 510, 485, 495, 495, 485, 492, 500],
    }),
    "MH": (3000.0, {
        1.0: [3603.15, 3476.6, 3429.17, 3500.75, 3570.83,
              3584.35, 3400, 3350, 3347, 3345],
    }),
}

# High band, peak mode, 10000 Hz at 1.0: (gain, Q, centre) per step.
H_PEAK_REFERENCE = (10000.0, [
    (-2.25, 0.269, 11760), (-1.952, 0.305, 11500), (-1.545, 0.3209, 11500),
    (-1.1523, 0.3161, 11800), (-0.653, 0.2413, 12704.97),
    (0.268, 0.345, 11342.9), (0.585, 0.528, 10700), (0.98, 0.67, 10571),
    (1.68, 0.87, 10700), (2.665, 1.07, 10950),
])

# Shelves at 100 %: (corner, Q, gain, depth) per step.
SHELF_REFERENCE = {
    "L": (100.0, [
        (10171.118, 0.0652, -0.0507, 0.2), (8370.349, 0.0652, -0.0435, 0.02),
        (8370.349, 0.0652, -0.0332, 0.003), (8370.349, 0.0652, -0.0251, 0.003),
        (8370.349, 0.0652, -0.0142, 0.003), (3206.81, 0.159, 0.042, 0.02),
        (2963.59, 0.11, 0.0674, 0.02), (2944.31, 0.088, 0.093, 0.02),
        (3564.12, 0.0522, 0.106, 0.02), (2910.39, 0.0522, 0.1803, 0.02),
    ]),
    "H": (10000.0, [
        (365.095, 0.213, -0.153, 0.2), (410.01, 0.2215, -0.136, 0.15),
        (410.01, 0.214, -0.1, 0.002), (483.716, 0.214, -0.071, 0.002),
        (350, 0.214, -0.04, 0.001), (387.02, 0.21, 0.057, 0.001),
        (483.716, 0.1625, 0.091, 0.002), (483.716, 0.1131, 0.118, 0.002),
        (483.716, 0.0731, 0.178, 0.1), (432.02, 0.0731, 0.197, 0.2),
    ]),
}

FREQ_DIGITS = 2
VALUE_DIGITS = 4

OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                      "..", "src", "processor", "EqCurveData.inc")


def clamp(value, bounds):
    return min(max(value, bounds[0]), bounds[1])


def freq(value, bounds):
    return clamp(round(value, FREQ_DIGITS), bounds)


def plain(value, bounds):
    return clamp(round(value, VALUE_DIGITS), bounds)


def low_band_shape(m, step_index):
    ratios = PEAK_REFERENCE["L"][1]
    return ratios[m][step_index] / ratios[1.0][step_index]


def centre_ratio(band, reference_centres, reference_nominal, m, step_index):
    """Ratio centre / nominal for a band with reference rows at 1.0 (rule 1)."""
    given = reference_centres.get(m)
    if given is not None:
        return given[step_index] / reference_nominal
    base = reference_centres[1.0][step_index] / reference_nominal
    return base * low_band_shape(m, step_index)


def along_curve(points, step, m, column, is_gain):
    """Value of a reference 1.0 curve at the effective gain step * m (rule 2).

    points[i] belongs to STEPS[i]; column selects the tuple entry.
    """
    effective = step * m
    sign = 1 if step > 0 else -1
    magnitude = abs(effective)
    same_sign = [(abs(s), points[i][column])
                 for i, s in enumerate(STEPS) if (s > 0) == (sign > 0)]
    same_sign.sort()
    smallest_db, smallest_value = same_sign[0]
    if magnitude <= smallest_db:
        if is_gain:
            return smallest_value * magnitude / smallest_db
        return smallest_value
    for (db0, v0), (db1, v1) in zip(same_sign, same_sign[1:]):
        if db0 <= magnitude <= db1:
            t = (magnitude - db0) / (db1 - db0)
            return v0 + (v1 - v0) * t
    raise ValueError("effective step outside the reference curve")


def combinations(band):
    """Every (nominal, multiplier, step index, step) of a band, in table order."""
    for nominal in NOMINALS[band]:
        for m in MULTIPLIERS:
            for i, step in enumerate(STEPS):
                yield nominal, m, i, step


def peak_rows(band):
    reference_nominal, reference = PEAK_REFERENCE[band]
    bounds = CENTRE_RANGE[band]
    rows = []
    for nominal, m, i, step in combinations(band):
        if nominal == reference_nominal and m in reference:
            centre = float(reference[m][i])
        else:
            ratio = centre_ratio(band, reference, reference_nominal, m, i)
            centre = freq(nominal * ratio, bounds)
        rows.append((nominal, m, step * m, centre))
    return rows


def high_peak_rows():
    reference_nominal, points = H_PEAK_REFERENCE
    centres = {1.0: [p[2] for p in points]}
    rows = []
    for nominal, m, i, step in combinations("H"):
        if nominal == reference_nominal and m == 1.0:
            gain, q, centre = (float(v) for v in points[i])
        else:
            gain = plain(along_curve(points, step, m, 0, True), H_GAIN_RANGE)
            q = plain(along_curve(points, step, m, 1, False), H_Q_RANGE)
            ratio = centre_ratio("H", centres, reference_nominal, m, i)
            centre = freq(nominal * ratio, CENTRE_RANGE["H"])
        rows.append((nominal, m, step * m, gain, q, centre))
    return rows


def shelf_rows(band):
    reference_nominal, points = SHELF_REFERENCE[band]
    ranges = SHELF_RANGES[band]
    rows = []
    for nominal, m, i, step in combinations(band):
        if nominal == reference_nominal and m == 1.0:
            corner, q, gain, depth = (float(v) for v in points[i])
        else:
            corner = along_curve(points, step, m, 0, False)
            corner = freq(corner * nominal / reference_nominal, ranges["corner"])
            q = plain(along_curve(points, step, m, 1, False), ranges["q"])
            gain = plain(along_curve(points, step, m, 2, True), ranges["gain"])
            depth = plain(along_curve(points, step, m, 3, False), ranges["depth"])
        rows.append((float(step), nominal, m * 100.0, corner, q, gain, depth))
    return rows


def literal(value):
    text = repr(float(value))
    if "e" in text or "inf" in text or "nan" in text:
        raise ValueError("value needs a plain decimal literal: " + text)
    return text + "f"


def table(name, columns_name, header, rows):
    lines = ["const float " + name + "[EqBandCurveRows][" + columns_name + "] = {",
             "    // " + header]
    for row in rows:
        lines.append("    { " + ", ".join(literal(v) for v in row) + " },")
    lines.append("};")
    return "\n".join(lines) + "\n"


def render():
    peak_header = "nominal Hz, multiplier, gain dB, centre Hz"
    shelf_header = "full-scale dB, nominal Hz, multiplier %, corner Hz, Q, gain, jitter depth %"
    parts = [
        "// Generated by tools/gen_eq_tables.py from its reference rows;\n"
        "// do not edit by hand: change the generator and run it again.\n"
        "// Included once, by EqTables.cpp.\n",
        table("LBandPointsArray", "EqPeakCurveColumns", peak_header, peak_rows("L")),
        table("LMBandPointsArray", "EqPeakCurveColumns", peak_header, peak_rows("LM")),
        table("MHBandPointsArray", "EqPeakCurveColumns", peak_header, peak_rows("MH")),
        table("HBandPointsArray", "EqHBandCurveColumns",
              "nominal Hz, multiplier, gain dB, gain, Q, centre Hz", high_peak_rows()),
        table("LShelfPointsArray", "EqShelfCurveColumns", shelf_header, shelf_rows("L")),
        table("HShelfPointsArray", "EqShelfCurveColumns", shelf_header, shelf_rows("H")),
    ]
    return "\n".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="exit 1 when the committed file differs from the output")
    parser.add_argument("--output", default=OUTPUT)
    args = parser.parse_args()
    text = render()
    if args.check:
        try:
            with open(args.output, "r", encoding="utf-8", newline="") as f:
                current = f.read()
        except OSError:
            current = None
        if current != text:
            print(args.output + " is out of date: run tools/gen_eq_tables.py")
            return 1
        return 0
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
