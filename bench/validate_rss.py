"""Resident set size across many validate calls: the process must not grow.

Run with the module on the path, under either interpreter:
    PYTHONPATH=build/python pypy3 bench/validate_rss.py [calls]
    PYTHONPATH=build/python /usr/bin/python3 bench/validate_rss.py [calls]

RSS is read after a full collection at the start and after each of three loops of the given
number of calls. The first loop is the warm-up: PyPy frees objects made in C lazily, so its heap
grows during the first loop to a plateau (the same happens for errors raised by pure Python
code). A leak shows as growth between the later checkpoints.
"""
import gc
import sys

import tolvar

VALID = (
    '<fo:root xmlns:fo="http://www.w3.org/1999/XSL/Format">'
    '<fo:layout-master-set><fo:simple-page-master master-name="A4">'
    '<fo:region-body/></fo:simple-page-master></fo:layout-master-set>'
    '<fo:page-sequence master-reference="A4"><fo:flow flow-name="xsl-region-body">'
    '<fo:block>Hello</fo:block></fo:flow></fo:page-sequence></fo:root>'
)
INVALID = VALID.replace("<fo:block>Hello</fo:block>", "<fo:bogus/>")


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
    points = [settled_rss()]
    for _ in range(3):
        for _ in range(calls):
            call()
        points.append(settled_rss())
    shown = " -> ".join(f"{p}" for p in points)
    print(f"{name:<22} {calls} calls x3, RSS KiB: {shown}  (last loop {points[3] - points[2]:+})")


def main():
    calls = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    c = tolvar.TolvarConverter()

    def argument_error():
        try:
            c.validate(b"<x/>")
        except TypeError:
            pass

    print(sys.implementation.name, sys.version.split()[0])
    measure("validate (valid)", lambda: c.validate(VALID), calls)
    measure("validate (invalid)", lambda: c.validate(INVALID), calls)
    measure("validate (TypeError)", argument_error, calls)


if __name__ == "__main__":
    main()
