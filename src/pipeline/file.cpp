#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/number_text.hpp"
#include "base/utf8.hpp"
#include "pipeline/pipelines.hpp"

namespace tolvar::pipeline {
namespace {

// The reason a system call gave: the C library's text for the error number, and the number.
std::string os_reason(int err) {
  std::string s = std::generic_category().message(err);
  s += " (os error ";
  base::append_int(s, err);
  s += ')';
  return s;
}

FileError failure(std::string_view what, std::string_view path, std::string_view reason) {
  std::string m(what);
  m += ' ';
  m += path;
  m += ": ";
  m += reason;
  return FileError{std::move(m)};
}

constexpr std::string_view kNulInName = "file name contained an unexpected NUL byte";

// Closes the descriptor on the error paths; the path that succeeds closes it itself to see
// whether closing failed.
struct FdGuard {
  int fd;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
};

int open_retrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(path.c_str(), flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The final name of a path, passing over separators and "." components at its end.
std::string_view final_name(std::string_view p) {
  for (;;) {
    while (!p.empty() && p.back() == '/') p.remove_suffix(1);
    const std::size_t slash = p.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
    if (name != ".") return name;
    p.remove_suffix(1);
  }
}

}  // namespace

OutputFormat output_format(std::string_view output_path) {
  const std::string_view name = final_name(output_path);
  const std::size_t dot = name.rfind('.');
  // "..", a name without a dot and one whose only dot comes first have no extension.
  if (name == ".." || dot == std::string_view::npos || dot == 0) return OutputFormat::Pdf;
  const std::string_view ext = name.substr(dot + 1);
  if (ext == "svg") return OutputFormat::Svg;
  if (ext == "txt") return OutputFormat::Text;
  return OutputFormat::Pdf;
}

std::expected<std::string, FileError> read_text_file(std::string_view path) {
  constexpr std::string_view kWhat = "Failed to read";
  if (path.find('\0') != std::string_view::npos) return std::unexpected(failure(kWhat, path, kNulInName));
  const std::string name(path);
  FdGuard fd{open_retrying(name, O_RDONLY | O_CLOEXEC)};
  if (fd.fd < 0) return std::unexpected(failure(kWhat, path, os_reason(errno)));

  std::string data;
  struct stat st;
  // Sized from the file's length when the system knows it; anything else grows as it is read.
  std::size_t room = 8192;
  if (::fstat(fd.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    room = static_cast<std::size_t>(st.st_size) + 1;  // one more byte to see the end at once
  std::size_t used = 0;
  data.resize(room);
  for (;;) {
    if (used == data.size()) data.resize(data.size() * 2);
    const ssize_t n = ::read(fd.fd, data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(failure(kWhat, path, os_reason(errno)));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  data.resize(used);
  if (!base::is_valid_utf8(data))
    return std::unexpected(failure(kWhat, path, "stream did not contain valid UTF-8"));
  return data;
}

std::expected<void, FileError> write_file(std::string_view path, std::string_view bytes) {
  constexpr std::string_view kWhat = "Failed to write";
  if (path.find('\0') != std::string_view::npos) return std::unexpected(failure(kWhat, path, kNulInName));
  const std::string name(path);
  FdGuard fd{open_retrying(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (fd.fd < 0) return std::unexpected(failure(kWhat, path, os_reason(errno)));
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(failure(kWhat, path, os_reason(errno)));
    }
    if (n == 0) return std::unexpected(failure(kWhat, path, "failed to write whole buffer"));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  const int f = fd.fd;
  fd.fd = -1;
  // Not retried on EINTR: the descriptor is released whatever close reports.
  if (::close(f) != 0) return std::unexpected(failure(kWhat, path, os_reason(errno)));
  return {};
}

std::expected<void, FileConversionError> convert_file(std::string_view input_path,
                                                      std::string_view output_path) {
  auto text = read_text_file(input_path);
  if (!text) return std::unexpected(std::move(text.error()));
  Result<std::string> out = [&] {
    switch (output_format(output_path)) {
      case OutputFormat::Svg: return convert_fo_to_svg(*text);
      case OutputFormat::Text: return convert_fo_to_text(*text);
      case OutputFormat::Pdf: break;
    }
    return convert_fo_to_pdf(*text);
  }();
  // The input is no longer needed: let it go before the output is written.
  std::string().swap(*text);
  if (!out) return std::unexpected(std::move(out.error()));
  // Only a conversion that succeeded creates or truncates the output file.
  auto written = write_file(output_path, *out);
  if (!written) return std::unexpected(std::move(written.error()));
  return {};
}

}  // namespace tolvar::pipeline
