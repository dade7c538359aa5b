#pragma once
// The table of TLS operations handed to the script runtime at the module's first initialisation
// (StandIns/ScriptRuntime/TLSInterface.h keeps it for its class library). Its two header values and
// the order of its 31 operations are a contract with that library. The session operations
// are in MbedtlsSession.cpp.
//
// Threads: filled once; read from any thread.
#include "Modules/TLS/Mbedtls.h"

#include <cstddef>
#include <cstdint>

// 0 = TLS 1.0, 1 = TLS 1.1, 2 = TLS 1.2.
struct TLSProtocolRange
{
    uint32_t minimum;
    uint32_t maximum;
};

struct TLSContext;

// A caller's byte stream; a callback that cannot go on now raises WouldBlock in its state.
struct TLSCallbacks
{
    size_t (*read)(void* userData, uint8_t* buffer, size_t length, TLSErrorState* state);
    size_t (*write)(void* userData, const uint8_t* bytes, size_t length, TLSErrorState* state);
    void* userData;
};

using TLSCertificateCallback = void (*)(void* userData, TLSContext* context, const char* name, size_t nameLength,
                                        const void* caNames, size_t caNamesLength, TLSRef* certificateList, TLSRef* key,
                                        TLSErrorState* state);
using TLSTraceCallback = void (*)(void* userData, TLSContext* context, const char* message, size_t length);
using TLSChainVerifyCallback = TLSVerifyResult (*)(void* userData, TLSRef chain, TLSErrorState* state);

struct TLSInterface
{
    uint64_t invalidHandle;
    TLSProtocolRange defaultProtocolRange;

    TLSErrorState (*errorStateCreate)();
    void (*errorStateRaise)(TLSErrorState*, uint32_t);
    TLSRef (*keyGetRef)(TLSKey*, TLSErrorState*);
    TLSKey* (*keyParseDer)(const uint8_t*, size_t, const uint8_t*, size_t, TLSErrorState*);
    TLSKey* (*keyParsePem)(const char*, size_t, const uint8_t*, size_t, TLSErrorState*);
    void (*keyFree)(TLSKey*);
    size_t (*certificateExportDer)(TLSRef, uint8_t*, size_t, TLSErrorState*);
    TLSRef (*certificateListGetRef)(TLSCertificateList*, TLSErrorState*);
    TLSRef (*certificateListGetCertificate)(TLSRef, size_t, TLSErrorState*);
    TLSCertificateList* (*certificateListCreate)(TLSErrorState*);
    void (*certificateListAppend)(TLSCertificateList*, TLSRef, TLSErrorState*);
    void (*certificateListAppendDer)(TLSCertificateList*, const uint8_t*, size_t, TLSErrorState*);
    size_t (*certificateListAppendPem)(TLSCertificateList*, const char*, size_t, TLSErrorState*);
    void (*certificateListFree)(TLSCertificateList*);
    TLSVerifyResult (*verifyWithSystemTrust)(TLSRef, const char*, size_t, TLSVerifyCallback, void*, TLSErrorState*);
    TLSVerifyResult (*verifyWithExplicitCA)(TLSRef, TLSRef, const char*, size_t, TLSVerifyCallback, void*,
                                            TLSErrorState*);
    TLSContext* (*contextCreateServer)(TLSProtocolRange, TLSCallbacks, TLSRef, TLSRef, TLSErrorState*);
    TLSContext* (*contextCreateClient)(TLSProtocolRange, TLSCallbacks, const char*, size_t, TLSErrorState*);
    void (*contextRequireClientAuthentication)(TLSContext*, TLSRef, TLSErrorState*);
    void (*contextSetCertificateCallback)(TLSContext*, TLSCertificateCallback, void*, TLSErrorState*);
    void (*contextSetTraceCallback)(TLSContext*, TLSTraceCallback, void*, TLSErrorState*);
    void (*contextSetVerifyCallback)(TLSContext*, TLSChainVerifyCallback, void*, TLSErrorState*);
    void (*contextSetCipherSuites)(TLSContext*, const uint32_t*, size_t, TLSErrorState*);
    uint32_t (*contextGetCipherSuite)(TLSContext*, TLSErrorState*);
    uint32_t (*contextGetProtocol)(TLSContext*, TLSErrorState*);
    TLSVerifyResult (*contextProcessHandshake)(TLSContext*, TLSErrorState*);
    size_t (*contextRead)(TLSContext*, uint8_t*, size_t, TLSErrorState*);
    size_t (*contextWrite)(TLSContext*, const uint8_t*, size_t, TLSErrorState*);
    int32_t (*contextNotifyClose)(TLSContext*, TLSErrorState*);
    void (*contextFree)(TLSContext*);
    void (*randomGenerateBytes)(uint8_t*, size_t, TLSErrorState*);
};

// Sessions: a client or server over the caller's byte stream (MbedtlsSession.cpp). All take the
// state last; a null session raises 1.
TLSContext* TLSContextCreateServer(TLSProtocolRange range, TLSCallbacks callbacks, TLSRef certificates, TLSRef key,
                                   TLSErrorState* state);
TLSContext* TLSContextCreateClient(TLSProtocolRange range, TLSCallbacks callbacks, const char* peerName,
                                   size_t nameLength, TLSErrorState* state);
void TLSContextRequireClientAuthentication(TLSContext* context, TLSRef authorities, TLSErrorState* state);
void TLSContextSetCertificateCallback(TLSContext* context, TLSCertificateCallback callback, void* userData,
                                      TLSErrorState* state);
// Also sets Mbed TLS's debug threshold to 4, a setting of the whole library.
void TLSContextSetTraceCallback(TLSContext* context, TLSTraceCallback callback, void* userData, TLSErrorState* state);
void TLSContextSetVerifyCallback(TLSContext* context, TLSChainVerifyCallback callback, void* userData,
                                 TLSErrorState* state);
constexpr uint32_t kTLSInvalidCipherSuite = 0xFFFFFF;
void TLSContextSetCipherSuites(TLSContext* context, const uint32_t* suites, size_t count, TLSErrorState* state);
uint32_t TLSContextGetCipherSuite(TLSContext* context, TLSErrorState* state);
// 0, 1 or 2 for TLS 1.0 to 1.2; 3 otherwise.
uint32_t TLSContextGetProtocol(TLSContext* context, TLSErrorState* state);
// Steps the handshake until it is over, the stream would block or it fails; returns the peer's
// verification result (the handshake completes with an untrusted peer).
TLSVerifyResult TLSContextProcessHandshake(TLSContext* context, TLSErrorState* state);
size_t TLSContextRead(TLSContext* context, uint8_t* buffer, size_t length, TLSErrorState* state);
size_t TLSContextWrite(TLSContext* context, const uint8_t* bytes, size_t length, TLSErrorState* state);
int32_t TLSContextNotifyClose(TLSContext* context, TLSErrorState* state);
void TLSContextFree(TLSContext* context);

// Fills the table on the first call and returns it.
const TLSInterface* GetTLSInterface();
