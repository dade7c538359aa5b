/*
 * Exercises the operations that need no connection: parsing and exporting keys and certificates,
 * the error state's rule that the first failure stops later calls, digests, and random filling.
 * Most tests run a table of inputs with the expected result and code. Each row starts with a fresh
 * error state, because one that already holds a code turns the following operations into no-ops.
 * For the same reason a check that is meant to fail comes last on its state, or gets a state of
 * its own. The tests free the lists and keys they create, after the last use of the refs taken
 * from them.
 */
#include "Modules/TLS/Mbedtls.h"
#include "Modules/TLS/Tests/TLSTestCertificates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The member order matters, since members are initialised as declared: the generator feeds the
// keys, the keys sign the certificates, and the text joins both. The leaf comes first in the text,
// so after parsing it has index 0 and the root index 1.
struct TwoCertificates
{
    TestRandom random;
    TestKey rootKey{random};
    TestKey leafKey{random};
    // Subject and issuer are the same key and name, which makes this one self-signed; the leaf
    // below is issued by it.
    TestDer root = WriteTestCertificate(random, rootKey, "Root", rootKey, "Root", {.authority = true});
    TestDer leaf = WriteTestCertificate(random, leafKey, "localhost", rootKey, "Root");
    std::string pem = TestDerToPem(leaf) + TestDerToPem(root);
};
} // namespace

TEST(TLSKeys, PemKeysParseWithTheirPasswordAndReportAMissingOrWrongOneAsAPasswordError)
{
    TestRandom random;
    TestKey key(random);
    const std::string plain = key.Pem();
    const std::string encrypted = EncryptTestKeyPem(key.Der(), "open sesame");
    struct Case
    {
        const char* name;
        // A reference, so the rows share the strings above. The temporary made by substr in the
        // last row lives as long as the array, because brace initialisation of an aggregate
        // extends its lifetime.
        const std::string& text;
        const char* password;
        uint32_t code;
    };
    // A missing password and a wrong one give the same code, so a caller cannot tell them apart by
    // it. The last row keeps 40 characters, which cuts the text off before its end marker and
    // leaves no key to find.
    const Case cases[] = {
        {"plain", plain, nullptr, 0},
        {"encrypted, no password", encrypted, nullptr, TLSCode(TLSErrorCode::InvalidPassword)},
        {"encrypted, right password", encrypted, "open sesame", 0},
        {"encrypted, wrong password", encrypted, "open barley", TLSCode(TLSErrorCode::InvalidPassword)},
        {"no key", plain.substr(0, 40), nullptr, TLSCode(TLSErrorCode::InvalidFormat)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TLSErrorState state = TLSErrorStateCreate();
        const uint8_t* password = reinterpret_cast<const uint8_t*>(test.password);
        // A null password goes with length 0; strlen must not be reached with a null pointer.
        TLSKey* parsed = TLSKeyParsePem(test.text.data(), test.text.size(), password,
                                        test.password != nullptr ? std::strlen(test.password) : 0, &state);
        EXPECT_EQ(state.code, test.code);
        EXPECT_EQ(parsed != nullptr, test.code == 0);
        if (parsed == nullptr)
            continue;
        // The key exports to the DER it was made from.
        uint8_t der[512];
        // The export returns the number of bytes written, and the comparison uses exactly that
        // many. If 512 bytes were too few it would return 0 and the comparison would fail.
        const size_t length = TLSKeyExportDer(TLSKeyGetRef(parsed, &state), der, sizeof(der), &state);
        EXPECT_EQ(TestDer(der, der + length), key.Der());
        EXPECT_EQ(TLSKeyExportDer(TLSKeyGetRef(parsed, &state), nullptr, 0, &state), length); // the length alone
        uint8_t tiny[4];
        // This has to be the last export: the state now holds a code and would stop any further
        // one. Freeing the key takes no state, so it still works.
        EXPECT_EQ(TLSKeyExportDer(TLSKeyGetRef(parsed, &state), tiny, sizeof(tiny), &state), 0u);
        EXPECT_EQ(state.code, TLSCode(TLSErrorCode::BufferTooSmall));
        TLSKeyFree(parsed);
    }
}

// The appended count and the code are independent results. With a broken block between two good
// ones the count is 2 and the code is still InvalidFormat, so a caller that needs the whole text
// accepted has to look at the code.
TEST(TLSCertificateLists, PemTextAppendsEveryBlockAndFailsOnlyWhenItHoldsSomethingElse)
{
    TwoCertificates certificates;
    // The markers are well formed, but '!' is not in the base64 alphabet, so the body cannot be
    // decoded.
    const std::string broken = "-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n";
    struct Case
    {
        const char* name;
        std::string text;
        size_t appended;
        uint32_t code;
    };
    // Empty text and white space count as success with nothing appended, while other text without
    // a block is an error. The last row's 100 characters hold a begin marker but stop before the
    // end marker.
    const Case cases[] = {
        {"two certificates", certificates.pem, 2, 0},
        {"a long text (scratch on the heap)", std::string(3000, '\n') + certificates.pem, 2, 0},
        {"white space only", " \t\r\n\v\f ", 0, 0},
        {"empty", "", 0, 0},
        {"plain text", "no certificate here", 0, TLSCode(TLSErrorCode::InvalidFormat)},
        {"a broken block among good ones", TestDerToPem(certificates.leaf) + broken + TestDerToPem(certificates.root),
         2, TLSCode(TLSErrorCode::InvalidFormat)},
        {"no end marker", certificates.pem.substr(0, 100), 0, TLSCode(TLSErrorCode::InvalidFormat)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TLSErrorState state = TLSErrorStateCreate();
        TLSCertificateList* list = TLSCertificateListCreate(&state);
        EXPECT_EQ(TLSCertificateListAppendPem(list, test.text.data(), test.text.size(), &state), test.appended);
        EXPECT_EQ(state.code, test.code);
        TLSCertificateListFree(list);
    }
}

TEST(TLSCertificateLists, CertificatesAreReachedByIndexAndExportTheirDer)
{
    TwoCertificates certificates;
    TLSErrorState state = TLSErrorStateCreate();
    TLSCertificateList* list = TLSCertificateListCreate(&state);
    // Taken while the list is empty and used again after the append, so a ref follows its list and
    // is not a snapshot of the contents.
    const TLSRef listRef = TLSCertificateListGetRef(list, &state);
    // An index past the end yields the invalid handle without raising. The state stays at 0, which
    // is why the append on the next line still runs with it.
    EXPECT_EQ(TLSCertificateListGetCertificate(listRef, 0, &state), kTLSInvalidHandle); // empty
    TLSCertificateListAppendPem(list, certificates.pem.data(), certificates.pem.size(), &state);

    const TLSRef leaf = TLSCertificateListGetCertificate(listRef, 0, &state);
    const TLSRef root = TLSCertificateListGetCertificate(listRef, 1, &state);
    EXPECT_EQ(TLSCertificateListGetCertificate(listRef, 5, &state), kTLSInvalidHandle);
    EXPECT_EQ(state.code, 0u);
    // A null buffer of size 0 asks for the length alone and is no error. The root is then exported
    // into a buffer of exactly its own size, the smallest that must be accepted.
    ASSERT_EQ(TLSCertificateExportDer(leaf, nullptr, 0, &state), certificates.leaf.size());
    TestDer der(certificates.root.size());
    EXPECT_EQ(TLSCertificateExportDer(root, der.data(), der.size(), &state), der.size());
    EXPECT_EQ(der, certificates.root);

    // A copy of one certificate into another list, and the transport's one-certificate list.
    TLSCertificateList* copy = TLSCertificateListCreate(&state);
    // The source certificate belongs to the first list, and both lists are freed separately below,
    // so the append must leave the new list with a certificate of its own.
    TLSCertificateListAppend(copy, root, &state);
    TLSCertificateList* parsed = TLSCertificateListParseDer(certificates.leaf.data(), certificates.leaf.size(), &state);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(
        TLSCertificateExportDer(TLSCertificateListGetCertificate(TLSCertificateListGetRef(copy, &state), 0, &state),
                                nullptr, 0, &state),
        certificates.root.size());
    EXPECT_EQ(TLSCertificateListGetCertificate(TLSCertificateListGetRef(parsed, &state), 1, &state), kTLSInvalidHandle);
    EXPECT_EQ(state.code, 0u);

    uint8_t one[1];
    // One byte is too small for the certificate: nothing is returned and the state keeps the code,
    // so no further operation is tried with it.
    EXPECT_EQ(TLSCertificateExportDer(leaf, one, sizeof(one), &state), 0u);
    EXPECT_EQ(state.code, TLSCode(TLSErrorCode::BufferTooSmall));

    // A separate state, since the one above already holds BufferTooSmall; the parse would stop at
    // once and that older code would be seen.
    TLSErrorState garbage = TLSErrorStateCreate();
    const uint8_t junk[] = {0x30, 0x03, 0x02, 0x01, 0x00};
    EXPECT_EQ(TLSCertificateListParseDer(junk, sizeof(junk), &garbage), nullptr);
    EXPECT_EQ(garbage.code, TLSCode(TLSErrorCode::InvalidFormat));
    // The raw field carries a more detailed error value beside the module's own code.
    EXPECT_NE(garbage.raw, 0u);
    TLSCertificateListFree(parsed);
    TLSCertificateListFree(copy);
    TLSCertificateListFree(list);
}

// Two states must block work for different reasons: one holds a code, the other has code 0 but the
// wrong magic. With either, an operation returns its empty value (null, 0, the invalid handle or
// kTLSVerifyNotRun), writes no output and leaves the state as it was.
TEST(TLSErrorState, AFailedOrForeignStateStopsEveryOperationAndKeepsItsFirstCode)
{
    TwoCertificates certificates;
    TLSErrorState good = TLSErrorStateCreate();
    TLSCertificateList* list = TLSCertificateListCreate(&good);
    TLSCertificateListAppendDer(list, certificates.leaf.data(), certificates.leaf.size(), &good);
    const TLSRef listRef = TLSCertificateListGetRef(list, &good);
    const TLSRef leaf = TLSCertificateListGetCertificate(listRef, 0, &good);
    ASSERT_EQ(good.code, 0u);

    TLSErrorState failed = TLSErrorStateCreate();
    TLSErrorStateRaise(&failed, TLSCode(TLSErrorCode::InvalidFormat));
    // A nonzero value here lets the comparison at the end of the loop notice when raw is
    // overwritten, not just the code.
    failed.raw = 77;
    TLSErrorState foreign = TLSErrorStateCreate();
    foreign.magic = 0;
    for (TLSErrorState* state : {&failed, &foreign})
    {
        const TLSErrorState before = *state;
        uint8_t buffer[2048] = {};
        EXPECT_EQ(TLSCertificateListCreate(state), nullptr);
        EXPECT_EQ(TLSCertificateListGetRef(list, state), kTLSInvalidHandle);
        EXPECT_EQ(TLSCertificateListGetCertificate(listRef, 0, state), kTLSInvalidHandle);
        EXPECT_EQ(TLSCertificateListAppendPem(list, certificates.pem.data(), certificates.pem.size(), state), 0u);
        TLSCertificateListAppendDer(list, certificates.root.data(), certificates.root.size(), state);
        EXPECT_EQ(TLSCertificateExportDer(leaf, buffer, sizeof(buffer), state), 0u);
        EXPECT_EQ(TLSKeyParseDer(buffer, 10, nullptr, 0, state), nullptr);
        EXPECT_EQ(TLSVerifyWithExplicitCA(listRef, listRef, nullptr, kTLSNoName, nullptr, nullptr, state),
                  kTLSVerifyNotRun);
        EXPECT_EQ(TLSDigest(TLSDigestKind::SHA1, buffer, 4, buffer, sizeof(buffer), state), 0u);
        TLSRandomGenerateBytes(buffer, 16, state);
        // A second raise must not replace the first: the state keeps InvalidFormat and
        // InternalError is dropped.
        if (state == &failed)
            TLSErrorStateRaise(state, TLSCode(TLSErrorCode::InternalError));
        EXPECT_EQ(std::memcmp(state, &before, sizeof(before)), 0);
        EXPECT_EQ(buffer[0], 0); // nothing written
    }
    // The loop tried to append the root through both states. Index 1 being empty shows that the
    // list still holds just the leaf.
    EXPECT_EQ(TLSCertificateListGetCertificate(listRef, 1, &good), kTLSInvalidHandle); // nothing appended
    // A null state must be accepted here without a crash.
    TLSErrorStateRaise(nullptr, 1);
    TLSCertificateListFree(list);
}

// The digests for kinds 0, 1 and 2 take 16, 20 and 32 bytes. The third row offers 64 bytes and
// expects 64 hex digits, so the return value is the digest's size and not the buffer's. Kind 3 is
// refused as an argument, and 19 bytes for kind 1 is one short.
TEST(TLSDigest, KnownDigestsAndTheirArgumentChecks)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    struct Case
    {
        uint32_t kind;
        size_t outputSize;
        const char* hex; // null: the code is expected instead
        uint32_t code;
    };
    const Case cases[] = {
        {0, 16, "900150983cd24fb0d6963f7d28e17f72", 0},
        {1, 20, "a9993e364706816aba3e25717850c26c9cd0d89d", 0},
        {2, 64, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", 0},
        {3, 64, nullptr, TLSCode(TLSErrorCode::InvalidArgument)},
        {1, 19, nullptr, TLSCode(TLSErrorCode::BufferTooSmall)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.kind);
        TLSErrorState state = TLSErrorStateCreate();
        uint8_t output[64];
        const size_t written =
            TLSDigest(static_cast<TLSDigestKind>(test.kind), abc, sizeof(abc), output, test.outputSize, &state);
        EXPECT_EQ(state.code, test.code);
        std::string hex;
        // The output array is not initialised, so only the written bytes are read. A refused call
        // writes 0 bytes, which leaves the text empty as those rows expect.
        for (size_t i = 0; i < written; ++i)
        {
            char digits[3];
            std::snprintf(digits, sizeof(digits), "%02x", output[i]);
            hex += digits;
        }
        EXPECT_EQ(hex, test.hex != nullptr ? test.hex : "");
    }
    TLSErrorState empty = TLSErrorStateCreate();
    uint8_t output[20];
    // Input of length 0 is refused as an argument, although the algorithm itself defines a digest
    // for an empty message.
    EXPECT_EQ(TLSDigest(TLSDigestKind::SHA1, abc, 0, output, sizeof(output), &empty), 0u);
    EXPECT_EQ(empty.code, TLSCode(TLSErrorCode::InvalidArgument));
}

namespace
{
// Notes the length of each successful draw. failAt is the number of draws that succeed before one
// fails; the default of -1 never equals a count, so nothing fails.
struct DrawRecord
{
    std::vector<size_t> pieces;
    int failAt = -1;
    int failure = 0;
};

// Stands in for the random generator and follows its convention of 0 for success. The failure
// check comes before the push, so a failed draw leaves no entry in pieces.
int RecordDraw(void* context, unsigned char* output, size_t length)
{
    DrawRecord& record = *static_cast<DrawRecord*>(context);
    if (static_cast<int>(record.pieces.size()) == record.failAt)
        return record.failure;
    record.pieces.push_back(length);
    std::memset(output, 0xA5, length);
    return 0;
}
} // namespace

TEST(TLSRandom, LongRequestsAreDrawnInPiecesAndGeneratorFailuresStopTheFill)
{
    std::vector<uint8_t> buffer(2500);
    DrawRecord record;
    TLSErrorState state = TLSErrorStateCreate();
    TLSRandomFill(&RecordDraw, &record, buffer.data(), buffer.size(), &state);
    // 2500 bytes are two full pieces of 1024 and a remainder of 2500 - 2048 = 452.
    EXPECT_EQ(record.pieces, (std::vector<size_t>{1024, 1024, 452}));
    EXPECT_EQ(state.code, 0u);

    struct Case
    {
        int failure;
        uint32_t code;
    };
    for (const Case test : {Case{MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED, TLSCode(TLSErrorCode::RandomFailed)},
                            Case{MBEDTLS_ERR_CTR_DRBG_REQUEST_TOO_BIG, TLSCode(TLSErrorCode::RandomFailed)},
                            Case{MBEDTLS_ERR_CTR_DRBG_FILE_IO_ERROR, TLSCode(TLSErrorCode::InternalError)}})
    {
        // With failAt 1 the first 1024 bytes are drawn and the second draw fails. One recorded
        // piece shows that the fill stopped there and did not go on to the third.
        DrawRecord failing{{}, 1, test.failure};
        TLSErrorState failed = TLSErrorStateCreate();
        TLSRandomFill(&RecordDraw, &failing, buffer.data(), buffer.size(), &failed);
        EXPECT_EQ(failing.pieces.size(), 1u);
        EXPECT_EQ(failed.code, test.code);
        // Mbed TLS error codes are negative, so the raw field is read back as a signed number
        // before comparing.
        EXPECT_EQ(static_cast<int64_t>(failed.raw), test.failure);
    }

    // The shared generator gives different bytes to each call.
    uint8_t first[32] = {};
    uint8_t second[32] = {};
    TLSRandomGenerateBytes(first, sizeof(first), &state);
    TLSRandomGenerateBytes(second, sizeof(second), &state);
    EXPECT_EQ(state.code, 0u);
    // Two independent 32-byte draws are equal with a chance of 2^-256, so a match would mean that
    // the generator repeated itself.
    EXPECT_NE(std::memcmp(first, second, sizeof(first)), 0);
    TLSRandomGenerateBytes(nullptr, 4, &state);
    EXPECT_EQ(state.code, TLSCode(TLSErrorCode::InvalidArgument));
}
