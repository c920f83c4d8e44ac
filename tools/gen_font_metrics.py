#!/usr/bin/env python3
"""Generate src/layout/font_metrics_data.cpp: the metrics of the five standard font sets.

Run by hand after changing this script; the output is checked in and nothing in the build
runs it. The widths come from the URW base-35 Type 1 metrics files, which are
metric-compatible with the standard 14 PDF fonts. They are not a build dependency; to get
them without installing anything:

    apt-get download fonts-urw-base35 && dpkg -x fonts-urw-base35_*.deb urw
    tools/gen_font_metrics.py urw/usr/share/fonts/type1/urw-base35 > src/layout/font_metrics_data.cpp

The vertical metrics are those of the Adobe originals; the URW files differ there (their
ascender and descender are 0), so they are written out below instead of read.
"""

import os
import sys

# name, default width, cap height, x height, ascender, descender
VERTICAL = {
    "helvetica": ("Helvetica", 500, 718, 523, 718, -207),
    "times": ("Times-Roman", 444, 662, 450, 683, -217),
    "courier": ("Courier", 600, 562, 426, 629, -157),
    "symbol": ("Symbol", 549, 673, 500, 673, -207),
    "zapf_dingbats": ("ZapfDingbats", 788, 718, 500, 718, -207),
}

# Greek letters by glyph name. The final sigma (sigma1, U+03C2) and the variant forms
# theta1 and phi1 are left out: only the plain letters are mapped.
GREEK = {
    "Alpha": 0x391, "Beta": 0x392, "Gamma": 0x393, "Delta": 0x394, "Epsilon": 0x395,
    "Zeta": 0x396, "Eta": 0x397, "Theta": 0x398, "Iota": 0x399, "Kappa": 0x39A,
    "Lambda": 0x39B, "Mu": 0x39C, "Nu": 0x39D, "Xi": 0x39E, "Omicron": 0x39F, "Pi": 0x3A0,
    "Rho": 0x3A1, "Sigma": 0x3A3, "Tau": 0x3A4, "Upsilon": 0x3A5, "Phi": 0x3A6, "Chi": 0x3A7,
    "Psi": 0x3A8, "Omega": 0x3A9,
    "alpha": 0x3B1, "beta": 0x3B2, "gamma": 0x3B3, "delta": 0x3B4, "epsilon": 0x3B5,
    "zeta": 0x3B6, "eta": 0x3B7, "theta": 0x3B8, "iota": 0x3B9, "kappa": 0x3BA,
    "lambda": 0x3BB, "mu": 0x3BC, "nu": 0x3BD, "xi": 0x3BE, "omicron": 0x3BF, "pi": 0x3C0,
    "rho": 0x3C1, "sigma": 0x3C3, "tau": 0x3C4, "upsilon": 0x3C5, "phi": 0x3C6, "chi": 0x3C7,
    "psi": 0x3C8, "omega": 0x3C9,
}

SYMBOL_OPERATORS = [
    (0x2200, "universal"), (0x2202, "partialdiff"), (0x2203, "existential"),
    (0x2205, "emptyset"), (0x2206, "Delta"), (0x2207, "gradient"), (0x2208, "element"),
    (0x2209, "notelement"), (0x220F, "product"), (0x2211, "summation"), (0x2212, "minus"),
    (0x2217, "asteriskmath"), (0x221A, "radical"), (0x221D, "proportional"),
    (0x221E, "infinity"), (0x2220, "angle"), (0x2227, "logicaland"), (0x2228, "logicalor"),
    (0x2229, "intersection"), (0x222A, "union"), (0x222B, "integral"),
    (0x2234, "therefore"), (0x223C, "similar"), (0x2245, "congruent"),
    (0x2248, "approxequal"), (0x2260, "notequal"), (0x2261, "equivalence"),
    (0x2264, "lessequal"), (0x2265, "greaterequal"), (0x2282, "propersubset"),
    (0x2283, "propersuperset"), (0x2284, "notsubset"), (0x2286, "reflexsubset"),
    (0x2287, "reflexsuperset"), (0x2295, "circleplus"), (0x2297, "circlemultiply"),
    (0x22A5, "perpendicular"), (0x22C5, "dotmath"), (0x2190, "arrowleft"),
    (0x2191, "arrowup"), (0x2192, "arrowright"), (0x2193, "arrowdown"),
    (0x2194, "arrowboth"), (0x21D0, "arrowdblleft"), (0x21D1, "arrowdblup"),
    (0x21D2, "arrowdblright"), (0x21D3, "arrowdbldown"), (0x21D4, "arrowdblboth"),
]

# The empty set is drawn at the width of the other set operators, not the font's own 823.
SYMBOL_OVERRIDES = {0x2205: 549}


def zapf_characters():
    """The dingbat characters in the order of the font's codes from 0x20 upwards."""
    chars = [0x20]
    chars += range(0x2701, 0x2705)
    chars += range(0x2706, 0x270A)
    chars += range(0x270C, 0x2728)
    chars += [0x2605, 0x2606]
    chars += range(0x2729, 0x274C)
    chars += [0x261B, 0x261E, 0x261C, 0x261D, 0x261F]
    chars += [0x25A1, 0x25A0] + list(range(0x25A2, 0x25AA))
    chars += [0x25C6, 0x25C7, 0x25C8, 0x25CB, 0x25CF] + list(range(0x25D0, 0x25D6))
    chars += range(0x2460, 0x246A)
    return chars


# Rows whose published widths do not follow from the code order: the circled digits keep the
# width of the first dingbat, and U+25D5 that of the half-circle glyphs (a93, a94).
ZAPF_OVERRIDES = {c: 974 for c in range(0x2460, 0x246A)}
ZAPF_OVERRIDES[0x25D5] = 317


def read_afm(path):
    """(code, width, name) of every character metric line, in file order."""
    rows = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = {}
            for part in line.split(";"):
                words = part.split()
                if len(words) >= 2:
                    fields[words[0]] = words[1]
            rows.append((int(fields["C"]), int(fields["WX"]), fields["N"]))
    return rows


def text_widths(rows):
    """U+0020..U+007E by code, with the ASCII quote and grave taken by glyph name: the
    standard encoding puts the typographic quotes at codes 39 and 96."""
    by_code = {code: wx for code, wx, _ in rows if code >= 0}
    by_name = {name: wx for _, wx, name in rows}
    widths = {c: by_code[c] for c in range(0x20, 0x7F)}
    widths[0x27] = by_name["quotesingle"]
    widths[0x60] = by_name["grave"]
    return widths


def symbol_widths(rows):
    by_code = {code: wx for code, wx, _ in rows if code >= 0}
    by_name = {name: wx for _, wx, name in rows}
    widths = {c: by_code[c] for c in range(0x20, 0x41)}
    widths[0x5B] = by_name["bracketleft"]
    widths[0x5D] = by_name["bracketright"]
    for name, c in GREEK.items():
        widths[c] = by_name[name]
    for c, name in SYMBOL_OPERATORS:
        widths[c] = by_name[name]
    widths.update(SYMBOL_OVERRIDES)
    return widths


def zapf_widths(rows):
    coded = sorted((code, wx) for code, wx, _ in rows if code >= 0x20)
    chars = zapf_characters()
    widths = {c: wx for c, (_, wx) in zip(chars, coded)}
    if len(widths) != len(chars):
        sys.exit("too few glyphs in the dingbats metrics")
    widths.update(ZAPF_OVERRIDES)
    return widths


def emit_table(out, var, widths):
    out.append(f"constexpr CharWidth {var}[] = {{")
    items = [f"{{0x{c:04X}, {w}}}" for c, w in sorted(widths.items())]
    for i in range(0, len(items), 6):
        out.append("    " + ", ".join(items[i:i + 6]) + ",")
    out.append("};")
    out.append(f"static_assert(std::ranges::is_sorted({var}, {{}}, &CharWidth::ch));")
    out.append("")


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} AFM_DIRECTORY > font_metrics_data.cpp")
    afm = lambda name: read_afm(os.path.join(sys.argv[1], name))
    tables = {
        "helvetica": text_widths(afm("NimbusSans-Regular.afm")),
        "times": text_widths(afm("NimbusRoman-Regular.afm")),
        "courier": {c: 600 for c in range(0x20, 0x7F)},
        "symbol": symbol_widths(afm("StandardSymbolsPS.afm")),
        "zapf_dingbats": zapf_widths(afm("D050000L.afm")),
    }
    out = [
        "// Generated by tools/gen_font_metrics.py; edit the script, not this file.",
        "// Advance widths in thousandths of an em, sorted by character.",
        "",
        "#include <algorithm>",
        "",
        '#include "layout/font_metrics.hpp"',
        "",
        "namespace tolvar::layout {",
        "namespace {",
        "",
    ]
    for key, widths in tables.items():
        emit_table(out, f"{key}_widths", widths)
    out.append("}  // namespace")
    out.append("")
    for key, (name, dw, cap, xh, asc, desc) in VERTICAL.items():
        out.append(f"constinit const FontMetrics {key}_metrics{{")
        out.append(f'    "{name}", {key}_widths, {dw}, {cap}, {xh}, {asc}, {desc}}};')
    out.append("")
    out.append("}  // namespace tolvar::layout")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
