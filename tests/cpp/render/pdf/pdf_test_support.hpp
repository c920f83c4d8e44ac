// Test-side readers of written PDF files: a strict cross-reference check and qpdf.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace tolvar::render::pdf::testing {

// Parses `count` characters starting at `at` as a decimal number, with no sign and no separator,
// e.g. the offset field "0000000360" gives 360; the caller makes sure the range lies inside `s`.
inline std::uint64_t read_digits(std::string_view s, std::size_t at, std::size_t count) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < count; ++i) v = v * 10 + std::uint64_t(s[at + i] - '0');
  return v;
}

// Checks the table against the file: every line 20 bytes; each in-use entry points at the header
// line of its own object; free entries exactly at `free`; /Size and startxref agree.
inline ::testing::AssertionResult check_xref(std::string_view pdf,
                                             const std::set<std::uint64_t>& free = {}) {
  // The last "startxref" is the one that governs the file end, so rfind is used rather than find.
  const std::size_t sx = pdf.rfind("startxref\n");
  if (sx == std::string_view::npos) return ::testing::AssertionFailure() << "no startxref";
  // Skips the ten characters of "startxref\n"; the digits that follow up to the next newline are
  // the table's byte offset.
  std::size_t p = sx + 10;
  std::uint64_t xref_at = 0;
  while (p < pdf.size() && pdf[p] != '\n') xref_at = xref_at * 10 + std::uint64_t(pdf[p++] - '0');
  // Nothing may follow the offset but "\n%%EOF\n": a missing end or trailing bytes both fail here.
  if (pdf.substr(p) != "\n%%EOF\n") return ::testing::AssertionFailure() << "bad file end";
  // Only one subsection that starts at object 0 is accepted; the seven characters "xref\n0 " are
  // followed by the entry count.
  if (pdf.substr(xref_at, 7) != "xref\n0 ")
    return ::testing::AssertionFailure() << "startxref " << xref_at << " is not at the table";
  p = xref_at + 7;
  std::uint64_t size = 0;
  while (pdf[p] != '\n') size = size * 10 + std::uint64_t(pdf[p++] - '0');
  ++p;
  // Each entry is exactly 20 bytes, so the next one starts 20 bytes on; a table of six entries
  // spans 120 bytes after its count line.
  for (std::uint64_t n = 0; n < size; ++n, p += 20) {
    const std::string_view line = pdf.substr(p, 20);
    // Object 0 is free in every table, and the caller names any other free numbers.
    if (n == 0 || free.contains(n)) {
      if (line != "0000000000 65535 f \n")
        return ::testing::AssertionFailure() << "entry " << n << " should be free: " << line;
      continue;
    }
    // An in-use entry must be generation 00000, marked "n", and end in " \n" after its ten-digit
    // offset.
    if (line.substr(10) != " 00000 n \n")
      return ::testing::AssertionFailure() << "entry " << n << " malformed: " << line;
    const std::uint64_t at = read_digits(line, 0, 10);
    const std::string header = std::to_string(n) + " 0 obj\n";
    // Offset 0 is rejected because no object can start at the file's first byte, and that check
    // also keeps pdf[at - 1] in range; the preceding newline stops a lookup for "2 0 obj" from
    // matching inside "12 0 obj".
    if (at == 0 || pdf.substr(at, header.size()) != header || (pdf[at - 1] != '\n'))
      return ::testing::AssertionFailure() << "entry " << n << " points at " << at;
  }
  // The trailer must start right after the last entry, with /Size as its first key and equal to
  // the entry count.
  const std::string trailer = "trailer\n<<\n/Size " + std::to_string(size) + "\n";
  if (pdf.substr(p, trailer.size()) != trailer)
    return ::testing::AssertionFailure() << "trailer does not follow the table with /Size";
  return ::testing::AssertionSuccess();
}

// Runs the command through the shell with all output discarded; std::system returns a raw wait
// status, and it is 0 only for a normal exit with status 0.
inline bool have_tool(const char* command) {
  const std::string probe = std::string(command) + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// A scratch directory for this test process.
inline std::filesystem::path scratch_dir() {
  // The process id in the name keeps test processes that run side by side out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tolvar-pdf-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// `status` stays -1 when the shell could not be run or the command did not exit normally, for
// example when a signal killed it.
struct ToolRun {
  int status = -1;
  std::string output;
};

// Writes `pdf` to a scratch file and runs `command` with the file's path appended.
inline ToolRun run_on_pdf(std::string_view pdf, const std::string& name,
                          const std::string& command) {
  const auto dir = scratch_dir();
  // Both paths derive from `name`, so two runs with the same name in one process reuse the same
  // files.
  const auto file = dir / (name + ".pdf");
  const auto out = dir / (name + ".out");
  {
    // Binary mode writes the bytes unchanged; the inner scope closes the stream so the file is
    // complete before the command reads it.
    std::ofstream f(file, std::ios::binary);
    f.write(pdf.data(), std::streamsize(pdf.size()));
  }
  // Standard output and standard error both go to the `.out` file, so `output` holds the tool's
  // messages in the order they were written.
  const std::string line = command + " '" + file.string() + "' >'" + out.string() + "' 2>&1";
  ToolRun r;
  const int raw = std::system(line.c_str());
  // WIFEXITED and WEXITSTATUS decode the wait status that std::system returns into the command's
  // own exit code.
  r.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(out, std::ios::binary);
  r.output.assign(std::istreambuf_iterator<char>(in), {});
  // The error_code overloads let cleanup fail silently instead of throwing after the result is
  // already in hand.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  std::filesystem::remove(out, ignored);
  std::filesystem::remove(dir, ignored);  // only once empty
  return r;
}

// qpdf reads the file without errors or warnings.
inline ::testing::AssertionResult qpdf_clean(std::string_view pdf, const std::string& name) {
  // Passing needs all three: exit status 0, no "WARNING" anywhere in the output, and qpdf's
  // success line.
  const ToolRun r = run_on_pdf(pdf, name, "qpdf --check");
  if (r.status != 0 || r.output.find("WARNING") != std::string::npos ||
      r.output.find("No syntax or stream encoding errors") == std::string::npos)
    return ::testing::AssertionFailure() << "qpdf --check " << name << " (" << r.status
                                         << "):\n" << r.output;
  return ::testing::AssertionSuccess();
}

// GTEST_SKIP returns from the test body, so the macro must come before the first use of qpdf;
// do/while(0) makes it a single statement.
#define TOLVAR_REQUIRE_QPDF()                                              \
  do {                                                                     \
    if (!::tolvar::render::pdf::testing::have_tool("qpdf --version"))      \
      GTEST_SKIP() << "qpdf is not installed (scripts/install-deps)";      \
  } while (0)

}  // namespace tolvar::render::pdf::testing

namespace tolvar::render::pdf::testing {

// The text of object `n`, from its header line to "endobj\n" inclusive; empty when absent.
inline std::string object_text(std::string_view pdf, std::uint64_t n) {
  const std::string header = std::to_string(n) + " 0 obj\n";
  // A header is matched only at the file's start or right after a newline, so object 2 is not
  // found inside "12 0 obj\n".
  std::size_t at = pdf.starts_with(header) ? 0 : pdf.find("\n" + header);
  if (at == std::string_view::npos) return {};
  // When the match came from the "\n" + header search, `at` points at that newline and is moved
  // onto the header itself.
  if (at > 0 || !pdf.starts_with(header)) ++at;
  // The text ends at the first "endobj\n" at or after the header, including those seven bytes.
  const std::size_t end = pdf.find("endobj\n", at);
  return std::string(pdf.substr(at, end + 7 - at));
}

}  // namespace tolvar::render::pdf::testing
