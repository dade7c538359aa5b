/*
 * Implements the error state that the TLS operations pass along, and the translation of
 * certificate verification flags. Both raising functions write only into a state whose code is
 * still 0, so the first failure of a sequence survives later ones. An operation checks
 * TLSStateUsable on entry and raises through TLSRaise when it fails.
 */
#include "Modules/TLS/Common.h"

#include <mbedtls/x509.h>

TLSErrorState TLSErrorStateCreate()
{
    return TLSErrorState{kTLSErrorStateMagic, 0, 0};
}

void TLSErrorStateRaise(TLSErrorState* state, uint32_t code)
{
    if (state == nullptr || state->code != 0)
        return;
    state->code = code;
    state->raw = 0;
}

void TLSRaise(TLSErrorState* state, TLSErrorCode code, int64_t raw)
{
    if (state == nullptr || state->code != 0)
        return;
    state->code = static_cast<uint32_t>(code);
    state->raw = static_cast<uint64_t>(raw);
}

bool TLSStateUsable(const TLSErrorState* state)
{
    return state != nullptr && state->magic == kTLSErrorStateMagic && state->code == 0;
}

bool TLSStateHolds(const TLSErrorState& state, TLSErrorCode code)
{
    return state.code == static_cast<uint32_t>(code);
}

TLSVerifyResult TLSMapVerifyFlags(uint32_t libraryFlags)
{
    constexpr uint32_t kCopied = kTLSVerifyExpired | kTLSVerifyRevoked | kTLSVerifyNameMismatch | kTLSVerifyNotTrusted;
    static_assert(MBEDTLS_X509_BADCERT_EXPIRED == kTLSVerifyExpired &&
                      MBEDTLS_X509_BADCERT_REVOKED == kTLSVerifyRevoked &&
                      MBEDTLS_X509_BADCERT_CN_MISMATCH == kTLSVerifyNameMismatch &&
                      MBEDTLS_X509_BADCERT_NOT_TRUSTED == kTLSVerifyNotTrusted,
                  "the four lowest flags are the library's own");
    constexpr uint32_t kFatal = MBEDTLS_X509_BADCERT_MISSING | MBEDTLS_X509_BADCERT_SKIP_VERIFY;
    // Flags add up: expired with certificate missing, 0x41, becomes 0x80000001, and not trusted
    // with a start date in the future, 0x208, becomes 0x08000008. No flags give 0, which is
    // success.
    TLSVerifyResult result = libraryFlags & kCopied;
    if ((libraryFlags & kFatal) != 0)
        result |= kTLSVerifyFatal;
    if ((libraryFlags & ~(kCopied | kFatal)) != 0)
        result |= kTLSVerifyOtherFailure;
    return result;
}
