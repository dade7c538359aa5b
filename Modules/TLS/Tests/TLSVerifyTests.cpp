/*
 * Checks verification verdicts against explicit authorities, through callbacks and against the
 * system trust store. TestPki issues a root, an intermediate and leaves on demand; Lists turns
 * their DER into library handles and frees them when the case ends. The table tests build one
 * chain per row and compare the verdict, and they also require a clean error state, because a
 * rejected certificate is a result and not an error. The callback test covers the opposite side,
 * where the error state must be set.
 */
#include "Modules/TLS/Mbedtls.h"
#include "Modules/TLS/Tests/TLSTestCertificates.h"
#include "Tests/Support/TestCertificates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A root, an intermediate it issues and leaves the intermediate signs.
struct TestPki
{
    // Members are initialised in the order of declaration, so the generator must stay above the
    // keys, and the keys above the certificates they sign.
    TestRandom random;
    TestKey rootKey{random};
    TestKey intermediateKey{random};
    TestKey leafKey{random};
    TestDer root = WriteTestCertificate(random, rootKey, "Test Root", rootKey, "Test Root", {.authority = true});
    TestDer intermediate =
        WriteTestCertificate(random, intermediateKey, "Test Intermediate", rootKey, "Test Root", {.authority = true});

    // Each call issues a new certificate for the same leaf key, so rows can differ in name, digest
    // or dates without generating another key.
    TestDer Leaf(const std::string& name, const TestCertificateOptions& options = {})
    {
        return WriteTestCertificate(random, leafKey, name, intermediateKey, "Test Intermediate", options);
    }
};

// Owns lists made from DER certificates.
struct Lists
{
    TLSErrorState state = TLSErrorStateCreate();
    std::vector<TLSCertificateList*> owned;

    // The returned reference points at a list that this object owns, so it may be used only while
    // the Lists object lives. All lists share one error state, which the tests pass on to the
    // verifier.
    TLSRef Make(const std::vector<TestDer>& certificates)
    {
        TLSCertificateList* list = TLSCertificateListCreate(&state);
        for (const TestDer& der : certificates)
            TLSCertificateListAppendDer(list, der.data(), der.size(), &state);
        owned.push_back(list);
        return TLSCertificateListGetRef(list, &state);
    }
    ~Lists()
    {
        for (TLSCertificateList* list : owned)
            TLSCertificateListFree(list);
    }
};

// Returning the not-run value from a callback is the fatal answer: verification stops being a
// verdict and raises VerifyCallbackFatal.
TLSVerifyResult AnswerAllOnes(void*, TLSRef, TLSVerifyResult, TLSErrorState*)
{
    return kTLSVerifyNotRun;
}

struct Seen
{
    std::vector<TLSVerifyResult> results;
};

// Accepting every certificate turns a name mismatch into success, while the recorded list still
// shows what the verifier found.
TLSVerifyResult RecordAndAccept(void* userData, TLSRef, TLSVerifyResult result, TLSErrorState*)
{
    static_cast<Seen*>(userData)->results.push_back(result);
    return kTLSVerifySuccess;
}
} // namespace

TEST(TLSVerify, ExplicitAuthoritiesJudgeTheChainWithTheModulesProfile)
{
    TestPki pki;
    // Signed by the valid intermediate later on, so the key size is the only thing wrong with that
    // row's leaf.
    TestKey weakKey(pki.random, 1024);
    TestKey strangerKey(pki.random);
    const TestDer stranger =
        WriteTestCertificate(pki.random, strangerKey, "Stranger", strangerKey, "Stranger", {.authority = true});
    struct Case
    {
        const char* name;
        TestDer leaf;
        const char* host;
        TestDer authority;
        TLSVerifyResult result;
    };
    const Case cases[] = {
        {"full chain", pki.Leaf("localhost"), "localhost", pki.root, kTLSVerifySuccess},
        {"no name check", pki.Leaf("elsewhere"), nullptr, pki.root, kTLSVerifySuccess},
        {"SHA-1 signature", pki.Leaf("localhost", {.digest = MBEDTLS_MD_SHA1}), "localhost", pki.root,
         kTLSVerifyOtherFailure},
        {"RSA-1024 key",
         WriteTestCertificate(pki.random, weakKey, "localhost", pki.intermediateKey, "Test Intermediate"), "localhost",
         pki.root, kTLSVerifyOtherFailure},
        {"wrong name", pki.Leaf("elsewhere"), "localhost", pki.root, kTLSVerifyNameMismatch},
        {"expired", pki.Leaf("localhost", {.notBefore = "20200101000000", .notAfter = "20210101000000"}), "localhost",
         pki.root, kTLSVerifyExpired},
        {"unknown authority", pki.Leaf("localhost"), "localhost", stranger, kTLSVerifyNotTrusted},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // New lists for each row keep an error or a certificate of one case out of the next.
        Lists lists;
        // The leaf comes first and its issuer follows; the root is handed over only as an
        // authority.
        const TLSRef chain = lists.Make({test.leaf, pki.intermediate});
        const TLSRef trusted = lists.Make({test.authority});
        // A null host goes with the kTLSNoName length, which turns name matching off; otherwise
        // the length excludes the terminator, 9 for localhost.
        const size_t length = test.host != nullptr ? std::string(test.host).size() : kTLSNoName;
        EXPECT_EQ(TLSVerifyWithExplicitCA(chain, trusted, test.host, length, nullptr, nullptr, &lists.state),
                  test.result);
        EXPECT_EQ(lists.state.code, 0u);
    }
}

TEST(TLSVerify, CallbacksJudgeEachCertificateAndAFatalAnswerRaises)
{
    TestPki pki;
    Lists lists;
    const TLSRef chain = lists.Make({pki.Leaf("elsewhere"), pki.intermediate});
    const TLSRef trusted = lists.Make({pki.root});

    // The callback sees each certificate's own result, root side first, and its last answer stands.
    Seen seen;
    EXPECT_EQ(TLSVerifyWithExplicitCA(chain, trusted, "localhost", 9, &RecordAndAccept, &seen, &lists.state),
              kTLSVerifySuccess);
    // Three calls for root, intermediate and leaf: the first two are clean (0), and only the leaf,
    // issued to elsewhere, reports the mismatch.
    EXPECT_EQ(seen.results, (std::vector<TLSVerifyResult>{0, 0, kTLSVerifyNameMismatch}));

    EXPECT_EQ(TLSVerifyWithExplicitCA(chain, trusted, "localhost", 9, &AnswerAllOnes, nullptr, &lists.state),
              kTLSVerifyNotRun);
    EXPECT_EQ(lists.state.code, static_cast<uint32_t>(TLSErrorCode::VerifyCallbackFatal));

    // The fatal answer has left its error in lists.state, so the bad-handle check needs a state of
    // its own.
    TLSErrorState invalid = TLSErrorStateCreate();
    EXPECT_EQ(TLSVerifyWithExplicitCA(kTLSInvalidHandle, trusted, nullptr, kTLSNoName, nullptr, nullptr, &invalid),
              kTLSVerifyNotRun);
    EXPECT_EQ(invalid.code, static_cast<uint32_t>(TLSErrorCode::InvalidArgument));
}

TEST(TLSVerify, TheSystemTrustStoreCompletesAChainWithItsIntermediateButTrustsNoRootThePeerSends)
{
    TestPki pki;
    // The store holds the intermediate as well as the root, which is why a row that sends only the
    // leaf can succeed.
    TestTrustStore store(TestDerToPem(pki.root) + TestDerToPem(pki.intermediate));
    TestKey selfKey(pki.random);
    const TestDer ownRoot =
        WriteTestCertificate(pki.random, selfKey, "Own Root", selfKey, "Own Root", {.authority = true});
    // The names and signatures of this chain are consistent, so the expected rejection rests only
    // on its root being absent from the store.
    const TestDer ownLeaf = WriteTestCertificate(pki.random, pki.leafKey, "localhost", selfKey, "Own Root");
    struct Case
    {
        const char* name;
        std::vector<TestDer> chain;
        const char* host;
        TLSVerifyResult result;
    };
    const Case cases[] = {
        {"leaf without its intermediate", {pki.Leaf("localhost")}, "localhost", kTLSVerifySuccess},
        {"full chain", {pki.Leaf("localhost"), pki.intermediate}, "localhost", kTLSVerifySuccess},
        {"wrong name", {pki.Leaf("elsewhere")}, "localhost", kTLSVerifyNameMismatch},
        {"expired",
         {pki.Leaf("localhost", {.notBefore = "20200101000000", .notAfter = "20210101000000"})},
         "localhost",
         kTLSVerifyExpired},
        {"a root of the peer's own", {ownLeaf, ownRoot}, "localhost", kTLSVerifyNotTrusted},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Lists lists;
        const TLSRef chain = lists.Make(test.chain);
        EXPECT_EQ(
            TLSVerifyWithSystemTrust(chain, test.host, std::string(test.host).size(), nullptr, nullptr, &lists.state),
            test.result);
        EXPECT_EQ(lists.state.code, 0u);
    }
}
