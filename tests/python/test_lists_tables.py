"""Lists and tables in the text output: what each area adds, in order, and hostile tables."""
import pytest

import tolvar

FO = 'xmlns:fo="http://www.w3.org/1999/XSL/Format"'
MASTERS = ('<fo:layout-master-set><fo:simple-page-master master-name="A4">'
           '<fo:region-body/></fo:simple-page-master></fo:layout-master-set>')


def document(body):
    return (f'<fo:root {FO}>{MASTERS}<fo:page-sequence master-reference="A4">'
            f'<fo:flow flow-name="xsl-region-body">{body}</fo:flow></fo:page-sequence></fo:root>')


def block(text):
    return f"<fo:block>{text}</fo:block>"


def item(label, body):
    return (f"<fo:list-item><fo:list-item-label>{label}</fo:list-item-label>"
            f"<fo:list-item-body>{body}</fo:list-item-body></fo:list-item>")


def lst(*items, attrs=""):
    return f"<fo:list-block{attrs}>{''.join(items)}</fo:list-block>"


def cell(content="", attrs=""):
    return f"<fo:table-cell{attrs}>{content}</fo:table-cell>"


def row(*cells):
    return f"<fo:table-row>{''.join(cells)}</fo:table-row>"


def table(*parts, columns=(), attrs=""):
    cols = "".join(f'<fo:table-column column-width="{w}"/>' for w in columns)
    return f"<fo:table{attrs}>{cols}{''.join(parts)}</fo:table>"


def section(name, *rows):
    return f"<fo:table-{name}>{''.join(rows)}</fo:table-{name}>"


# Each block, label, body, cell, row, list and table ends with a line feed of its own.
CASES = [
    ("a list between blocks: label, then body, then the list's own line feed",
     block("before") + lst(item(block("1."), block("One") + block("Two"))) + block("after"),
     "before\n1.\n\nOne\nTwo\n\n\nafter\n"),
    ("an empty item still gives its label and body",
     lst(item("", ""), item(block("b"), "")) + block("after"),
     "\n\nb\n\n\n\nafter\n"),
    ("a nested list inside a body",
     lst(item(block("1."), block("x") + lst(item(block("a."), block("y"))))) + block("after"),
     "1.\n\nx\na.\n\ny\n\n\n\n\nafter\n"),
    ("a table: header, body and footer rows in that order, cell by cell",
     table(section("header", row(cell(block("H1")), cell(block("H2")))),
           section("footer", row(cell(block("F"), ' number-columns-spanned="2"'))),
           section("body", row(cell(block("a")), cell(block("b")))),
           columns=("100pt", "200pt")) + block("after"),
     "H1\n\nH2\n\n\na\n\nb\n\n\nF\n\n\n\nafter\n"),
    ("a cell beyond the columns is not placed",
     table(section("body", row(cell(block("a")), cell(block("dropped"))))) + block("after"),
     "a\n\n\n\nafter\n"),
    ("a list inside a table cell",
     table(section("body", row(cell(lst(item(block("*"), block("in cell"))))))) + block("after"),
     "*\n\nin cell\n\n\n\n\n\nafter\n"),
    ("a table inside a list body",
     lst(item(block("1."), block("above") + table(section("body", row(cell(block("t"))))))) +
     block("after"),
     "1.\n\nabove\nt\n\n\n\n\n\nafter\n"),
]


@pytest.mark.parametrize("name,body,expected", CASES, ids=[c[0] for c in CASES])
def test_text_output(name, body, expected):
    assert tolvar.TolvarConverter().convert_to_text(document(body)) == expected


def test_under_root_nothing_shows():
    fo = (f"<fo:root {FO}>{MASTERS}{lst(item(block('x'), block('y')))}"
          f"{table(section('body', row(cell(block('z')))))}</fo:root>")
    assert tolvar.TolvarConverter().convert_to_text(fo) == ""


# Hostile column widths and spans give the ordinary result: no column for a width that is no
# length, a span clipped to the grid.
HOSTILE = [
    ("a column-width of 1e308*", table(section("body", row(cell(block("a")), cell(block("b")))),
                                       columns=("1e308*", "100pt"))),
    ("a negative proportion", table(section("body", row(cell(block("a")), cell(block("b")))),
                                    columns=("proportional-column-width(-1)", "100pt"))),
    ("a span of two billion columns",
     table(section("body", row(cell(block("a"), ' number-columns-spanned="2000000000"'),
                               cell(block("b")))), columns=("100pt", "100pt"))),
    ("a span of 1e308 columns and rows",
     table(section("body", row(cell(block("a"), ' number-columns-spanned="1e308"'
                                                ' number-rows-spanned="1e308"'),
                               cell(block("b")))), columns=("100pt", "100pt"))),
]


@pytest.mark.parametrize("name,body", HOSTILE, ids=[c[0] for c in HOSTILE])
def test_hostile_tables(name, body):
    assert tolvar.TolvarConverter().convert_to_text(document(body + block("after"))) == \
        "a\n\n\n\nafter\n"


def test_a_hundred_thousand_rows():
    rows = row(cell(block("r"))) * 100_000
    text = tolvar.TolvarConverter().convert_to_text(document(table(section("body", rows))))
    assert text == "r\n\n\n" * 99_999 + "r\n"


# A list above a table of two 100pt columns whose first cell has a background; the page has no
# margins, so the writers' points are the layout's millipoints / 1000.
DRAWN = (f'<fo:root {FO}><fo:layout-master-set><fo:simple-page-master master-name="p">'
         '<fo:region-body/></fo:simple-page-master></fo:layout-master-set>'
         '<fo:page-sequence master-reference="p"><fo:flow flow-name="xsl-region-body">'
         + lst(item(block("1."), block("First")))
         + table(section("body", row(cell(block("Left"), ' background-color="#00ff00"'),
                                     cell(block("Right")))), columns=("100pt", "100pt"))
         + "</fo:flow></fo:page-sequence></fo:root>")


def test_svg_draws_cells_where_the_layout_put_them():
    from svgcheck import parses
    svg = tolvar.TolvarConverter().convert_to_svg(DRAWN)
    parses(svg)
    body = svg.splitlines()[2:-1]
    assert body == [
        '  <text x="0" y="12" font-size="12" fill="#000000" font-family="serif">1.</text>',
        '  <text x="24" y="12" font-size="12" fill="#000000" font-family="serif">First</text>',
        '  <rect x="0" y="12" width="100" height="30" fill="#00ff00" />',
        '  <text x="0" y="24" font-size="12" fill="#000000" font-family="serif">Left</text>',
        '  <text x="100" y="24" font-size="12" fill="#000000" font-family="serif">Right</text>',
    ]


def test_pdf_readers_see_lists_and_tables():
    from test_pdf import tool
    pdf = tolvar.TolvarConverter().convert_to_pdf(DRAWN)
    check = tool("qpdf", "--check", data=pdf)
    assert check.returncode == 0 and "WARNING" not in check.stdout + check.stderr, check.stdout
    words = tool("pdftotext", "-q", "{}", "-", data=pdf).stdout.split()
    assert words == ["1.", "First", "Left", "Right"]
