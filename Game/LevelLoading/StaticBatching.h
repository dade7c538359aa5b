#pragma once
// StaticBatching: collects the scene's static decoration for batching, the objects carrying a tag, or
// for the empty tag every object with a mesh renderer, under a new root object, and logs how many it
// took and how long that took. The meshes themselves are drawn as they are: no mesh is combined. Main
// thread.
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class StaticBatching final : public System::Object
{
    SCRIPT_CLASS(StaticBatching, System::Object)

public:
    // The new root; lastCount holds how many objects were collected under it.
    static Ref<QuarnEngine::GameObject> Combine(Ref<System::String> tag);
    // The objects Combine takes for tag.
    static Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> Collect(Ref<System::String> tag);

    SCRIPT_HIDDEN static constexpr const char* kRootName = "Static Batch Root";
    SCRIPT_HIDDEN static constexpr const char* kLogStart = "Static batching: ";
    SCRIPT_HIDDEN static constexpr const char* kLogObjects = " objects in ";
    SCRIPT_HIDDEN static constexpr const char* kLogUnit = " ms";

    static inline int32_t lastCount = 0;
};
} // namespace Brenvik
