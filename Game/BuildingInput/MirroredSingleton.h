#pragma once
// The mirrored singleton the building markers read (whether it is enabled). Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class MirroredSingleton final : public Ostrevan::Singleton<MirroredSingleton>
{
    SCRIPT_CLASS(MirroredSingleton, Ostrevan::Singleton<MirroredSingleton>)
};
} // namespace Brenvik
