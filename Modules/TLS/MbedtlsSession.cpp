/*
 * Runs TLS client and server sessions with Mbed TLS over a byte stream that the caller supplies as
 * read and write callbacks. A create function builds a heap context, optional settings are applied
 * to it, the handshake is stepped over one or more calls, and only then can data pass. The library
 * reaches the stream, the peer check, the certificate choice and tracing through small adapters
 * that get the context as user data, so the context must stay at one address. Stream errors travel
 * back in the context's read and write states, because a library callback can only return an int.
 */
#include "Modules/TLS/TLSInterface.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <mbedtls/debug.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <cstring>

struct TLSContext
{
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    // The server's own copies, so the caller may free its list and key after creation; both stay
    // empty on a client.
    mbedtls_x509_crt ownChain;
    mbedtls_pk_context ownKey;
    mbedtls_x509_crt clientAuthorities;
    TLSCallbacks callbacks{};
    // Owned copy with a terminating zero. It stays null on a server.
    char* peerName = nullptr;
    size_t peerNameLength = 0;
    TLSCertificateCallback certificateCallback = nullptr;
    void* certificateUserData = nullptr;
    TLSChainVerifyCallback verifyCallback = nullptr;
    void* verifyUserData = nullptr;
    TLSTraceCallback traceCallback = nullptr;
    void* traceUserData = nullptr;
    TLSVerifyResult verifyResult = kTLSVerifyFatal; // until the peer has been verified
    // Outcome of the latest stream callback in each direction, passed on to the caller by
    // Transferred.
    TLSErrorState readState = TLSErrorStateCreate();
    TLSErrorState writeState = TLSErrorStateCreate();
    bool handshakeDone = false;
    bool closed = false;
    bool server = false;
    TLSRef peerChain = kTLSInvalidHandle;
    int* cipherSuites = nullptr;
};

namespace MbedtlsSessionCpp
{
constexpr size_t kKeyDerRoom = 5679;
constexpr uint32_t kHighestProtocol = 2;

// A reference is an object's address carried as an integer, so it owns nothing and is valid only
// while the object lives.
TLSRef ReferenceOf(const void* object)
{
    return static_cast<TLSRef>(reinterpret_cast<uintptr_t>(object));
}

// The inverse of ReferenceOf, with no type check: rule out kTLSInvalidHandle before dereferencing
// the result.
template <class T> T* ObjectOf(TLSRef reference)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(reference));
}

// The caller's callback with a fresh state; would-block becomes the library's want code.
int AdaptStream(TLSContext& context, TLSErrorState& state, size_t count, int wouldBlock)
{
    // Tested first, because would-block is itself a nonzero code and the next test would turn it
    // into a hard failure.
    if (TLSStateHolds(state, TLSErrorCode::WouldBlock))
        return wouldBlock;
    if (state.magic != kTLSErrorStateMagic || state.code != 0)
        return -1;
    return static_cast<int>(count);
}

// The state is renewed for each call, so an error left by an earlier one cannot be taken for this
// one's. A count below length is allowed: the library calls again for the rest.
int Send(void* user, const unsigned char* bytes, size_t length)
{
    TLSContext& context = *static_cast<TLSContext*>(user);
    context.writeState = TLSErrorStateCreate();
    const size_t sent = context.callbacks.write(context.callbacks.userData, bytes, length, &context.writeState);
    return AdaptStream(context, context.writeState, sent, MBEDTLS_ERR_SSL_WANT_WRITE);
}

// The mirror of Send: a stream without data raises WouldBlock, reaches the library as WANT_READ,
// and the interrupted step can be resumed later.
int Receive(void* user, unsigned char* buffer, size_t length)
{
    TLSContext& context = *static_cast<TLSContext*>(user);
    context.readState = TLSErrorStateCreate();
    const size_t received = context.callbacks.read(context.callbacks.userData, buffer, length, &context.readState);
    return AdaptStream(context, context.readState, received, MBEDTLS_ERR_SSL_WANT_READ);
}

// The library's chain check is replaced by the module's: certificates above the leaf pass, and the
// leaf's chain goes to the session's verify callback or the system trust store.
int VerifyPeer(void* user, mbedtls_x509_crt* certificate, int depth, uint32_t* flags)
{
    TLSContext& context = *static_cast<TLSContext*>(user);
    *flags = 0;
    // With the flags cleared, the library's complaints about upper certificates, such as an
    // unknown root, do not count against the peer.
    if (depth != 0)
        return 0;
    // Depth 0 is the leaf, and its next links lead to the other certificates the peer sent, so
    // this one reference hands over the whole chain.
    context.peerChain = ReferenceOf(certificate);
    TLSErrorState state = TLSErrorStateCreate();
    // Without a peer name, as on a server, the system check gets kTLSNoName and compares no name.
    context.verifyResult =
        context.verifyCallback != nullptr
            ? context.verifyCallback(context.verifyUserData, context.peerChain, &state)
            : TLSVerifyWithSystemTrust(context.peerChain, context.peerName,
                                       context.peerName != nullptr ? context.peerNameLength : kTLSNoName, nullptr,
                                       nullptr, &state);
    // An error while checking is not the same as a bad verdict: the fatal code fails the handshake
    // step even under optional verification, while an untrusted chain only sets a flag and lets
    // the handshake go on.
    if (state.code != 0)
    {
        context.verifyResult = kTLSVerifyNotRun;
        *flags = MBEDTLS_X509_BADCERT_OTHER;
        return MBEDTLS_ERR_X509_FATAL_ERROR;
    }
    *flags = context.verifyResult != kTLSVerifySuccess ? MBEDTLS_X509_BADCERT_OTHER : 0;
    return 0;
}

// Answers the server name a client asks for. The chosen pair replaces the one given at creation
// for this handshake, and the library stores only pointers to it, so both objects must stay alive
// meanwhile.
int SelectServerName(void* user, mbedtls_ssl_context* ssl, const unsigned char* name, size_t length)
{
    TLSContext& context = *static_cast<TLSContext*>(user);
    TLSRef certificates = kTLSInvalidHandle;
    TLSRef key = kTLSInvalidHandle;
    TLSErrorState state = TLSErrorStateCreate();
    context.certificateCallback(context.certificateUserData, &context, reinterpret_cast<const char*>(name), length,
                                nullptr, 0, &certificates, &key, &state);
    // An error or a missing half ends the handshake. The callback's state is local, so its code
    // does not reach the caller.
    if (state.code != 0 || certificates == kTLSInvalidHandle || key == kTLSInvalidHandle)
        return -1;
    return mbedtls_ssl_set_hs_own_cert(ssl, ObjectOf<mbedtls_x509_crt>(certificates),
                                       ObjectOf<mbedtls_pk_context>(key));
}

void Trace(void* user, int /*level*/, const char* /*file*/, int /*line*/, const char* message)
{
    TLSContext& context = *static_cast<TLSContext*>(user);
    context.traceCallback(context.traceUserData, &context, message, std::strlen(message));
}

// Works at any stage after CreateCommon's init calls, since the library's free functions accept
// objects that were only initialised. The SSL context goes first because it points at the
// configuration, which in turn points at the chains, key and suites freed after it.
void Release(TLSContext* context)
{
    mbedtls_ssl_free(&context->ssl);
    mbedtls_ssl_config_free(&context->config);
    mbedtls_x509_crt_free(&context->ownChain);
    mbedtls_pk_free(&context->ownKey);
    mbedtls_x509_crt_free(&context->clientAuthorities);
    if (context->peerName != nullptr)
        QUARN_FREE(kMemTLS, context->peerName);
    if (context->cipherSuites != nullptr)
        QUARN_FREE(kMemTLS, context->cipherSuites);
    QUARN_DELETE(context, kMemTLS);
}

// Records the library's raw code, frees the half-built context and returns null, so a creator can
// return this result directly.
TLSContext* Fail(TLSContext* context, TLSErrorState* state, int result)
{
    TLSRaise(state, TLSErrorCode::InternalError, result);
    Release(context);
    return nullptr;
}

TLSContext* CreateCommon(TLSProtocolRange range, TLSCallbacks callbacks, int endpoint, TLSErrorState* state)
{
    if (range.maximum < range.minimum || callbacks.read == nullptr || callbacks.write == nullptr)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return nullptr;
    }
    TLSContext* context = QUARN_NEW(TLSContext, kMemTLS);
    // All of these are initialised before the first step that can fail, because Fail releases
    // every one of them.
    mbedtls_ssl_init(&context->ssl);
    mbedtls_ssl_config_init(&context->config);
    mbedtls_x509_crt_init(&context->ownChain);
    mbedtls_pk_init(&context->ownKey);
    mbedtls_x509_crt_init(&context->clientAuthorities);
    context->callbacks = callbacks;
    context->server = endpoint == MBEDTLS_SSL_IS_SERVER;
    mbedtls_ssl_config& config = context->config;
    // The defaults come first, since they would overwrite the versions and authentication mode set
    // below.
    int result =
        mbedtls_ssl_config_defaults(&config, endpoint, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
    if (result != 0)
        return Fail(context, state, result);
    void* generator = nullptr;
    const TLSRandomSource random = TLSSharedRandomSource(&generator);
    mbedtls_ssl_conf_rng(&config, random, generator);
    if (range.minimum > kHighestProtocol || range.maximum > kHighestProtocol)
        TLSRaise(state, TLSErrorCode::InvalidArgument,
                 range.minimum > kHighestProtocol ? range.minimum : range.maximum);
    // The library's minor numbers are one higher than the module's: TLS 1.2 is 2 here and becomes
    // 3.
    mbedtls_ssl_conf_min_version(&config, MBEDTLS_SSL_MAJOR_VERSION_3, static_cast<int>(range.minimum + 1));
    mbedtls_ssl_conf_max_version(&config, MBEDTLS_SSL_MAJOR_VERSION_3, static_cast<int>(range.maximum + 1));
    mbedtls_ssl_conf_ca_chain(&config, TLSSharedDefaultCAList(), nullptr);
    mbedtls_ssl_conf_verify(&config, &VerifyPeer, context);
    // A client's default mode aborts on a failed check. The optional mode lets the handshake
    // finish, so callers must look at the verdict from TLSContextProcessHandshake before they
    // exchange data.
    if (!context->server)
        mbedtls_ssl_conf_authmode(&config, MBEDTLS_SSL_VERIFY_OPTIONAL);
    // The SSL context keeps a pointer to the configuration, which is why the setters below can
    // still change it after this call.
    result = mbedtls_ssl_setup(&context->ssl, &config);
    if (result != 0)
        return Fail(context, state, result);
    mbedtls_ssl_set_bio(&context->ssl, context, &Send, &Receive, nullptr);
    return context;
}

// Gate for calls that need a finished handshake. The causes are tested in the order null,
// unfinished, closed; a state that already holds an error gives false at once.
bool Established(TLSContext* context, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return false;
    if (context == nullptr)
        TLSRaise(state, TLSErrorCode::InvalidArgument);
    else if (!context->handshakeDone)
        TLSRaise(state, TLSErrorCode::InvalidState);
    else if (context->closed)
        TLSRaise(state, TLSErrorCode::StreamClosed);
    return TLSStateUsable(state);
}

// Gate for calls that are also valid before the handshake is over.
bool Usable(TLSContext* context, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return false;
    if (context == nullptr)
        TLSRaise(state, TLSErrorCode::InvalidArgument);
    return context != nullptr;
}

// The caller's state becomes the stream adapter's; then the library's result.
size_t Transferred(TLSContext* context, int result, const TLSErrorState& streamState, TLSErrorState* state)
{
    *state = streamState;
    // The count may be smaller than the length asked for, so callers must loop to move all their
    // data.
    if (result >= 0)
        return static_cast<size_t>(result);
    // The peer's close alert is the orderly end of the stream. Marking the session closed makes
    // later reads and writes stop in Established.
    if (result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY)
    {
        context->closed = true;
        TLSRaise(state, TLSErrorCode::StreamClosed);
    }
    else if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
        TLSRaise(state, TLSErrorCode::WouldBlock);
    else
        TLSRaise(state, TLSErrorCode::InternalError, result);
    return 0;
}

// After the server's hello-done, when it asked for one: the certificate callback picks the
// client's certificate (both references invalid: none).
void OfferClientCertificate(TLSContext* context, TLSErrorState* state)
{
    TLSRef certificates = kTLSInvalidHandle;
    TLSRef key = kTLSInvalidHandle;
    context->certificateCallback(context->certificateUserData, context, context->peerName, context->peerNameLength,
                                 nullptr, 0, &certificates, &key, state);
    const bool haveList = certificates != kTLSInvalidHandle;
    const bool haveKey = key != kTLSInvalidHandle;
    // A certificate list without its key, or a key without its list, is treated like a failed
    // callback.
    if (haveList != haveKey || !TLSStateUsable(state))
    {
        TLSRaise(state, TLSErrorCode::InternalError);
        context->verifyResult = kTLSVerifyNotRun;
        return;
    }
    if (!haveList)
        return;
    // Only pointers are stored, unlike the server's copied chain, so the callback's list and key
    // must outlive the session's use of them.
    const int result = mbedtls_ssl_conf_own_cert(&context->config, ObjectOf<mbedtls_x509_crt>(certificates),
                                                 ObjectOf<mbedtls_pk_context>(key));
    if (result != 0)
        TLSRaise(state, TLSErrorCode::InternalError, result);
}

// Joins the module's verdict with flags the library sets outside VerifyPeer, such as a missing
// client certificate. The OTHER bit is masked out because VerifyPeer sets it only to mark a
// failure whose details are in verifyResult.
TLSVerifyResult HandshakeResult(TLSContext* context)
{
    const uint32_t flags = mbedtls_ssl_get_verify_result(&context->ssl);
    // All ones means that the library has no result yet, as in an unfinished handshake; they are
    // not real flags and must not be mapped.
    if (flags == UINT32_MAX)
        return context->verifyResult;
    return context->verifyResult | TLSMapVerifyFlags(flags & ~static_cast<uint32_t>(MBEDTLS_X509_BADCERT_OTHER |
                                                                                    MBEDTLS_X509_BADCERT_SKIP_VERIFY));
}
} // namespace MbedtlsSessionCpp

using namespace MbedtlsSessionCpp;

TLSContext* TLSContextCreateClient(TLSProtocolRange range, TLSCallbacks callbacks, const char* peerName,
                                   size_t nameLength, TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return nullptr;
    if (peerName == nullptr)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return nullptr;
    }
    TLSContext* context = CreateCommon(range, callbacks, MBEDTLS_SSL_IS_CLIENT, state);
    if (context == nullptr)
        return nullptr;
    // The caller's name needs no terminating zero: 11 characters are copied into 12 bytes and the
    // zero is added here.
    context->peerName = static_cast<char*>(QUARN_MALLOC(kMemTLS, nameLength + 1));
    std::memcpy(context->peerName, peerName, nameLength);
    context->peerName[nameLength] = 0;
    context->peerNameLength = nameLength;
    // Gives the library the name to send in the server name extension; VerifyPeer uses the
    // session's own copy.
    const int result = mbedtls_ssl_set_hostname(&context->ssl, context->peerName);
    return result == 0 ? context : Fail(context, state, result);
}

TLSContext* TLSContextCreateServer(TLSProtocolRange range, TLSCallbacks callbacks, TLSRef certificates, TLSRef key,
                                   TLSErrorState* state)
{
    if (!TLSStateUsable(state))
        return nullptr;
    if (certificates == kTLSInvalidHandle || key == kTLSInvalidHandle || certificates == 0 || key == 0)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return nullptr;
    }
    TLSContext* context = CreateCommon(range, callbacks, MBEDTLS_SSL_IS_SERVER, state);
    if (context == nullptr)
        return nullptr;
    // An empty list is one node without DER bytes, so the raw.p test ends the loop at once.
    // Parsing each node's DER appends a copy to ownChain and keeps the order, leaf first.
    for (const mbedtls_x509_crt* node = ObjectOf<mbedtls_x509_crt>(certificates);
         node != nullptr && node->raw.p != nullptr; node = node->next)
    {
        const int result = mbedtls_x509_crt_parse_der(&context->ownChain, node->raw.p, node->raw.len);
        if (result != 0)
            return Fail(context, state, result);
    }
    // The key is copied by a round trip through DER, so its plain bytes lie on the stack for a
    // while.
    uint8_t der[kKeyDerRoom];
    TLSErrorState exportState = TLSErrorStateCreate();
    const size_t length = TLSKeyExportDer(key, der, sizeof(der), &exportState);
    if (exportState.code != 0)
        return Fail(context, state, static_cast<int>(exportState.raw));
    int result = mbedtls_pk_parse_key(&context->ownKey, der, length, nullptr, 0);
    // Wiped before the result is looked at, so a failed parse clears the bytes too. Unlike a plain
    // memset, this call is not optimised away.
    mbedtls_platform_zeroize(der, sizeof(der));
    if (result == 0)
        result = mbedtls_ssl_conf_own_cert(&context->config, &context->ownChain, &context->ownKey);
    return result == 0 ? context : Fail(context, state, result);
}

// Has no effect on a client, and raises nothing there.
void TLSContextRequireClientAuthentication(TLSContext* context, TLSRef authorities, TLSErrorState* state)
{
    if (!Usable(context, state) || !context->server)
        return;
    // The invalid handle is ruled out before the node is read, and adds no authorities. A repeated
    // call appends to the earlier ones.
    for (const mbedtls_x509_crt* node = ObjectOf<mbedtls_x509_crt>(authorities);
         authorities != kTLSInvalidHandle && node != nullptr && node->raw.p != nullptr; node = node->next)
    {
        const int result = mbedtls_x509_crt_parse_der(&context->clientAuthorities, node->raw.p, node->raw.len);
        if (result != 0)
        {
            TLSRaise(state, TLSErrorCode::InternalError, result);
            return;
        }
    }
    // The library can name these authorities in its certificate request. They do not decide trust,
    // since VerifyPeer supplies the verdict.
    mbedtls_ssl_conf_ca_chain(&context->config, &context->clientAuthorities, nullptr);
    // Makes the server ask for a certificate; a client that sends none still completes, and the
    // gap shows in the handshake result.
    mbedtls_ssl_conf_authmode(&context->config, MBEDTLS_SSL_VERIFY_OPTIONAL);
}

void TLSContextSetCertificateCallback(TLSContext* context, TLSCertificateCallback callback, void* userData,
                                      TLSErrorState* state)
{
    if (!Usable(context, state))
        return;
    context->certificateCallback = callback;
    context->certificateUserData = userData;
    // A client's callback is called from the handshake loop, so storing it is enough; a server is
    // asked through the library's server name hook.
    if (context->server && callback != nullptr)
        mbedtls_ssl_conf_sni(&context->config, &SelectServerName, context);
}

void TLSContextSetTraceCallback(TLSContext* context, TLSTraceCallback callback, void* userData, TLSErrorState* state)
{
    if (!Usable(context, state))
        return;
    context->traceCallback = callback;
    context->traceUserData = userData;
    constexpr int kTraceThreshold = 4;
    mbedtls_debug_set_threshold(kTraceThreshold);
    // A null callback stops tracing for this session but leaves the library's threshold at 4.
    mbedtls_ssl_conf_dbg(&context->config, callback != nullptr ? &Trace : nullptr, context);
}

void TLSContextSetVerifyCallback(TLSContext* context, TLSChainVerifyCallback callback, void* userData,
                                 TLSErrorState* state)
{
    if (!Usable(context, state))
        return;
    // Null selects the system trust store check. The callback has to be in place before the
    // handshake reaches the peer's certificate.
    context->verifyCallback = callback;
    context->verifyUserData = userData;
}

void TLSContextSetCipherSuites(TLSContext* context, const uint32_t* suites, size_t count, TLSErrorState* state)
{
    if (!Usable(context, state))
        return;
    // The whole list is checked before anything changes, so a refused call leaves the earlier
    // suites in force.
    bool valid = suites != nullptr && count != 0;
    for (size_t i = 0; valid && i < count; ++i)
        valid = suites[i] != kTLSInvalidCipherSuite;
    if (!valid)
    {
        TLSRaise(state, TLSErrorCode::InvalidArgument);
        return;
    }
    // The list ends with a zero, so two suites take three ints.
    int* copy = static_cast<int*>(QUARN_MALLOC(kMemTLS, (count + 1) * sizeof(int)));
    for (size_t i = 0; i < count; ++i)
        copy[i] = static_cast<int>(suites[i]);
    copy[count] = 0;
    // The library keeps this pointer instead of copying the array, so the configuration must
    // switch to the new one before the old one is freed.
    mbedtls_ssl_conf_ciphersuites(&context->config, copy);
    if (context->cipherSuites != nullptr)
        QUARN_FREE(kMemTLS, context->cipherSuites);
    context->cipherSuites = copy;
}

uint32_t TLSContextGetCipherSuite(TLSContext* context, TLSErrorState* state)
{
    if (!Established(context, state))
        return kTLSInvalidCipherSuite;
    // The library fills in this session pointer when the handshake ends, so the Established gate
    // must come before the read.
    return static_cast<uint32_t>(context->ssl.session->ciphersuite);
}

uint32_t TLSContextGetProtocol(TLSContext* context, TLSErrorState* state)
{
    constexpr uint32_t kNoProtocol = 3;
    if (!Established(context, state))
        return kNoProtocol;
    const int minor = context->ssl.minor_ver;
    return minor >= MBEDTLS_SSL_MINOR_VERSION_1 && minor <= MBEDTLS_SSL_MINOR_VERSION_3
               ? static_cast<uint32_t>(minor - 1)
               : kNoProtocol;
}

// Can be called again after WouldBlock with a fresh state: the library resumes the interrupted
// step. Once the handshake is done, further calls skip the loop and return the verdict again.
TLSVerifyResult TLSContextProcessHandshake(TLSContext* context, TLSErrorState* state)
{
    if (!Usable(context, state))
        return kTLSVerifyNotRun;
    while (!context->handshakeDone && TLSStateUsable(state))
    {
        if (context->ssl.state == MBEDTLS_SSL_HANDSHAKE_OVER)
        {
            context->handshakeDone = true;
            break;
        }
        // Kept to spot the one step that moves from hello-done to the client certificate. Testing
        // the current state alone would call the callback again after a step that blocked there.
        const int before = context->ssl.state;
        const int result = mbedtls_ssl_handshake_step(&context->ssl);
        if (result != 0)
        {
            const bool wouldBlock = result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE;
            TLSRaise(state, wouldBlock ? TLSErrorCode::WouldBlock : TLSErrorCode::InternalError,
                     wouldBlock ? 0 : result);
            break;
        }
        if (context->certificateCallback != nullptr && !context->server && before == MBEDTLS_SSL_SERVER_HELLO_DONE &&
            context->ssl.state == MBEDTLS_SSL_CLIENT_CERTIFICATE && context->ssl.client_auth != 0)
            OfferClientCertificate(context, state);
    }
    return HandshakeResult(context);
}

size_t TLSContextRead(TLSContext* context, uint8_t* buffer, size_t length, TLSErrorState* state)
{
    // A null buffer is refused even for length 0. The error raised here makes the Established test
    // below fail, so the library is not called.
    if (Usable(context, state) && buffer == nullptr)
        TLSRaise(state, TLSErrorCode::InvalidArgument);
    if (!Established(context, state) || length == 0)
        return 0;
    // Records already buffered are read without the stream: no earlier call's state may show.
    context->readState = TLSErrorStateCreate();
    const int result = mbedtls_ssl_read(&context->ssl, buffer, length);
    return Transferred(context, result, context->readState, state);
}

size_t TLSContextWrite(TLSContext* context, const uint8_t* bytes, size_t length, TLSErrorState* state)
{
    if (Usable(context, state) && bytes == nullptr)
        TLSRaise(state, TLSErrorCode::InvalidArgument);
    if (!Established(context, state) || length == 0)
        return 0;
    context->writeState = TLSErrorStateCreate();
    // May take only part of the bytes. After WouldBlock, the same bytes and length must be offered
    // again, since the library may already hold them as an encrypted record.
    const int result = mbedtls_ssl_write(&context->ssl, bytes, length);
    return Transferred(context, result, context->writeState, state);
}

int32_t TLSContextNotifyClose(TLSContext* context, TLSErrorState* state)
{
    if (!Established(context, state))
        return -1;
    // Sends the alert without waiting for the peer's. A nonzero library code is returned without
    // being raised in the state, and the session stays open, so the call can be repeated.
    const int result = mbedtls_ssl_close_notify(&context->ssl);
    if (result == 0)
        context->closed = true;
    return result;
}

// Accepts null. Nothing is sent to the peer, so an orderly end needs TLSContextNotifyClose first.
void TLSContextFree(TLSContext* context)
{
    if (context != nullptr)
        Release(context);
}
