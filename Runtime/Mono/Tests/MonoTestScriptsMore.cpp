// The polled-wait, delayed-destroy and upgrade-target test scripts of MonoTestScripts.h.
#include "Runtime/Mono/Tests/MonoTestScripts.h"

namespace MonoTests
{
Ref<IEnumerator> PolledWaits::WaitRealtime(float seconds)
{
    Record::Add(this, "realtime:0");
    co_yield ScriptRuntime::New<QuarnEngine::WaitForRealtimeSeconds>(seconds);
    Record::Add(this, "realtime:1");
}

Ref<IEnumerator> PolledWaits::WaitRealtimeTwice()
{
    Record::Add(this, "twice:0");
    // The same object is yielded both times, so the second wait is a full one only if the
    // instruction resets itself after the first.
    co_yield m_Wait;
    Record::Add(this, "twice:1");
    co_yield m_Wait;
    Record::Add(this, "twice:2");
}

Ref<IEnumerator> PolledWaits::WaitPolls()
{
    Record::Add(this, "polls:0");
    // With m_Needed at 3 the polls compare 1 < 3, 2 < 3 and 3 < 3, so the third one ends the wait.
    co_yield m_Counter;
    Record::Add(this, "polls:1");
}

void DelayedDestroyer::Update()
{
    if (m_Delay >= 0.0f && !m_Called)
        QuarnEngine::Object::Destroy(m_Target, m_Delay);
    // Set even when the delay is negative, so a delay assigned after the first Update has no
    // effect.
    m_Called = true;
}

// These bodies stay empty because only the declarations' attributes matter.
void UpgradeTargets::Everything() {}
void UpgradeTargets::NoAssembly() {}
void UpgradeTargets::ClassOnly() {}
void UpgradeTargets::NoNamespace() {}
void UpgradeTargets::NoMarker() {}
void UpgradeTargets::NoTarget() {}
void UpgradeTargets::Unclosed() {}
void UpgradeTargets::NoClass() {}
void UpgradeTargets::TwoMarkers() {}
void UpgradeTargets::NotObsolete() {}
} // namespace MonoTests
