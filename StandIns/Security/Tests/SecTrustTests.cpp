/*
 * Runs SecTrust::Evaluate on certificates made by test authorities and checks the result, the
 * failure flags, the recorded chain and the anchor. The tests cover trust and validity, host
 * matching, unusable input, and the choice of the system store. Evaluate finds its store through
 * the environment rather than through an argument, so each test that needs a certain store sets it
 * up before evaluating.
 */
#include "StandIns/Security/SecTrust.h"

#include "Tests/Support/TestCertificates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <unistd.h>


TEST(SecTrust, EvaluationAnswersProceedOrARecoverableFailureWhenTheChainIsCheckedForAHost)
{
    const TestCertificateAuthority authority;
    // Left out of the store, so a leaf it issues has a real issuer that is still no anchor.
    const TestCertificateAuthority stranger("Stranger Authority");
    // Declared ahead of the evaluations and kept in scope, because Evaluate looks up the store
    // path when it runs.
    TestTrustStore store(authority.GetCertificatePem());
    struct Case
    {
        const char* name;
        TestServerIdentity identity;
        std::string host;
        SecTrustResult result;
        SecTrustFailure failures;
        // Independent of the result: an expired or misnamed leaf still chains to the authority, so
        // only the Untrusted cases expect false.
        bool anchored;
    };
    const Case cases[] = {
        {"trusted", authority.Issue("localhost"), "localhost", SecTrustResult::Proceed, SecTrustFailure::None, true},
        {"no host check", authority.Issue("elsewhere.invalid"), "", SecTrustResult::Proceed, SecTrustFailure::None, true},
        {"other name", authority.Issue("elsewhere.invalid"), "localhost", SecTrustResult::RecoverableTrustFailure,
         SecTrustFailure::NameMismatch, true},
        {"expired", authority.Issue("localhost", "20200101000000", "20210101000000"), "localhost",
         SecTrustResult::RecoverableTrustFailure, SecTrustFailure::Expired, true},
        {"self-signed", TestCertificateAuthority::SelfSigned("localhost"), "localhost",
         SecTrustResult::RecoverableTrustFailure, SecTrustFailure::Untrusted, false},
        {"another authority", stranger.Issue("localhost"), "localhost", SecTrustResult::RecoverableTrustFailure,
         SecTrustFailure::Untrusted, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new object for each case, since Evaluate keeps its first outcome and would repeat it.
        SecTrust trust(test.identity.chain, test.host);
        SecTrustResult result = SecTrustResult::Invalid;
        ASSERT_TRUE(trust.Evaluate(result));
        EXPECT_EQ(result, test.result);
        EXPECT_EQ(trust.GetFailures(), test.failures);
        EXPECT_EQ(trust.HasAnchor(), test.anchored);
        // Fatal on failure because front() and back() on an empty vector are undefined. The chain
        // is recorded for failed evaluations too.
        ASSERT_FALSE(trust.GetEvaluatedChain().empty());
        EXPECT_EQ(trust.GetEvaluatedChain().front(), test.identity.chain.front());
        if (test.anchored)
        {
            EXPECT_EQ(trust.GetEvaluatedChain().back(), authority.GetCertificateDer());
        }
    }
}

TEST(SecTrust, HostMatchesOnlyTheLeafEntriesOfItsKindWhenTheLeafCarriesAltNames)
{
    const TestCertificateAuthority authority;
    TestTrustStore store(authority.GetCertificatePem());
    struct Case
    {
        const char* commonName;
        // The first list holds dNSName entries, the second iPAddress entries. Addresses are
        // compared as bytes, so "::1" and "0:0:0:0:0:0:0:1" are equal.
        TestSubjectNames altNames;
        const char* host;
        bool matches;
    };
    // An address is matched against the iPAddress entries only; a name against the dNSName entries,
    // or against the common name when there is no dNSName entry (RFC 6125, 6.4).
    const Case cases[] = {
        {"server", {{}, {"127.0.0.1"}}, "127.0.0.1", true},
        {"server", {{}, {"10.0.0.1", "127.0.0.1"}}, "127.0.0.1", true},
        {"server", {{}, {"127.0.0.2"}}, "127.0.0.1", false},
        {"server", {{}, {"::1"}}, "::1", true},
        {"server", {{}, {"::1"}}, "0:0:0:0:0:0:0:1", true},
        {"server", {{}, {"127.0.0.1"}}, "::ffff:127.0.0.1", false}, // a v6 address has 16 bytes to match
        {"server", {{}, {"::1"}}, "127.0.0.1", false},
        {"server", {{"127.0.0.1"}, {}}, "127.0.0.1", false},
        {"127.0.0.1", {}, "127.0.0.1", false},
        {"127.0.0.1", {{}, {"127.0.0.2"}}, "127.0.0.1", false},
        {"server", {{"localhost"}, {}}, "localhost", true},
        {"server", {{"LocalHost"}, {}}, "localhost", true},
        {"server", {{"other.invalid", "localhost"}, {}}, "localhost", true},
        {"server", {{"localhost"}, {}}, "localhost2", false},
        {"localhost", {{"other.invalid"}, {}}, "localhost", false},
        {"localhost", {}, "localhost", true},
        {"localhost", {{}, {"127.0.0.1"}}, "localhost", true}, // no dNSName entry: the common name counts
        {"server", {{}, {"127.0.0.1"}}, "localhost", false},
        {"server", {{"*.example.test"}, {}}, "www.example.test", true},
        {"server", {{"*.example.test"}, {}}, "example.test", false},
        {"server", {{"*.example.test"}, {}}, "a.www.example.test", false},
        {"server", {{"www.*.test"}, {}}, "www.example.test", false},
        {"*.example.test", {}, "www.example.test", true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(::testing::Message() << test.host << " against CN " << test.commonName);
        SecTrust trust(authority.Issue(test.commonName, test.altNames).chain, test.host);
        SecTrustResult result = SecTrustResult::Invalid;
        ASSERT_TRUE(trust.Evaluate(result));
        // A wrong name alone is recoverable; FatalTrustFailure would need the Other flag.
        EXPECT_EQ(result, test.matches ? SecTrustResult::Proceed : SecTrustResult::RecoverableTrustFailure);
        EXPECT_EQ(trust.GetFailures(), test.matches ? SecTrustFailure::None : SecTrustFailure::NameMismatch);
        // Expected for mismatches as well, as the name check does not affect whether the chain
        // reached the store.
        EXPECT_TRUE(trust.HasAnchor());
    }
}

TEST(SecTrust, EvaluationFailsFatallyOrNotAtAllWhenTheChainIsUnusable)
{
    const TestCertificateAuthority authority;
    TestTrustStore store(authority.GetCertificatePem());
    SecTrustResult result = SecTrustResult::Invalid;
    // With no certificate, Evaluate returns false before it writes to result or looks for a store.
    SecTrust empty({}, "localhost");
    EXPECT_FALSE(empty.Evaluate(result));
    EXPECT_EQ(empty.GetCertificateAtIndex(0), nullptr);

    // Bytes that do not parse still give an answer, so Evaluate returns true. The parse failure is
    // reported ahead of any name or store problem.
    SecTrust garbage({SecCertificateData{0x30, 0x03, 0x01, 0x02, 0x03}}, "localhost");
    ASSERT_TRUE(garbage.Evaluate(result));
    EXPECT_EQ(result, SecTrustResult::FatalTrustFailure);
    EXPECT_EQ(garbage.GetFailures(), SecTrustFailure::Malformed);
}

TEST(SecTrust, SystemStoreIsTheDebianBundleWhenSslCertFileIsUnset)
{
    const char* before = std::getenv("SSL_CERT_FILE");
    // Copied into a string because the pointer from getenv may not survive the unsetenv and setenv
    // calls below.
    const std::optional<std::string> kept = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(GetSystemTrustStorePath(), kDebianTrustBundle);
    // A lower bound rather than an exact count, as bundles differ between systems; the test needs
    // the bundle to be installed.
    EXPECT_GT(GetSystemTrustStoreCertificateCount(), 50u);
    // Our authority is not among the system's anchors.
    const TestCertificateAuthority authority;
    SecTrust trust(authority.Issue("localhost").chain, "localhost");
    SecTrustResult result = SecTrustResult::Invalid;
    ASSERT_TRUE(trust.Evaluate(result));
    EXPECT_EQ(result, SecTrustResult::RecoverableTrustFailure);
    // Takes effect at once: the path is read again on each call and stores are cached by path, so
    // the bundle parsed above is not reused. A file that cannot be opened yields a count of 0.
    setenv("SSL_CERT_FILE", "/nonexistent/bundle.pem", 1);
    EXPECT_EQ(GetSystemTrustStoreCertificateCount(), 0u);
    // A second object is needed, since the first would return its kept RecoverableTrustFailure
    // without looking at the new path.
    SecTrust unreadable(authority.Issue("localhost").chain, "localhost");
    ASSERT_TRUE(unreadable.Evaluate(result));
    EXPECT_EQ(result, SecTrustResult::OtherError);
    // The environment belongs to the whole process, so later tests would see the changed path. An
    // empty kept means the variable was absent, and it is removed again rather than set to an
    // empty string.
    if (kept)
        setenv("SSL_CERT_FILE", kept->c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
}
