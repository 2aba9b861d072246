// The plain SHA-256 of the web page against the standard's own examples, whole and fed in pieces
// that cross the 64-byte blocks at every offset that matters.
#include "record/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Digest(const std::string& text, size_t piece) {
    Sha256* sha = Sha256Begin();
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t at = 0; at < text.size(); at += piece) {
        Sha256Update(sha, p + at, std::min(piece, text.size() - at));
    }
    uint8_t digest[32];
    Sha256Finish(sha, digest);
    return Sha256Hex(digest);
}

TEST(PlainSha256, GivesTheStandardsDigests) {
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits in the first block's padding
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        for (size_t piece : {size_t{1000000}, size_t{1}, size_t{63}, size_t{64}, size_t{65}}) {
            EXPECT_EQ(Digest(c.text, piece), c.digest) << c.text.size() << " bytes by " << piece;
        }
    }
}

}  // namespace
