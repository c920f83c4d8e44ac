"""convert_to_text of pages with a header, a footer, side regions, retrieved markers and
footnotes."""
import tolvar

FO = 'xmlns:fo="http://www.w3.org/1999/XSL/Format"'
MASTERS = ('<fo:layout-master-set><fo:simple-page-master master-name="A4" margin="20mm">'
           '<fo:region-body margin-top="15mm" margin-bottom="15mm"/>'
           '<fo:region-before extent="12mm"/><fo:region-after extent="12mm"/>'
           '<fo:region-start extent="10mm"/></fo:simple-page-master></fo:layout-master-set>')
RULE = "-" * 40


def static(name, content):
    return f'<fo:static-content flow-name="xsl-region-{name}">{content}</fo:static-content>'


def sequence(flow, *statics):
    return ('<fo:page-sequence master-reference="A4">' + "".join(statics) +
            f'<fo:flow flow-name="xsl-region-body">{flow}</fo:flow></fo:page-sequence>')


def document(*sequences):
    return f"<fo:root {FO}>{MASTERS}{''.join(sequences)}</fo:root>"


def footnote(mark, text):
    return (f"<fo:footnote><fo:inline>{mark}</fo:inline><fo:footnote-body>"
            f"<fo:block>{text}</fo:block></fo:footnote-body></fo:footnote>")


def chapter(title):
    return f'<fo:marker marker-class-name="chapter"><fo:block>{title}</fo:block></fo:marker>'


HEADER = static("before", '<fo:retrieve-marker retrieve-class-name="chapter"/>'
                          "<fo:block>Report</fo:block>")
FOOTER = static("after", "<fo:block>Page <fo:page-number/></fo:block>")


def test_header_footer_side_region_and_footnotes():
    fo = document(
        sequence(chapter("Intro") +
                 f"<fo:block>Body one{footnote('1', 'First note')}</fo:block>"
                 f"<fo:block>Body two{footnote('2', 'Second note')}</fo:block>",
                 FOOTER, HEADER, static("start", "<fo:block>Side</fo:block>")),
        sequence(chapter("Methods") + "<fo:block>More</fo:block>", HEADER, FOOTER))
    # A page shows its header, footer and side regions, then the body, then the rule and the
    # notes; text runs are trimmed when read, so "Page " and the number join.
    assert tolvar.TolvarConverter().convert_to_text(fo) == (
        f"Intro\nReport\n{RULE}\n"
        f"{RULE}\nPage1\n"
        "Side\n"
        "Body one1\nBody two2\n"
        "\n---\n"
        "\n[Footnote] First note\n\n"
        "\n[Footnote] Second note\n\n"
        "\f--- Page 2 ---\n\n"
        f"Methods\nReport\n{RULE}\n"
        f"{RULE}\nPage2\n"
        "More\n")


def test_regions_that_show_nothing_write_no_rule():
    # The marker class has no marker on the page and the footer's blocks are blank: neither
    # region writes anything, not even its rule.
    fo = document(sequence("<fo:block>Only</fo:block>",
                           static("before", '<fo:retrieve-marker retrieve-class-name="chapter"/>'),
                           static("after", "<fo:block> </fo:block><fo:block/>")))
    assert tolvar.TolvarConverter().convert_to_text(fo) == "Only\n"


def test_a_footnote_without_body_adds_only_its_mark():
    fo = document(sequence("<fo:block>See<fo:footnote><fo:inline>*</fo:inline></fo:footnote>"
                           "</fo:block>"))
    assert tolvar.TolvarConverter().convert_to_text(fo) == "See*\n"
