#pragma once
// DeferredRefreshStep: the one step of a switch-state follower's deferred refresh, as the body of the
// simulation routine that runs it: its first move refreshes the follower and ends. A follower keeps one and
// hands it to every routine it starts (one runs at a time), so deferring a refresh makes no coroutine.
// Main thread only.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class SwitchStateFollower;

class DeferredRefreshStep final : public System::Object, public System::Collections::IEnumerator
{
    SCRIPT_CLASS(DeferredRefreshStep, System::Object)

public:
    bool MoveNext() override;
    Ref<System::Object> GetCurrent() override { return {}; }
    void Reset() override {}

    Ref<SwitchStateFollower> follower;
};
} // namespace Brenvik
