"""convert_file: the output format from the output path's extension, the file errors as OSError
with their exact texts, and an output file left untouched by any conversion that fails."""
import os

import pytest

import tolvar
from svgcheck import check_svg

FO = 'xmlns:fo="http://www.w3.org/1999/XSL/Format"'
DOC = (f'<fo:root {FO}><fo:layout-master-set><fo:simple-page-master master-name="S" '
       'page-width="200pt" page-height="100pt"><fo:region-body/></fo:simple-page-master>'
       '</fo:layout-master-set><fo:page-sequence master-reference="S">'
       '<fo:flow flow-name="xsl-region-body"><fo:block>Grüße &amp; <fo:inline>more</fo:inline>'
       "</fo:block></fo:flow></fo:page-sequence></fo:root>")
BAD_DOC = f"<fo:root {FO}><fo:bogus/></fo:root>"
OLD = b"previous contents\n"


def expected_output(converter, fmt, text):
    if fmt == "svg":
        return converter.convert_to_svg(text).encode("utf-8")
    if fmt == "txt":
        return converter.convert_to_text(text).encode("utf-8")
    try:
        return converter.convert_to_pdf(text)
    except NotImplementedError:
        pytest.skip("PDF output is not built in this build")


@pytest.fixture
def source(tmp_path):
    path = tmp_path / "in.fo"
    path.write_text(DOC, encoding="utf-8")
    return str(path)


# The text after the last dot of the final name decides, exactly and case-sensitively.
EXTENSIONS = [
    ("out.svg", "svg"), ("archive.tar.svg", "svg"), ("..svg", "svg"),
    ("out.txt", "txt"),
    ("out.pdf", "pdf"), ("out.SVG", "pdf"), ("out.Txt", "pdf"), ("out.svgz", "pdf"),
    ("out", "pdf"), (".svg", "pdf"), ("out.", "pdf"), ("notes.txt.pdf", "pdf"),
]


@pytest.mark.parametrize("name,fmt", EXTENSIONS, ids=[e[0] for e in EXTENSIONS])
def test_output_format_follows_the_extension(tmp_path, source, name, fmt):
    converter = tolvar.TolvarConverter()
    expected = expected_output(converter, fmt, DOC)
    out = tmp_path / name
    assert converter.convert_file(source, str(out)) is None
    assert out.read_bytes() == expected
    if fmt == "svg":
        check_svg(out.read_text(encoding="utf-8"), 200, 100)


def test_input_with_byte_order_mark_and_keyword_arguments(tmp_path):
    src = tmp_path / "bom.fo"
    src.write_bytes(b"\xef\xbb\xbf" + DOC.encode("utf-8"))
    out = tmp_path / "out.txt"
    converter = tolvar.TolvarConverter()
    assert converter.convert_file(output_path=str(out), input_path=str(src)) is None
    assert out.read_text(encoding="utf-8") == converter.convert_to_text(DOC)


def test_output_is_truncated_when_it_exists(tmp_path, source):
    out = tmp_path / "out.txt"
    out.write_bytes(b"x" * 10000)
    tolvar.TolvarConverter().convert_file(source, str(out))
    assert out.read_text(encoding="utf-8") == "Grüße &more\n"


def os_text(number):
    return "%s (os error %d)" % (os.strerror(number), number)


def read_failures(tmp_path):
    """(name, input path, message) for inputs that cannot be read."""
    cases = []
    missing = str(tmp_path / "missing.fo")
    cases.append(("missing", missing, "Failed to read %s: %s" % (missing, os_text(2))))
    directory = str(tmp_path)
    cases.append(("directory", directory, "Failed to read %s: %s" % (directory, os_text(21))))
    for label, data in [("ff", b"<a>\xff</a>"), ("overlong", b"\xc0\x80"),
                        ("surrogate", b"\xed\xa0\x80"), ("cut", DOC.encode("utf-8") + b"\xe2\x82")]:
        path = tmp_path / ("%s.fo" % label)
        path.write_bytes(data)
        cases.append((label, str(path),
                      "Failed to read %s: stream did not contain valid UTF-8" % path))
    nul = str(tmp_path / "in") + "\0.fo"
    cases.append(("nul", nul, "Failed to read %s: file name contained an unexpected NUL byte" % nul))
    return cases


@pytest.mark.parametrize("ext", ["svg", "txt", "pdf"])
def test_unreadable_input_raises_oserror_and_touches_no_output(tmp_path, ext):
    converter = tolvar.TolvarConverter()
    for name, path, message in read_failures(tmp_path):
        fresh = tmp_path / ("fresh-%s.%s" % (name, ext))
        kept = tmp_path / ("kept-%s.%s" % (name, ext))
        kept.write_bytes(OLD)
        for out in (fresh, kept):
            with pytest.raises(OSError) as info:
                converter.convert_file(path, str(out))
            assert type(info.value) is OSError, name
            assert info.value.args == (message,), name
            assert info.value.errno is None
        assert not fresh.exists(), name
        assert kept.read_bytes() == OLD, name


@pytest.mark.parametrize("ext", ["svg", "txt", "pdf"])
def test_failed_conversion_leaves_the_output_untouched(tmp_path, ext):
    bad = tmp_path / "bad.fo"
    bad.write_text(BAD_DOC, encoding="utf-8")
    converter = tolvar.TolvarConverter()
    kept = tmp_path / ("kept." + ext)
    kept.write_bytes(OLD)
    fresh = tmp_path / ("fresh." + ext)
    # A bad document with an unwritable output path still fails on the document.
    for out in (str(kept), str(fresh), str(tmp_path / "no" / ("such." + ext)), "a\0b." + ext):
        with pytest.raises(RuntimeError) as info:
            converter.convert_file(str(bad), out)
        assert str(info.value) == "Invalid element: Unknown FO element: bogus"
    assert kept.read_bytes() == OLD
    assert not fresh.exists() and not (tmp_path / "no").exists()


def test_unwritable_output_raises_oserror(tmp_path, source):
    converter = tolvar.TolvarConverter()
    missing_dir = str(tmp_path / "no" / "such" / "out.svg")
    nul = str(tmp_path / "out") + "\0.svg"
    full = tmp_path / "full.txt"
    directory = tmp_path / "d.svg"
    directory.mkdir()
    cases = [
        (missing_dir, "Failed to write %s: %s" % (missing_dir, os_text(2))),
        (str(directory), "Failed to write %s: %s" % (directory, os_text(21))),
        (nul, "Failed to write %s: file name contained an unexpected NUL byte" % nul),
    ]
    if os.path.exists("/dev/full"):
        full.symlink_to("/dev/full")
        cases.append((str(full), "Failed to write %s: %s" % (full, os_text(28))))
    for out, message in cases:
        with pytest.raises(OSError) as info:
            converter.convert_file(source, out)
        assert type(info.value) is OSError
        assert info.value.args == (message,)
    assert not (tmp_path / "no").exists()
    assert not os.path.exists(str(tmp_path / "out"))
