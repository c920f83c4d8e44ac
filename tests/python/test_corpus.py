"""Real documents written by others: each one converts or is refused with a message, and
nothing crashes or hangs. The corpus sits beside the repository when it is there (or where
TOLVAR_CORPUS names it)."""
import glob
import os
import time

import pytest

import tolvar

ROOT = os.environ.get("TOLVAR_CORPUS") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "corpus")

# Refusals that a document validate accepts may still meet: an external graphic that is there
# but cannot be embedded.
IMAGE_ERRORS = ("Unknown image format", "PNG ", "Failed to read JPEG info",
                "JPEG decoder info not available", "Indexed PNG images are not supported",
                "Only 8-bit PNG images are supported", "Unexpected PNG data size", "Compression")


def _fo_root_documents(pattern):
    found = []
    for path in sorted(glob.glob(os.path.join(ROOT, pattern), recursive=True)):
        with open(path, "rb") as f:
            if b"<fo:root" in f.read():
                found.append(path)
    return found


def _documents():
    documents = []
    for pattern in ("docbook-generated/*.fo", "fop/**/*.fo", "fop-extracted/**/*.fo",
                    "xmlroff/**/*.fo"):
        documents += _fo_root_documents(pattern)
    return documents


DOCUMENTS = _documents() if os.path.isdir(ROOT) else []


@pytest.mark.skipif(not DOCUMENTS, reason="no document corpus beside the repository")
def test_corpus_documents_convert_or_fail_cleanly():
    # The corpus holds well over a thousand documents; a small count means it was not found whole.
    assert len(DOCUMENTS) > 1000
    converter = tolvar.TolvarConverter()
    methods = (converter.convert_to_text, converter.convert_to_pdf, converter.convert_to_svg)
    refused, image_refusals = {}, {}
    started = time.monotonic()
    here = os.getcwd()
    for path in DOCUMENTS:
        # Broken encodings (a Windows-1252 file that claims UTF-8) still go in, as replacements.
        with open(path, encoding="utf-8", errors="replace") as f:
            document = f.read()
        ok, _, error = converter.validate(document)
        # External graphics are found relative to the working directory.
        os.chdir(os.path.dirname(path))
        try:
            for convert in methods:
                try:
                    out = convert(document)
                except RuntimeError as e:
                    if ok:
                        assert str(e).startswith(IMAGE_ERRORS), (path, convert.__name__, str(e))
                        image_refusals[path] = str(e)
                    else:
                        # A document that does not read fails every conversion with that text.
                        assert str(e) == error, (path, convert.__name__, str(e), error)
                    continue
                assert ok, (path, convert.__name__, error)
                assert isinstance(out, bytes if convert.__name__ == "convert_to_pdf" else str)
        finally:
            os.chdir(here)
        if not ok:
            refused[os.path.relpath(path, ROOT)] = error
    elapsed = time.monotonic() - started
    print(f"corpus: {len(DOCUMENTS)} documents in {elapsed:.1f} s, "
          f"{len(refused)} refused by the reader, {len(image_refusals)} with unusable images")
    # Most real documents are well within what the reader accepts.
    assert len(refused) < len(DOCUMENTS) // 2, refused
