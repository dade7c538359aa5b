/*
 * Checks a certificate chain against an explicit list of trusted certificates, using the module's
 * own signature and key size profile. The library walks the chain and, when the caller gave a
 * callback, an adapter lets it overrule the judgement of each certificate. The caller's error
 * state is shared with that callback, so its errors end in kTLSVerifyNotRun.
 */
#include "Modules/TLS/Mbedtls.h"

#include "Modules/TLS/TemporaryBuffer.h"

#include <mbedtls/x509_crt.h>

#include <cstring>

namespace MbedtlsVerifyCpp
{
constexpr size_t kHeapNameFrom = 1999;

// Signatures over SHA-224 to SHA-512 only, any key algorithm and curve, RSA from 2048 bits.
const mbedtls_x509_crt_profile kProfile = {
    MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA224) | MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA256) |
        MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA384) | MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA512),
    0xFFFFFFF,
    0xFFFFFFF,
    2048,
};

struct CallbackAdapter
{
    TLSVerifyCallback callback;
    void* userData;
    TLSErrorState* state;
    // Overwritten for each certificate; the leaf comes last, so its answer becomes the verdict.
    TLSVerifyResult answer;
};

// Called by the library for each certificate, root side first: the caller's answer replaces the
// library's judgement of it.
int AdaptCertificate(void* context, mbedtls_x509_crt* certificate, int /*depth*/, uint32_t* flags)
{
    CallbackAdapter& adapter = *static_cast<CallbackAdapter*>(context);
    const TLSRef reference = static_cast<TLSRef>(reinterpret_cast<uintptr_t>(certificate));
    adapter.answer = adapter.callback(adapter.userData, reference, TLSMapVerifyFlags(*flags), adapter.state);
    *flags = adapter.answer != kTLSVerifySuccess ? MBEDTLS_X509_BADCERT_OTHER : 0;
    // Zero keeps the library walking the chain even after a bad answer.
    return 0;
}
} // namespace MbedtlsVerifyCpp

using namespace MbedtlsVerifyCpp;

TLSVerifyResult TLSVerifyWithExplicitCA(TLSRef chain, TLSRef trusted, const char* name, size_t nameLength,
                                        TLSVerifyCallback callback, void* userData, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return kTLSVerifyNotRun;
    if (chain == kTLSInvalidHandle || trusted == kTLSInvalidHandle || chain == 0 || trusted == 0)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return kTLSVerifyNotRun;
    }
    // Ruling out kTLSNoName also keeps nameLength + 1 from wrapping to 0.
    const bool named = name != nullptr && nameLength != kTLSNoName;
    TLSTemporaryBuffer<kHeapNameFrom> nameText(named ? nameLength + 1 : 0);
    if (named)
    {
        std::memcpy(nameText.Data(), name, nameLength);
        nameText.Data()[nameLength] = 0;
    }
    CallbackAdapter adapter{callback, userData, state, kTLSVerifyNotRun};
    uint32_t flags = 0;
    const int result = mbedtls_x509_crt_verify_with_profile(
        reinterpret_cast<mbedtls_x509_crt*>(static_cast<uintptr_t>(chain)),
        reinterpret_cast<mbedtls_x509_crt*>(static_cast<uintptr_t>(trusted)), nullptr, &kProfile,
        named ? reinterpret_cast<const char*>(nameText.Data()) : nullptr, &flags,
        callback != nullptr ? &AdaptCertificate : nullptr, &adapter);
    // A failed verification is a verdict, already described by the flags; other codes mean that
    // the check itself broke.
    if (result != 0 && result != MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
        TLSRaise(state, TLSErrorCode::InternalError, result);
    // If no certificate reached the callback, the answer is still the initial kTLSVerifyNotRun.
    const TLSVerifyResult verdict = callback != nullptr ? adapter.answer : TLSMapVerifyFlags(flags);
    if (!TLSStateUsable(state))
        return kTLSVerifyNotRun;
    // A callback that answers kTLSVerifyNotRun without raising anything still leaves the caller an
    // error.
    if (verdict == kTLSVerifyNotRun)
        TLSRaise(state, TLSErrorCode::VerifyCallbackFatal);
    return verdict;
}
