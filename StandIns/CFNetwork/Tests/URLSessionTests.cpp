// The session's delegate thread at the process's exit: ended and waited for before the exit steps
// registered earlier run (the sanitizers' leak check, which stops every thread it meets).
#include "StandIns/CFNetwork/URLSession.h"

#include "Runtime/Threads/ProcessThreads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace URLSessionTestsCpp
{
// Longer than any machine takes to finish a joined thread; the wait ends as soon as it is gone.
constexpr double kExitWaitSeconds = 60.0;

// Exit statuses of the child, one for each check that failed.
enum ChildStatus : int
{
    kNoThreadLeft = 0,
    kNoList = 1,
    kThreadNotStarted = 2,
    kThreadLeft = 3,
};

size_t s_RunningBefore = 0;

class QuietDelegate : public URLSessionDelegate
{
public:
    URLSessionResponseDisposition DidReceiveResponse(URLSession&, URLSessionDataTask&, const URLResponse&) override
    {
        return URLSessionResponseDisposition::Allow;
    }
    void DidReceiveData(URLSession&, URLSessionDataTask&, const uint8_t*, size_t) override {}
    void WillPerformHTTPRedirection(URLSession&, URLSessionDataTask&, const URLResponse&, const URLRequest&) override {}
    URLChallengeAnswer DidReceiveChallenge(URLSession&, URLSessionDataTask&, const URLAuthenticationChallenge&) override
    {
        return URLChallengeAnswer{};
    }
    void DidCompleteWithError(URLSession&, URLSessionDataTask&, const URLError*) override {}
};

// Registered before the session's own exit step, so it runs after it, where the leak check runs.
void CountThreadsAtExit()
{
    WaitForExitingThreads(kExitWaitSeconds);
    std::_Exit(CountProcessThreads().running == s_RunningBefore ? kNoThreadLeft : kThreadLeft);
}

// In a child of its own, where no other test's thread comes or goes.
[[noreturn]] void ExitWithASession()
{
    // A first thread, started and joined: ThreadSanitizer's runtime starts one of its own with the
    // process's first, which then stays.
    std::thread([] {}).join();
    WaitForExitingThreads(kExitWaitSeconds);
    s_RunningBefore = CountProcessThreads().running;
    if (s_RunningBefore == 0)
        std::_Exit(kNoList);
    std::atexit(&CountThreadsAtExit);
    static QuietDelegate s_Delegate; // outlives the session, as the session asks
    URLSession::Create(&s_Delegate, nullptr);
    if (CountProcessThreads().running != s_RunningBefore + 1)
        std::_Exit(kThreadNotStarted);
    std::exit(0);
}
} // namespace URLSessionTestsCpp

TEST(URLSession, DelegateThreadEndsAtTheProcessExitBeforeTheStepsRegisteredEarlier)
{
    using namespace URLSessionTestsCpp;
    EXPECT_EXIT(ExitWithASession(), testing::ExitedWithCode(kNoThreadLeft), "");
}
