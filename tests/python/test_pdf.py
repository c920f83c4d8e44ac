"""convert_to_pdf: a PDF file that readers accept, or a RuntimeError and nothing else."""
import os
import shutil
import subprocess

import pytest

import tolvar

FO = 'xmlns:fo="http://www.w3.org/1999/XSL/Format"'
IMAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "images")


def document(body, page='page-width="210mm" page-height="297mm"'):
    return (f'<fo:root {FO}><fo:layout-master-set><fo:simple-page-master master-name="p" {page}>'
            '<fo:region-body margin="20mm"/></fo:simple-page-master></fo:layout-master-set>'
            '<fo:page-sequence master-reference="p"><fo:flow flow-name="xsl-region-body">'
            f"{body}</fo:flow></fo:page-sequence></fo:root>")


RICH = document(
    '<fo:block id="intro" background-color="#ddeeff" border="1pt solid navy">Gr\u00fc\u00dfe, '
    'caf\u00e9 \u20ac 12</fo:block>'
    '<fo:block>Total<fo:leader leader-pattern="dots"/>42</fo:block>'
    '<fo:block><fo:basic-link internal-destination="intro">Back</fo:basic-link></fo:block>')


def tool(*args, data):
    """Runs a reader on the PDF bytes, whose path stands in for "{}" (or comes last); skips when
    the reader is not installed."""
    if shutil.which(args[0]) is None:
        pytest.skip(f"{args[0]} is not installed (scripts/install-deps)")
    import tempfile
    with tempfile.NamedTemporaryFile(suffix=".pdf", delete=False) as f:
        f.write(data)
    try:
        argv = [f.name if a == "{}" else a for a in args]
        if "{}" not in args:
            argv.append(f.name)
        return subprocess.run(argv, capture_output=True, text=True)
    finally:
        os.unlink(f.name)


def test_module_function_and_method_agree():
    c = tolvar.TolvarConverter()
    pdf = tolvar.convert_to_pdf(RICH)
    assert isinstance(pdf, bytes)
    assert pdf.startswith(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") and pdf.endswith(b"%%EOF\n")
    assert c.convert_to_pdf(fo_xml=RICH) == pdf
    c.verbose = True
    assert c.convert_to_pdf(RICH) == pdf


def test_readers_see_the_document():
    pdf = tolvar.convert_to_pdf(RICH)
    check = tool("qpdf", "--check", data=pdf)
    assert check.returncode == 0 and "WARNING" not in check.stdout + check.stderr, check.stdout
    text = tool("pdftotext", "-enc", "UTF-8", "-q", "{}", "-", data=pdf)
    assert "Gr\u00fc\u00dfe, caf\u00e9 \u20ac 12" in text.stdout
    assert "Total" in text.stdout and "....." in text.stdout and "Back" in text.stdout
    info = tool("pdfinfo", data=pdf)
    assert "Page size:       595.276 x 841.89 pts (A4)" in info.stdout
    assert "Pages:           1" in info.stdout
    dests = tool("pdfinfo", "-dests", data=pdf)
    assert '"intro"' in dests.stdout


def test_page_size_comes_from_the_page():
    pdf = tolvar.convert_to_pdf(document("<fo:block>x</fo:block>",
                                         'page-width="8.5in" page-height="11in"'))
    assert b"/MediaBox [0 0 612 792]\n" in pdf


def test_font_family_stays_in_the_standard_font():
    pdf = tolvar.convert_to_pdf(document('<fo:block font-family="Arial">x</fo:block>'))
    assert b"/F1 12 Tf" in pdf and b"/F2" not in pdf and b"/FontFile" not in pdf


def test_read_errors_raise_runtime_error():
    with pytest.raises(RuntimeError) as e:
        tolvar.convert_to_pdf(document("<fo:bogus/>"))
    assert e.value.args == ("Invalid element: Unknown FO element: bogus",)


def fixture(name):
    with open(os.path.join(IMAGES, name), "rb") as f:
        return f.read()


def png_with_size(png, width, height):
    """The PNG with its header announcing another size, the header's CRC made right."""
    import struct
    import zlib
    at = png.index(b"IHDR") - 4
    ihdr = b"IHDR" + struct.pack(">II", width, height) + png[at + 16:at + 21]
    return png[:at + 4] + ihdr + struct.pack(">I", zlib.crc32(ihdr)) + png[at + 25:]


def graphic(name):
    return document(f'<fo:block>before</fo:block><fo:external-graphic src="{name}"/>')


def cut_pixels(png):
    at = png.index(b"IDAT")
    return png[:at + 10]


BAD_IMAGES = [
    ("still.gif", lambda: fixture("still.gif"), "Unknown image format"),
    ("text.png", lambda: b"not an image at all", "Unknown image format"),
    ("damaged.png", lambda: cut_pixels(fixture("rgb8.png")), "PNG frame error: "),
    ("huge.png", lambda: png_with_size(fixture("rgb8.png"), 8192, 8192),
     "PNG decode error: memory limit exceeded: frame needs 201326592 bytes, limit 67108864"),
    ("deep.png", lambda: fixture("rgb16.png"), "Only 8-bit PNG images are supported"),
    ("indexed.png", lambda: fixture("indexed8.png"), "Indexed PNG images are not supported"),
    ("cut.jpg", lambda: fixture("rgb.jpg")[:40], "Failed to read JPEG info: "),
]


@pytest.mark.parametrize("name,data,message", BAD_IMAGES, ids=[b[0] for b in BAD_IMAGES])
def test_bad_images_raise_and_return_nothing(tmp_path, monkeypatch, name, data, message):
    monkeypatch.chdir(tmp_path)
    (tmp_path / name).write_bytes(data())
    with pytest.raises(RuntimeError) as e:
        tolvar.convert_to_pdf(graphic(name))
    assert len(e.value.args) == 1
    if message.endswith(": "):
        assert e.value.args[0].startswith(message)
    else:
        assert e.value.args[0] == message


def test_images_are_embedded(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    for name in ("rgba8-2x1.png", "cmyk.jpg"):
        (tmp_path / name).write_bytes(fixture(name))
    pdf = tolvar.convert_to_pdf(document(
        '<fo:external-graphic src="rgba8-2x1.png"/><fo:external-graphic src="url(\'cmyk.jpg\')"/>'))
    assert b"/Im0 Do" in pdf and b"/Im1 Do" in pdf
    assert b"/Filter /FlateDecode\n" in pdf and b"/Filter /DCTDecode\n" in pdf
    assert fixture("cmyk.jpg") in pdf
    check = tool("qpdf", "--check", data=pdf)
    assert check.returncode == 0 and "WARNING" not in check.stdout + check.stderr, check.stdout
