"""Hostile arguments and files: every entry point answers with its own exception, never blocks,
and never leaves a partial output file behind."""
import os
import pathlib
import stat
import threading

import pytest

import tolvar

FO = 'xmlns:fo="http://www.w3.org/1999/XSL/Format"'


def document(body):
    return (f'<fo:root {FO}><fo:layout-master-set><fo:simple-page-master master-name="S">'
            '<fo:region-body/></fo:simple-page-master></fo:layout-master-set>'
            '<fo:page-sequence master-reference="S"><fo:flow flow-name="xsl-region-body">'
            f"{body}</fo:flow></fo:page-sequence></fo:root>")


DOC = document("<fo:block>Hello</fo:block>")
c = tolvar.TolvarConverter()
# Every entry that takes one document text.
TEXT_ENTRIES = [c.convert_to_text, c.convert_to_pdf, c.convert_to_svg, c.validate,
                tolvar.convert_to_pdf, tolvar.convert_to_svg]
IDS = ["text", "pdf", "svg", "validate", "module-pdf", "module-svg"]


def os_text(number):
    return "%s (os error %d)" % (os.strerror(number), number)


@pytest.mark.parametrize("entry", TEXT_ENTRIES, ids=IDS)
def test_only_str_is_a_document(entry):
    for value in (None, DOC.encode(), bytearray(b"<a/>"), memoryview(b"<a/>"), 42, 1.5,
                  ["<a/>"], pathlib.Path("doc.fo"), object()):
        with pytest.raises(TypeError) as info:
            entry(value)
        assert "'fo_xml'" in str(info.value), (value, str(info.value))


@pytest.mark.parametrize("entry", TEXT_ENTRIES, ids=IDS)
def test_lone_surrogates_raise_the_encoding_error(entry):
    for text in ("\ud800", DOC.replace("Hello", "a\udc80b"), "\udfff" * 1000):
        with pytest.raises(UnicodeEncodeError):
            entry(text)


def converts_or_refuses(entry, text):
    """The conversion's result, or the text of the RuntimeError it raised."""
    try:
        return entry(text)
    except RuntimeError as e:
        return str(e)


def agrees_with_validate(text):
    """A conversion fails exactly when validate refuses, with the same text."""
    ok, nodes, error = c.validate(text)
    for entry in TEXT_ENTRIES[:3] + TEXT_ENTRIES[4:]:
        result = converts_or_refuses(entry, text)
        if ok:
            assert isinstance(result, bytes if "pdf" in entry.__name__ else str), entry.__name__
        else:
            assert result == error, entry.__name__
    return ok


def test_nul_and_other_controls_agree_with_validate():
    for text in ("\0", DOC.replace("Hello", "a\0b"), DOC + "\0", "\0" + DOC,
                 DOC.replace("Hello", "\x01\x1b\x7f"), "", " " * 100, "\0" * 1000):
        agrees_with_validate(text)
    # The text after a NUL is read too.
    assert agrees_with_validate(DOC.replace("Hello", "\0<fo:bogus/>")) is False


def test_huge_strings():
    agrees_with_validate("x" * (50 * 1024 * 1024))
    agrees_with_validate("<" * (50 * 1024 * 1024))
    # 8 MB of words in one block converts whole.
    big = document("<fo:block>" + "word " * (8 * 1024 * 1024 // 5) + "</fo:block>")
    assert c.validate(big)[0] is True
    assert "word word" in c.convert_to_text(big)
    assert c.convert_to_pdf(big).startswith(b"%PDF-")
    assert "word word" in c.convert_to_svg(big)


@pytest.fixture
def source(tmp_path):
    path = tmp_path / "in.fo"
    path.write_text(DOC, encoding="utf-8")
    return str(path)


def test_convert_file_arguments_must_be_str(tmp_path, source):
    out = str(tmp_path / "out.txt")
    for bad_input, bad_output in ((None, out), (source, None), (source.encode(), out),
                                  (source, out.encode()), (pathlib.Path(source), out),
                                  (source, pathlib.Path(out)), (3, out)):
        with pytest.raises(TypeError):
            c.convert_file(bad_input, bad_output)
    for bad_input, bad_output in ((source[:-3] + "\udcff.fo", out), (source, out[:-4] + "\ud800.txt")):
        with pytest.raises(UnicodeEncodeError):
            c.convert_file(bad_input, bad_output)
    assert os.listdir(tmp_path) == ["in.fo"]


def test_fifos_do_not_block(tmp_path, source):
    fifo = str(tmp_path / "pipe.svg")
    os.mkfifo(fifo)
    # No writer: the FIFO reads as an empty document.
    c.convert_file(fifo, str(tmp_path / "out.svg"))
    assert (tmp_path / "out.svg").read_text(encoding="utf-8") == c.convert_to_svg("")
    # No reader: writing is refused at once.
    with pytest.raises(OSError) as info:
        c.convert_file(source, fifo)
    assert info.value.args == ("Failed to write %s: %s" % (fifo, os_text(6)),)
    assert stat.S_ISFIFO(os.stat(fifo).st_mode)

    # With a reader at the other end, the whole document goes through the FIFO. The reader
    # opens it outside the interpreter lock; until it is there, writing is refused as above.
    received = []
    reader = threading.Thread(target=lambda: received.append(open(fifo, "rb").read()))
    reader.start()
    for _ in range(1000):
        try:
            c.convert_file(source, fifo)
            break
        except OSError:
            threading.Event().wait(0.01)
    reader.join(30)
    assert not reader.is_alive()
    assert received[-1] == c.convert_to_svg(DOC).encode("utf-8")


def test_device_files(tmp_path, source):
    # /dev/null reads as an empty document and takes any output.
    c.convert_file("/dev/null", str(tmp_path / "out.pdf"))
    assert (tmp_path / "out.pdf").read_bytes() == c.convert_to_pdf("")
    for out in ("/dev/null", "/dev/null/."):
        try:
            assert c.convert_file(source, out) is None
        except OSError as e:
            assert str(e).startswith("Failed to write %s: " % out)


def test_unwritable_places_leave_nothing_behind(tmp_path, source):
    a_file = tmp_path / "plain"
    a_file.write_bytes(b"kept")
    cases = [
        (str(a_file / "out.pdf"), 20),                          # a file used as a folder
        (str(tmp_path / "missing" / "out.svg"), 2),
        ("/proc/self/tolvar-out.txt", None),                    # the kernel refuses new files here
        ("/proc/tolvar-no-such/out.txt", 2),
        (str(tmp_path), 21),
    ]
    for out, number in cases:
        with pytest.raises(OSError) as info:
            c.convert_file(source, out)
        assert type(info.value) is OSError and info.value.errno is None
        message = info.value.args[0]
        assert message.startswith("Failed to write %s: " % out), message
        if number is not None:
            assert message == "Failed to write %s: %s" % (out, os_text(number))
    assert a_file.read_bytes() == b"kept"
    assert sorted(os.listdir(tmp_path)) == ["in.fo", "plain"]
    assert not os.path.exists("/proc/self/tolvar-out.txt")
    # The input side of the same places.
    for path, number in ((str(a_file / "in.fo"), 20), ("/proc/tolvar-no-such", 2)):
        with pytest.raises(OSError) as info:
            c.convert_file(path, str(tmp_path / "out.txt"))
        assert info.value.args == ("Failed to read %s: %s" % (path, os_text(number)),)
    assert not (tmp_path / "out.txt").exists()
