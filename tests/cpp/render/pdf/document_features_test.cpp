// Whole documents with embedded fonts and encryption, serialised and read back by real readers
// (qpdf, pdffonts, pdftotext, pdfinfo) as well as checked byte by byte where the format is fixed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "font_builder.hpp"
#include "pdf_test_support.hpp"
#include "render/pdf/document.hpp"
#include "render/pdf/object_writers.hpp"
#include "render/pdf/security.hpp"
#include "render/pdf/strings.hpp"
#include "render/pdf/truetype.hpp"

namespace tolvar::render::pdf {
namespace {

using testing::check_xref;
using testing::have_tool;
using testing::object_text;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Turns each pair of hex digits into one byte, accepting either letter case: `| 0x20` folds a
// letter to lower case before 'a' is mapped to 10, so "aB" gives the byte 0xAB. The loop needs i +
// 1 < size, so an odd trailing digit is dropped, and characters that are not hex digits are not
// checked.
std::string unhex(std::string_view h) {
    std::string out;
    auto v = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(v(h[i]) << 4 | v(h[i + 1]));
    return out;
}

// Values of qpdf's Standard security handler for the user password "user" and the owner password
// "owner", all permissions (-4), taken from files that qpdf 11 encrypted.
SecurityHandler aes256_handler() {
    SecurityHandler h;
    h.aes256 = true;
    h.p = -4;
    // 64 hex digits, so the key is 32 bytes; ShortAes256KeyIsRefused cuts this key to 31 bytes to
    // reach the length check.
    h.encryption_key = unhex("24a08e2fa9e20d9c2317aab9130b9507cc6d7fff76ce30270e8131f011890eab");
    h.o = unhex(
        "42bd1bff8250338fdd96c818458950a0ea669ef9c740c6b15e44b354c942b203d9c7154fec2b4086d2428ddd1c"
        "b86635");
    h.u = unhex(
        "98e86995ba338a1d97b5ba656b9acd24570045a314684133ccfe42c379db9bad53452b46f235878a580f6d3f67"
        "3bd5a2");
    h.oe = unhex("4650fab73a0d43e0f920a61efafff3c1f6255539f0e49fe062c7484df6faf1a6");
    h.ue = unhex("1e23992b6efadd4588bac2b14bd1d580eb8e81d4f562a6af9ea484597a5d368c");
    h.perms = unhex("593589c4bd61c82152164c7794e8880d");
    return h;
}
// RC4 with a 128-bit key (V 2, R 3); its key derivation used the first /ID string.
SecurityHandler rc4_handler() {
    SecurityHandler h;
    h.v = 2;
    h.r = 3;
    h.length = 128;
    h.p = -4;
    // 32 hex digits give a 16-byte key, which agrees with the 128 in `length`.
    h.encryption_key = unhex("2e76247e4b9d5c6aa46d224a2e740d27");
    h.o = unhex("0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671");
    h.u = unhex("d798239dd347dc3afe3dd10515bb58430122456a91bae5134273a6db134c87c4");
    return h;
}
// A fixed file identifier keeps every serialisation reproducible. The encrypted test looks for it
// in the trailer, written twice as upper-case hex.
const std::string kFileId = unhex("00112233445566778899aabbccddeeff");

// Writes files into a scratch folder and runs shell commands on them.
class Scratch {
public:
    // The folder name holds only the process id. Two Scratch objects alive at once in one process
    // would share the folder, and the first one destroyed would remove it. ReadersDecryptIt avoids
    // this by creating one Scratch per loop pass.
    Scratch() {
        dir_ = std::filesystem::temp_directory_path() /
               ("tolvar-features-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    // The error_code overload is used so that a failed cleanup is ignored rather than thrown from
    // a destructor.
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Replaces any file of that name, and returns the path inside the scratch folder so the caller
    // can pass it on.
    std::string write(const std::string& name, std::string_view bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }
    // Reads the file as raw bytes. If the file cannot be opened, the result is an empty string.
    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs `command` in the folder; returns its exit status and its output (stdout and stderr).
    testing::ToolRun run(const std::string& command) {
        // The folder path is single-quoted so that spaces in it survive the shell. Every run
        // overwrites the same tool.out, so the output must be read before the next run.
        const std::string line =
            "cd '" + dir_.string() + "' && " + command + " >tool.out 2>&1";
        testing::ToolRun r;
        const int raw = std::system(line.c_str());
        // The status is -1 when system() itself failed or the shell did not exit normally;
        // otherwise it is the command's exit code, which the tests compare with 0.
        r.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
        r.output = read("tool.out");
        return r;
    }

private:
    std::filesystem::path dir_;
};

// Tests that shell out skip when any one of the three readers is missing, rather than failing.
bool have_readers() {
    return have_tool("qpdf --version") && have_tool("pdftotext -v") && have_tool("pdffonts -v");
}

// One page drawing Helvetica text and, when the document has a font, "Héllo" in it; a URI link,
// document information, an outline with a non-ASCII title, a language, a shading, and PDF/A and
// PDF/UA identification (metadata, output intent and ICC profile streams).
PdfDocument kitchen_sink(bool with_font) {
    PdfDocument doc;
    doc.version = "1.4";
    doc.title = "Secret report";
    doc.author = "Ann";
    doc.language = "en-GB";
    doc.file_id = kFileId;
    // This conformance makes the document carry the metadata and ICC profile streams.
    // ReadersDecryptIt compares those streams and looks for pdfaid:part in the metadata.
    doc.conformance = Conformance::PdfAUa;
    PdfShading shading;
    shading.x1 = 100000;
    shading.stops = {{0.0, model::Color{255, 0, 0, 255}}, {1.0, model::Color{0, 0, 255, 255}}};
    doc.shadings.push_back(shading);
    // One root item with one child, each pointing at page 0. The UTF-8 title lets the JSON check
    // show that a non-ASCII text string survives encryption.
    doc.outlines = std::vector<OutlineItem>{{"Caf\xC3\xA9 chapter", 0, {{"Inner", 0, {}}}}};
    PdfPage page;
    page.width = 595276;
    page.height = 841890;
    page.content = "BT /F1 12 Tf 72 720 Td (Hello secret) Tj ET\n";
    if (with_font) {
        // If the font cannot be read or parsed, the EXPECT fails, but an empty CidFont is still
        // pushed so that the document keeps one font per used_chars entry.
        auto bytes = read_font_file(kDejaVu);
        auto font = load_truetype_font(bytes.value_or(""));
        EXPECT_TRUE(font.has_value());
        doc.fonts.push_back(font.value_or(CidFont{}));
        // Each distinct character is listed once, so 'l' appears once although the text uses it
        // twice.
        doc.used_chars.push_back({U'H', U'\u00E9', U'l', U'o'});
        // Five two-byte codes under /F2, one per character of "Héllo", with the same values as the
        // code points listed in used_chars.
        page.content += "BT /F2 14 Tf 72 700 Td <004800E9006C006C006F> Tj ET\n";
    }
    // Parentheses in the URI exercise string escaping. The JSON check later expects the URI back
    // unchanged after decryption.
    page.links.push_back({0, "https://example.org/a(b)", 72, 700, 144, 712});
    doc.pages.push_back(page);
    return doc;
}

TEST(EncryptionDictionary, ExactBytes) {
    struct Case {
        const char* what;
        SecurityHandler handler;
        std::string want;
    };
    // O has two bytes so that its hex form can be checked as <01AB>. U is left empty, so the
    // expected output shows /U <>.
    SecurityHandler bare;
    bare.aes256 = true;
    bare.encryption_key = std::string(32, 'k');
    bare.p = -1028;
    bare.o = "\x01\xAB";
    // The expected strings show that `full` writes /UE <> even though its UE is empty, while
    // `bare` writes none of OE, UE or Perms.
    SecurityHandler full = bare;
    full.oe = "\xFF";
    full.ue = "";
    full.perms = "\x10";
    // The AES-256 form always writes /V 5 /R 6 /Length 256, whatever v holds.
    full.v = 9;  // not written in this form
    // The RC4 form writes V, R and Length from the handler and has no crypt filter section.
    SecurityHandler rc4 = bare;
    rc4.aes256 = false;
    rc4.v = 1;
    rc4.r = 2;
    rc4.length = 40;
    rc4.oe = "\x01";  // not written in this form
    // The shared tail of both AES-256 cases: one crypt filter, StdCF with AESV3, used for both
    // streams and strings.
    const std::string cf =
        "/CF <<\n  /StdCF <<\n    /AuthEvent /DocOpen\n    /CFM /AESV3\n    /Length 32\n  >>\n"
        ">>\n/StmF /StdCF\n/StrF /StdCF\n>>\nendobj\n";
    const Case cases[] = {
        {"AES-256 without OE, UE, Perms", bare,
         "7 0 obj\n<<\n/Filter /Standard\n/V 5\n/R 6\n/Length 256\n/P -1028\n/O <01AB>\n/U <>\n" +
             cf},
        {"AES-256 with all", full,
         "7 0 obj\n<<\n/Filter /Standard\n/V 5\n/R 6\n/Length 256\n/P -1028\n/O <01AB>\n/U <>\n"
         "/OE <FF>\n/UE <>\n/Perms <10>\n" + cf},
        {"RC4", rc4,
         "7 0 obj\n<<\n/Filter /Standard\n/V 1\n/R 2\n/Length 40\n/P -1028\n/O <01AB>\n/U <>\n"
         ">>\nendobj\n"},
    };
    for (const Case& c : cases) {
        ObjectWriter w(10);
        write_encryption_dictionary(w, 7, c.handler);
        EXPECT_EQ(w.out, c.want) << c.what;
        // The writer started empty, so the dictionary of object 7 is recorded at offset 0.
        EXPECT_EQ(w.positions[7], 0u);
    }
}

TEST(EncryptedDocument, EveryStringAndStreamButTheIdAndTheDictionary) {
    PdfDocument doc = kitchen_sink(false);
    doc.security = aes256_handler();
    auto bytes = doc.to_bytes();
    ASSERT_TRUE(bytes.has_value()) << bytes.error().to_string();
    const std::string& pdf = *bytes;
    ASSERT_TRUE(check_xref(pdf));
    // The numbers are assigned again from the same document; the test relies on to_bytes having
    // assigned them the same way.
    const ObjectNumbers numbers = assign_object_numbers(doc);
    ASSERT_EQ(numbers.encryption, 7u);  // after the outline root and two items
    // Both /ID entries hold kFileId, written as upper-case hex.
    EXPECT_NE(pdf.find("/Encrypt 7 0 R\n/ID [<00112233445566778899AABBCCDDEEFF> "
                       "<00112233445566778899AABBCCDDEEFF>]\n"),
              std::string::npos);
    // The start of the handler's O value, written in upper-case hex.
    EXPECT_NE(object_text(pdf, 7).find("/O <42BD1BFF"), std::string::npos);
    // No plain text of any string or stream is left in the file.
    for (const char* plain : {"Hello secret", "example.org", "Inner", "en-GB", "(Caf"})
        EXPECT_EQ(pdf.find(plain), std::string::npos) << plain;
    // The content stream: the IV from the key and the object number, then the ciphertext.
    auto cipher = ObjectCipher::make(CipherKind::Aes256, doc.security->encryption_key);
    // The cipher is rebuilt from the same key. The expected stream can be recomputed only because
    // the IV depends just on the key and the object number.
    ASSERT_TRUE(cipher.has_value());
    const std::uint64_t content = numbers.content(0);
    // Generation 0 is used, which matches the "0 obj" header.
    const std::string enc = cipher->encrypt(content, 0, doc.pages[0].content);
    EXPECT_EQ(object_text(pdf, content),
              std::to_string(content) + " 0 obj\n<<\n/Length " + std::to_string(enc.size()) +
                  "\n>>\nstream\n" + enc + "\nendstream\nendobj\n");
    EXPECT_EQ(enc.size(), 64u);  // 44 bytes: IV and three blocks
    // The same document serialises to the same bytes.
    EXPECT_EQ(doc.to_bytes().value_or(""), pdf);
}

TEST(EncryptedDocument, ShortAes256KeyIsRefused) {
    PdfDocument doc = kitchen_sink(false);
    doc.security = aes256_handler();
    // One byte short of the 32 that AES-256 needs. The refusal comes as a Generic error, not as a
    // broken file.
    doc.security->encryption_key.resize(31);
    auto bytes = doc.to_bytes();
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error().to_string(), "Encryption key must be at least 32 bytes for AES-256");
    EXPECT_TRUE(bytes.error().is<model::TolvarError::Generic>());
}

TEST(EncryptedDocument, ReadersDecryptIt) {
    if (!have_readers()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    if (access(kDejaVu, R_OK) != 0) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    struct Case {
        const char* name;
        SecurityHandler handler;
        const char* method;
    };
    for (const Case& c : {Case{"aes", aes256_handler(), "stream encryption method: AESv3"},
                          Case{"rc4", rc4_handler(), "R = 3\nP = -4\n"}}) {
        SCOPED_TRACE(c.name);
        // The same document without security. plain.pdf serves as the reference for every
        // decrypted stream below.
        const PdfDocument plain_doc = kitchen_sink(true);
        PdfDocument doc = plain_doc;
        doc.security = c.handler;
        auto bytes = doc.to_bytes();
        ASSERT_TRUE(bytes.has_value()) << bytes.error().to_string();
        Scratch s;
        s.write("enc.pdf", *bytes);
        s.write("plain.pdf", plain_doc.to_bytes().value_or(""));

        auto check = s.run("qpdf --password=user --check enc.pdf");
        EXPECT_EQ(check.status, 0) << check.output;
        // The check must be fully clean: exit status 0 and no warnings at all.
        EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
        EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos);
        auto show = s.run("qpdf --password=user --show-encryption enc.pdf");
        EXPECT_NE(show.output.find(c.method), std::string::npos) << show.output;
        EXPECT_NE(show.output.find("Supplied password is user password"), std::string::npos);

        ASSERT_EQ(s.run("qpdf --password=user --decrypt enc.pdf dec.pdf").status, 0);
        auto text = s.run("pdftotext dec.pdf -");
        EXPECT_NE(text.output.find("Hello secret"), std::string::npos) << text.output;
        EXPECT_NE(text.output.find("H\xC3\xA9llo"), std::string::npos) << text.output;
        // The title must read the same from the decrypted copy and from the encrypted file opened
        // with the user password.
        for (const char* command : {"pdfinfo dec.pdf", "pdfinfo -upw user enc.pdf"}) {
            auto info = s.run(command);
            EXPECT_NE(info.output.find("Title:           Secret report\n"), std::string::npos)
                << command << "\n" << info.output;
        }
        auto meta = s.run("pdfinfo -upw user -meta enc.pdf");
        EXPECT_NE(meta.output.find("<pdfaid:part>1</pdfaid:part>"), std::string::npos)
            << meta.output;
        auto direct = s.run("pdftotext -upw user enc.pdf -");
        EXPECT_NE(direct.output.find("Hello secret"), std::string::npos) << direct.output;

        // Every stream and string decrypts to what the unencrypted file holds.
        const ObjectNumbers numbers = assign_object_numbers(doc);
        const ObjectNumbers plain_numbers = assign_object_numbers(plain_doc);
        struct Stream { std::uint64_t enc, plain; };
        // Filtered data is compared, so compression and encryption both drop out. The size check
        // rules out two empty or equally failed outputs matching each other.
        for (const Stream st : {Stream{numbers.font(0, 1), plain_numbers.font(0, 1)},
                                Stream{numbers.font(0, 4), plain_numbers.font(0, 4)},
                                Stream{numbers.font(0, 5), plain_numbers.font(0, 5)},
                                Stream{numbers.metadata, plain_numbers.metadata},
                                Stream{numbers.icc_profile, plain_numbers.icc_profile}}) {
            auto a = s.run("qpdf --password=user --show-object=" + std::to_string(st.enc) +
                           " --filtered-stream-data enc.pdf");
            auto b = s.run("qpdf --show-object=" + std::to_string(st.plain) +
                           " --filtered-stream-data plain.pdf");
            EXPECT_EQ(a.output, b.output) << st.enc;
            EXPECT_GT(a.output.size(), 1u);
        }
        auto a = s.run("qpdf --password=user --show-object=" +
                       std::to_string(numbers.content(0)) + " --filtered-stream-data enc.pdf");
        // The decrypted, filtered content stream must equal the page content byte for byte.
        EXPECT_EQ(a.output, plain_doc.pages[0].content);
        auto json = s.run("qpdf --password=user --json=2 --json-key=qpdf enc.pdf");
        // qpdf's JSON prefixes decoded text strings with "u:". Finding these values shows that the
        // strings themselves, not only the streams, decrypt correctly.
        for (const char* value : {"\"/URI\": \"u:https://example.org/a(b)\"",
                                  "\"/Title\": \"u:Inner\"", "\"/Lang\": \"u:en-GB\"",
                                  "\"/Registry\": \"u:Adobe\"", "\"/Title\": \"u:Caf\xC3\xA9 chapter\""})
            EXPECT_NE(json.output.find(value), std::string::npos) << value;
    }
}

TEST(EmbeddedFontDocument, RealFontIsListedAndItsTextRead) {
    if (!have_readers()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    if (access(kDejaVu, R_OK) != 0) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const PdfDocument doc = kitchen_sink(true);
    auto bytes = doc.to_bytes();
    ASSERT_TRUE(bytes.has_value()) << bytes.error().to_string();
    ASSERT_TRUE(check_xref(*bytes));
    EXPECT_TRUE(testing::qpdf_clean(*bytes, "font"));
    const ObjectNumbers numbers = assign_object_numbers(doc);
    // The four-space indent matches /F2 inside the page's nested font dictionary, which points at
    // the Type 0 font object.
    EXPECT_NE(bytes->find("    /F2 " + std::to_string(numbers.font_type0(0)) + " 0 R\n"),
              std::string::npos);
    Scratch s;
    s.write("font.pdf", *bytes);
    // The expected row lists name, type, encoding and the emb, sub and uni columns.
    auto fonts = s.run("pdffonts font.pdf");
    // name, type, encoding, emb, sub, uni
    EXPECT_NE(fonts.output.find("CustomFont                           CID TrueType      "
                                "Identity-H       yes no  yes"),
              std::string::npos)
        << fonts.output;
    auto text = s.run("pdftotext font.pdf -");
    EXPECT_NE(text.output.find("H\xC3\xA9llo"), std::string::npos) << text.output;
    if (have_tool("pdftoppm -v")) {
        // The glyphs are drawn: the line of "Héllo" has ink.
        auto ppm = s.run("pdftoppm -r 72 -x 70 -y 128 -W 60 -H 16 -gray font.pdf out");
        // At -r 72, the crop gives a 60 by 16 grey image.
        ASSERT_EQ(ppm.status, 0) << ppm.output;
        const std::string img = s.read("out-1.pgm");
        ASSERT_GT(img.size(), 60u * 16u);
        // PGM stores the pixels last, one byte each, so the final 60 × 16 = 960 bytes are the
        // pixels. Any byte other than 0xFF means something was drawn.
        const std::string pixels = img.substr(img.size() - 60 * 16);
        EXPECT_NE(pixels.find_first_not_of('\xFF'), std::string::npos);
    }
}

TEST(EmbeddedFontDocument, UnparsableFontWithUsedCharactersFailsTheFile) {
    PdfDocument doc = kitchen_sink(false);
    CidFont f;
    f.name = "Broken";
    f.data = test_fonts::make_font(test_fonts::FontParts{});
    // Byte 24 is the length field of the first directory record: a 12-byte header, then a 4-byte
    // tag, checksum and offset. With the default FontParts, the first tag in byte order is OS/2.
    f.data.replace(12 + 12, 4, "\xFF\xFF\xFF\xF0");  // the first table claims 4 GiB
    doc.fonts.push_back(f);
    doc.used_chars.push_back({U'A'});
    auto bytes = doc.to_bytes();
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error().to_string(), "Failed to parse TTF for subsetting: broken table");
    // Without used characters the record is written as it is held.
    doc.used_chars[0].clear();
    auto written = doc.to_bytes();
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(check_xref(*written));
}

}  // namespace
}  // namespace tolvar::render::pdf
