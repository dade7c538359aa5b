/*
 * Builds X.509 certificates and P-256 keys in memory with Mbed TLS, and points the process at a
 * trust bundle through an environment variable. An authority signs its own certificate once in its
 * constructor and keeps its key as PEM. Issuing parses that key again, generates a fresh leaf key
 * and returns the leaf and authority certificates with the leaf's key. All certificates pass
 * through one writer, which takes serials from a process-wide counter. A failing Mbed TLS step
 * surfaces as std::runtime_error, so callers never get a half-built identity.
 */
#include "Tests/Support/TestCertificates.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/ecp.h>
#include <mbedtls/entropy.h>
#include <mbedtls/oid.h>
#include <mbedtls/pem.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <arpa/inet.h>
#include <unistd.h>

namespace TestCertificatesCpp
{
// The generator keeps a pointer to the entropy context for reseeding, so both live together here
// and the generator is freed first.
struct Random
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    Random()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        const char personal[] = "quarn-test-certificates";
        if (mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy,
                                  reinterpret_cast<const unsigned char*>(personal), sizeof(personal)) != 0)
            throw std::runtime_error("random generator did not seed");
    }
    ~Random()
    {
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
};

// Owns one Mbed TLS key context. Pass it by reference: a copy would share the inner key and free
// it twice.
struct Key
{
    mbedtls_pk_context pk;
    Key() { mbedtls_pk_init(&pk); }
    ~Key() { mbedtls_pk_free(&pk); }
};

void Check(int result, const char* what)
{
    if (result != 0)
        throw std::runtime_error(std::string("test certificate: ") + what + " failed");
}

void Generate(Key& key, Random& random)
{
    // Set-up allocates the elliptic-curve context that mbedtls_pk_ec returns on the next step, so
    // it has to come first.
    Check(mbedtls_pk_setup(&key.pk, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY)), "key set-up");
    Check(mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(key.pk), mbedtls_ctr_drbg_random, &random.drbg),
          "key generation");
}

std::string KeyPem(Key& key)
{
    // The PEM writer ends its text with a null byte, which is where the string built from the
    // buffer stops.
    unsigned char buffer[4096] = {};
    Check(mbedtls_pk_write_key_pem(&key.pk, buffer, sizeof(buffer)), "key writing");
    return std::string(reinterpret_cast<const char*>(buffer));
}

void ParseKey(Key& key, const std::string& pem)
{
    // For PEM input the parser expects the terminating null to be counted in the length, hence the
    // + 1; without it the text is not recognised as PEM.
    Check(mbedtls_pk_parse_key(&key.pk, reinterpret_cast<const unsigned char*>(pem.c_str()), pem.size() + 1, nullptr,
                               0),
          "key parsing");
}

// Shared by all authorities in the process, so two certificates from one issuer name don't get the
// same serial here. Atomic because tests may issue from several threads.
std::atomic<int> s_Serial{1};

// One DER element: the tag, the definite length (short or long form) and the content.
void AppendDer(std::vector<uint8_t>& out, uint8_t tag, const std::vector<uint8_t>& content)
{
    out.push_back(tag);
    if (content.size() < 0x80)
        out.push_back(static_cast<uint8_t>(content.size()));
    else
    {
        // Long form: the length's bytes, highest first, preceded by 0x80 plus their count. A
        // content of 300 bytes (0x012C) gives 82 01 2C, while one of 127 bytes takes the short
        // form, 7F.
        std::vector<uint8_t> length;
        for (size_t n = content.size(); n != 0; n >>= 8)
            length.insert(length.begin(), static_cast<uint8_t>(n & 0xFF));
        out.push_back(static_cast<uint8_t>(0x80 | length.size()));
        out.insert(out.end(), length.begin(), length.end());
    }
    out.insert(out.end(), content.begin(), content.end());
}

// The subjectAltName extension's value: GeneralNames, with dNSName [2] and iPAddress [7] entries
// (RFC 5280, 4.2.1.6), both context-specific and primitive.
std::vector<uint8_t> AltNamesDer(const TestSubjectNames& names)
{
    constexpr uint8_t kDnsName = 0x82;
    constexpr uint8_t kIpAddress = 0x87;
    std::vector<uint8_t> entries;
    for (const std::string& name : names.dnsNames)
        AppendDer(entries, kDnsName, std::vector<uint8_t>(name.begin(), name.end()));
    for (const std::string& text : names.ipAddresses)
    {
        uint8_t address[16] = {};
        const bool v4 = inet_pton(AF_INET, text.c_str(), address) == 1;
        if (!v4 && inet_pton(AF_INET6, text.c_str(), address) != 1)
            throw std::runtime_error("test certificate: " + text + " is not an IP address");
        AppendDer(entries, kIpAddress, std::vector<uint8_t>(address, address + (v4 ? 4 : 16)));
    }
    // The entries are gathered first because the enclosing SEQUENCE states their total length. A
    // single "localhost" is 11 bytes (82 09 and nine letters), so the value starts 30 0B.
    std::vector<uint8_t> sequence;
    AppendDer(sequence, 0x30, entries);
    return sequence;
}

// Puts the subject's public key in the certificate and signs with the issuer's private key;
// passing the same key and name for both makes it self-signed. Returns the DER bytes.
std::vector<uint8_t> Write(Key& subjectKey, Key& issuerKey, const std::string& subject, const std::string& issuer,
                           bool authority, const char* notBefore, const char* notAfter, Random& random,
                           const TestSubjectNames& altNames = {})
{
    mbedtls_x509write_cert writer;
    mbedtls_x509write_crt_init(&writer);
    mbedtls_mpi serial;
    mbedtls_mpi_init(&serial);
    mbedtls_mpi_lset(&serial, s_Serial.fetch_add(1));
    mbedtls_x509write_crt_set_version(&writer, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_x509write_crt_set_md_alg(&writer, MBEDTLS_MD_SHA256);
    mbedtls_x509write_crt_set_subject_key(&writer, &subjectKey.pk);
    mbedtls_x509write_crt_set_issuer_key(&writer, &issuerKey.pk);
    Check(mbedtls_x509write_crt_set_subject_name(&writer, ("CN=" + subject).c_str()), "subject");
    Check(mbedtls_x509write_crt_set_issuer_name(&writer, ("CN=" + issuer).c_str()), "issuer");
    Check(mbedtls_x509write_crt_set_serial(&writer, &serial), "serial");
    Check(mbedtls_x509write_crt_set_validity(&writer, notBefore, notAfter), "validity");
    // The -1 sets no limit on the length of the chain below an authority.
    Check(mbedtls_x509write_crt_set_basic_constraints(&writer, authority ? 1 : 0, -1), "constraints");
    // Both identifiers are hashes of the keys set above, so the subject and issuer keys must
    // already be in the writer.
    Check(mbedtls_x509write_crt_set_subject_key_identifier(&writer), "key identifier");
    Check(mbedtls_x509write_crt_set_authority_key_identifier(&writer), "authority key identifier");
    if (!altNames.dnsNames.empty() || !altNames.ipAddresses.empty())
    {
        const std::vector<uint8_t> value = AltNamesDer(altNames);
        Check(mbedtls_x509write_crt_set_extension(&writer, MBEDTLS_OID_SUBJECT_ALT_NAME,
                                                  MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME), 0, value.data(),
                                                  value.size()),
              "subjectAltName");
    }
    unsigned char buffer[4096];
    // The result is the number of bytes written, or a negative error code.
    const int length = mbedtls_x509write_crt_der(&writer, buffer, sizeof(buffer), mbedtls_ctr_drbg_random, &random.drbg);
    mbedtls_mpi_free(&serial);
    mbedtls_x509write_crt_free(&writer);
    if (length <= 0)
        throw std::runtime_error("test certificate: writing failed");
    // The writer fills the buffer from its end.
    return std::vector<uint8_t>(buffer + sizeof(buffer) - length, buffer + sizeof(buffer));
}
} // namespace TestCertificatesCpp

// The authority flag is set here, which lets this certificate vouch for the leaves issued later.
TestCertificateAuthority::TestCertificateAuthority(const std::string& commonName) : m_Name(commonName)
{
    using namespace TestCertificatesCpp;
    Random random;
    Key key;
    Generate(key, random);
    m_KeyPem = KeyPem(key);
    m_CertificateDer = Write(key, key, m_Name, m_Name, true, kLongAgo, kFarAhead, random);
}

TestServerIdentity TestCertificateAuthority::Issue(const std::string& commonName, const char* notBefore,
                                                   const char* notAfter) const
{
    // With both name lists empty, the leaf gets no subjectAltName extension.
    return IssueLeaf(commonName, notBefore, notAfter, TestSubjectNames());
}

TestServerIdentity TestCertificateAuthority::Issue(const std::string& commonName, const TestSubjectNames& altNames) const
{
    return IssueLeaf(commonName, kLongAgo, kFarAhead, altNames);
}

// The authority key is parsed into a local on each call, so issuing leaves the object unchanged.
// The issuer name must equal the authority's subject for a verifier to link the two certificates.
TestServerIdentity TestCertificateAuthority::IssueLeaf(const std::string& commonName, const char* notBefore,
                                                       const char* notAfter, const TestSubjectNames& altNames) const
{
    using namespace TestCertificatesCpp;
    Random random;
    Key authority;
    ParseKey(authority, m_KeyPem);
    Key leaf;
    Generate(leaf, random);
    TestServerIdentity identity;
    identity.chain.push_back(Write(leaf, authority, commonName, m_Name, false, notBefore, notAfter, random, altNames));
    identity.chain.push_back(m_CertificateDer);
    identity.privateKeyPem = KeyPem(leaf);
    return identity;
}

// The chain holds just this certificate, without the authority flag, so a client trusts it only if
// given it directly.
TestServerIdentity TestCertificateAuthority::SelfSigned(const std::string& commonName)
{
    using namespace TestCertificatesCpp;
    Random random;
    Key key;
    Generate(key, random);
    TestServerIdentity identity;
    identity.chain.push_back(Write(key, key, commonName, commonName, false, kLongAgo, kFarAhead, random));
    identity.privateKeyPem = KeyPem(key);
    return identity;
}

std::string TestCertificateAuthority::GetCertificatePem() const
{
    // Certificates are written through a 4096-byte buffer, which comes to about 5.6 KB as PEM, so
    // this size is enough.
    unsigned char buffer[8192] = {};
    size_t written = 0;
    TestCertificatesCpp::Check(mbedtls_pem_write_buffer("-----BEGIN CERTIFICATE-----\n", "-----END CERTIFICATE-----\n",
                                                        m_CertificateDer.data(), m_CertificateDer.size(), buffer,
                                                        sizeof(buffer), &written),
                               "PEM writing");
    return std::string(reinterpret_cast<const char*>(buffer));
}

TestTrustStore::TestTrustStore(const std::string& pem)
{
    static std::atomic<int> s_Count{0};
    const char* folder = std::getenv("TMPDIR");
    // The process id separates concurrent test processes, and the counter separates stores within
    // one process.
    m_Path = std::string(folder != nullptr ? folder : "/tmp") + "/QuarnTrustStore-" + std::to_string(getpid()) + "-" +
             std::to_string(++s_Count) + ".pem";
    // The temporary stream closes at the end of this statement, so the bundle is flushed before
    // the variable names it.
    std::ofstream(m_Path) << pem;
    // An unset variable leaves m_Before without a value, which differs from one set to an empty
    // string. Overlapping stores must go in reverse order of creation, as each restores what it
    // found.
    const char* before = std::getenv("SSL_CERT_FILE");
    if (before != nullptr)
        m_Before = before;
    setenv("SSL_CERT_FILE", m_Path.c_str(), 1);
}

TestTrustStore::~TestTrustStore()
{
    // The variable is put back before the file goes, so it doesn't name a deleted bundle.
    if (m_Before)
        setenv("SSL_CERT_FILE", m_Before->c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
    std::remove(m_Path.c_str());
}
