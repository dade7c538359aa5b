/*
 * Waits as a coroutine, yielding once for each counted frame, and then logs a single line.
 */
#include "SampleGame/Scripts/StartStep.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

#include <string>

namespace SampleGame
{
Ref<System::Collections::IEnumerator> StartStep::RunRoutine(int32_t)
{
    // With frames at 0 or below nothing is yielded, and the line is logged without a wait.
    for (int32_t frame = 0; frame < frames; ++frame)
        co_yield nullptr;
    const std::string line = "Start step " + get_gameObject()->get_name()->ToUtf8() + " finished after " +
                             std::to_string(frames) + " frames";
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(line)));
}
} // namespace SampleGame
