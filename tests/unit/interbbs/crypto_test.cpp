/*
 * Checks the SHA-256 and HMAC-SHA-256 wrappers against published vectors, and the comparison
 * helper on equal and unequal strings. Digests pass through DigestHex first, so the lower-case hex
 * form is tested along with the hashing. Other tests recompute digests with these same calls,
 * which makes this the place where the hash itself is pinned to outside values.
 */
#include "interbbs/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace marvolen {
namespace {

// Our calls of libcrypto, against the FIPS 180-4 examples, a million a's, and messages around the
// block and padding edges (55 bytes is the longest that pads into one block, 56 the shortest that
// needs two).
TEST(Sha256, KnownDigests) {
  // Padding adds at least nine bytes, one marker and an eight-byte length, so 119 bytes still fill
  // two blocks (119 + 9 = 128) while 120 need a third. A million bytes is exactly 15625 blocks, so
  // the padding there takes a block of its own.
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
      {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // Traces the length, since printing a million-byte message would bury the failure.
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(DigestHex(Sha256(c.message)), c.digest);
  }
}

std::string Bytes(std::size_t count, unsigned char value) {
  // The cast keeps the bit pattern of values above 0x7f, such as 0xaa, on platforms where char is
  // signed.
  return std::string(count, static_cast<char>(value));
}

// RFC 4231, test cases 1 to 7 (case 5 compares the first 128 bits, as the RFC gives them).
TEST(HmacSha256, Rfc4231Vectors) {
  // The key of case 4 is the 25 bytes 0x01 to 0x19 in rising order.
  std::string counting_key;
  for (int i = 1; i <= 25; ++i) counting_key.push_back(static_cast<char>(i));
  const struct {
    const char* name;
    std::string key;
    std::string data;
    const char* mac;
  } cases[] = {
      {"1", Bytes(20, 0x0b), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"2: a key shorter than the output", "Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"3", Bytes(20, 0xaa), Bytes(50, 0xdd),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"4", counting_key, Bytes(50, 0xcd),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {"5: truncated to 128 bits", Bytes(20, 0x0c), "Test With Truncation",
       "a3b6167473100ee06e0c796c2955552b"},
      {"6: a key longer than a block", Bytes(131, 0xaa),
       "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"7: key and data longer than a block", Bytes(131, 0xaa),
       "This is a test using a larger than block-size key and a larger than block-size data. The "
       "key needs to be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = c.mac;
    // The expected text sets how much is compared: 64 hex digits in the full cases, 32 digits or
    // 16 bytes in case 5. The result is cut, never the expectation.
    EXPECT_EQ(DigestHex(HmacSha256(c.key, c.data)).substr(0, expected.size()), expected);
  }
}

TEST(HmacSha256, EqualInConstantTimeComparesEveryByteAndTheLength) {
  EXPECT_TRUE(EqualInConstantTime("", ""));
  EXPECT_TRUE(EqualInConstantTime("abc", "abc"));
  EXPECT_FALSE(EqualInConstantTime("abc", "abd"));
  // A difference in the first byte must survive the equal bytes that follow it, just as one in the
  // last byte must be reached.
  EXPECT_FALSE(EqualInConstantTime("xbc", "abc"));
  EXPECT_FALSE(EqualInConstantTime("abc", "abcd"));
  // The explicit length of 3 keeps the bytes after the NUL. Without it both strings would be "a"
  // and compare equal.
  EXPECT_FALSE(EqualInConstantTime(std::string("a\0c", 3), std::string("a\0d", 3)));
}

}  // namespace
}  // namespace marvolen
