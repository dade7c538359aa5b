#pragma once
// Certificates made in the test with Mbed TLS's writer, for the loopback server's TLS side: a test
// authority, server chains it issues (EC P-256 keys, quick to make), self-signed servers. A name goes
// in the subject's common name, and a leaf may also carry subjectAltName entries (DNS names, IP
// addresses), which the trust check matches against the URL's host.
//
// Threads: any thread; each object belongs to one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A server's identity: its chain (leaf first, DER) and its private key (PEM).
struct TestServerIdentity
{
    std::vector<std::vector<uint8_t>> chain;
    std::string privateKeyPem;
};

// A leaf's subjectAltName entries: dNSName values, and iPAddress values written as text (IPv4 or IPv6).
struct TestSubjectNames
{
    std::vector<std::string> dnsNames;
    std::vector<std::string> ipAddresses;
};

class TestCertificateAuthority
{
public:
    // Validity times as "YYYYMMDDhhmmss" (UTC).
    static constexpr const char* kLongAgo = "20200101000000";
    static constexpr const char* kFarAhead = "20991231235959";

    explicit TestCertificateAuthority(const std::string& commonName = "Quarn Test Authority");

    // A chain of the leaf for the name and this authority's certificate.
    TestServerIdentity Issue(const std::string& commonName, const char* notBefore = kLongAgo,
                             const char* notAfter = kFarAhead) const;
    // The same, with subjectAltName entries in the leaf (none given: no extension).
    TestServerIdentity Issue(const std::string& commonName, const TestSubjectNames& altNames) const;
    // A server certificate that signs itself.
    static TestServerIdentity SelfSigned(const std::string& commonName);

    const std::vector<uint8_t>& GetCertificateDer() const { return m_CertificateDer; }
    // The authority's certificate as PEM, the form of a trust-store bundle.
    std::string GetCertificatePem() const;

private:
    TestServerIdentity IssueLeaf(const std::string& commonName, const char* notBefore, const char* notAfter,
                                 const TestSubjectNames& altNames) const;

    std::string m_Name;
    std::string m_KeyPem;
    std::vector<uint8_t> m_CertificateDer;
};

// Writes the bundle to a file of the test's temporary folder and names it in "SSL_CERT_FILE" while it
// lives; the variable's earlier value comes back at the end. Set it while no request runs.
class TestTrustStore
{
public:
    explicit TestTrustStore(const std::string& pem);
    ~TestTrustStore();
    TestTrustStore(const TestTrustStore&) = delete;
    TestTrustStore& operator=(const TestTrustStore&) = delete;

private:
    std::string m_Path;
    std::optional<std::string> m_Before;
};
