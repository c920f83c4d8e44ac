"""Real documents written by others: each one converts or is refused with a message, and
nothing crashes or hangs. The corpus sits beside the repository when it is there."""
import glob
import os

import pytest

import tolvar

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared", "corpus")
DOCUMENTS = sorted(glob.glob(os.path.join(ROOT, "docbook-generated", "*.fo")))


@pytest.mark.skipif(not DOCUMENTS, reason="no document corpus beside the repository")
def test_corpus_documents_convert_or_fail_cleanly():
    converter = tolvar.TolvarConverter()
    refused = {}
    for path in DOCUMENTS:
        with open(path, encoding="utf-8", errors="replace") as f:
            document = f.read()
        ok, nodes, error = converter.validate(document)
        try:
            text = converter.convert_to_text(document)
        except RuntimeError as e:
            # A conversion fails exactly when reading fails, and with the same text.
            assert not ok and str(e) == error, path
            refused[os.path.basename(path)] = error
            continue
        assert ok and nodes > 0 and isinstance(text, str), path
    # Most real documents are well within what the reader accepts.
    assert len(refused) < len(DOCUMENTS) // 2, refused
