"""Resident set size across many calls of each method: the process must not grow.

Run with the module on the path, under either interpreter:
    PYTHONPATH=build/python pypy3 bench/rss_growth.py [small_calls] [large_calls]
    PYTHONPATH=build/python /usr/bin/python3 bench/rss_growth.py [small_calls] [large_calls]

Each method runs on a small document (100,000 calls by default) and on the 5,000-block benchmark
document (1,000 calls). RSS is read after a full collection at the start and after each of three
loops. The first loop is the warm-up: PyPy frees objects made in C lazily, so its heap grows
during the first loop to a plateau (the same happens for errors raised by pure Python code). A
leak shows as growth between the later checkpoints.
"""
import gc
import os
import sys
import tempfile

import tolvar

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_bench  # noqa: E402

SMALL = (
    '<fo:root xmlns:fo="http://www.w3.org/1999/XSL/Format">'
    '<fo:layout-master-set><fo:simple-page-master master-name="A4">'
    '<fo:region-body/></fo:simple-page-master></fo:layout-master-set>'
    '<fo:page-sequence master-reference="A4"><fo:flow flow-name="xsl-region-body">'
    '<fo:block>Hello</fo:block></fo:flow></fo:page-sequence></fo:root>'
)
INVALID = SMALL.replace("<fo:block>Hello</fo:block>", "<fo:bogus/>")


def rss_kib():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS in /proc/self/status")


def settled_rss():
    for _ in range(3):
        gc.collect()
    return rss_kib()


def measure(name, call, calls):
    try:
        call()
    except NotImplementedError:
        print(f"{name:<28} not built")
        return
    points = [settled_rss()]
    for _ in range(3):
        for _ in range(calls):
            call()
        points.append(settled_rss())
    shown = " -> ".join(f"{p}" for p in points)
    print(f"{name:<28} {calls} calls x3, RSS KiB: {shown}  (last loop {points[3] - points[2]:+})")


def refused(call):
    def run():
        try:
            call()
        except NotImplementedError:
            raise
        except (RuntimeError, TypeError):
            pass
    return run


def main():
    small_calls = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    large_calls = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000
    large = gen_bench.generate(5000)
    c = tolvar.TolvarConverter()
    work = tempfile.mkdtemp()
    source = os.path.join(work, "in.fo")
    with open(source, "w", encoding="utf-8") as f:
        f.write(SMALL)

    print(sys.implementation.name, sys.version.split()[0])
    for label, doc, calls in (("small", SMALL, small_calls), ("large", large, large_calls)):
        measure(f"validate ({label})", lambda: c.validate(doc), calls)
        measure(f"convert_to_text ({label})", lambda: c.convert_to_text(doc), calls)
        measure(f"convert_to_pdf ({label})", lambda: c.convert_to_pdf(doc), calls)
        measure(f"convert_to_svg ({label})", lambda: c.convert_to_svg(doc), calls)
    measure("validate (invalid)", lambda: c.validate(INVALID), small_calls)
    measure("convert_to_pdf (invalid)", refused(lambda: c.convert_to_pdf(INVALID)), small_calls)
    measure("validate (TypeError)", refused(lambda: c.validate(b"<x/>")), small_calls)
    for ext in ("pdf", "svg", "txt"):
        target = os.path.join(work, "out." + ext)
        measure(f"convert_file (.{ext})", lambda: c.convert_file(source, target), small_calls // 10)


if __name__ == "__main__":
    main()
