#pragma once
// What the platform's URL-session layer calls on the engine's web-request transport that owns a
// request: the response head, the body, errors and completion, the server's certificate, and the
// upload body. The engine's transport implements it; this layer knows nothing else of the engine.
//
// Threads: every call comes from the session's operation queue: the delegate thread, and for the two
// upload calls the body writer's thread, possibly at the same time as delegate calls.
#include <cstddef>
#include <cstdint>

class URLSessionTransportCallbacks
{
public:
    virtual void OnResponseStatus(uint64_t status) = 0;
    virtual void OnResponseHeader(const char* name, const char* value) = 0;
    // The end of a response head, with the length the body is expected to have (0 when unknown).
    virtual void OnResponse(int64_t expectedLength) = 0;
    virtual void OnData(const uint8_t* bytes, size_t length, int64_t expectedLength) = 0;
    // A platform URL error code (negative).
    virtual void OnError(int64_t platformCode) = 0;
    virtual void OnComplete() = 0;
    // The server's leaf certificate (DER); non-zero accepts the server.
    virtual int OnServerCertificate(const uint8_t* der, size_t length) = 0;
    // length: in, at most this many bytes; out, the bytes available at the answer (0 at the end).
    virtual const uint8_t* NextBodyChunk(size_t& length) = 0;
    virtual void BodyChunkSent(size_t bytes) = 0;

protected:
    ~URLSessionTransportCallbacks() = default;
};
