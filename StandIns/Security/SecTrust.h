#pragma once
// Stands in for the platform's certificate trust evaluation (a trust object over a server's chain
// and its evaluation against the system's anchors). The system trust store is the PEM bundle that
// the environment variable "SSL_CERT_FILE" names, else Debian's ca-certificates bundle; each bundle
// is parsed once by Mbed TLS and kept for the process. Left out: trust settings, revocation,
// policies other than the SSL server policy, certificate pinning, custom anchors.
//
// Threads: a trust object belongs to one thread at a time; the store cache is shared and locked.
#include <cstdint>
#include <string>
#include <vector>

// The platform's trust results, numbered as it numbers them.
enum class SecTrustResult : uint32_t
{
    Invalid = 0,
    Proceed = 1,
    Confirm = 2,
    Deny = 3,
    Unspecified = 4,
    RecoverableTrustFailure = 5,
    FatalTrustFailure = 6,
    OtherError = 7,
};

// Why an evaluation failed; several may hold at once.
enum class SecTrustFailure : uint32_t
{
    None = 0,
    Untrusted = 1u << 0,    // no anchor of the store issues the chain
    Expired = 1u << 1,      // a certificate is past its end or before its start
    NameMismatch = 1u << 2, // the leaf does not name the host
    Malformed = 1u << 3,    // a certificate did not parse
    Other = 1u << 4,        // a bad signature, key or usage
    NoTrustStore = 1u << 5, // the store could not be read
};

constexpr SecTrustFailure operator|(SecTrustFailure a, SecTrustFailure b)
{
    return static_cast<SecTrustFailure>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasTrustFailure(SecTrustFailure set, SecTrustFailure failure)
{
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(failure)) != 0;
}

using SecCertificateData = std::vector<uint8_t>; // one certificate, DER

// A server's chain (leaf first) and the host it must name (empty: no name check): an IP address by
// the leaf's iPAddress entries, a host name by its dNSName entries or, without any, its common name.
class SecTrust
{
public:
    SecTrust(std::vector<SecCertificateData> certificates, std::string hostName);

    // Evaluates once and keeps the outcome; false when nothing can be evaluated (no certificate).
    bool Evaluate(SecTrustResult& result);

    size_t GetCertificateCount() const { return m_Certificates.size(); }
    // Null past the end.
    const SecCertificateData* GetCertificateAtIndex(size_t index) const;
    const std::string& GetHostName() const { return m_HostName; }

    // After Evaluate: the chain as verified (leaf first, the anchor last when one was found), the
    // failures, and whether the last entry of the chain is an anchor of the store.
    const std::vector<SecCertificateData>& GetEvaluatedChain() const { return m_EvaluatedChain; }
    SecTrustFailure GetFailures() const { return m_Failures; }
    bool HasAnchor() const { return m_HasAnchor; }

private:
    std::vector<SecCertificateData> m_Certificates;
    std::string m_HostName;
    bool m_Evaluated = false;
    SecTrustResult m_Result = SecTrustResult::Invalid;
    SecTrustFailure m_Failures = SecTrustFailure::None;
    std::vector<SecCertificateData> m_EvaluatedChain;
    bool m_HasAnchor = false;
};

// The path of the system trust store now in force: "SSL_CERT_FILE" when set and not empty, else
// kDebianTrustBundle.
std::string GetSystemTrustStorePath();
constexpr const char kDebianTrustBundle[] = "/etc/ssl/certs/ca-certificates.crt";
// How many certificates the store now in force holds (parsing it on first use); 0 when it cannot be read.
size_t GetSystemTrustStoreCertificateCount();
