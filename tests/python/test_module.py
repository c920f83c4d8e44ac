"""The Python surface of the tolvar module: names, docstrings, argument errors, verbose."""
import importlib
import inspect
import sys

import pytest

import tolvar

T = tolvar.TolvarConverter

CLASS_DOC = "\n".join([
    "TOLVAR converter for Python",
    "",
    "Usage:",
    "```python",
    "import tolvar",
    "",
    "converter = tolvar.TolvarConverter()",
    "pdf_bytes = converter.convert_to_pdf(fo_xml_string)",
    "svg_string = converter.convert_to_svg(fo_xml_string)",
    'converter.convert_file("input.fo", "output.pdf")',
    "```",
])

FO_ARGS = "Args:\n    fo_xml: XSL-FO document as a string"

# (name, text signature, docstring after the signature head), in method-table order.
METHODS = [
    ("convert_to_pdf", "($self, fo_xml)",
     "Convert XSL-FO string to PDF bytes\n\n" + FO_ARGS + "\n\nReturns:\n    PDF content as bytes"),
    ("convert_to_svg", "($self, fo_xml)",
     "Convert XSL-FO string to SVG string\n\n" + FO_ARGS
     + "\n\nReturns:\n    SVG content as a string"),
    ("convert_to_text", "($self, fo_xml)",
     "Convert XSL-FO string to plain text\n\n" + FO_ARGS
     + "\n\nReturns:\n    Plain text content as a string"),
    ("convert_file", "($self, input_path, output_path)",
     "Convert a file to another file\n\nArgs:\n    input_path: Path to the input XSL-FO file\n"
     "    output_path: Path to the output file (format detected from extension)"),
    ("validate", "($self, fo_xml)",
     "Validate an XSL-FO document\n\n" + FO_ARGS + "\n\nReturns:\n"
     "    tuple (is_valid, node_count, error_message); error_message is None when the document"
     " is valid"),
    ("version", "($self)", "Get version information"),
]

FUNCTIONS = [
    ("convert_to_pdf", "(fo_xml)",
     "One-shot conversion: XSL-FO string \u2192 PDF bytes\n\n" + FO_ARGS
     + "\n\nReturns:\n    PDF content as bytes"),
    ("convert_to_svg", "(fo_xml)",
     "One-shot conversion: XSL-FO string \u2192 SVG string\n\n" + FO_ARGS
     + "\n\nReturns:\n    SVG content as a string"),
    ("version", "()", "Get version information"),
]


def error_of(call):
    with pytest.raises(BaseException) as info:
        call()
    return type(info.value), str(info.value)


def test_module_surface():
    assert tolvar.__all__ == ["TolvarConverter", "convert_to_pdf", "convert_to_svg", "version"]
    public = [k for k in vars(tolvar) if not k.startswith("__")]
    assert public == ["TolvarConverter", "convert_to_pdf", "convert_to_svg", "version",
                      "InternalError"]
    assert tolvar.__doc__ == "Python module definition"
    for absent in ("convert_to_text", "convert_file", "validate"):
        assert not hasattr(tolvar, absent)

    assert (T.__name__, T.__qualname__, T.__module__) == ("TolvarConverter", "TolvarConverter",
                                                          "builtins")
    assert T.__doc__ == CLASS_DOC
    assert T.__text_signature__ == "()"
    members = [k for k in T.__dict__ if not k.startswith("__")]
    assert members == [m[0] for m in METHODS] + ["verbose"]

    assert tolvar.version() == "tolvar-python 0.1.0"
    assert T().version() == "tolvar-python 0.1.0"

    assert importlib.import_module("tolvar") is tolvar
    import tolvar as again
    assert again is tolvar is sys.modules["tolvar"]

    # Internal failures must not be swallowed by `except Exception`.
    assert issubclass(tolvar.InternalError, BaseException)
    assert not issubclass(tolvar.InternalError, Exception)
    assert "InternalError" not in tolvar.__all__


@pytest.mark.parametrize("name,signature,doc", METHODS, ids=[m[0] for m in METHODS])
def test_method_docstrings(name, signature, doc):
    method = getattr(T, name)
    assert method.__text_signature__ == signature
    assert method.__doc__ == doc
    bound = getattr(T(), name)
    assert str(inspect.signature(bound)) == signature.replace("$self, ", "").replace("$self", "")
    assert bound.__doc__ == doc


@pytest.mark.parametrize("name,signature,doc", FUNCTIONS, ids=[f[0] for f in FUNCTIONS])
def test_function_docstrings(name, signature, doc):
    function = getattr(tolvar, name)
    assert function.__text_signature__ == signature
    assert str(inspect.signature(function)) == signature
    assert function.__doc__ == doc


def test_verbose_property_doc():
    assert T.__dict__["verbose"].__doc__ == "Whether verbose logging is enabled"


c = T()

ARGUMENT_ERRORS = [
    # missing
    (lambda: c.convert_to_pdf(),
     "TolvarConverter.convert_to_pdf() missing 1 required positional argument: 'fo_xml'"),
    (lambda: c.validate(),
     "TolvarConverter.validate() missing 1 required positional argument: 'fo_xml'"),
    (lambda: c.convert_file(),
     "TolvarConverter.convert_file() missing 2 required positional arguments: "
     "'input_path' and 'output_path'"),
    (lambda: c.convert_file(output_path="b"),
     "TolvarConverter.convert_file() missing 1 required positional argument: 'input_path'"),
    (lambda: tolvar.convert_to_svg(),
     "convert_to_svg() missing 1 required positional argument: 'fo_xml'"),
    # too many positional
    (lambda: c.convert_to_text("a", "b"),
     "TolvarConverter.convert_to_text() takes 1 positional arguments but 2 were given"),
    (lambda: c.convert_file("a", "b", "c"),
     "TolvarConverter.convert_file() takes 2 positional arguments but 3 were given"),
    (lambda: c.version(1),
     "TolvarConverter.version() takes 0 positional arguments but 1 was given"),
    (lambda: tolvar.convert_to_pdf("a", "b"),
     "convert_to_pdf() takes 1 positional arguments but 2 were given"),
    (lambda: T(1), "TolvarConverter.__new__() takes 0 positional arguments but 1 was given"),
    (lambda: T(1, 2), "TolvarConverter.__new__() takes 0 positional arguments but 2 were given"),
    # unknown keyword
    (lambda: c.convert_to_pdf(fo="x"),
     "TolvarConverter.convert_to_pdf() got an unexpected keyword argument 'fo'"),
    (lambda: c.convert_to_svg(**{"\u00e9t\u00e9": "x"}),
     "TolvarConverter.convert_to_svg() got an unexpected keyword argument '\u00e9t\u00e9'"),
    (lambda: c.version(x=1), "TolvarConverter.version() got an unexpected keyword argument 'x'"),
    (lambda: tolvar.convert_to_svg(fo_xml="x", y=1),
     "convert_to_svg() got an unexpected keyword argument 'y'"),
    (lambda: T(verbose=True),
     "TolvarConverter.__new__() got an unexpected keyword argument 'verbose'"),
    # given twice
    (lambda: c.convert_to_pdf("x", fo_xml="y"),
     "TolvarConverter.convert_to_pdf() got multiple values for argument 'fo_xml'"),
    (lambda: c.convert_file("a", "b", input_path="c"),
     "TolvarConverter.convert_file() got multiple values for argument 'input_path'"),
    # wrong types, in parameter order
    (lambda: c.convert_to_pdf(b"<x/>"), "argument 'fo_xml': 'bytes' object cannot be converted to 'str'"),
    (lambda: c.validate(None), "argument 'fo_xml': 'NoneType' object cannot be converted to 'str'"),
    (lambda: tolvar.convert_to_pdf(fo_xml=1),
     "argument 'fo_xml': 'int' object cannot be converted to 'str'"),
    (lambda: c.convert_file(1, 2), "argument 'input_path': 'int' object cannot be converted to 'str'"),
    (lambda: c.convert_file("a", 3),
     "argument 'output_path': 'int' object cannot be converted to 'str'"),
    # the checks run in the interpreter's order
    (lambda: c.convert_to_pdf("a", "b", bogus=1),
     "TolvarConverter.convert_to_pdf() takes 1 positional arguments but 2 were given"),
    (lambda: c.convert_file("a", input_path="b", bogus=1),
     "TolvarConverter.convert_file() got an unexpected keyword argument 'bogus'"),
    (lambda: c.convert_file(1, input_path=2),
     "TolvarConverter.convert_file() got multiple values for argument 'input_path'"),
    (lambda: c.convert_file(1),
     "TolvarConverter.convert_file() missing 1 required positional argument: 'output_path'"),
]


@pytest.mark.parametrize("call,text", ARGUMENT_ERRORS, ids=[t for _, t in ARGUMENT_ERRORS])
def test_argument_errors(call, text):
    assert error_of(call) == (TypeError, text)


def test_module_version_refuses_arguments():
    # The interpreter words this one itself, differently on each.
    with pytest.raises(TypeError):
        tolvar.version(1)


WRONG_SELF = [
    (lambda: T.convert_to_pdf(1, "x"),
     "TolvarConverter.convert_to_pdf() requires a 'TolvarConverter' object but received a 'int'"),
    # self is checked before the arguments are converted
    (lambda: T.validate("doc", b"x"),
     "TolvarConverter.validate() requires a 'TolvarConverter' object but received a 'str'"),
    (lambda: T.convert_to_text(fo_xml="x"),
     "TolvarConverter.convert_to_text() needs a 'TolvarConverter' object as its first argument"),
    (lambda: T.version(1),
     "TolvarConverter.version() requires a 'TolvarConverter' object but received a 'int'"),
    (lambda: T.__dict__["verbose"].fget(1),
     "TolvarConverter.verbose requires a 'TolvarConverter' object but received a 'int'"),
    (lambda: T.__dict__["verbose"].fset(None, True),
     "TolvarConverter.verbose requires a 'TolvarConverter' object but received a 'NoneType'"),
    (lambda: T.__dict__["verbose"].fdel([]),
     "TolvarConverter.verbose requires a 'TolvarConverter' object but received a 'list'"),
]


@pytest.mark.parametrize("call,text", WRONG_SELF, ids=[t for _, t in WRONG_SELF])
def test_wrong_self_is_refused(call, text):
    assert error_of(call) == (TypeError, text)


class FakeNumpyBool:
    """Stands in for numpy's boolean scalar, recognised by its type's module and name."""

    def __init__(self, value):
        self.value = value

    def __bool__(self):
        return self.value


FakeNumpyBool.__module__ = "numpy"
FakeNumpyBool.__name__ = "bool_"


def test_verbose():
    conv = T()
    assert conv.verbose is False
    assert repr(conv) == "TolvarConverter(verbose=false)"
    conv.verbose = True
    assert conv.verbose is True
    assert repr(conv) == "TolvarConverter(verbose=true)"

    failures = [
        (lambda: setattr(conv, "verbose", 1),
         (TypeError, "argument 'verbose': 'int' object cannot be converted to 'bool'")),
        (lambda: setattr(conv, "verbose", "false"),
         (TypeError, "argument 'verbose': 'str' object cannot be converted to 'bool'")),
        (lambda: setattr(conv, "verbose", None),
         (TypeError, "argument 'verbose': 'NoneType' object cannot be converted to 'bool'")),
        (lambda: delattr(conv, "verbose"), (AttributeError, "can't delete attribute")),
    ]
    for call, expected in failures:
        assert error_of(call) == expected
        assert conv.verbose is True

    conv.verbose = FakeNumpyBool(False)
    assert conv.verbose is False
    conv.verbose = FakeNumpyBool(True)
    assert conv.verbose is True
    # Instances do not share the flag.
    assert T().verbose is False


def test_lone_surrogate_raises_encoding_error():
    with pytest.raises(UnicodeEncodeError):
        c.convert_to_pdf("<x>\ud800</x>")
    with pytest.raises(UnicodeEncodeError):
        tolvar.convert_to_svg("\udfff")


@pytest.mark.skipif(not hasattr(sys, "getrefcount"), reason="needs reference counts")
def test_instances_release_the_class():
    before = sys.getrefcount(T)
    for _ in range(10_000):
        T()
    assert sys.getrefcount(T) == before


def test_built_for_this_interpreter_exporting_only_the_initialiser():
    import shutil
    import subprocess
    import sysconfig

    assert tolvar.__file__.endswith("tolvar" + sysconfig.get_config_var("EXT_SUFFIX"))
    if shutil.which("nm") is None:
        pytest.skip("nm is not installed")
    out = subprocess.run(["nm", "-D", "--defined-only", tolvar.__file__],
                         check=True, capture_output=True, text=True).stdout
    assert [line.split()[-1] for line in out.splitlines() if line.strip()] == ["PyInit_tolvar"]


def test_sub_interpreters_are_refused():
    subinterpreters = pytest.importorskip("_xxsubinterpreters")
    interp = subinterpreters.create()
    try:
        with pytest.raises(subinterpreters.RunFailedError,
                           match="ImportError.*tolvar does not support sub-interpreters"):
            subinterpreters.run_string(interp, "import tolvar")
    finally:
        subinterpreters.destroy(interp)
    assert tolvar.TolvarConverter().version() == "tolvar-python 0.1.0"
