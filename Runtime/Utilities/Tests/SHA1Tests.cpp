// SHA-1 digests of fixed inputs, the expected values computed by Debian's sha1sum: the standard
// vectors, lengths on each side of the padding's block boundary, and a long input fed in pieces of
// several sizes giving the digest of the whole.
#include "Runtime/Utilities/SHA1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(SHA1, DigestsMatchSha1sumOnFixedInputs)
{
    struct Case
    {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"props.bundle000102030405060708090a0b0c0d0e0f", "b71d9bddde75e4341ce8958ba9974f74b560740c"},
        {std::string(55, 'q'), "7b271259bf2d2d3311f75d398745f5309ff76e09"},
        {std::string(56, 'q'), "cc30d5bc02bd26f3da6c5801880078dad9a63032"},
        {std::string(63, 'q'), "0807f7f930492f9e95070290aeac189e3721bf07"},
        {std::string(64, 'q'), "ce2798652a5cbba06c6f736ddeca9724e479e5b7"},
        {std::string(65, 'q'), "b0931a65ae5cf3e027199de5f7c56eb0f073c552"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.size());
        EXPECT_STREQ(SHA1HexDigest(c.text.data(), c.text.size()).c_str(), c.digest);
    }
}

TEST(SHA1, PiecesOfAnySizeGiveTheDigestOfTheWhole)
{
    const std::string million(1000000, 'a');
    for (size_t piece : {size_t(1), size_t(63), size_t(4096), million.size()})
    {
        SCOPED_TRACE(piece);
        SHA1 hasher;
        for (size_t at = 0; at < million.size(); at += piece)
            hasher.Update(million.data() + at, std::min(piece, million.size() - at));
        std::string hex;
        for (uint8_t byte : hasher.Finish())
            hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 0xF];
        EXPECT_EQ(hex, "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    }
}
