/*
 * Selects scene objects by tag or by mesh renderer and reports the result. Combine times the
 * selection together with the creation of a root object, keeps the count in the class-wide
 * lastCount, which the next call overwrites, and logs both figures.
 */
#include "Game/LevelLoading/StaticBatching.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "StandIns/ScriptRuntime/Stopwatch.h"

#include <string>

namespace Brenvik
{
Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> StaticBatching::Collect(Ref<System::String> tag)
{
    auto found = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
    // A null tag is treated like the empty one and falls through to the selection by type.
    if (!System::String::IsNullOrEmpty(tag.Get()))
    {
        Ref<System::Array<QuarnEngine::GameObject>> tagged = QuarnEngine::GameObject::FindGameObjectsWithTag(tag);
        // A null array ends the loop at once, so the caller gets an empty list.
        for (int32_t i = 0; tagged && i < tagged->Length(); ++i)
            found->Add((*tagged)[i]);
        return found;
    }
    Ref<System::Array<QuarnEngine::Object>> renderers =
        QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<QuarnEngine::MeshRenderer>());
    for (int32_t i = 0; renderers && i < renderers->Length(); ++i)
        if (Ref<QuarnEngine::MeshRenderer> renderer =
                ScriptRuntime::As<QuarnEngine::MeshRenderer>((*renderers)[i].Get()))
            found->Add(renderer->get_gameObject());
    return found;
}

Ref<QuarnEngine::GameObject> StaticBatching::Combine(Ref<System::String> tag)
{
    Ref<System::Diagnostics::Stopwatch> watch = System::Diagnostics::Stopwatch::StartNew();
    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> objects = Collect(tag);
    Ref<QuarnEngine::GameObject> root = ScriptRuntime::New<QuarnEngine::GameObject>(SCRIPT_STR(kRootName));
    // Stopped before the message is built, so the logged time leaves out the formatting and the
    // logging.
    watch->Stop();
    lastCount = objects->Count();
    // 120 objects in 4 ms give "Static batching: 120 objects in 4 ms".
    const std::string message = std::string(kLogStart) + std::to_string(lastCount) + kLogObjects +
                                std::to_string(watch->get_ElapsedMilliseconds()) + kLogUnit;
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(message)));
    return root;
}
} // namespace Brenvik
