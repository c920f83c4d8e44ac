#!/usr/bin/env python3
"""Times tolvar against a bare parse of the same bytes by Python's own expat, in the same run.

Usage: run_bench.py [BUILD_DIR]   (default: build)
For each interpreter (PyPy and CPython) and each size (5,000 and 50,000 blocks) it reports the
best of several runs of validate, convert_to_text, convert_to_pdf, convert_to_svg and a bare
expat parse, their ratios, and the peak memory of a process that does one conversion (to text,
to PDF and to SVG). It reports figures and asserts nothing.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INTERPRETERS = ["/usr/bin/pypy3", "/usr/bin/python3"]
SIZES = [5000, 50000]

# Runs inside each interpreter: prints one line "name seconds" per measurement.
TIMER = r"""
import sys, time, resource
import xml.parsers.expat
sys.path.insert(0, sys.argv[1])
import tolvar
data = open(sys.argv[2], encoding="utf-8").read()
what = sys.argv[3]
conv = tolvar.TolvarConverter()

def expat():
    p = xml.parsers.expat.ParserCreate(namespace_separator=" ")
    p.Parse(data, True)

def best(fn, runs):
    fn()  # warm up (PyPy's JIT, caches)
    times = []
    for _ in range(runs):
        t = time.perf_counter(); fn(); times.append(time.perf_counter() - t)
    return min(times)

if what == "time":
    runs = int(sys.argv[4])
    print("expat", best(expat, runs))
    print("validate", best(lambda: conv.validate(data), runs))
    print("convert_to_text", best(lambda: conv.convert_to_text(data), runs))
    print("convert_to_pdf", best(lambda: conv.convert_to_pdf(data), runs))
    print("convert_to_svg", best(lambda: conv.convert_to_svg(data), runs))
else:  # peak memory of one conversion, in KiB
    {"memory-pdf": conv.convert_to_pdf,
     "memory-svg": conv.convert_to_svg}.get(what, conv.convert_to_text)(data)
    print("peak_kib", resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


def run(py, build, doc, what, runs=5):
    out = subprocess.run([py, "-c", TIMER, os.path.join(build, "python"), doc, what, str(runs)],
                         check=True, capture_output=True, text=True).stdout
    return {k: float(v) for k, v in (line.split() for line in out.splitlines())}


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
    work = os.path.join(build, "bench")
    os.makedirs(work, exist_ok=True)
    sys.path.insert(0, HERE)
    import gen_bench
    docs = {}
    for n in SIZES:
        docs[n] = os.path.join(work, "bench-%d.fo" % n)
        with open(docs[n], "w", encoding="utf-8") as f:
            f.write(gen_bench.generate(n))
    print("%-8s %7s %9s %10s %10s %10s %10s %10s %8s %8s %8s %8s %9s %9s %9s" % (
        "python", "blocks", "MB", "expat s", "validate s", "text s", "pdf s", "svg s", "val/exp",
        "txt/exp", "pdf/exp", "svg/exp", "text MiB", "pdf MiB", "svg MiB"))
    for py in INTERPRETERS:
        name = "pypy3" if "pypy" in py else "cpython"
        text_times, pdf_times, svg_times, expat_times = {}, {}, {}, {}
        for n in SIZES:
            t = run(py, build, docs[n], "time", 20 if n <= 5000 else 7)
            m = run(py, build, docs[n], "memory")
            mp = run(py, build, docs[n], "memory-pdf")
            ms = run(py, build, docs[n], "memory-svg")
            text_times[n] = t["convert_to_text"]
            pdf_times[n] = t["convert_to_pdf"]
            svg_times[n] = t["convert_to_svg"]
            expat_times[n] = t["expat"]
            print("%-8s %7d %9.2f %10.4f %10.4f %10.4f %10.4f %10.4f %8.2f %8.2f %8.2f %8.2f "
                  "%9.1f %9.1f %9.1f" % (
                      name, n, os.path.getsize(docs[n]) / 1e6, t["expat"], t["validate"],
                      t["convert_to_text"], t["convert_to_pdf"], t["convert_to_svg"],
                      t["validate"] / t["expat"], t["convert_to_text"] / t["expat"],
                      t["convert_to_pdf"] / t["expat"], t["convert_to_svg"] / t["expat"],
                      m["peak_kib"] / 1024, mp["peak_kib"] / 1024, ms["peak_kib"] / 1024))
        big, small = SIZES[1], SIZES[0]
        print("%-8s %dx blocks cost: expat %.2fx, convert_to_text %.2fx, convert_to_pdf %.2fx, "
              "convert_to_svg %.2fx the time" % (
                  name, big // small, expat_times[big] / expat_times[small],
                  text_times[big] / text_times[small], pdf_times[big] / pdf_times[small],
                  svg_times[big] / svg_times[small]))


if __name__ == "__main__":
    main()
