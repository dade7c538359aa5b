/*
 * Judges a peer's chain in two stages. SecTrust first evaluates the exported DER certificates and
 * looks for an anchor; TLSVerifyWithExplicitCA then gives the verdict, with the certificates
 * AppendCompletion took from that evaluation as its authorities. The name, the callback and the
 * final result belong to the second stage, so a recoverable failure in the first does not end the
 * check.
 */
#include "Modules/TLS/Mbedtls.h"

#include "StandIns/Security/SecTrust.h"

#include <algorithm>
#include <vector>

namespace X509VerifyIOSCpp
{
// Walks the indexes until the list yields an invalid handle, which marks its end.
std::vector<SecCertificateData> ExportChain(TLSRef chain, TLSErrorState* state)
{
    std::vector<SecCertificateData> certificates;
    for (size_t index = 0;; ++index)
    {
        const TLSRef certificate = TLSCertificateListGetCertificate(chain, index, state);
        if (certificate == kTLSInvalidHandle)
            break;
        // The call without a buffer supplies the size, and the second call fills the buffer.
        SecCertificateData der(TLSCertificateExportDer(certificate, nullptr, 0, state));
        TLSCertificateExportDer(certificate, der.data(), der.size(), state);
        certificates.push_back(std::move(der));
    }
    return certificates;
}

// A recoverable failure passes because an expired chain, for example, must reach the explicit
// check to be reported as expired; other results raise InternalError.
bool MayComplete(SecTrustResult result)
{
    return result == SecTrustResult::Proceed || result == SecTrustResult::Unspecified ||
           result == SecTrustResult::RecoverableTrustFailure;
}

// The store's anchor, then the intermediates it supplied that the peer left out (walking down from
// the anchor until the first certificate the peer sent). Without an anchor nothing is trusted: a
// root the peer sends itself must not become one.
void AppendCompletion(TLSCertificateList* trusted, const SecTrust& trust, const std::vector<SecCertificateData>& sent,
                      TLSErrorState* state)
{
    const std::vector<SecCertificateData>& evaluated = trust.GetEvaluatedChain();
    if (evaluated.size() < 2 || !trust.HasAnchor())
        return;
    TLSCertificateListAppendDer(trusted, evaluated.back().data(), evaluated.back().size(), state);
    // The anchor is already in, so the walk starts one below it. If the peer sent only the leaf
    // and the evaluated chain is leaf, intermediate, root, the list receives root and intermediate
    // and stops at the leaf.
    for (size_t index = evaluated.size() - 1; index-- > 0;)
    {
        if (std::find(sent.begin(), sent.end(), evaluated[index]) != sent.end())
            break;
        TLSCertificateListAppendDer(trusted, evaluated[index].data(), evaluated[index].size(), state);
    }
}
} // namespace X509VerifyIOSCpp

using namespace X509VerifyIOSCpp;

TLSVerifyResult TLSVerifyWithSystemTrust(TLSRef chain, const char* name, size_t nameLength, TLSVerifyCallback callback,
                                         void* userData, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return kTLSVerifyNotRun;
    if (chain == kTLSInvalidHandle || chain == 0)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return kTLSVerifyNotRun;
    }
    std::vector<SecCertificateData> sent = ExportChain(chain, state);
    if (!TLSStateUsable(state))
        return kTLSVerifyNotRun;
    // The store judges the chain only; the explicit check below matches the name.
    SecTrust trust(sent, std::string());
    SecTrustResult result = SecTrustResult::Invalid;
    if (!trust.Evaluate(result) || !MayComplete(result))
    {
        TLSRaise(state, TLSErrorCode::InternalError);
        return kTLSVerifyNotRun;
    }
    TLSCertificateList* trusted = TLSCertificateListCreate(state);
    // Without an anchor the list stays empty, and the explicit check then finds no authority for
    // the chain.
    AppendCompletion(trusted, trust, sent, state);
    const TLSVerifyResult verdict = TLSVerifyWithExplicitCA(chain, TLSCertificateListGetRef(trusted, state), name,
                                                            nameLength, callback, userData, state);
    TLSCertificateListFree(trusted);
    return verdict;
}
