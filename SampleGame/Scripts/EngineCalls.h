#pragma once
// The few engine natives the sample behaviours call while the script API has no class for them yet
// (Time, Input, Transform): each is the native the script API's class will call, reached through the
// runtime's internal-call table by its binding name. Once those classes exist the behaviours call
// them instead and this file goes. Main thread.
#include "ScriptAPI/Component.h"
#include "ScriptAPI/MathValueTypes.h"

#include <cstdint>

namespace SampleGame
{
namespace EngineCalls
{
// Time.deltaTime and Time.frameCount.
float DeltaTime();
int32_t FrameCount();
// Input.GetMouseButtonDown(0) / GetMouseButtonUp(0): the first touch, as the input manager
// simulates the mouse from touches; Input.mousePosition.
bool PrimaryPressed();
bool PrimaryReleased();
QuarnEngine::Vector3 PointerPosition();
// Transform.localPosition of a transform's wrapper.
QuarnEngine::Vector3 GetLocalPosition(QuarnEngine::Component* transform);
void SetLocalPosition(QuarnEngine::Component* transform, const QuarnEngine::Vector3& position);
// Behaviour.enabled.
bool GetEnabled(QuarnEngine::Component* behaviour);
void SetEnabled(QuarnEngine::Component* behaviour, bool enabled);
} // namespace EngineCalls
} // namespace SampleGame
