#pragma once
// DecorationTileLink: stands for a DecorationTile on another object (an entry that only points at the real
// tile). Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class DecorationTileLink final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(DecorationTileLink, QuarnEngine::MonoBehaviour)

public:
    Ref<QuarnEngine::GameObject> target;
};
} // namespace Brenvik
