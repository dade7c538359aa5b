#pragma once
// A list of the engine's run-time platform numbers, in insertion order; Add keeps it free of duplicates,
// though saved data may hold some. Main thread (reads Application.platform).
#include "ScriptAPI/Core/Application.h"

namespace Ostrevan
{
class SCRIPT_ATTR(Serializable) PlatformList : public System::Object
{
    SCRIPT_CLASS(PlatformList, System::Object)

public:
    void Ctor();
    // No element equals Application.platform.
    bool IsCurrentPlatformAllowed();
    void Add(QuarnEngine::RuntimePlatform platform);
    // The first equal element only.
    bool Remove(QuarnEngine::RuntimePlatform platform);

    ScriptRuntime::Ref<System::Collections::Generic::List<QuarnEngine::RuntimePlatform>> platforms;
};
} // namespace Ostrevan
