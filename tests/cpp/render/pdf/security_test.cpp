/*
 * Tests the PDF security primitives: sha256, md5, rc4 and AES-256-CBC against published vectors,
 * then ObjectCipher's per-object output against reference bytes. AES output from ObjectCipher is a
 * 16-byte IV followed by the ciphertext, and nettle decrypts it here without removing padding so
 * that the padding bytes can be checked. The hex and unhex helpers turn byte strings into the
 * lowercase text used in the expected values.
 */
#include "render/pdf/security.hpp"

#include <gtest/gtest.h>

#include <nettle/aes.h>
#include <nettle/cbc.h>

#include <array>
#include <cstdint>
#include <string>

namespace tolvar::render::pdf {
namespace {

// Each byte becomes two lowercase digits, high nibble first.
std::string hex(std::string_view s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}
template <std::size_t N>
std::string hex(const std::array<std::uint8_t, N>& a) {
    return hex(std::string_view(reinterpret_cast<const char*>(a.data()), N));
}
std::string unhex(std::string_view h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) {
        // `| 0x20` folds upper-case letters to lower case, so "AB" and "ab" decode alike; a
        // trailing odd character is dropped.
        auto v = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        out += static_cast<char>(v(h[i]) << 4 | v(h[i + 1]));
    }
    return out;
}

// Decrypts IV || ciphertext with nettle and strips nothing, so padding can be inspected.
std::string aes_decrypt_raw(std::string_view key, std::string_view iv_and_data) {
    std::array<std::uint8_t, 16> iv;
    // The first 16 bytes are the IV and the rest is the ciphertext, whose length must be a
    // multiple of the 16-byte block.
    std::copy_n(iv_and_data.begin(), 16, iv.begin());
    const std::string_view data = iv_and_data.substr(16);
    std::string out(data.size(), '\0');
    aes256_ctx ctx;
    // Only the first 32 bytes of `key` are read as the AES-256 key.
    aes256_set_decrypt_key(&ctx, reinterpret_cast<const std::uint8_t*>(key.data()));
    cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), 16, iv.data(),
                data.size(), reinterpret_cast<std::uint8_t*>(out.data()),
                reinterpret_cast<const std::uint8_t*>(data.data()));
    return out;
}

TEST(Crypto, KnownAnswers) {
    EXPECT_EQ(hex(sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
    // RFC 6229, key 0102030405: the keystream is what encrypting zero bytes gives.
    EXPECT_EQ(hex(rc4(unhex("0102030405"), std::string(16, '\0'))),
              "b2396305f03dc027ccc3524a0a1118a8");
    EXPECT_EQ(rc4("", "abc"), "abc");
    // NIST SP 800-38A F.2.5; the aligned input gains one block of padding.
    const std::string key =
        unhex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    std::array<std::uint8_t, 16> iv;
    for (std::size_t i = 0; i < 16; ++i) iv[i] = static_cast<std::uint8_t>(i);
    const std::string plain =
        unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const std::string enc = aes256_cbc_encrypt(key, iv, plain);
    // The plain aes256_cbc_encrypt returns ciphertext only, with no IV in front: 32 bytes of input
    // plus a full padding block give 48.
    ASSERT_EQ(enc.size(), 48u);
    EXPECT_EQ(hex(enc.substr(0, 32)),
              "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d");
}

TEST(Crypto, PerObjectOutputMatchesAnIndependentImplementation) {
    // Reference values computed with Python's hashlib and the cryptography package.
    std::string key;
    for (int i = 0; i < 32; ++i) key += static_cast<char>(i);
    key += "XYZ";  // only the first 32 bytes count
    auto aes = ObjectCipher::make(CipherKind::Aes256, key);
    ASSERT_TRUE(aes.has_value());
    EXPECT_EQ(hex(aes->encrypt(7, 0, "BT /F1 12 Tf ET")),
              "bf1c5b99265539a4a5d67bf181d3306633a2b8ca5793c391789999b65f0565a8");
    EXPECT_EQ(hex(aes->encrypt(7, 2, "Adobe")),
              "b9d4208545f45dde7474df2c5cc72236ae86733d1942d0db18f15cf2012f2c79");

    // A five-byte file key gives a ten-byte object key, the file key's length plus five.
    EXPECT_EQ(hex(rc4_object_key(unhex("0102030405"), 0x123456)), "bc49c0055e927da775a4");
    auto arc = ObjectCipher::make(CipherKind::Rc4, unhex("0102030405"));
    ASSERT_TRUE(arc.has_value());
    EXPECT_EQ(hex(arc->encrypt(0x123456, 0, "BT /F1 12 Tf ET")),
              "7db0d43848097b4c50a1bebb14c9d3");
    // A fresh keystream per string: every string of an object encrypts alike.
    EXPECT_EQ(arc->encrypt(0x123456, 1, "BT /F1 12 Tf ET"),
              arc->encrypt(0x123456, 0, "BT /F1 12 Tf ET"));
}

TEST(Crypto, Aes256StreamSizesAndPadding) {
    const std::string key(32, 'k');
    auto cipher = ObjectCipher::make(CipherKind::Aes256, key);
    ASSERT_TRUE(cipher.has_value());
    struct Case { std::size_t in, out, pad; };
    // Output is 16 IV bytes plus the input padded to the next block, with at least one padding
    // byte: 0 gives 32 with pad 16, 20 gives 48 with pad 12, 32 gives 64 with pad 16, and 1 gives
    // 32 with pad 15.
    for (const Case c : {Case{0, 32, 16}, Case{20, 48, 12}, Case{32, 64, 16}, Case{1, 32, 15}}) {
        const std::string data(c.in, 'd');
        const std::string enc = cipher->encrypt(9, 0, data);
        ASSERT_EQ(enc.size(), c.out) << c.in;
        // The IV depends only on the key, the object number and the string index, which makes the
        // output repeatable.
        EXPECT_EQ(hex(enc.substr(0, 16)), hex(aes256_object_iv(key, 9, 0)));
        const std::string plain = aes_decrypt_raw(key, enc);
        EXPECT_EQ(plain.substr(0, c.in), data);
        EXPECT_EQ(plain.substr(c.in), std::string(c.pad, static_cast<char>(c.pad))) << c.in;
    }
    // Objects and the strings of one object have their own IVs; the same input gives the same
    // bytes every time.
    EXPECT_NE(cipher->encrypt(9, 0, "x"), cipher->encrypt(10, 0, "x"));
    EXPECT_NE(cipher->encrypt(9, 1, "x"), cipher->encrypt(9, 2, "x"));
    EXPECT_NE(cipher->encrypt(9, 1, "x"), cipher->encrypt(9, 0, "x"));
    EXPECT_EQ(cipher->encrypt(9, 0, "x"), cipher->encrypt(9, 0, "x"));
}

TEST(Crypto, Rc4KeyLengthsAndShortAesKeys) {
    // The object key is the file key's length plus five, capped at 16: 5 gives 10, 11 and 16 give
    // 16, and 0 gives 5.
    for (const auto& [file_key, want] : {std::pair{5, 10}, {11, 16}, {16, 16}, {0, 5}}) {
        EXPECT_EQ(rc4_object_key(std::string(file_key, 'k'), 3).size(),
                  static_cast<std::size_t>(want));
    }
    auto rc4_cipher = ObjectCipher::make(CipherKind::Rc4, std::string(5, 'k'));
    ASSERT_TRUE(rc4_cipher.has_value());
    // RC4 adds no IV or padding, so the output is as long as the input.
    EXPECT_EQ(rc4_cipher->encrypt(4, 0, "hello").size(), 5u);

    // A 31-byte key is one byte short of the AES-256 minimum, so make fails.
    auto short_key = ObjectCipher::make(CipherKind::Aes256, std::string(31, 'k'));
    ASSERT_FALSE(short_key.has_value());
    EXPECT_EQ(short_key.error().to_string(),
              "Encryption key must be at least 32 bytes for AES-256");
    EXPECT_TRUE(short_key.error().is<model::TolvarError::Generic>());
    // An RC4 handler takes any key length.
    EXPECT_TRUE(ObjectCipher::make(CipherKind::Rc4, "").has_value());
}

}  // namespace
}  // namespace tolvar::render::pdf
