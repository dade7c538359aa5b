// The MD5 provider through the hash-algorithm base: the RFC 1321 test suite, one-shot and streamed in
// every chunking, and the base's rules for reading the hash.
#include "StandIns/ScriptRuntime/MD5.h"

#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace MD5Tests
{
using ScriptRuntime::Ref;
using ScriptRuntimeTests::BytesOf;
using ScriptRuntimeTests::RaisedBy;
using ScriptRuntimeTests::TextOf;
using ScriptRuntimeTests::RuntimeTest;
using System::Security::Cryptography::HashAlgorithm;
using System::Security::Cryptography::MD5;

class MD5Test : public RuntimeTest
{
protected:
    // Lower-case hex with two digits for each byte, leading zeros included, so that the text
    // compares directly with the digests in the table.
    static std::string Hex(const Ref<System::Array<uint8_t>>& digest)
    {
        std::string hex;
        for (uint8_t byte : *digest)
        {
            // Two digits and the terminating zero that snprintf writes.
            char pair[3];
            std::snprintf(pair, sizeof(pair), "%02x", byte);
            hex += pair;
        }
        return hex;
    }

    // RFC 1321, appendix A.5.
    struct Vector
    {
        const char* message;
        const char* digest;
    };
    // The lengths matter as well as the contents. The 62-character message leaves no room for the
    // padding and length in its 64-byte block and spills into a second one; the 80-character
    // message is itself longer than a block.
    static constexpr Vector kSuite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
};

TEST_F(MD5Test, GivesTheRfc1321DigestsWhenHashedInOneGo)
{
    Ref<MD5> md5 = MD5::Create();
    // The size is in bits: 16 bytes, or 32 hex digits.
    EXPECT_EQ(md5->get_HashSize(), 128);
    for (const Vector& v : kSuite)
    {
        SCOPED_TRACE(v.message);
        EXPECT_EQ(Hex(md5->ComputeHash(BytesOf(v.message))), v.digest); // the same object, reused
        // The finished hash stays readable until the next message begins.
        EXPECT_EQ(Hex(md5->get_Hash()), v.digest);
    }
}

TEST_F(MD5Test, GivesTheSameDigestsWhenStreamedInAnyChunking)
{
    for (const Vector& v : kSuite)
    {
        const std::string message = v.message;
        // Runs up to one more than the message length, so the empty message gets a pass too. From
        // the full length upwards the whole message goes to the final block.
        for (size_t chunk = 1; chunk <= message.size() + 1; ++chunk)
        {
            SCOPED_TRACE(testing::Message() << v.message << " in pieces of " << chunk);
            Ref<HashAlgorithm> md5 = MD5::Create();
            Ref<System::Array<uint8_t>> bytes = BytesOf(message);
            Ref<System::Array<uint8_t>> copy = System::Array<uint8_t>::New(bytes->Length());
            int32_t offset = 0;
            // The strict comparison keeps at least one byte of a non-empty message for
            // TransformFinalBlock. With "abc" and a chunk of 1, the loop takes a and b, and the
            // final call takes c.
            for (; offset + static_cast<int32_t>(chunk) < bytes->Length(); offset += static_cast<int32_t>(chunk))
                EXPECT_EQ(md5->TransformBlock(bytes, offset, static_cast<int32_t>(chunk), copy, offset),
                          static_cast<int32_t>(chunk));
            Ref<System::Array<uint8_t>> last = md5->TransformFinalBlock(bytes, offset, bytes->Length() - offset);
            EXPECT_EQ(last->Length(), bytes->Length() - offset);
            EXPECT_EQ(Hex(md5->get_Hash()), v.digest);
            // TransformBlock also copies its input to the output array. The final piece is
            // returned as an array of its own instead, so the comparison stops at offset.
            EXPECT_EQ(std::memcmp(copy->Data(), bytes->Data(), static_cast<size_t>(offset)), 0);
        }
    }
}

TEST_F(MD5Test, RefusesTheHashWhileAMessageIsInProgress)
{
    Ref<MD5> md5 = MD5::Create();
    EXPECT_TRUE(md5->get_Hash().IsNull());
    // The output array may be null when the caller does not want the copy.
    md5->TransformBlock(BytesOf("ab"), 0, 2, nullptr, 0);
    EXPECT_EQ(RaisedBy([&] { md5->get_Hash(); }), "System.Security.Cryptography.CryptographicUnexpectedOperationException");
    md5->TransformFinalBlock(BytesOf("c"), 0, 1);
    // The pieces "ab" and "c" give the digest of "abc", so the refused read above did not disturb
    // the message in progress.
    EXPECT_EQ(Hex(md5->get_Hash()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(RaisedBy([&] { md5->ComputeHash(nullptr); }), "System.ArgumentNullException");
    // Offset 1 and count 2 would need three bytes, but the array has two.
    EXPECT_EQ(RaisedBy([&] { md5->ComputeHash(BytesOf("ab"), 1, 2); }), "System.ArgumentException");
}
} // namespace MD5Tests
