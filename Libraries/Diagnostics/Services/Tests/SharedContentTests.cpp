// The shared-content facade: calls before its initialisation fail, the initialisation makes the offline
// backend and listens to it until destroyed, preview requests while the service is off report not
// available once without reaching the backend, the offline answers; and the content component's state,
// progress and message.
#include "Libraries/Diagnostics/Components/ContentServiceComponent.h"
#include "Libraries/Diagnostics/Services/OfflineContentBackend.h"
#include "Libraries/Diagnostics/Services/SharedContentService.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <string>

namespace SharedContentTests
{
using OstrevanDiagnostics::ContentPreviewRequest;
using OstrevanDiagnostics::ContentServiceComponent;
using OstrevanDiagnostics::OfflineContentBackend;
using OstrevanDiagnostics::SharedContentService;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Each test works on one game object, and the singleton's static reference is dropped afterwards
// so that the next test starts without a service.
class SharedContentTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void TearDown() override
    {
        // The test that destroys the object itself sets m_Object to null, and then this step is
        // skipped.
        if (m_Object)
            QuarnEngine::Object::DestroyImmediate(m_Object);
        m_Object = nullptr;
        // Cleared after the object is gone, so that the service's own OnDestroy runs before its
        // static reference is dropped.
        SharedContentService::instance = nullptr;
        ScriptAPIFixtures::ScriptAPIFixture::TearDown();
    }
    // Adding the component already runs the whole initialisation, so the returned service has its
    // backend. Tests that need the state before that set backend back to null.
    Ref<SharedContentService> MakeService()
    {
        m_Object = New<QuarnEngine::GameObject>(System::String::FromUtf8("Shared Content"));
        return m_Object->AddComponent<SharedContentService>();
    }
    // A request for the item whose status counts its notifications.
    static Ref<ContentPreviewRequest> CountedRequest(int& notified)
    {
        const Ref<ContentPreviewRequest> request = New<ContentPreviewRequest>();
        request->itemId = System::String::FromUtf8("item 4");
        // The listener sits on the status the request made for itself in Ctor; replacing
        // request->status later would leave the counter behind.
        request->status->AddListener(
            Ostrevan::NotifierCallback::FromLambda([&notified](Ostrevan::ChangeNotifier*) { ++notified; }));
        return request;
    }

    Ref<QuarnEngine::GameObject> m_Object;
};

TEST_F(SharedContentTest, TheInitialisationMakesTheOfflineBackendAndListensToItUntilDestroyed)
{
    const Ref<SharedContentService> service = MakeService();
    // Woken and enabled while playing, the initialisation batch ran the routine: the empty step, then the rest.
    EXPECT_EQ(service->get_status(), 2);
    EXPECT_TRUE(m_Log.HasEntryContaining((std::string(SharedContentService::kReadyText) + "False").c_str()));
    // This reference keeps the backend reachable after the service has been destroyed, which the
    // last check needs.
    const Ref<OfflineContentBackend> backend = ScriptRuntime::As<OfflineContentBackend>(service->backend);
    ASSERT_FALSE(backend.IsNull());
    // The one listener is the service's dependencyChangedHandler; the callback in Changed is a
    // separate subscription.
    EXPECT_EQ(backend->changeListeners->Count(), 1);
    EXPECT_FALSE(backend->Changed.IsNull()) << "the service's change handler";
    int heard = 0;
    service->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&heard](Ostrevan::IChangeSource*) { ++heard; }));
    // The path under test: Changed calls OnBackendChanged, which calls NotifyChanged, which
    // reaches the listener added above.
    backend->Changed->Invoke();
    EXPECT_EQ(heard, 1) << "a backend change reaches the service's listeners";

    // Any component on the object will do as the starting point; the service already there is
    // returned and no second one is added.
    const Ref<ContentServiceComponent> unrelated = m_Object->AddComponent<ContentServiceComponent>();
    EXPECT_TRUE(SharedContentService::GetOrAddComponent(unrelated) == service) << "the one there";
    QuarnEngine::Object::DestroyImmediate(m_Object);
    m_Object = nullptr;
    EXPECT_EQ(backend->changeListeners->Count(), 0) << "destroying removes the listener";
}

TEST_F(SharedContentTest, TheRoutineYieldsTheEmptyStepBeforeMakingTheBackendAndCallsBeforeItFail)
{
    const Ref<SharedContentService> service = MakeService();
    // Recreates the state before initialisation, for a reading call and a writing call alike.
    service->backend = nullptr;
    EXPECT_EQ(RaisedBy([&] { service->GetItems(); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { service->SetStatus(1); }).className, "NullReferenceException");
    // Calling Initialize directly gives a fresh routine that the test steps by hand, so it can
    // look at the service between the two steps.
    const Ref<System::Collections::IEnumerator> routine = service->Initialize();
    ASSERT_TRUE(routine->MoveNext());
    EXPECT_TRUE(routine->GetCurrent() == Ref<System::Object>(Ostrevan::Routine::get_Completed()));
    EXPECT_TRUE(service->backend.IsNull()) << "not before the second step";
    // False means the routine ran to its end, and the backend was made in that same step.
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_FALSE(service->backend.IsNull());
}

TEST_F(SharedContentTest, WhileOffEveryPreviewRequestReportsNotAvailableOnceWithoutTheBackend)
{
    const Ref<SharedContentService> service = MakeService();
    int notified = 0;
    const Ref<ContentPreviewRequest> request = CountedRequest(notified);
    service->backend = nullptr; // a request that reached the backend would raise
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        // An empty class name means that nothing was raised, so the request never touched the
        // missing backend.
        EXPECT_EQ(RaisedBy([&] { request->Request(); }).className, "");
        // 3 is ContentRequestState::NotAvailable.
        EXPECT_EQ(request->status->state, 3);
        EXPECT_EQ(notified, round) << "once per request";
    }

    service->available = true;
    // The request notifies its listeners before it reaches the missing backend, so this failed
    // attempt still raises the count from 2 to 3; that is why notified is reset below.
    EXPECT_EQ(RaisedBy([&] { request->Request(); }).className, "NullReferenceException") << "on, it asks the backend";
    service->backend = SharedContentService::CreateBackend();
    notified = 0;
    request->Request();
    // Back to Requested (0) from the 3 of the earlier rounds, so an old refusal does not stick
    // once the service is on.
    EXPECT_EQ(request->status->state, 0);
    EXPECT_EQ(notified, 1) << "requested; the offline backend never loads";
    // Called by hand in place of the backend's loaded callback; it adds the second notification
    // and leaves the state alone.
    request->OnLoaded();
    EXPECT_EQ(notified, 2);
}

TEST_F(SharedContentTest, TheOfflineBackendAnswersEmptyOrNeutralValuesAndIgnoresCommands)
{
    const Ref<SharedContentService> service = MakeService();
    EXPECT_EQ(service->GetItems()->Count(), 0) << "no pages";
    // Because the lists are distinct objects, a caller that changes one does not affect what the
    // next call returns.
    EXPECT_FALSE(service->GetItems() == service->GetItems()) << "a new list each time";
    EXPECT_FALSE(service->Query3());
    EXPECT_FALSE(service->Query4());
    EXPECT_FALSE(service->Query9());
    service->SetStatus(5);
    EXPECT_EQ(service->GetStatus(), 0) << "commands are ignored";
    service->Command5(Ref<System::Object>());
    service->Command11(Ref<System::Object>());
    EXPECT_EQ(service->Query8()->ToUtf8(), OfflineContentBackend::kOfflineText);
    EXPECT_EQ(service->GetOwnerText()->ToUtf8(), "");
    EXPECT_FALSE(OfflineContentBackend::IsAvailable());
    // Set only if the completion callback runs during the call, whatever success value it is
    // given.
    bool completed = false;
    service->Upload(1, 2, System::String::FromUtf8("bridge"), Ref<OstrevanDiagnostics::UploadProgressCallback>(),
                    System::String::Empty(), System::String::Empty(),
                    OstrevanDiagnostics::UploadCompletedCallback::FromLambda([&completed](bool) { completed = true; }));
    EXPECT_FALSE(completed) << "an upload goes nowhere";
    // Passes by not raising, with the loaded callback null as well as the status.
    service->RequestPreview(System::String::FromUtf8("item"), nullptr, nullptr); // a missing status is made
}

TEST_F(SharedContentTest, TheContentComponentNotifiesAChangedStateOnceAndClearsTheMessageAtZero)
{
    m_Object = New<QuarnEngine::GameObject>(System::String::FromUtf8("Content"));
    const Ref<ContentServiceComponent> component = m_Object->AddComponent<ContentServiceComponent>();
    int notified = 0;
    component->AddChangeListener(
        Ostrevan::ChangeCallback::FromLambda([&notified](Ostrevan::IChangeSource*) { ++notified; }));
    struct Case
    {
        int32_t state;
        int32_t progress;
        int notified;
    };
    // Each row holds the state to set, the progress it should give and the running total of
    // notifications. The second row repeats state 4, so the total stays at 1; the changes to 3, 2
    // and 0 then bring it to 2, 3 and 4.
    const Case cases[] = {{4, 100, 1}, {4, 100, 1}, {3, 12, 2}, {2, 0, 3}, {0, 0, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        // Set again in every row, so an empty message afterwards can only come from the change of
        // state.
        component->set_Message(System::String::FromUtf8("uploading"));
        component->set_State(c.state);
        EXPECT_EQ(component->get_State(), c.state);
        EXPECT_EQ(component->get_Progress(), c.progress);
        EXPECT_EQ(notified, c.notified) << "the same state again tells nobody";
        // Only state 0 clears the message; the other states in the table leave it as it was.
        EXPECT_EQ(component->get_Message()->ToUtf8(), c.state == 0 ? "" : "uploading");
    }
    EXPECT_EQ(component->get_Items()->Count(), 0);
    EXPECT_EQ(component->get_OwnItems()->Count(), 0);
    EXPECT_EQ(ContentServiceComponent::get_ServiceText()->ToUtf8(), OfflineContentBackend::kOfflineText);
}
} // namespace SharedContentTests
