/*
 * Logs the hooked value per clone hook call, -1 when the target isn't a DamageState.
 */
#include "Game/Tests/CloneCopyTestScripts.h"

namespace GameTests
{
void CloneHookLog::PerformOnClone(Ref<System::Object> source, Ref<System::Object> target)
{
    Ref<DamageState> copied = ScriptRuntime::As<DamageState>(target);
    calls.push_back(copied ? copied->hooked : -1);
}
} // namespace GameTests
