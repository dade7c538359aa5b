#pragma once
// TagComponentOne: an empty component scenes put on objects that other code finds by this type. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class TagComponentOne final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TagComponentOne, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
