/*
 * Checks, through reference counts, how a request and its async operation hold each other and when
 * that cycle is broken: by a main-thread job after a send, or at once when the send is refused.
 */
#include "Modules/QuarnWebRequest/Tests/WebRequestTestSupport.h"
#include "Runtime/Misc/WebRequestAsyncOperation.h"

using QuarnWebRequestAsyncOperationTest = WebRequestFixture;

TEST_F(QuarnWebRequestAsyncOperationTest, CompletesAndLetsTheRequestGoOnlyWhenMainThreadJobsRun)
{
    QuarnWebRequest* request = QuarnWebRequest::Create();
    request->SetUrl("file:///nowhere/at/all");
    QuarnWebRequestAsyncOperation* operation = QuarnWebRequestAsyncOperation::Create(*request);
    request->SetAsyncOperation(operation);
    EXPECT_EQ(request->GetRefCount(), 2);
    EXPECT_EQ(operation->GetRefCount(), 2);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 0.0f); // neither handler
    ASSERT_EQ(request->SendRequest(), QuarnWebRequestError::OK);
    // Yields without running main-thread jobs, as those would clear the operation's request before
    // the checks below. The bound turns a stuck send into a failed assertion, not a hang.
    for (int round = 0; round < 2000000 && request->GetRefCount() > 2; ++round)
        std::this_thread::yield();
    ASSERT_EQ(request->GetRefCount(), 2); // the pipeline has ended
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(operation->GetRequest(), request);
    // Both counts drop from 2 to 1 here, leaving just the test's own references.
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(operation->GetRequest(), nullptr);
    EXPECT_EQ(operation->GetRefCount(), 1);
    EXPECT_EQ(request->GetRefCount(), 1);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    request->Release();
}

TEST_F(QuarnWebRequestAsyncOperationTest, ReleasesTheRequestWhenDroppedBeforeSending)
{
    QuarnWebRequest* request = QuarnWebRequest::Create();
    QuarnWebRequestAsyncOperation* operation = QuarnWebRequestAsyncOperation::Create(*request);
    request->SetAsyncOperation(operation);
    request->Abort();
    EXPECT_EQ(request->SendRequest(), QuarnWebRequestError::Aborted);
    // No main-thread job has run: the refused send itself dropped the request's reference.
    EXPECT_EQ(operation->GetRefCount(), 1);
    // Last reference, so the operation lets go of the request.
    operation->Release();
    EXPECT_EQ(request->GetRefCount(), 1);
    request->Release();
}
