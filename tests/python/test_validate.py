"""TolvarConverter.validate: reading only, the outcome reported as a tuple."""
import gc
import os
import sys

import pytest

import tolvar

FO = 'xmlns:fo="http://www.w3.org/1999/XSL/Format"'


def document(body):
    return (
        f"<fo:root {FO}>"
        '<fo:layout-master-set><fo:simple-page-master master-name="A4">'
        "<fo:region-body/></fo:simple-page-master></fo:layout-master-set>"
        '<fo:page-sequence master-reference="A4"><fo:flow flow-name="xsl-region-body">'
        f"{body}</fo:flow></fo:page-sequence></fo:root>"
    )


# root, layout-master-set, simple-page-master, region-body, page-sequence, flow: 6 elements
HELLO = document("<fo:block>Hello</fo:block>")

PRETTY = f"""<?xml version="1.0" encoding="UTF-8"?>
<fo:root {FO}>
  <fo:layout-master-set>
    <fo:simple-page-master master-name="A4">
      <fo:region-body/>
    </fo:simple-page-master>
  </fo:layout-master-set>
  <fo:page-sequence master-reference="A4">
    <fo:flow flow-name="xsl-region-body">
      <fo:block>Hello</fo:block>
    </fo:flow>
  </fo:page-sequence>
</fo:root>
"""


def nested(depth):
    return "<x>" * depth + "</x>" * depth


DEPTH_TEXT = "XML parsing error: element nesting deeper than 1000 levels"

CASES = [
    ("one block", HELLO, (True, 8, None)),
    ("white space makes no node", PRETTY, (True, 8, None)),
    ("text nodes counted", document("<fo:block>a<!-- c -->b</fo:block><fo:block/>"),
     (True, 10, None)),
    ("unknown element", document("<fo:bogus/>"),
     (False, 0, "Invalid element: Unknown FO element: bogus")),
    ("missing attribute", f"<fo:root {FO}><fo:flow/></fo:root>",
     (False, 0, "Missing required attribute flow-name on element flow")),
    ("duplicate id", document('<fo:block id="a">x</fo:block><fo:block id="a"/>'),
     (False, 0, "Duplicate ID 'a': already used by node 6 (attempted reuse at node 8)")),
    ("ids compare exactly", document('<fo:block id="a"/><fo:block id="A"/>'), (True, 8, None)),
    ("empty text", "", (True, 0, None)),
    ("plain text", "just text", (True, 0, None)),
    ("not XSL-FO", "<html><body>x</body></html>", (True, 0, None)),
    ("elements left open", f"<fo:root {FO}><fo:layout-master-set>", (True, 2, None)),
    ("1000 levels", nested(1000), (True, 0, None)),
]


@pytest.mark.parametrize("fo,expected", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_validate(fo, expected):
    assert tolvar.TolvarConverter().validate(fo) == expected


# The texts come back exactly as the reader words them, non-ASCII and NUL characters included.
ERRORS = [
    ("mismatched end tag", "<fo:block>\n  x</fo:inline>",
     "XML parsing error at line 2, column 16: XML parsing error: ill-formed document: "
     "expected `</fo:block>`, but `</fo:inline>` was found"),
    ("1001 levels", nested(1001), "XML parsing error at line 1, column 3004: " + DEPTH_TEXT),
    ("columns count characters", "<a>\n\u00e9\u00e9 &bad; </a>",
     "Entity resolution error at line 2, column 10: Unknown entity: &bad;"),
    ("non-ASCII name", f"<fo:bl\u00f6ck {FO}/>", "Invalid element: Unknown FO element: bl\u00f6ck"),
    ("NUL in the text", "<a>&a\x00b;</a>",
     "Entity resolution error at line 1, column 9: Unknown entity: &a\x00b;"),
]


@pytest.mark.parametrize("fo,text", [c[1:] for c in ERRORS], ids=[c[0] for c in ERRORS])
def test_validate_error_texts(fo, text):
    assert tolvar.TolvarConverter().validate(fo) == (False, 0, text)


def test_whole_buffer_reaches_the_reader():
    # A NUL must not end the document early: the fault after it has to be seen.
    ok, count, text = tolvar.TolvarConverter().validate(document("<fo:block>\x00</fo:block><fo:bogus/>"))
    assert ok is False and count == 0 and text


def test_each_call_makes_a_fresh_tuple():
    c = tolvar.TolvarConverter()
    for fo in (HELLO, document("<fo:bogus/>")):
        first, second = c.validate(fo), c.validate(fo)
        assert first == second
        assert first is not second
        assert type(first) is tuple and len(first) == 3
        assert type(first[0]) is bool and type(first[1]) is int


def test_verbose_is_not_read():
    c = tolvar.TolvarConverter()
    c.verbose = True
    assert c.validate(HELLO) == (True, 8, None)


def rss_kib():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    pytest.skip("no VmRSS in /proc/self/status")


@pytest.mark.skipif(sys.implementation.name != "cpython" or "asan" in os.environ.get("LD_PRELOAD", ""),
                    reason="PyPy's heap and the sanitizer's quarantine make RSS meaningless here")
def test_repeated_calls_keep_the_process_size_flat():
    # bench/validate_rss.py reports the same on both interpreters.
    c = tolvar.TolvarConverter()
    invalid = document("<fo:bogus/>")

    def calls(n):
        for _ in range(n):
            c.validate(HELLO)
            c.validate(invalid)
            try:
                c.validate(b"")
            except TypeError:
                pass

    calls(10_000)
    gc.collect()
    before = rss_kib()
    calls(100_000)
    gc.collect()
    assert rss_kib() - before < 1024
