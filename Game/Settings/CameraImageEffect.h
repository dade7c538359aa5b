#pragma once
// CameraImageEffect: the base of the game's image effects on a camera: its settings asset says how the
// effect draws, and without one it draws nothing. The drawing belongs to the post-processing stack, which
// this host lacks: the effect keeps its settings and enabled state, and draws nothing. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class CameraImageEffect : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CameraImageEffect, QuarnEngine::MonoBehaviour)

public:
    Ref<QuarnEngine::Object> settings;
};
} // namespace Brenvik
