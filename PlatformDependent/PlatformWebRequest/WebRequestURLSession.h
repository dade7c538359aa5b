#pragma once
// The platform layer's web-request entry functions: each platform request is carried by a data task of
// the process's one URL session (made on first use with its operation queue, task table and delegate,
// never released). The engine creates a request, starts it with the body length (a body streams
// through a 1024-byte bound stream pair, written on the operation queue), may abort it at any time and
// destroys it once. No entry function reports a failure: the request completes with an error code.
//
// Threads: any engine thread; the transport's callbacks come from the session's operation queue.
#include "PlatformDependent/PlatformWebRequest/URLSessionTransportCallbacks.h"
#include "StandIns/CFNetwork/URLRequest.h"

#include <cstdint>

class QuarnURLRequest;

// The body buffer between the writer and the session.
constexpr size_t kURLRequestBodyBufferSize = 1024;
// A time-out that never expires.
constexpr uint64_t kURLRequestNoTimeout = ~0ull;

// A header dictionary: names to texts, a later equal name replacing an earlier one.
HTTPHeaderFields NewHeaderDictionary(size_t capacity);
void SetHeaderDictionaryEntry(HTTPHeaderFields& dictionary, const char* name, const char* value);

// One reference for the caller, held until DestroyURLRequest.
QuarnURLRequest* CreateURLRequest(URLSessionTransportCallbacks* udata, const char* method,
                                  const HTTPHeaderFields& headers, const char* url);
// uploadLength: non-zero when a body follows; timeoutSeconds: whole seconds, kURLRequestNoTimeout for none.
void StartURLRequest(QuarnURLRequest* request, uint64_t uploadLength, uint64_t timeoutSeconds,
                     bool wantCertificateCallback);
// Returns at once; the task is cancelled later on the session's delegate thread.
void AbortURLRequest(QuarnURLRequest* request);
// Unregisters the request and drops the caller's reference. When it returns no call of another
// thread is inside the transport, and none will come.
void DestroyURLRequest(QuarnURLRequest* request);
