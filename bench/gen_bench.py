#!/usr/bin/env python3
"""Writes a benchmark XSL-FO document: one page-sequence with a header, a footer and a flow of
N blocks with realistic attributes, ids, inline content, links and page-number citations.

Usage: gen_bench.py N [OUT.fo]   (without OUT the document goes to standard output)
N=50000 gives about 9 MB. The text is fixed by a seeded generator, so runs are comparable.
"""
import random
import sys

WORDS = ("invoice total amount payable within thirty days of receipt please quote the reference "
         "number on every payment thank you for your order delivery address shipping terms").split()

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<fo:root xmlns:fo="http://www.w3.org/1999/XSL/Format" xml:lang="en">
  <fo:layout-master-set>
    <fo:simple-page-master master-name="A4" page-width="210mm" page-height="297mm" margin="20mm">
      <fo:region-body margin-top="15mm" margin-bottom="15mm"/>
      <fo:region-before extent="12mm"/>
      <fo:region-after extent="12mm"/>
    </fo:simple-page-master>
  </fo:layout-master-set>
  <fo:page-sequence master-reference="A4">
    <fo:static-content flow-name="xsl-region-before">
      <fo:block font-size="9pt" color="#555555">Benchmark document</fo:block>
    </fo:static-content>
    <fo:static-content flow-name="xsl-region-after">
      <fo:block font-size="9pt" text-align="end">Page <fo:page-number/></fo:block>
    </fo:static-content>
    <fo:flow flow-name="xsl-region-body">
"""

TAIL = """    </fo:flow>
  </fo:page-sequence>
</fo:root>
"""


def blocks(n, rng):
    for i in range(n):
        text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(5, 12)))
        kind = i % 10
        if kind == 0:
            yield ('<fo:block id="s%d" font-size="14pt" font-weight="bold" space-before="8pt" '
                   'color="#203060" keep-with-next="always">Section %d</fo:block>\n' % (i, i // 10))
        elif kind == 5:
            yield ('<fo:block font-size="10pt" border="0.5pt solid #999999" padding="2pt 4pt" '
                   'background-color="#f4f4f4">%s <fo:inline font-style="italic">%s</fo:inline> '
                   '&amp; <fo:basic-link internal-destination="s%d" color="blue">see page '
                   '<fo:page-number-citation ref-id="s%d"/></fo:basic-link></fo:block>\n'
                   % (text, rng.choice(WORDS), i - 5, i - 5))
        elif kind == 7:
            yield ('<fo:block text-align-last="justify">%s<fo:leader leader-pattern="dots"/>'
                   '%d.%02d</fo:block>\n' % (text, rng.randint(1, 999), rng.randint(0, 99)))
        else:
            yield ('<fo:block font-family="Helvetica" font-size="10pt" line-height="12pt" '
                   'text-align="justify" space-after="2pt" margin-left="%dmm">%s</fo:block>\n'
                   % (kind, text))


def generate(n):
    rng = random.Random(20261214)
    return HEAD + "".join(blocks(n, rng)) + TAIL


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    text = generate(int(argv[1]))
    if len(argv) == 3:
        with open(argv[2], "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main(sys.argv)
