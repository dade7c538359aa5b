/*
 * A recorder's refresh becomes one recorded line naming the watched objects that are ready, and a
 * gated behaviour's initialisation is a coroutine whose only step is its type's readiness step.
 */
#include "Libraries/StandardScripts/Tests/ReadinessTestScripts.h"

#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Behaviours/ReadinessStep.h"
#include "ScriptAPI/Core/GameObject.h"

namespace StandardScriptsTests
{
void ReadinessRecorder::OnRefresh()
{
    std::string event = get_gameObject()->get_name()->ToUtf8() + (HasFlags(kFullRefreshRunning) ? " ready full:" : " ready:");
    // The labels follow the order of m_Watched, and with nothing ready the line ends at the colon.
    for (int32_t i = 0; i < m_Watched->Count(); ++i)
        if (Ostrevan::DependencyReadiness::IsDependencyReady(Ref<Ostrevan::ExtendedBehaviour>(this), (*m_Watched)[i]))
            event += " " + LabelOf((*m_Watched)[i].Get());
    Record(event);
}

Ref<System::Object> ReadinessGated::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> ReadinessGated::Initialize()
{
    co_yield Ostrevan::ReadinessStep<ReadinessGated>::Wait(m_WaitFrame);
}
} // namespace StandardScriptsTests
