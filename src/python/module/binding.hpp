// The small layer between the interpreter's C API and our code: raising exceptions with exact
// texts, matching arguments the way the interpreter does, and keeping C++ exceptions out of it.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <new>
#include <span>
#include <stdexcept>
#include <string_view>

#include "model/error.hpp"

namespace tolvar::python {

// tolvar.InternalError, made when the module is built.
inline PyObject* g_internal_error = nullptr;

// Raises `type` with `msg` as its single argument. NUL-safe, and invalid UTF-8 never turns into
// a UnicodeDecodeError in place of the intended exception.
void raise_text(PyObject* type, std::string_view msg);

// Raises `type` with an already formatted message; takes over `msg` (which may be null when the
// formatting itself failed and set an error).
void raise_format(PyObject* type, PyObject* msg);

// TypeError "argument 'param': 'T' object cannot be converted to 'wanted'".
void raise_conversion(const char* param, PyObject* obj, const char* wanted);

// A read, layout or writer error becomes RuntimeError with the error's display text.
void to_py_error(const model::TolvarError& error);

// Matches vectorcall arguments (without self) against `params`, all positional-or-keyword and
// required, checking in the interpreter's order: too many positional, unknown keyword, multiple
// values, missing. `fn` opens every message, e.g. "TolvarConverter.validate()". On success
// out[i] is the borrowed argument for params[i].
bool match_args(const char* fn, std::span<const char* const> params, PyObject* const* args,
                Py_ssize_t nargs, PyObject* kwnames, std::span<PyObject*> out);

// The UTF-8 form of a str argument, valid while `obj` lives. Embedded NULs are kept; a str that
// cannot be encoded (lone surrogates) raises the interpreter's own UnicodeEncodeError.
bool utf8_arg(const char* param, PyObject* obj, std::string_view& out);

// type(obj).__qualname__ as a new reference: the name users see on both interpreters.
PyObject* type_qualname(PyObject* obj);

// Runs an entry point's body so that no C++ exception reaches the interpreter.
template <class F>
PyObject* guarded(F&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  } catch (const std::exception& e) {
    raise_text(g_internal_error ? g_internal_error : PyExc_SystemError, e.what());
  } catch (...) {
    raise_text(g_internal_error ? g_internal_error : PyExc_SystemError, "unknown internal failure");
  }
  return nullptr;
}

}  // namespace tolvar::python
