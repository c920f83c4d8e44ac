#pragma once

// The Standard security handler: the ciphers and digests it needs (through nettle) and the
// per-object encryption of strings and streams. The caller supplies every value of the handler
// (the file key, /O, /U, ...); nothing here derives keys from passwords.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "model/error.hpp"

namespace tolvar::render::pdf {

std::array<std::uint8_t, 32> sha256(std::string_view data);
std::array<std::uint8_t, 16> md5(std::string_view data);

// RC4 keystream XORed into `data`; the length is unchanged. `key` holds 1 to 256 bytes (an
// empty key encrypts nothing and returns `data` as it is).
std::string rc4(std::string_view key, std::string_view data);

// AES-256 in CBC mode over `data` padded with PKCS#7 (1 to 16 bytes, a whole block when `data`
// is already aligned) under the first 32 bytes of `key` (a shorter key is never read past; the
// writer refuses such keys before it gets here). Returns the ciphertext alone, without the IV.
std::string aes256_cbc_encrypt(std::string_view key, const std::array<std::uint8_t, 16>& iv,
                               std::string_view data);

// The RC4 key of object `object` (generation 0): the first min(key length + 5, 16) bytes of
// MD5 over the file key, the object number's three low bytes (least significant first) and two
// zero bytes.
std::string rc4_object_key(std::string_view file_key, std::uint32_t object);

// The IV of the `index`-th encrypted string or stream of an AES-256 object (from 0, in write
// order): the first 16 bytes of SHA-256 over the first 32 key bytes, the object number as four
// bytes (least significant first) and, for an index above 0, the index as four more bytes. A
// stream is its object's only encrypted item, so streams take index 0. Deterministic, so that
// serialising a document twice gives the same bytes, while no two items share an IV.
std::array<std::uint8_t, 16> aes256_object_iv(std::string_view file_key, std::uint32_t object,
                                              std::uint32_t index);

enum class CipherKind : std::uint8_t { Rc4, Aes256 };

// Encrypts the strings and streams of one file with one handler's file key.
class ObjectCipher {
public:
    // Fails with the `Generic` error "Encryption key must be at least 32 bytes for AES-256"
    // for an AES-256 key shorter than 32 bytes.
    static model::Result<ObjectCipher> make(CipherKind kind, std::string file_key);

    // The `index`-th encrypted item (from 0, in write order) of object `object`. RC4 starts a
    // fresh keystream with the object's key and keeps the length; AES-256 gives the item's IV
    // followed by the ciphertext (16 + the padded length bytes).
    std::string encrypt(std::uint64_t object, std::uint32_t index, std::string_view data) const;

private:
    ObjectCipher(CipherKind kind, std::string file_key)
        : kind_(kind), key_(std::move(file_key)) {}

    CipherKind kind_;
    std::string key_;
};

// The file writer's side, `make_encryptor` and `write_encryption_dictionary`, is declared in
// object_writers.hpp: its encryptor counts the items of each object in write order and hands
// them to ObjectCipher::encrypt.

}  // namespace tolvar::render::pdf
