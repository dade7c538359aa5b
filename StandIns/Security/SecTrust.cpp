#include "StandIns/Security/SecTrust.h"

#include <mbedtls/asn1.h>
#include <mbedtls/oid.h>
#include <mbedtls/x509_crt.h>

#include <arpa/inet.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace SecTrustCpp
{
// A parsed bundle; kept for the life of the process, so the chains verified against it may point into it.
struct TrustStore
{
    mbedtls_x509_crt anchors;
    size_t count = 0;
    TrustStore() { mbedtls_x509_crt_init(&anchors); }
    ~TrustStore() { mbedtls_x509_crt_free(&anchors); }
};

std::mutex s_StoresMutex;
std::map<std::string, std::unique_ptr<TrustStore>>* s_Stores = nullptr; // guarded by s_StoresMutex

// The store of the bundle at path, parsed on its first use; null when no certificate of it parses.
const TrustStore* StoreFor(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_StoresMutex);
    if (s_Stores == nullptr)
        s_Stores = new std::map<std::string, std::unique_ptr<TrustStore>>();
    auto found = s_Stores->find(path);
    if (found == s_Stores->end())
    {
        auto store = std::make_unique<TrustStore>();
        // A positive answer counts certificates that did not parse; the rest are kept.
        if (mbedtls_x509_crt_parse_file(&store->anchors, path.c_str()) >= 0)
            for (const mbedtls_x509_crt* c = &store->anchors; c != nullptr && c->raw.len > 0; c = c->next)
                ++store->count;
        found = s_Stores->emplace(path, std::move(store)).first;
    }
    return found->second->count > 0 ? found->second.get() : nullptr;
}

struct ChainRecorder
{
    std::vector<SecCertificateData> byDepth;
};

// Mbed TLS reports each certificate of the verified chain with its depth (0 the leaf).
int RecordChain(void* data, mbedtls_x509_crt* certificate, int depth, uint32_t* flags)
{
    auto& recorder = *static_cast<ChainRecorder*>(data);
    if (depth >= 0 && static_cast<size_t>(depth) >= recorder.byDepth.size())
        recorder.byDepth.resize(static_cast<size_t>(depth) + 1);
    if (depth >= 0)
        recorder.byDepth[static_cast<size_t>(depth)].assign(certificate->raw.p, certificate->raw.p + certificate->raw.len);
    return 0;
}

std::string_view View(const mbedtls_x509_buf& buffer)
{
    return std::string_view(reinterpret_cast<const char*>(buffer.p), buffer.len);
}

// The host, parsed from a URL, holds no NUL: a presented name with one differs from it there.
bool EqualIgnoringCase(std::string_view presented, std::string_view host)
{
    return presented.size() == host.size() && strncasecmp(presented.data(), host.data(), host.size()) == 0;
}

// A presented name against a host name: equal in any case, or a wildcard that is the whole left-most
// label ("*.example.com") standing for exactly one non-empty label (RFC 6125, 6.4.3).
bool NameMatches(std::string_view presented, std::string_view host)
{
    if (presented.size() > 2 && presented[0] == '*' && presented[1] == '.')
    {
        const size_t dot = host.find('.');
        return dot != 0 && dot != std::string_view::npos && EqualIgnoringCase(presented.substr(1), host.substr(dot));
    }
    return EqualIgnoringCase(presented, host);
}

// Whether the leaf names the host, as RFC 6125 says: an address literal (IPv4, or IPv6 without
// brackets) only by an iPAddress entry of the same bytes, never by a name; a name by a dNSName entry,
// or by the common name when the leaf has no dNSName entry. Mbed TLS's own check compares every host
// with the names and common name, so an address matches a name entry and never an address entry.
bool NamesHost(const mbedtls_x509_crt& leaf, const std::string& host)
{
    constexpr int kDnsName = MBEDTLS_ASN1_CONTEXT_SPECIFIC | MBEDTLS_X509_SAN_DNS_NAME;
    constexpr int kIpAddress = MBEDTLS_ASN1_CONTEXT_SPECIFIC | MBEDTLS_X509_SAN_IP_ADDRESS;
    unsigned char address[16] = {};
    size_t addressLength = 0;
    if (inet_pton(AF_INET, host.c_str(), address) == 1)
        addressLength = 4;
    else if (inet_pton(AF_INET6, host.c_str(), address) == 1)
        addressLength = 16;
    bool hasDnsName = false;
    for (const mbedtls_x509_sequence* entry = &leaf.subject_alt_names; entry != nullptr; entry = entry->next)
    {
        if (entry->buf.p == nullptr)
            continue;
        if (addressLength != 0 && entry->buf.tag == kIpAddress && entry->buf.len == addressLength &&
            std::memcmp(entry->buf.p, address, addressLength) == 0)
            return true;
        if (entry->buf.tag == kDnsName)
        {
            hasDnsName = true;
            if (addressLength == 0 && NameMatches(View(entry->buf), host))
                return true;
        }
    }
    if (addressLength != 0 || hasDnsName)
        return false;
    for (const mbedtls_x509_name* name = &leaf.subject; name != nullptr; name = name->next)
        if (name->oid.p != nullptr && MBEDTLS_OID_CMP(MBEDTLS_OID_AT_CN, &name->oid) == 0 &&
            NameMatches(View(name->val), host))
            return true;
    return false;
}

SecTrustFailure FailuresOf(uint32_t flags)
{
    SecTrustFailure failures = SecTrustFailure::None;
    if (flags & MBEDTLS_X509_BADCERT_NOT_TRUSTED)
        failures = failures | SecTrustFailure::Untrusted;
    if (flags & (MBEDTLS_X509_BADCERT_EXPIRED | MBEDTLS_X509_BADCERT_FUTURE))
        failures = failures | SecTrustFailure::Expired;
    if (flags & MBEDTLS_X509_BADCERT_CN_MISMATCH)
        failures = failures | SecTrustFailure::NameMismatch;
    const uint32_t recoverable = MBEDTLS_X509_BADCERT_NOT_TRUSTED | MBEDTLS_X509_BADCERT_EXPIRED |
                                 MBEDTLS_X509_BADCERT_FUTURE | MBEDTLS_X509_BADCERT_CN_MISMATCH;
    if (flags & ~recoverable)
        failures = failures | SecTrustFailure::Other;
    return failures;
}
} // namespace SecTrustCpp

std::string GetSystemTrustStorePath()
{
    const char* named = std::getenv("SSL_CERT_FILE");
    return named != nullptr && named[0] != '\0' ? std::string(named) : std::string(kDebianTrustBundle);
}

size_t GetSystemTrustStoreCertificateCount()
{
    const SecTrustCpp::TrustStore* store = SecTrustCpp::StoreFor(GetSystemTrustStorePath());
    return store != nullptr ? store->count : 0;
}

SecTrust::SecTrust(std::vector<SecCertificateData> certificates, std::string hostName)
    : m_Certificates(std::move(certificates)), m_HostName(std::move(hostName))
{
}

const SecCertificateData* SecTrust::GetCertificateAtIndex(size_t index) const
{
    return index < m_Certificates.size() ? &m_Certificates[index] : nullptr;
}

bool SecTrust::Evaluate(SecTrustResult& result)
{
    using namespace SecTrustCpp;
    if (m_Certificates.empty())
        return false;
    if (m_Evaluated)
    {
        result = m_Result;
        return true;
    }
    m_Evaluated = true;
    mbedtls_x509_crt chain;
    mbedtls_x509_crt_init(&chain);
    bool parsed = true;
    for (const SecCertificateData& certificate : m_Certificates)
        parsed = parsed && mbedtls_x509_crt_parse_der(&chain, certificate.data(), certificate.size()) == 0;
    const TrustStore* store = StoreFor(GetSystemTrustStorePath());
    if (!parsed)
    {
        m_Failures = SecTrustFailure::Malformed;
        m_Result = SecTrustResult::FatalTrustFailure;
    }
    else if (store == nullptr)
    {
        m_Failures = SecTrustFailure::NoTrustStore;
        m_Result = SecTrustResult::OtherError;
    }
    else
    {
        ChainRecorder recorder;
        uint32_t flags = 0;
        // The anchors are read only here; Mbed TLS keeps no state in them between verifications.
        // The name is checked here rather than by Mbed TLS (see NamesHost).
        int verified = mbedtls_x509_crt_verify(&chain, const_cast<mbedtls_x509_crt*>(&store->anchors), nullptr,
                                               nullptr, &flags, &RecordChain, &recorder);
        if (!m_HostName.empty() && !NamesHost(chain, m_HostName) &&
            (verified == 0 || verified == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED))
        {
            flags |= MBEDTLS_X509_BADCERT_CN_MISMATCH;
            verified = MBEDTLS_ERR_X509_CERT_VERIFY_FAILED;
        }
        m_EvaluatedChain = std::move(recorder.byDepth);
        if (verified == 0)
        {
            m_Result = SecTrustResult::Proceed;
            m_HasAnchor = !m_EvaluatedChain.empty();
        }
        else if (verified == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
        {
            m_Failures = FailuresOf(flags);
            m_Result = HasTrustFailure(m_Failures, SecTrustFailure::Other) ? SecTrustResult::FatalTrustFailure
                                                                          : SecTrustResult::RecoverableTrustFailure;
            m_HasAnchor = !HasTrustFailure(m_Failures, SecTrustFailure::Untrusted) && !m_EvaluatedChain.empty();
        }
        else
        {
            m_Failures = SecTrustFailure::Other;
            m_Result = SecTrustResult::FatalTrustFailure;
        }
    }
    mbedtls_x509_crt_free(&chain);
    result = m_Result;
    return true;
}
