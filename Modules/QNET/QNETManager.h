#pragma once
// The transport's one manager per process, reached through the module's pointer (null when absent),
// with at most one host. Nothing in the engine makes one: its shutdown and the suspend handling act
// only when one exists. Main thread.
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

class InitCleanupRegistry;
class QNETHost;

class QNETManager
{
public:
    QNETManager() = default;
    QNETManager(const QNETManager&) = delete;
    QNETManager& operator=(const QNETManager&) = delete;

    // The module's manager; null without one.
    static QNETManager* Get();
    // Makes the manager (under the network label) the module's and registers the suspend callback;
    // refused while one exists.
    static QNETManager* Create();
    // The shutdown entry of the engine's clean-up list: with a manager, its script handles released,
    // the engine's networking module pointer cleared, the suspend callback removed, the host torn
    // down and freed, then the manager; without one nothing happens.
    static void Shutdown();

    // The engine's application-suspend callback.
    static void OnApplicationSuspend(bool suspending);

    // The host passes to the manager (made under the network label); it is torn down with it.
    void SetHost(QNETHost* host) { m_Host = host; }
    QNETHost* GetHost() const { return m_Host; }
    ScriptingGCHandle& GetScriptHandle(int index) { return m_ScriptHandles[index]; }

    static constexpr const char* kSuspendMessage = "Network layer will still work after application suspends";

private:
    ~QNETManager() = default;

    QNETHost* m_Host = nullptr;
    ScriptingGCHandle m_ScriptHandles[2];
};

// Links the generator's start-up (order -5000) and the manager's shutdown (order 0) into the
// registry's start-up and shutdown list. Main thread, during start-up.
void RegisterQNETStatics(InitCleanupRegistry& registry);
