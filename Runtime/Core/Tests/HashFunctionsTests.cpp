/*
 * Pins the 32-bit results of the integer, pointer and string hashes, so that a changed constant,
 * seed or overload shows up as a failure. Integer and pointer cases come from tables of key and
 * expected hash, and the plain function and the core::hash functors must both give the tabled
 * number. Strings are checked against a direct XXH32 call over the same characters, whichever
 * string type carries them.
 */
#include "Runtime/Core/Containers/hash_functions.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <cstdint>
#include <string_view>

TEST(HashFunctions, MatchesPublishedJenkinsMixWhenHashingInt32)
{
    struct Case
    {
        uint32_t key;
        uint32_t hash;
    };
    const Case cases[] = {{0u, 0x6b4ed927u},  {1u, 0xb48681b6u},          {2u, 0xe267b84cu},
                          {42u, 0xc343bb70u}, {0x80000000u, 0x7e7b3c12u}, {0xFFFFFFFFu, 0xfe64c182u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key=" << c.key);
        EXPECT_EQ(core::HashInteger32(c.key), c.hash);
        EXPECT_EQ(core::hash<uint32_t>()(c.key), c.hash);
        // The signed functor has to hash the same bit pattern: 0xFFFFFFFF arrives here as -1 and
        // must still give 0xfe64c182.
        EXPECT_EQ(core::hash<int32_t>()(static_cast<int32_t>(c.key)), c.hash);
    }
}

TEST(HashFunctions, MultipliesAndTruncatesWhenHashingPointersAnd64BitKeys)
{
    struct Case
    {
        uint64_t key;
        uint32_t hash;
    };
    // Key 1 yields the low half of the multiplier, 0x5497FDB5, and 0xFFFFFFFF yields its negation
    // modulo 2^32, 0xab68024b.
    const Case cases[] = {{0u, 0u},
                          {1u, 0x5497FDB5u},
                          {0xFFFFFFFFu, 0xab68024bu},
                          {0x100000000ull, 0u}, // only the low 32 bits of the product remain
                          {0x123456789abcdef0ull, 0x4f6ccfb0u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key=" << c.key);
        EXPECT_EQ(core::HashInteger64(c.key), c.hash);
        EXPECT_EQ(core::hash<uint64_t>()(c.key), c.hash);
        EXPECT_EQ(core::hash<const void*>()(reinterpret_cast<const void*>(static_cast<uintptr_t>(c.key))), c.hash);
    }
}

TEST(HashFunctions, HashesStringCharactersWithXxHash32AndEngineSeed)
{
    // Only the last text exceeds 16 bytes and so reaches xxHash's four-lane loop; the shorter ones
    // use just the tail steps.
    const char* const texts[] = {"", "a", "abc", "MainCamera", "a text longer than the sixteen-byte xxHash stripe"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        const std::string_view view(text);
        const uint32_t expected = XXH32(text, view.size(), 0x8f37154bu); // the characters, no NUL
        EXPECT_EQ(core::HashBytes(text, view.size()), expected);
        EXPECT_EQ(core::hash<core::string>()(core::string(text, kMemTempAlloc)), expected);
        EXPECT_EQ(core::hash<core::string>()(core::string::create_from_external(text)), expected);
        EXPECT_EQ(core::hash<core::string_ref>()(core::string_ref(text)), expected);
        EXPECT_EQ(core::hash<std::string_view>()(view), expected);
        if (!view.empty())
        {
            EXPECT_NE(expected, XXH32(text, view.size(), 0)) << "the seed must take part";
        }
    }
}
