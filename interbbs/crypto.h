#pragma once
// SHA-256 and HMAC-SHA256 for league packets, through OpenSSL's libcrypto: a packet's digest of a
// game's play state, its signature, and the signature's check in constant time. Our calls are
// checked against the FIPS 180-4 examples and the RFC 4231 vectors
// (tests/unit/interbbs/crypto_test.cpp).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace marvolen {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);
Sha256Digest HmacSha256(std::string_view key, std::string_view message);

// 64 lower-case hex digits.
std::string DigestHex(const Sha256Digest& digest);

// Whether two texts are equal, in a time that depends on their lengths only (a signature check
// must not tell a forger how many of his first digits were right): CRYPTO_memcmp.
bool EqualInConstantTime(std::string_view a, std::string_view b);

}  // namespace marvolen
