"""convert_to_svg: exact document text where its form is fixed, and a reader's view of it: every
document parses (xmllint), renders (rsvg-convert) at the page size, and shows what it should."""
import base64
import os
import xml.etree.ElementTree as ET

import pytest

import tolvar
from svgcheck import check_svg, parses

FO = 'xmlns:fo="http://www.w3.org/1999/XSL/Format"'
IMAGES = os.path.join(os.path.dirname(__file__), "..", "fixtures", "images")
SVG_NS = "{http://www.w3.org/2000/svg}"
DECL = '<?xml version="1.0" encoding="UTF-8"?>'
SVG_OPEN = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"'
RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)


def master(name, width=None, height=None):
    size = "" if width is None else f' page-width="{width}pt" page-height="{height}pt"'
    return (f'<fo:simple-page-master master-name="{name}"{size}><fo:region-body/>'
            "</fo:simple-page-master>")


MASTERS = ("<fo:layout-master-set>" + master("A4") + master("S", 200, 100) + master("T", 150, 200)
           + "</fo:layout-master-set>")


def page(body, master_name="S", attrs=""):
    return (f'<fo:page-sequence master-reference="{master_name}"{attrs}>'
            f'<fo:flow flow-name="xsl-region-body">{body}</fo:flow></fo:page-sequence>')


def document(*pages):
    return f"<fo:root {FO}>{MASTERS}{''.join(pages)}</fo:root>"


def text_element(x, y, content, size=12):
    return (f'<text x="{x}" y="{y}" font-size="{size}" fill="#000000" font-family="serif">'
            f"{content}</text>")


def convert(fo):
    svg = tolvar.TolvarConverter().convert_to_svg(fo)
    assert tolvar.convert_to_svg(fo) == svg
    return svg


def test_no_page_gives_the_empty_document():
    svg = convert(document())
    assert svg == DECL + '<svg xmlns="http://www.w3.org/2000/svg"/>'
    assert len(svg) == 79
    parses(svg)  # it has no size, so there is nothing to render


def test_one_blank_a4_page():
    svg = convert(document(page("", "A4")))
    assert svg == (DECL + "\n" + SVG_OPEN
                   + ' width="595.276" height="841.89" viewBox="0 0 595.276 841.89">\n</svg>')
    check_svg(svg, 595.276, 841.89)


def test_one_page_with_elements():
    svg = convert(document(page('<fo:block background-color="#ff0000">A</fo:block>')))
    assert svg == (DECL + "\n" + SVG_OPEN + ' width="200" height="100" viewBox="0 0 200 100">\n'
                   '  <rect x="0" y="0" width="200" height="12" fill="#ff0000" />\n'
                   "  " + text_element(0, 12, "A") + "\n</svg>")
    png = check_svg(svg, 200, 100)
    assert png.pixel(150, 6) == RED
    assert png.pixel(150, 50) == WHITE


def test_several_pages_stack_downwards():
    # Pages of different sizes, an empty one among them, and a page-sequence background.
    svg = convert(document(
        page('<fo:block background-color="#0000ff">A</fo:block>'),
        page(""),
        page('<fo:block background-color="#ff0000">B</fo:block>', "T"),
        page("", "S", ' background-color="#00ff00"')))
    assert svg == "\n".join([
        DECL,
        SVG_OPEN + ' width="200" height="500" viewBox="0 0 200 500">',
        '  <g id="page-1" transform="translate(0,0)">',
        '      <rect x="0" y="0" width="200" height="12" fill="#0000ff" />',
        "      " + text_element(0, 12, "A"),
        "  </g>",
        '  <g id="page-2" transform="translate(0,100)">',
        "  </g>",
        '  <g id="page-3" transform="translate(0,200)">',
        '      <rect x="0" y="0" width="150" height="12" fill="#ff0000" />',
        "      " + text_element(0, 12, "B"),
        "  </g>",
        '  <g id="page-4" transform="translate(0,400)">',
        '      <rect x="0" y="0" width="200" height="100" fill="#00ff00" />',
        "  </g>",
        "</svg>",
        ""])
    png = check_svg(svg, 200, 500)
    assert png.pixel(190, 5) == BLUE        # page 1, its block
    assert png.pixel(190, 150) == WHITE     # page 2 is empty
    assert png.pixel(100, 205) == RED       # page 3, 200 points down
    assert png.pixel(190, 260) == WHITE
    assert png.pixel(10, 450) == GREEN      # page 4's own background


def test_text_with_line_breaks_is_split_and_indented_on_several_pages():
    block = "<fo:block>one&#10;two&#13;&#10;three</fo:block>"
    one = convert(document(page(block)))
    assert "  " + text_element(0, 12, "one\ntwo\r\nthree") + "\n" in one
    several = convert(document(page(block), page(block, "T")))
    head = '      <text x="0" y="12" font-size="12" fill="#000000" font-family="serif">one\n'
    assert several.count(head + "    two\n    three</text>\n") == 2
    check_svg(one, 200, 100)
    check_svg(several, 200, 300)


MARKUP = "a&amp;b &lt;c&gt; \"d\" 'e'"
CONTROLS = "&#0;&#1;\x02&#x1F;&#xFFFE;&#xFFFF;\t&#xE9;"


@pytest.mark.parametrize("pages", [1, 3])
def test_markup_and_control_characters_keep_the_document_well_formed(pages):
    fo = document(*[page(f'<fo:block font-family="A&amp;B&lt;x&gt;&quot;q&quot;\'s\'&#1;">'
                         f"{MARKUP}|{CONTROLS}</fo:block>")] * pages)
    svg = convert(fo)
    check_svg(svg, 200, 100 * pages)
    texts = ET.fromstring(svg.encode("utf-8")).iter(SVG_NS + "text")
    seen = [(t.text, t.get("font-family")) for t in texts]
    # Characters XML does not allow are shown as U+FFFD; everything else reads back as it was.
    expected = ("a&b <c> \"d\" 'e'|" + "\ufffd" * 6 + "\t\u00e9", "A&B<x>\"q\"'s'\ufffd")
    assert seen == [expected] * pages


def test_clip_ids_are_unique_across_pages():
    # The same clipped block at the same place on pages of different heights.
    clipped = '<fo:block overflow="hidden" background-color="#ff0000">C</fo:block>'
    svg = convert(document(page(clipped), page(clipped, "T"), page(clipped)))
    root = ET.fromstring(svg.encode("utf-8"))
    ids = [e.get("id") for e in root.iter() if e.get("id") is not None]
    assert len(ids) == len(set(ids))
    clip_ids = [e.get("id") for e in root.iter(SVG_NS + "clipPath")]
    assert len(clip_ids) == 3
    for group in root.iter(SVG_NS + "g"):
        ref = group.get("clip-path")
        if ref is not None:
            # Each clip group refers to the clip path it defines itself.
            assert ref == "url(#%s)" % group.find(SVG_NS + "defs/" + SVG_NS + "clipPath").get("id")
    png = check_svg(svg, 200, 400)
    for top in (0, 100, 300):
        assert png.pixel(100, top + 6) == RED
        assert png.pixel(100, top + 20) == WHITE


def test_leaders():
    svg = convert(document(page(
        '<fo:block>a<fo:leader leader-pattern="dots"/>b</fo:block>'  # one dot per 5 points
        '<fo:block color="#0000ff"><fo:leader leader-pattern="rule" rule-thickness="4pt" '
        'rule-style="dashed"/></fo:block>'
        '<fo:block><fo:leader leader-pattern="space"/></fo:block>')))
    # The dots are a text run of their own; the rule a line; the space nothing.
    assert "  " + text_element(0, 12, "." * 40) + "\n" in svg
    assert svg.count("<line ") == 1
    assert ('  <line x1="0" y1="18" x2="200" y2="18" stroke="#0000ff" stroke-width="4" '
            'stroke-dasharray="5,5" />\n') in svg
    png = check_svg(svg, 200, 100)
    assert png.pixel(2, 18) == BLUE  # the first dash
    assert png.pixel(7, 18) == WHITE  # the first gap


def image_document(name):
    src = os.path.abspath(os.path.join(IMAGES, name))
    return document(page(f'<fo:external-graphic src="{src}"/>'))


@pytest.mark.parametrize("name,media", [("rgb8.png", "image/png"), ("gray8.png", "image/png"),
                                        ("rgb.jpg", "image/jpeg"), ("cmyk.jpg", "image/jpeg")])
def test_images_become_data_uris(name, media):
    with open(os.path.join(IMAGES, name), "rb") as f:
        data = f.read()
    svg = convert(image_document(name))
    href = "data:%s;base64,%s" % (media, base64.b64encode(data).decode("ascii"))
    assert ' href="%s" />' % href in svg
    if len(data) % 3:
        assert href.endswith("=")
    check_svg(svg, 200, 100)


@pytest.mark.parametrize("name,message", [
    ("still.gif", "Unknown image format"),
    ("indexed8.png", "Indexed PNG images are not supported"),
])
def test_images_that_cannot_be_inspected_fail_the_conversion(name, message):
    with pytest.raises(RuntimeError) as info:
        convert(image_document(name))
    assert str(info.value) == message


def test_reading_errors_and_repeatability():
    c = tolvar.TolvarConverter()
    bad = document(page("<fo:bogus/>"))
    with pytest.raises(RuntimeError) as info:
        c.convert_to_svg(bad)
    assert str(info.value) == c.validate(bad)[2]
    fo = document(page("<fo:block>A</fo:block>"), page("<fo:block>B</fo:block>"))
    first = c.convert_to_svg(fo)
    c.verbose = True
    assert type(first) is str and c.convert_to_svg(fo) == first


def test_example_invoice_renders():
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "examples", "invoice.fo"),
              encoding="utf-8") as f:
        svg = convert(f.read())
    root = ET.fromstring(svg.encode("utf-8"))
    check_svg(svg, float(root.get("width")), float(root.get("height")))
    assert "Invoice 2026-0412" in "".join(t.text or "" for t in root.iter(SVG_NS + "text"))
