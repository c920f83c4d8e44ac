/*
 * Implements the Standard security handler's encryption with nettle: digests, RC4 and AES-256-CBC
 * primitives, per-object key and IV derivation, and the encryption dictionary. ObjectCipher::make
 * checks the file key once. ObjectCipher::encrypt then derives, for each string or stream, an RC4
 * object key or an AES IV from that key and the object number, and runs the matching cipher.
 * make_encryptor wraps a cipher in an Encryptor closure that numbers each object's items as the
 * writer hands them over, so items must arrive object by object. write_encryption_dictionary
 * writes the handler's values as they are given.
 */
#include "render/pdf/security.hpp"

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "render/pdf/object_writers.hpp"
#include "render/pdf/strings.hpp"

namespace tolvar::render::pdf {
namespace {

// Views the characters as the unsigned bytes nettle takes; nothing is copied, so the source must
// outlive the pointer.
const std::uint8_t* bytes(std::string_view s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}
std::uint8_t* bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

// Appends the low `count` bytes of v, least significant first: v = 0x0A0B0C with count 3 gives 0C
// 0B 0A.
void append_le(std::string& out, std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

constexpr std::size_t kAesKeySize = 32;
constexpr std::size_t kBlock = 16;

}  // namespace

std::array<std::uint8_t, 32> sha256(std::string_view data) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, data.size(), bytes(data));
    std::array<std::uint8_t, 32> out;
    sha256_digest(&ctx, out.size(), out.data());
    return out;
}

std::array<std::uint8_t, 16> md5(std::string_view data) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.size(), bytes(data));
    std::array<std::uint8_t, 16> out;
    md5_digest(&ctx, out.size(), out.data());
    return out;
}

std::string rc4(std::string_view key, std::string_view data) {
    std::string out(data);
    if (key.empty() || data.empty()) return out;
    arcfour_ctx ctx;
    // A key longer than nettle's maximum is cut to that maximum rather than refused.
    arcfour_set_key(&ctx, std::min<std::size_t>(key.size(), ARCFOUR_MAX_KEY_SIZE), bytes(key));
    arcfour_crypt(&ctx, out.size(), bytes(out), bytes(data));
    return out;
}

std::string aes256_cbc_encrypt(std::string_view key, const std::array<std::uint8_t, 16>& iv,
                               std::string_view data) {
    // There is always at least one padding byte: 20 bytes of data take 12 bytes of value 12 (32 in
    // all), and 32 bytes take a whole block of sixteen 16s (48 in all).
    const std::size_t pad = kBlock - data.size() % kBlock;  // 1..16
    std::string plain;
    plain.reserve(data.size() + pad);
    plain.append(data);
    plain.append(pad, static_cast<char>(pad));
    std::string out(plain.size(), '\0');
    // The buffer starts zeroed, so after a short key's bytes are copied in, the rest of the 32
    // bytes stays zero.
    std::array<std::uint8_t, kAesKeySize> k{};
    std::copy_n(bytes(key), std::min(key.size(), k.size()), k.begin());
    aes256_ctx ctx;
    aes256_set_encrypt_key(&ctx, k.data());
    std::array<std::uint8_t, 16> chain = iv;  // nettle advances the IV in place
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes256_encrypt), kBlock,
                chain.data(), plain.size(), bytes(out), bytes(std::string_view(plain)));
    return out;
}

std::string rc4_object_key(std::string_view file_key, std::uint32_t object) {
    std::string seed(file_key);
    append_le(seed, object, 3);
    seed.append(2, '\0');  // generation 0
    const auto digest = md5(seed);
    // The key is the file key's length plus five, capped at the 16-byte digest: a 5-byte file key
    // gives a 10-byte object key, and a 16-byte file key gives 16 bytes.
    const std::size_t n = std::min<std::size_t>(file_key.size() + 5, digest.size());
    return std::string(reinterpret_cast<const char*>(digest.data()), n);
}

std::array<std::uint8_t, 16> aes256_object_iv(std::string_view file_key, std::uint32_t object,
                                              std::uint32_t index) {
    std::string seed(file_key.substr(0, kAesKeySize));
    append_le(seed, object, 4);
    // Index 0 adds no bytes, so item 0 hashes a 36-byte seed and every later item hashes 40 bytes.
    if (index != 0) append_le(seed, index, 4);
    const auto digest = sha256(seed);
    std::array<std::uint8_t, 16> iv;
    std::copy_n(digest.begin(), iv.size(), iv.begin());
    return iv;
}

model::Result<ObjectCipher> ObjectCipher::make(CipherKind kind, std::string file_key) {
    if (kind == CipherKind::Aes256 && file_key.size() < kAesKeySize)
        return model::fail(model::TolvarError::generic(
            "Encryption key must be at least 32 bytes for AES-256"));
    return ObjectCipher(kind, std::move(file_key));
}

std::string ObjectCipher::encrypt(std::uint64_t object, std::uint32_t index,
                                  std::string_view data) const {
    // Object numbers enter the keys as unsigned 32-bit values.
    const auto n = static_cast<std::uint32_t>(object);
    // RC4 ignores the index: every item of an object is encrypted under the same object key, each
    // from a fresh keystream.
    if (kind_ == CipherKind::Rc4) return rc4(rc4_object_key(key_, n), data);
    const auto iv = aes256_object_iv(key_, n, index);
    // The IV leads the output, so a 5-byte string becomes 16 IV bytes plus one 16-byte padded
    // block, 32 bytes in all.
    std::string out(reinterpret_cast<const char*>(iv.data()), iv.size());
    out += aes256_cbc_encrypt(key_, iv, data);
    return out;
}

model::Result<Encryptor> make_encryptor(const SecurityHandler& handler) {
    auto cipher = ObjectCipher::make(handler.aes256 ? CipherKind::Aes256 : CipherKind::Rc4,
                                     handler.encryption_key);
    if (!cipher) return model::fail(std::move(cipher.error()));
    // Objects are written one after the other, so counting the items of the current object is
    // enough to give each item of an object its own index.
    struct Count {
        std::uint64_t object = 0;
        std::uint32_t items = 0;
    };
    // The count is held through a shared pointer, so every copy of the closure advances one count.
    auto count = std::make_shared<Count>();
    return Encryptor([cipher = std::move(*cipher), count](std::uint64_t object,
                                                          std::string_view plain) {
        // A call with a different object number from the last call restarts the count at 0. Object
        // 7's items therefore get 0, 1, 2, ... until another object is encrypted.
        if (count->object != object) *count = Count{object, 0};
        return cipher.encrypt(object, count->items++, plain);
    });
}

namespace {

// Writes "key <HEX>" on its own line, with upper-case digits from append_hex_upper.
void append_hex_line(ObjectWriter& w, std::string_view key, std::string_view bytes) {
    w.append(key);
    w.append(" <");
    append_hex_upper(w.out, bytes);
    w.append(">\n");
}

}  // namespace

void write_encryption_dictionary(ObjectWriter& w, std::uint64_t n, const SecurityHandler& h) {
    w.begin_object(n);
    w.append("<<\n/Filter /Standard\n");
    // AES-256 writes fixed /V 5, /R 6 and /Length 256 and ignores h.v, h.r and h.length; RC4
    // writes those three values as held.
    if (h.aes256) {
        w.append("/V 5\n/R 6\n/Length 256\n");
    } else {
        w.append("/V ");
        w.append_uint(h.v);
        w.append("\n/R ");
        w.append_uint(h.r);
        w.append("\n/Length ");
        w.append_uint(h.length);
        w.append("\n");
    }
    w.append("/P ");
    // /P is written as a signed integer, as the handler holds it.
    w.append_int(h.p);
    w.append("\n");
    append_hex_line(w, "/O", h.o);
    append_hex_line(w, "/U", h.u);
    // /OE, /UE and /Perms appear only when the handler supplies them. The /StdCF crypt filter with
    // /AESV3 is then the default for both streams and strings.
    if (h.aes256) {
        if (h.oe) append_hex_line(w, "/OE", *h.oe);
        if (h.ue) append_hex_line(w, "/UE", *h.ue);
        if (h.perms) append_hex_line(w, "/Perms", *h.perms);
        w.append(
            "/CF <<\n"
            "  /StdCF <<\n"
            "    /AuthEvent /DocOpen\n"
            "    /CFM /AESV3\n"
            "    /Length 32\n"
            "  >>\n"
            ">>\n"
            "/StmF /StdCF\n"
            "/StrF /StdCF\n");
    }
    w.append(">>\n");
    w.end_object();
}

}  // namespace tolvar::render::pdf
