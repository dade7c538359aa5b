#pragma once
// The URL session's delegate for engine web requests: finds the platform request of each event's
// task in the task table and turns the event into calls on its transport (response status, headers
// and head, body ranges, the server's certificate, errors and completion). It refuses every
// redirect (the engine follows them itself) and cancels the task; the cancel that ends a redirected
// task is not reported. It has no state of its own.
//
// Threads: the session's delegate thread.
#include "StandIns/CFNetwork/URLSession.h"

class QuarnURLRequest;

class QuarnWebRequestDelegate final : public URLSessionDelegate
{
public:
    URLSessionResponseDisposition DidReceiveResponse(URLSession& session, URLSessionDataTask& task,
                                                     const URLResponse& response) override;
    void DidReceiveData(URLSession& session, URLSessionDataTask& task, const uint8_t* bytes, size_t length) override;
    void WillPerformHTTPRedirection(URLSession& session, URLSessionDataTask& task, const URLResponse& response,
                                    const URLRequest& newRequest) override;
    URLChallengeAnswer DidReceiveChallenge(URLSession& session, URLSessionDataTask& task,
                                           const URLAuthenticationChallenge& challenge) override;
    void DidCompleteWithError(URLSession& session, URLSessionDataTask& task, const URLError* error) override;

private:
    static void HandleResponse(const URLResponse& response, URLSessionDataTask& task);
    static void HandleHTTPResponse(const URLResponse& response, QuarnURLRequest& request);
    static void HandleResponse(const URLResponse& response, QuarnURLRequest& request);
};
