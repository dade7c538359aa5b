#pragma once
// TagComponentTwo: an empty component scenes put on objects that other code finds by this type. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
class TagComponentTwo final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TagComponentTwo, QuarnEngine::MonoBehaviour)
};
} // namespace Brenvik
