"""convert_to_text: the pages' text joined with form feeds and page headers."""
import pytest

import tolvar

FO = 'xmlns:fo="http://www.w3.org/1999/XSL/Format"'
MASTERS = ('<fo:layout-master-set><fo:simple-page-master master-name="A4">'
           '<fo:region-body/></fo:simple-page-master></fo:layout-master-set>')


def sequence(body):
    return ('<fo:page-sequence master-reference="A4"><fo:flow flow-name="xsl-region-body">'
            f"{body}</fo:flow></fo:page-sequence>")


def document(*bodies):
    return f"<fo:root {FO}>{MASTERS}{''.join(sequence(b) for b in bodies)}</fo:root>"


def header(n):
    return f"\f--- Page {n} ---\n\n"


CASES = [
    ("no page", f"<fo:root {FO}>{MASTERS}</fo:root>", ""),
    ("empty document", "", ""),
    ("one block", document("<fo:block>Hello</fo:block>"), "Hello\n"),
    ("runs of one block join", document("<fo:block>Hello<fo:inline>World</fo:inline></fo:block>"),
     "HelloWorld\n"),
    ("two pages", document("<fo:block>A</fo:block>", "<fo:block>B</fo:block>"),
     "A\n" + header(2) + "B\n"),
    ("three pages, the middle one empty",
     document("<fo:block>A</fo:block>", "", "<fo:block>C</fo:block>"),
     "A\n" + header(2) + header(3) + "C\n"),
    ("an empty last page keeps its header",
     document("<fo:block>A</fo:block>", ""), "A\n" + header(2).rstrip() + "\n"),
    ("trailing blank blocks are trimmed",
     document("<fo:block>A</fo:block><fo:block/><fo:block> </fo:block><fo:block/>"), "A\n"),
    ("a page of blank blocks only", document("<fo:block/><fo:block/>"), ""),
    ("leading white space of page 1 stays",
     document("<fo:block/><fo:block/><fo:block>A</fo:block>"), "\n\nA\n"),
    ("non-breaking space at the end is white space",
     document("<fo:block>A\u00a0</fo:block><fo:block>\u3000</fo:block>"), "A\n"),
    ("zero-width space is not white space", document("<fo:block>A\u200b</fo:block>"),
     "A\u200b\n"),
    ("non-ASCII text survives", document("<fo:block>Grüße, 東京 à la carte</fo:block>"),
     "Grüße, 東京 à la carte\n"),
    ("page numbers count the pages",
     document("<fo:block>p<fo:page-number/></fo:block>", "<fo:block>p<fo:page-number/></fo:block>"),
     "p1\n" + header(2) + "p2\n"),
    # Each text run is trimmed when read, so "see " loses its space before the citation.
    ("citations look forward and back",
     document('<fo:block id="one">see <fo:page-number-citation ref-id="two"/></fo:block>',
              '<fo:block id="two">back to <fo:page-number-citation ref-id="one"/></fo:block>'),
     "see2\n" + header(2) + "back to1\n"),
    ("a citation of an unknown id", document('<fo:block><fo:page-number-citation ref-id="nowhere"/></fo:block>'),
     "??\n"),
]


@pytest.mark.parametrize("name,fo,expected", CASES, ids=[c[0] for c in CASES])
def test_text_output(name, fo, expected):
    assert tolvar.TolvarConverter().convert_to_text(fo) == expected


ERRORS = [
    ("unknown element", document("<fo:bogus/>"), "Invalid element: Unknown FO element: bogus"),
    ("unclosed reference", document("<fo:block>a &amp b</fo:block>"), None),
    ("missing attribute", f"<fo:root {FO}><fo:flow/></fo:root>",
     "Missing required attribute flow-name on element flow"),
]


@pytest.mark.parametrize("name,fo,message", ERRORS, ids=[e[0] for e in ERRORS])
def test_reading_errors_raise_runtime_error(name, fo, message):
    converter = tolvar.TolvarConverter()
    with pytest.raises(RuntimeError) as info:
        converter.convert_to_text(fo)
    # The text is exactly what validate reports for the same document.
    assert str(info.value) == converter.validate(fo)[2]
    if message is not None:
        assert str(info.value) == message


def test_result_is_a_fresh_str_each_time():
    converter = tolvar.TolvarConverter()
    fo = document("<fo:block>Hello</fo:block>")
    first = converter.convert_to_text(fo)
    assert type(first) is str
    assert converter.convert_to_text(fo) == first


def test_verbose_changes_no_output():
    fo = document("<fo:block>A</fo:block>", "<fo:block>B<fo:page-number/></fo:block>")
    quiet, loud = tolvar.TolvarConverter(), tolvar.TolvarConverter()
    loud.verbose = True
    assert loud.convert_to_text(fo) == quiet.convert_to_text(fo)


def test_nesting_at_the_reader_limit_converts():
    # 1000 levels in all: root, page-sequence, flow and block, then 996 nested inlines.
    depth = 996
    inner = "<fo:inline>" * depth + "deep" + "</fo:inline>" * depth
    assert tolvar.TolvarConverter().convert_to_text(document(f"<fo:block>{inner}</fo:block>")) == "deep\n"


def test_nested_blocks_are_not_laid_out():
    # A block makes one line of its own runs; a block inside it makes nothing.
    fo = document("<fo:block>outer<fo:block>inner</fo:block></fo:block>")
    assert tolvar.TolvarConverter().convert_to_text(fo) == "outer\n"
