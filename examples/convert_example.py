#!/usr/bin/env python3
"""Converts examples/invoice.fo with tolvar's public API and writes the results to OUT_DIR.

Usage: convert_example.py OUT_DIR
"""
import os
import sys

import tolvar

HERE = os.path.dirname(os.path.abspath(__file__))


def main(out_dir):
    with open(os.path.join(HERE, "invoice.fo"), encoding="utf-8") as f:
        document = f.read()

    converter = tolvar.TolvarConverter()
    ok, nodes, error = converter.validate(document)
    if not ok:
        sys.exit("invoice.fo is not valid: %s" % error)
    print("%s: invoice.fo is valid, %d nodes" % (converter.version(), nodes))

    os.makedirs(out_dir, exist_ok=True)
    outputs = [
        ("invoice.txt", lambda: converter.convert_to_text(document)),
        ("invoice.pdf", lambda: converter.convert_to_pdf(document)),
    ]
    for name, convert in outputs:
        try:
            result = convert()
        except NotImplementedError:
            print("  %-12s not available in this build yet" % name)
            continue
        path = os.path.join(out_dir, name)
        if isinstance(result, bytes):
            with open(path, "wb") as f:
                f.write(result)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(result)
        print("  wrote %s" % path)

    # File to file: the output's extension chooses the format (.svg, .txt, anything else PDF).
    svg_path = os.path.join(out_dir, "invoice.svg")
    converter.convert_file(os.path.join(HERE, "invoice.fo"), svg_path)
    print("  wrote %s" % svg_path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
