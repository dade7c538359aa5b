/*
 * Each step reads the holder count afresh through a pointer, so a hold taken or released between
 * two steps counts at the next one.
 */
#include "Libraries/StandardScripts/Behaviours/ReadinessStep.h"

namespace Ostrevan
{
namespace ReadinessStepCpp
{
constexpr int32_t kFirstStep = 0;
constexpr int32_t kWaitingForRelease = 1;
} // namespace ReadinessStepCpp

bool ReadinessWaitRoutine::Step()
{
    if (m_Step == ReadinessStepCpp::kFirstStep)
    {
        m_Step = ReadinessStepCpp::kWaitingForRelease;
        // Returns before the count is read, so even a type nobody holds waits one step; later
        // calls skip this block.
        if (m_WaitFrame)
            return true; // null: one frame
    }
    return m_Holds != nullptr && *m_Holds > 0;
}

Ref<WaitingRoutine> ReadinessWaitRoutine::Copy()
{
    Ref<ReadinessWaitRoutine> copy = ScriptRuntime::New<ReadinessWaitRoutine>();
    copy->m_Holds = m_Holds;
    copy->m_WaitFrame = m_WaitFrame;
    return Ref<WaitingRoutine>(copy);
}
} // namespace Ostrevan
