"""The example invoice converts end to end to the text and the PDF a reader expects."""
import os

import tolvar

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "invoice.fo")

DOTS = "." * 96  # a dot leader fills the 170 mm body width with one dot per 5pt

RULE = "-" * 40

# The header, then the footer (each with its rule), then the body.
EXPECTED = f"""Nordlys Bakery Supplies · Havnegata 12 · 7010 Trondheim
{RULE}
{RULE}
Page1
Invoice 2026-0412
Issued 14 December 2026 to:
Café Solsikke, Storgata 3, 0155 Oslo
Items
Rye flour, 25 kg{DOTS}NOK 640.00
Sourdough starter kit{DOTS}NOK 180.00
Cardamom, 1 kg{DOTS}NOK 415.00

Total due{DOTS}NOK 1235.00
Please pay within 30 days to account 1503.22.81234.
Terms and conditions:https://example.org/terms
Invoice starts on page:1
This is page:1
Back to the invoice number
"""


def test_example_invoice_text():
    with open(EXAMPLE, encoding="utf-8") as f:
        document = f.read()
    converter = tolvar.TolvarConverter()
    assert converter.validate(document)[0]
    assert converter.convert_to_text(document) == EXPECTED


def test_example_invoice_pdf():
    with open(EXAMPLE, encoding="utf-8") as f:
        document = f.read()
    pdf = tolvar.TolvarConverter().convert_to_pdf(document)
    # What the example shows off: backgrounds, borders (a rounded box), a rule, dot leaders and
    # links, an internal one resolving through a named destination.
    for part in (b"0.933 0.949 0.973 rg\n", b" c S\n", b"[] 0 d\n", b"(......",
                 b"/URI (https://example.org/terms)",
                 b"/Dest (top)", b"/Names [(top) "):
        assert part in pdf, part


def test_example_script_writes_every_output(tmp_path):
    import subprocess
    import sys

    from svgcheck import parses

    script = os.path.join(os.path.dirname(EXAMPLE), "convert_example.py")
    run = subprocess.run([sys.executable, script, str(tmp_path)], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    with open(EXAMPLE, encoding="utf-8") as f:
        document = f.read()
    converter = tolvar.TolvarConverter()
    svg = (tmp_path / "invoice.svg").read_text(encoding="utf-8")
    assert svg == converter.convert_to_svg(document)
    parses(svg)
    assert (tmp_path / "invoice.txt").read_text(encoding="utf-8") == EXPECTED
    assert (tmp_path / "invoice.pdf").read_bytes() == converter.convert_to_pdf(document)
    for name in ("invoice.txt", "invoice.svg", "invoice.pdf"):
        assert "wrote %s" % (tmp_path / name) in run.stdout
