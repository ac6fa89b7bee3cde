/*
 * Compares sha256_hex with published digests, then checks that Sha256 gives the same digest when a
 * message arrives through several update calls before finish_hex.
 */
#include "pickline/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Sha256, GivesTheStandardsTestVectors)
{
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A long input runs the block loop thousands of times: 1000000 bytes are 15625 blocks of 64.
    EXPECT_EQ(sha256_hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// A message whose padding needs a second block (56 bytes), fed in uneven parts.
TEST(Sha256, PartsGiveTheDigestOfTheWhole)
{
    const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(sha256_hex(message), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    Sha256 parts;
    parts.update(message.substr(0, 3));
    // substr stops at the end of the string, so this part is the remaining 53 bytes.
    parts.update(message.substr(3, 60));
    // An empty part must leave the digest as it was.
    parts.update("");
    EXPECT_EQ(parts.finish_hex(), sha256_hex(message));
}

}  // namespace
