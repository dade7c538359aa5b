#pragma once
// A component that only tags its object, with two empty engine messages. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{

class MarkerComponentA final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MarkerComponentA, QuarnEngine::MonoBehaviour)

public:
    // Engine messages, left empty: the marker only tags its object.
    void Start() {}
    void Update() {}
};
} // namespace Brenvik
