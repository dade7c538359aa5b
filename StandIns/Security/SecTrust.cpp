#include "StandIns/Security/SecTrust.h"

#include <mbedtls/x509_crt.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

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
        const int verified = mbedtls_x509_crt_verify(&chain, const_cast<mbedtls_x509_crt*>(&store->anchors), nullptr,
                                                     m_HostName.empty() ? nullptr : m_HostName.c_str(), &flags,
                                                     &RecordChain, &recorder);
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
