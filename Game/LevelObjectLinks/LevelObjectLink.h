#pragma once
// LevelObjectLink: the component of a level object that names the one or two level objects it is joined
// to (their identity ids; -1 for none) and the transform its generated children (the built path
// objects) hang under. Scene data; main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelObjectLink final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelObjectLink, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kNoLink = -1;

    int32_t firstLinkedId = kNoLink;
    int32_t secondLinkedId = kNoLink;
    Ref<QuarnEngine::Transform> childrenRoot;
};
} // namespace Brenvik
