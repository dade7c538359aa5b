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
    const TestCertificateAuthority stranger("Stranger Authority");
    TestTrustStore store(authority.GetCertificatePem());
    struct Case
    {
        const char* name;
        TestServerIdentity identity;
        std::string host;
        SecTrustResult result;
        SecTrustFailure failures;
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
        SecTrust trust(test.identity.chain, test.host);
        SecTrustResult result = SecTrustResult::Invalid;
        ASSERT_TRUE(trust.Evaluate(result));
        EXPECT_EQ(result, test.result);
        EXPECT_EQ(trust.GetFailures(), test.failures);
        EXPECT_EQ(trust.HasAnchor(), test.anchored);
        ASSERT_FALSE(trust.GetEvaluatedChain().empty());
        EXPECT_EQ(trust.GetEvaluatedChain().front(), test.identity.chain.front());
        if (test.anchored)
        {
            EXPECT_EQ(trust.GetEvaluatedChain().back(), authority.GetCertificateDer());
        }
    }
}

TEST(SecTrust, EvaluationFailsFatallyOrNotAtAllWhenTheChainIsUnusable)
{
    const TestCertificateAuthority authority;
    TestTrustStore store(authority.GetCertificatePem());
    SecTrustResult result = SecTrustResult::Invalid;
    SecTrust empty({}, "localhost");
    EXPECT_FALSE(empty.Evaluate(result));
    EXPECT_EQ(empty.GetCertificateAtIndex(0), nullptr);

    SecTrust garbage({SecCertificateData{0x30, 0x03, 0x01, 0x02, 0x03}}, "localhost");
    ASSERT_TRUE(garbage.Evaluate(result));
    EXPECT_EQ(result, SecTrustResult::FatalTrustFailure);
    EXPECT_EQ(garbage.GetFailures(), SecTrustFailure::Malformed);
}

TEST(SecTrust, SystemStoreIsTheDebianBundleWhenSslCertFileIsUnset)
{
    const char* before = std::getenv("SSL_CERT_FILE");
    const std::optional<std::string> kept = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(GetSystemTrustStorePath(), kDebianTrustBundle);
    EXPECT_GT(GetSystemTrustStoreCertificateCount(), 50u);
    // Our authority is not among the system's anchors.
    const TestCertificateAuthority authority;
    SecTrust trust(authority.Issue("localhost").chain, "localhost");
    SecTrustResult result = SecTrustResult::Invalid;
    ASSERT_TRUE(trust.Evaluate(result));
    EXPECT_EQ(result, SecTrustResult::RecoverableTrustFailure);
    setenv("SSL_CERT_FILE", "/nonexistent/bundle.pem", 1);
    EXPECT_EQ(GetSystemTrustStoreCertificateCount(), 0u);
    SecTrust unreadable(authority.Issue("localhost").chain, "localhost");
    ASSERT_TRUE(unreadable.Evaluate(result));
    EXPECT_EQ(result, SecTrustResult::OtherError);
    if (kept)
        setenv("SSL_CERT_FILE", kept->c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
}
