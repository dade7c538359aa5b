// The player loop's task step drains the main thread's synchronization context between the behaviours'
// Update and the director's update, and the scripting manager's tear-down releases a worker that waits in
// a send (the main thread runs no more frames then).
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/MiscScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/QuarnSynchronizationContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace PlayerLoopTaskStepTests
{
using ScriptRuntime::Ref;
using System::Threading::SendOrPostCallback;
using System::Threading::SynchronizationContext;

std::vector<std::string> g_Order; // main thread only

class PlayerLoopTaskStepTest : public testing::Test
{
protected:
    void SetUp() override
    {
        memcpy(&m_Saved, &GetPlayerLoopStepTable(), sizeof(m_Saved));
        FreePlayerLoops();
        // Only the task step and two recorders around it: the loop's other steps are other tests' concern.
        RegisterPlayerCallbacks();
        PlayerLoopCallback* slots = GetPlayerLoopStepTable().callbacks;
        const PlayerLoopCallback taskStep = slots[kUpdateScriptRunDelayedTasks];
        for (int32_t i = 0; i < kPlayerLoopStepCount; ++i)
            slots[i] = nullptr;
        slots[kUpdateScriptRunDelayedTasks] = taskStep;
        slots[kUpdateScriptRunBehaviourUpdate] = [] { g_Order.push_back("Update"); };
        slots[kUpdateDirectorUpdate] = [] { g_Order.push_back("DirectorUpdate"); };
        g_Order.clear();
        m_Manager = StartMiscScriptingManager();
    }
    void TearDown() override
    {
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        ScriptingReachSafePoint();
        FreePlayerLoops();
        memcpy(&GetPlayerLoopStepTable(), &m_Saved, sizeof(m_Saved));
    }

    static Ref<SendOrPostCallback> Record(const char* label)
    {
        return SendOrPostCallback::FromLambda([label](Ref<System::Object>) { g_Order.push_back(label); });
    }

    // Runs body on a thread attached to the runtime that posts or sends to the main thread's context.
    static std::thread Worker(Ref<SynchronizationContext> context, void (*body)(SynchronizationContext& context))
    {
        return std::thread([context, body] {
            ScriptRuntime::AttachCurrentThread();
            body(*context.Get());
        });
    }

    PlayerLoopStepTable m_Saved;
    MiscTestScriptingManager* m_Manager = nullptr;
};

TEST_F(PlayerLoopTaskStepTest, WorkPostedFromAWorkerRunsInTheNextFrameBetweenUpdateAndTheDirector)
{
    Ref<SynchronizationContext> context = SynchronizationContext::get_Current();
    ASSERT_EQ(context->GetClass(), QuarnEngine::QuarnSynchronizationContext::StaticClass());
    static Ref<SendOrPostCallback> s_First;
    static Ref<SendOrPostCallback> s_Second;
    s_First = Record("first");
    s_Second = Record("second");
    std::thread worker = Worker(context, [](SynchronizationContext& target) {
        target.Post(s_First, nullptr);
        target.Post(s_Second, nullptr);
        ScriptRuntime::DrainDeferredReleases();
    });
    worker.join();
    EXPECT_TRUE(g_Order.empty());
    PlayerLoop();
    EXPECT_EQ(g_Order, (std::vector<std::string>{"Update", "first", "second", "DirectorUpdate"}));
    PlayerLoop();
    EXPECT_EQ(g_Order.size(), 6u) << "posted work runs in one frame only";
    s_First = nullptr;
    s_Second = nullptr;
}

TEST_F(PlayerLoopTaskStepTest, TearingDownScriptingReleasesAWorkerWaitingInASend)
{
    Ref<QuarnEngine::QuarnSynchronizationContext> context =
        ScriptRuntime::Cast<QuarnEngine::QuarnSynchronizationContext>(SynchronizationContext::get_Current());
    static Ref<SendOrPostCallback> s_Sent;
    static std::atomic<bool> s_Returned{false};
    s_Sent = Record("sent");
    s_Returned = false;
    std::thread worker = Worker(context, [](SynchronizationContext& target) {
        target.Send(s_Sent, nullptr);
        s_Returned = true;
        ScriptRuntime::DrainDeferredReleases();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!context->HasPendingTasks() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(context->HasPendingTasks());
    // No frame runs any more: the scripting manager goes, as at the player's shut-down.
    DestroySingleObject(m_Manager);
    m_Manager = nullptr;
    const auto released = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!s_Returned.load() && std::chrono::steady_clock::now() < released)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(s_Returned.load()) << "the sender still waits after the tear-down";
    if (!s_Returned.load())
        context->Exec(); // releases it, so the failure does not hang the binary
    worker.join();
    EXPECT_EQ(g_Order, (std::vector<std::string>{"sent"}));
    EXPECT_TRUE(SynchronizationContext::get_Current().IsNull());
    PlayerLoop(); // without a scripting manager the task step does nothing
    EXPECT_EQ(g_Order, (std::vector<std::string>{"sent", "Update", "DirectorUpdate"}));
    s_Sent = nullptr;
}
} // namespace PlayerLoopTaskStepTests
