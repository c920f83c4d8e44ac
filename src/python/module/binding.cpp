/*
 * Turns C++ texts and failures into interpreter exceptions and matches fastcall arguments against
 * fixed parameter lists. Each helper that can fail returns false or null with a Python exception
 * already set, so callers only pass the failure on. The raise helpers release every object they
 * create, and when building a message fails, that failure's exception is left set in place of the
 * intended one.
 */
#include "python/module/binding.hpp"

#include <string>

namespace tolvar::python {

void raise_text(PyObject* type, std::string_view msg) {
  // Invalid bytes become U+FFFD; if decoding still fails, as on memory exhaustion, that error
  // stays set and `type` is not raised.
  PyObject* s = PyUnicode_DecodeUTF8(msg.data(), static_cast<Py_ssize_t>(msg.size()), "replace");
  if (s) {
    PyErr_SetObject(type, s);
    Py_DECREF(s);
  }
}

void raise_format(PyObject* type, PyObject* msg) {
  if (msg) {
    PyErr_SetObject(type, msg);
    Py_DECREF(msg);
  }
}

PyObject* type_qualname(PyObject* obj) {
  return PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(obj)), "__qualname__");
}

void raise_conversion(const char* param, PyObject* obj, const char* wanted) {
  PyObject* q = type_qualname(obj);
  // A failed __qualname__ lookup leaves its own exception set in place of the TypeError.
  if (!q) return;
  raise_format(PyExc_TypeError,
               PyUnicode_FromFormat("argument '%s': '%U' object cannot be converted to '%s'",
                                    param, q, wanted));
  Py_DECREF(q);
}

void to_py_error(const model::TolvarError& error) {
  raise_text(PyExc_RuntimeError, error.to_string());
}

bool match_args(const char* fn, std::span<const char* const> params, PyObject* const* args,
                Py_ssize_t nargs, PyObject* kwnames, std::span<PyObject*> out) {
  const auto np = static_cast<Py_ssize_t>(params.size());
  if (nargs > np) {
    raise_format(PyExc_TypeError,
                 PyUnicode_FromFormat("%s takes %zd positional arguments but %zd %s given", fn, np,
                                      nargs, nargs == 1 ? "was" : "were"));
    return false;
  }
  // out must hold at least params.size() entries; a slot left null here means the parameter is
  // still missing.
  for (Py_ssize_t i = 0; i < np; ++i) out[i] = i < nargs ? args[i] : nullptr;

  // Keyword values follow the positional ones in args, in kwnames order, hence args[nargs + k]
  // below.
  const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  auto find = [&](PyObject* key) -> Py_ssize_t {
    for (Py_ssize_t i = 0; i < np; ++i)
      if (PyUnicode_CompareWithASCIIString(key, params[i]) == 0) return i;
    return -1;
  };
  // Every keyword is checked for an unknown name before any is checked for a duplicate.
  for (Py_ssize_t k = 0; k < nkw; ++k) {
    PyObject* key = PyTuple_GET_ITEM(kwnames, k);
    if (find(key) < 0) {
      raise_format(PyExc_TypeError,
                   PyUnicode_FromFormat("%s got an unexpected keyword argument '%U'", fn, key));
      return false;
    }
  }
  for (Py_ssize_t k = 0; k < nkw; ++k) {
    PyObject* key = PyTuple_GET_ITEM(kwnames, k);
    const Py_ssize_t j = find(key);
    // A filled slot came from a positional argument or an earlier keyword, e.g. f(x, fo_xml=y)
    // with params {fo_xml}.
    if (out[j]) {
      raise_format(PyExc_TypeError,
                   PyUnicode_FromFormat("%s got multiple values for argument '%U'", fn, key));
      return false;
    }
    out[j] = args[nargs + k];
  }

  // Example: params {a, b, c} with only b given gives missing = 2 and the list 'a' and 'c'.
  Py_ssize_t missing = 0;
  for (Py_ssize_t i = 0; i < np; ++i) missing += out[i] == nullptr;
  if (missing == 0) return true;
  std::string names;  // 'a' / 'a' and 'b' / 'a', 'b' and 'c'
  for (Py_ssize_t i = 0, seen = 0; i < np; ++i) {
    if (out[i]) continue;
    if (seen > 0) names += seen == missing - 1 ? " and " : ", ";
    names += '\'';
    names += params[i];
    names += '\'';
    ++seen;
  }
  raise_format(PyExc_TypeError,
               PyUnicode_FromFormat("%s missing %zd required positional %s: %s", fn, missing,
                                    missing == 1 ? "argument" : "arguments", names.c_str()));
  return false;
}

bool utf8_arg(const char* param, PyObject* obj, std::string_view& out) {
  if (!PyUnicode_Check(obj)) {
    raise_conversion(param, obj, "str");
    return false;
  }
  Py_ssize_t n = 0;
  // The buffer belongs to obj and n excludes the trailing NUL, so no copy is made.
  const char* p = PyUnicode_AsUTF8AndSize(obj, &n);
  if (!p) return false;
  out = std::string_view(p, static_cast<std::size_t>(n));
  return true;
}

}  // namespace tolvar::python
