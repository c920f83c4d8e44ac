// The `tolvar` extension module: the module functions, the TolvarConverter class and its
// methods. Every call holds the interpreter lock from entry to return; the work itself is done
// by the Python-free pipelines.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "python/module/binding.hpp"
#include "pipeline/pipelines.hpp"

namespace tolvar::python {
namespace {

using pipeline::convert_fo_to_pdf;
using pipeline::convert_fo_to_svg;
using pipeline::convert_fo_to_text;
using pipeline::count_fo_nodes;
using pipeline::kVersionText;
using model::Result;

// The instance layout is only the object header and the flag, so deallocation has nothing of its
// own to release.
struct ConverterObject {
  PyObject_HEAD
  // Zero-filled memory must be a valid state: PyPy lets object.__new__ skip our __new__.
  bool verbose;
};

// g_module lets a repeated PyInit_tolvar call return the module already built; g_type is what
// check_self tests `self` against.
PyObject* g_module = nullptr;
PyTypeObject* g_type = nullptr;
#ifndef PYPY_VERSION
// The interpreter that first imported the module; an import from any other interpreter is refused.
PyInterpreterState* g_interpreter = nullptr;
#endif

// Parameter lists for match_args: the order is the positional order, and the names are matched
// against keywords and appear in error texts.
constexpr std::array<const char*, 0> kNoParams{};
constexpr std::array<const char*, 1> kFoXml{"fo_xml"};
constexpr std::array<const char*, 2> kPaths{"input_path", "output_path"};

// Returns a new reference, built on every call from the version constant.
PyObject* version_object() {
  return PyUnicode_FromStringAndSize(kVersionText.data(),
                                     static_cast<Py_ssize_t>(kVersionText.size()));
}

// Our methods are installed as plain functions wrapped as instance methods, so they receive
// `self` as an ordinary first argument and must check it themselves.
ConverterObject* check_self(const char* fn, PyObject* const* args, Py_ssize_t nargs) {
  // Reached when a method is called through the class with no arguments at all, e.g.
  // TolvarConverter.version().
  if (nargs < 1) {
    raise_format(PyExc_TypeError,
                 PyUnicode_FromFormat("%s needs a 'TolvarConverter' object as its first argument", fn));
    return nullptr;
  }
  if (!PyObject_TypeCheck(args[0], g_type)) {
    PyObject* q = type_qualname(args[0]);
    // Failing to read the type's name leaves that error set instead.
    if (!q) return nullptr;
    raise_format(PyExc_TypeError,
                 PyUnicode_FromFormat("%s requires a 'TolvarConverter' object but received a '%U'",
                                      fn, q));
    Py_DECREF(q);
    return nullptr;
  }
  // The type check makes this cast valid, as every such object was allocated with
  // ConverterObject's layout.
  return reinterpret_cast<ConverterObject*>(args[0]);
}

// Match the arguments, check `self` (methods only), convert each argument to UTF-8 text in
// parameter order, then run `work` on the texts.
template <std::size_t N, class Work>
PyObject* run(const char* fn, bool method, const std::array<const char*, N>& params,
              PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames, Work&& work) {
  return guarded([&]() -> PyObject* {
    // PyVectorcall_NARGS strips the offset flag the interpreter may set in nargsf.
    const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
    // For a method args[0] is self; with no arguments at all nothing is skipped, so for a method
    // with parameters match_args reports them missing before check_self runs.
    const Py_ssize_t skip = method && nargs > 0 ? 1 : 0;
    // Zero-filled; after a successful match every entry is a borrowed argument.
    std::array<PyObject*, N> matched{};
    if (!match_args(fn, params, args + skip, nargs - skip, kwnames, matched)) return nullptr;
    // Self is checked after matching, so an argument error is reported first even when self is
    // wrong too.
    if (method && !check_self(fn, args, nargs)) return nullptr;
    // The views point into the str objects' cached UTF-8 buffers, which live as long as the
    // borrowed arguments, that is until run returns.
    std::array<std::string_view, N> text{};
    // Conversion follows parameter order, so the first non-str argument is the one named in the
    // TypeError.
    for (std::size_t i = 0; i < N; ++i)
      if (!utf8_arg(params[i], matched[i], text[i])) return nullptr;
    // work returns a new reference, or null with an exception set, and guarded passes either
    // through.
    return work(text);
  });
}

PyObject* validation_result(const Result<std::uint64_t>& r) {
  if (r) {
    PyObject* count = PyLong_FromUnsignedLongLong(*r);
    if (!count) return nullptr;
    // PyTuple_Pack takes its own references, so count is released right after, whether or not
    // packing worked.
    PyObject* t = PyTuple_Pack(3, Py_True, count, Py_None);
    Py_DECREF(count);
    return t;
  }
  // A document that fails to parse is not raised: it gives (False, 0, message), the message
  // decoded leniently so bad UTF-8 cannot become a decode error.
  const std::string text = r.error().to_string();
  PyObject* zero = PyLong_FromLong(0);
  PyObject* msg = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  // If either object could not be made, no tuple is built and the creation error stays set;
  // Py_XDECREF then releases whichever one exists.
  PyObject* t = zero && msg ? PyTuple_Pack(3, Py_False, zero, msg) : nullptr;
  Py_XDECREF(zero);
  Py_XDECREF(msg);
  return t;
}

PyObject* text_result(const Result<std::string>& r) {
  if (!r) {
    to_py_error(r.error());
    return nullptr;
  }
  // Strict decoding: renderer output that is not valid UTF-8 raises UnicodeDecodeError rather than
  // being altered.
  return PyUnicode_DecodeUTF8(r->data(), static_cast<Py_ssize_t>(r->size()), "strict");
}

// None, RuntimeError for a conversion error, OSError for a file that could not be read or written.
PyObject* file_result(const std::expected<void, pipeline::FileConversionError>& r) {
  if (r) Py_RETURN_NONE;
  // The error is a variant; anything other than a conversion error is read as FileError, and if
  // std::get met another alternative it would throw std::bad_variant_access, which guarded turns
  // into InternalError.
  if (const auto* e = std::get_if<model::TolvarError>(&r.error())) {
    to_py_error(*e);
  } else {
    raise_text(PyExc_OSError, std::get<pipeline::FileError>(r.error()).message);
  }
  return nullptr;
}

PyObject* bytes_result(const Result<std::string>& r) {
  if (!r) {
    to_py_error(r.error());
    return nullptr;
  }
  // The bytes object copies the output, so the pipeline's string can be freed once this returns.
  return PyBytes_FromStringAndSize(r->data(), static_cast<Py_ssize_t>(r->size()));
}

// ---- methods --------------------------------------------------------------------------------

PyObject* m_convert_to_pdf(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kw) {
  // Methods pass true so run strips and checks self; the lambda receives the converted UTF-8
  // views.
  return run("TolvarConverter.convert_to_pdf()", true, kFoXml, args, nargsf, kw,
             [](const auto& text) { return bytes_result(convert_fo_to_pdf(text[0])); });
}

PyObject* m_convert_to_svg(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kw) {
  return run("TolvarConverter.convert_to_svg()", true, kFoXml, args, nargsf, kw,
             [](const auto& text) { return text_result(convert_fo_to_svg(text[0])); });
}

PyObject* m_convert_to_text(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kw) {
  return run("TolvarConverter.convert_to_text()", true, kFoXml, args, nargsf, kw,
             [](const auto& text) { return text_result(convert_fo_to_text(text[0])); });
}

PyObject* m_convert_file(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kw) {
  // The two path texts reach the file pipeline as UTF-8 views, in the order of kPaths.
  return run("TolvarConverter.convert_file()", true, kPaths, args, nargsf, kw,
             [](const auto& paths) {
               return file_result(pipeline::convert_file(paths[0], paths[1]));
             });
}

PyObject* m_validate(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kw) {
  // A parse failure becomes the tuple's message rather than an exception; argument errors still
  // raise.
  return run("TolvarConverter.validate()", true, kFoXml, args, nargsf, kw,
             [](const auto& text) { return validation_result(count_fo_nodes(text[0])); });
}

PyObject* m_version(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kw) {
  // With no parameters, only self is checked, and any extra argument is a positional-count
  // TypeError.
  return run("TolvarConverter.version()", true, kNoParams, args, nargsf, kw,
             [](const auto&) { return version_object(); });
}

// ---- module functions -----------------------------------------------------------------------

PyObject* f_convert_to_pdf(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kw) {
  // Module functions pass false: the parameters start at args[0] and no self is checked.
  return run("convert_to_pdf()", false, kFoXml, args, nargsf, kw,
             [](const auto& text) { return bytes_result(convert_fo_to_pdf(text[0])); });
}

PyObject* f_convert_to_svg(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kw) {
  return run("convert_to_svg()", false, kFoXml, args, nargsf, kw,
             [](const auto& text) { return text_result(convert_fo_to_svg(text[0])); });
}

// Under METH_NOARGS the interpreter rejects arguments itself and passes null as the second
// parameter.
PyObject* f_version(PyObject*, PyObject*) {
  return guarded([] { return version_object(); });
}

template <class F>
PyCFunction as_cfunction(F* f) {
  // Going through void(*)(void) turns any function pointer into a PyCFunction without a
  // cast-function-type warning; ml_flags tell the interpreter the true signature.
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(f));
}

// Fastcall with keywords: functions get the argument array, the count and a tuple of keyword
// names.
constexpr int kFast = METH_FASTCALL | METH_KEYWORDS;

// Each docstring opens with a signature line followed by "--" and a blank line, from which the
// interpreter builds __text_signature__; the entry with a null name ends the table, which
// install_members relies on.
PyMethodDef kMethods[] = {
    {"convert_to_pdf", as_cfunction(m_convert_to_pdf), kFast,
     "convert_to_pdf($self, fo_xml)\n--\n\nConvert XSL-FO string to PDF bytes\n\nArgs:\n"
     "    fo_xml: XSL-FO document as a string\n\nReturns:\n    PDF content as bytes"},
    {"convert_to_svg", as_cfunction(m_convert_to_svg), kFast,
     "convert_to_svg($self, fo_xml)\n--\n\nConvert XSL-FO string to SVG string\n\nArgs:\n"
     "    fo_xml: XSL-FO document as a string\n\nReturns:\n    SVG content as a string"},
    {"convert_to_text", as_cfunction(m_convert_to_text), kFast,
     "convert_to_text($self, fo_xml)\n--\n\nConvert XSL-FO string to plain text\n\nArgs:\n"
     "    fo_xml: XSL-FO document as a string\n\nReturns:\n    Plain text content as a string"},
    {"convert_file", as_cfunction(m_convert_file), kFast,
     "convert_file($self, input_path, output_path)\n--\n\nConvert a file to another file\n\n"
     "Args:\n    input_path: Path to the input XSL-FO file\n"
     "    output_path: Path to the output file (format detected from extension)"},
    {"validate", as_cfunction(m_validate), kFast,
     "validate($self, fo_xml)\n--\n\nValidate an XSL-FO document\n\nArgs:\n"
     "    fo_xml: XSL-FO document as a string\n\nReturns:\n"
     "    tuple (is_valid, node_count, error_message); error_message is None when the document "
     "is valid"},
    {"version", as_cfunction(m_version), kFast, "version($self)\n--\n\nGet version information"},
    {nullptr, nullptr, 0, nullptr},
};

// Module-level functions; build_module stops at the entry with a null name.
PyMethodDef kFunctions[] = {
    {"convert_to_pdf", as_cfunction(f_convert_to_pdf), kFast,
     "convert_to_pdf(fo_xml)\n--\n\nOne-shot conversion: XSL-FO string \xe2\x86\x92 PDF bytes\n\n"
     "Args:\n    fo_xml: XSL-FO document as a string\n\nReturns:\n    PDF content as bytes"},
    {"convert_to_svg", as_cfunction(f_convert_to_svg), kFast,
     "convert_to_svg(fo_xml)\n--\n\nOne-shot conversion: XSL-FO string \xe2\x86\x92 SVG string\n\n"
     "Args:\n    fo_xml: XSL-FO document as a string\n\nReturns:\n    SVG content as a string"},
    {"version", as_cfunction(f_version), METH_NOARGS, "version()\n--\n\nGet version information"},
    {nullptr, nullptr, 0, nullptr},
};

// ---- the verbose property -------------------------------------------------------------------

constexpr const char* kVerboseName = "TolvarConverter.verbose";

PyObject* verbose_get(PyObject*, PyObject* self) {
  return guarded([&]() -> PyObject* {
    // METH_O passes self alone; its address serves as a one-element argument array for check_self.
    ConverterObject* c = check_self(kVerboseName, &self, 1);
    if (!c) return nullptr;
    return PyBool_FromLong(c->verbose);
  });
}

// numpy's boolean scalar, recognised by its type's names so that numpy need not be imported.
bool is_numpy_bool(PyObject* value) {
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(value));
  // Either lookup can fail, e.g. on a type without __module__; the name is only looked up once the
  // module was found.
  PyObject* module = PyObject_GetAttrString(type, "__module__");
  PyObject* name = module ? PyObject_GetAttrString(type, "__name__") : nullptr;
  // Both attributes must be str before comparing; any failed lookup leaves yes false.
  const bool yes = module && name && PyUnicode_Check(module) && PyUnicode_Check(name) &&
                   PyUnicode_CompareWithASCIIString(module, "numpy") == 0 &&
                   (PyUnicode_CompareWithASCIIString(name, "bool_") == 0 ||
                    PyUnicode_CompareWithASCIIString(name, "bool") == 0);
  Py_XDECREF(module);
  Py_XDECREF(name);
  PyErr_Clear();  // a type without those names is simply not numpy's
  return yes;
}

PyObject* verbose_set(PyObject*, PyObject* args) {
  return guarded([&]() -> PyObject* {
    PyObject* self = nullptr;
    PyObject* value = nullptr;
    // The property calls the setter with (self, value) as a positional tuple, so exactly two are
    // required.
    if (!PyArg_UnpackTuple(args, "verbose", 2, 2, &self, &value)) return nullptr;
    ConverterObject* c = check_self(kVerboseName, &self, 1);
    if (!c) return nullptr;
    bool flag = false;
    // A Python bool is compared by identity with True, as only two bool objects exist.
    if (PyBool_Check(value)) {
      flag = value == Py_True;
    } else if (is_numpy_bool(value)) {
      const int t = PyObject_IsTrue(value);
      if (t < 0) return nullptr;
      flag = t != 0;
    } else {
      raise_conversion("verbose", value, "bool");
      return nullptr;
    }
    c->verbose = flag;  // only once the value has converted
    Py_RETURN_NONE;
  });
}

PyObject* verbose_del(PyObject*, PyObject* self) {
  return guarded([&]() -> PyObject* {
    // self is still checked, so a wrong object gets the type error rather than this
    // AttributeError.
    if (!check_self(kVerboseName, &self, 1)) return nullptr;
    PyErr_SetString(PyExc_AttributeError, "can't delete attribute");
    return nullptr;
  });
}

// The getter and deleter take the object alone (METH_O) and the setter a tuple (METH_VARARGS),
// matching how the property object calls each.
PyMethodDef kVerboseGet = {"verbose", as_cfunction(verbose_get), METH_O, nullptr};
PyMethodDef kVerboseSet = {"verbose", as_cfunction(verbose_set), METH_VARARGS, nullptr};
PyMethodDef kVerboseDel = {"verbose", as_cfunction(verbose_del), METH_O, nullptr};

// ---- the class ------------------------------------------------------------------------------

PyObject* conv_new(PyTypeObject* subtype, PyObject* args, PyObject* kwargs) {
  return guarded([&]() -> PyObject* {
    // Any positional argument is refused before anything is allocated.
    const Py_ssize_t n = PyTuple_GET_SIZE(args);
    if (n > 0) {
      raise_format(PyExc_TypeError,
                   PyUnicode_FromFormat(
                       "TolvarConverter.__new__() takes 0 positional arguments but %zd %s given",
                       n, n == 1 ? "was" : "were"));
      return nullptr;
    }
    // Only the first keyword in dict order is named in the message.
    if (kwargs && PyDict_Size(kwargs) > 0) {
      Py_ssize_t pos = 0;
      PyObject* key = nullptr;
      PyObject* value = nullptr;
      PyDict_Next(kwargs, &pos, &key, &value);
      raise_format(PyExc_TypeError,
                   PyUnicode_FromFormat(
                       "TolvarConverter.__new__() got an unexpected keyword argument '%U'", key));
      return nullptr;
    }
    // PyType_GenericAlloc is the fallback; it zero-fills the object and, for a heap type, adds the
    // type reference that conv_dealloc drops.
    allocfunc alloc = subtype->tp_alloc ? subtype->tp_alloc : PyType_GenericAlloc;
    auto* self = reinterpret_cast<ConverterObject*>(alloc(subtype, 0));
    if (!self) return nullptr;
    self->verbose = false;
    return reinterpret_cast<PyObject*>(self);
  });
}

void conv_dealloc(PyObject* self) {
  // The type is read before freeing, since self is gone afterwards.
  PyTypeObject* tp = Py_TYPE(self);
  tp->tp_free(self);
  Py_DECREF(tp);  // each instance of a heap type holds a reference to it
}

// The text depends only on the flag; the object's address is not shown.
PyObject* conv_repr(PyObject* self) {
  return PyUnicode_FromString(reinterpret_cast<ConverterObject*>(self)->verbose
                                  ? "TolvarConverter(verbose=true)"
                                  : "TolvarConverter(verbose=false)");
}

// The lines up to "--" form the signature shown for the class; the rest is its docstring.
constexpr char kClassDoc[] =
    "TolvarConverter()\n--\n\n"
    "TOLVAR converter for Python\n"
    "\n"
    "Usage:\n"
    "```python\n"
    "import tolvar\n"
    "\n"
    "converter = tolvar.TolvarConverter()\n"
    "pdf_bytes = converter.convert_to_pdf(fo_xml_string)\n"
    "svg_string = converter.convert_to_svg(fo_xml_string)\n"
    "converter.convert_file(\"input.fo\", \"output.pdf\")\n"
    "```";

// Only new, dealloc, repr and doc are slots; methods and the property are set later as attributes
// by install_members.
PyType_Slot kSlots[] = {
    {Py_tp_new, reinterpret_cast<void*>(conv_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(conv_dealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(conv_repr)},
    {Py_tp_doc, const_cast<char*>(kClassDoc)},
    {0, nullptr},
};

// Without Py_TPFLAGS_BASETYPE the class cannot be subclassed from Python; the "builtins." prefix
// sets __module__ to builtins, and itemsize 0 means fixed-size instances.
PyType_Spec kSpec = {"builtins.TolvarConverter", sizeof(ConverterObject), 0, Py_TPFLAGS_DEFAULT,
                     kSlots};

// Methods go in as instance-method wrappers and `verbose` as a property object: the type's own
// method and getset tables lose their docstrings and signatures under PyPy.
bool install_members(PyObject* type, PyObject* modname) {
  // Stops at the entry whose name is null.
  for (PyMethodDef* d = kMethods; d->ml_name; ++d) {
    // modname becomes each function's __module__; the null self leaves the function unbound.
    PyObject* f = PyCFunction_NewEx(d, nullptr, modname);
    if (!f) return false;
    // As an instance method it binds on attribute access from an instance, so self arrives as
    // args[0].
    PyObject* im = PyInstanceMethod_New(f);
    // The wrapper holds its own reference to f, so ours is dropped at once.
    Py_DECREF(f);
    if (!im) return false;
    const int rc = PyObject_SetAttrString(type, d->ml_name, im);
    Py_DECREF(im);
    if (rc < 0) return false;
  }
  PyObject* get = PyCFunction_NewEx(&kVerboseGet, nullptr, modname);
  PyObject* set = PyCFunction_NewEx(&kVerboseSet, nullptr, modname);
  PyObject* del = PyCFunction_NewEx(&kVerboseDel, nullptr, modname);
  // property(fget, fset, fdel, doc) is built by calling the property type, the doc passed as a C
  // string; if any function failed, nothing is called and that error stays set.
  PyObject* prop = get && set && del
                       ? PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyProperty_Type),
                                               "OOOs", get, set, del,
                                               "Whether verbose logging is enabled")
                       : nullptr;
  // The property keeps its own references, so all three are released whether or not it was made.
  Py_XDECREF(get);
  Py_XDECREF(set);
  Py_XDECREF(del);
  if (!prop) return false;
  const int rc = PyObject_SetAttrString(type, "verbose", prop);
  Py_DECREF(prop);
  return rc == 0;
}

// ---- the module -----------------------------------------------------------------------------

// Adds `obj` (always consumed) as attribute `name` and appends the name to __all__.
bool add_exported(PyObject* m, const char* name, PyObject* obj) {
  // A null obj means its creation failed with an exception set, e.g. a PyCFunction_NewEx result
  // passed straight in.
  if (!obj) return false;
  PyObject* dict = PyModule_GetDict(m);
  // Borrowed reference, or null without an error set when the key is absent.
  PyObject* all = PyDict_GetItemString(dict, "__all__");
  if (!all) {
    PyObject* fresh = PyList_New(0);
    if (!fresh || PyDict_SetItemString(dict, "__all__", fresh) < 0) {
      Py_XDECREF(fresh);
      Py_DECREF(obj);
      return false;
    }
    all = fresh;  // the module's dict keeps it alive
    Py_DECREF(fresh);
  }
  PyObject* s = PyUnicode_FromString(name);
  // The name is appended to __all__ before the attribute is set; on any failure the error stays
  // set.
  const bool ok = s && PyList_Append(all, s) == 0 && PyDict_SetItemString(dict, name, obj) == 0;
  Py_XDECREF(s);
  // obj is consumed on every path, so callers may pass a fresh reference inline.
  Py_DECREF(obj);
  return ok;
}

// Size 0 and no slots: no per-module state, and PyModule_Create builds the module in one step.
PyModuleDef kModuleDef = {PyModuleDef_HEAD_INIT, "tolvar", "Python module definition", 0,
                          nullptr, nullptr, nullptr, nullptr, nullptr};

PyObject* build_module() {
  PyObject* m = PyModule_Create(&kModuleDef);
  if (!m) return nullptr;
  PyObject* modname = PyUnicode_FromString("tolvar");
  if (!modname) {
    Py_DECREF(m);
    return nullptr;
  }
  // Releases the module and the name on every failure once both exist.
  auto fail = [&]() -> PyObject* {
    Py_DECREF(modname);
    Py_DECREF(m);
    return nullptr;
  };

  PyObject* type = PyType_FromSpec(&kSpec);
  if (!type) {
    // The type-creation error is printed to stderr before a plainer RuntimeError replaces it, so
    // its detail is not lost.
    PyErr_Print();
    PyErr_SetString(PyExc_RuntimeError, "failed to create type object for TolvarConverter");
    return fail();
  }
  if (!install_members(type, modname)) {
    // The reference from PyType_FromSpec is released here, as add_exported has not yet taken it.
    Py_DECREF(type);
    return fail();
  }
  // One reference goes to g_type and the other is consumed by add_exported below.
  Py_INCREF(type);
  g_type = reinterpret_cast<PyTypeObject*>(type);  // kept for the life of the process
  if (!add_exported(m, "TolvarConverter", type)) return fail();
  // Module functions get m as their self and modname as __module__.
  for (PyMethodDef* d = kFunctions; d->ml_name; ++d)
    if (!add_exported(m, d->ml_name, PyCFunction_NewEx(d, m, modname))) return fail();

  // Internal failures are not meant to be caught with the document's own errors.
  PyObject* internal = PyErr_NewException("tolvar.InternalError", PyExc_BaseException, nullptr);
  if (!internal) return fail();
  g_internal_error = internal;  // this reference stays; the module gets its own
  Py_INCREF(internal);
  // PyModule_AddObject steals the reference only on success, hence the release on failure.
  if (PyModule_AddObject(m, "InternalError", internal) < 0) {
    Py_DECREF(internal);
    return fail();
  }
  // modname has served the functions, which keep their own references to it.
  Py_DECREF(modname);
  return m;
}

}  // namespace
}  // namespace tolvar::python

// Imports after the first get the same module object, so the state in the globals is shared.
PyMODINIT_FUNC PyInit_tolvar(void) {
  using namespace tolvar::python;
#ifndef PYPY_VERSION
  // The module and its type belong to the interpreter that first imported it.
  PyInterpreterState* here = PyInterpreterState_Get();
  // Only checked once an import has succeeded, as g_interpreter is set just after a successful
  // build.
  if (g_interpreter && g_interpreter != here) {
    PyErr_SetString(PyExc_ImportError, "tolvar does not support sub-interpreters");
    return nullptr;
  }
#endif
  // A repeated import from the same interpreter, e.g. after removal from sys.modules, gets the
  // cached module with a new reference.
  if (g_module) {
    Py_INCREF(g_module);
    return g_module;
  }
  return guarded([&]() -> PyObject* {
    PyObject* m = build_module();
    if (!m) return nullptr;
    // One reference stays in g_module for the process; the other goes to the importer.
    Py_INCREF(m);
    g_module = m;
#ifndef PYPY_VERSION
    g_interpreter = here;
#endif
    return m;
  });
}
