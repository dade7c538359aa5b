#pragma once
// For tests, in place of the platform capture layer the touch contact bridge is written for: it starts a
// capture (the bridge reports it active), turns each raw report of a contact slot into the bridge's
// normalised records against the slot's down flag, keeps the slot's flag and position as the capture
// layer would, and dispatches every record made with the slot as the contact id. Main thread.
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace GestureKitTests
{
namespace ContactCaptureHook
{
// Raw report kinds, as the capture layer hands them over.
inline constexpr int32_t kCancelled = 0;
inline constexpr int32_t kBegan = 1;
inline constexpr int32_t kMoved = 2;
inline constexpr int32_t kEnded = 3;

void StartCapture();
// The bridge's own reset: the capture is no longer active.
void StopCapture();
void Report(int32_t slot, int32_t kind, QuarnEngine::Vector2 position);
// A value record (a zoom the capture measured) dispatched as the capture layer would.
void ReportValue(int32_t kind, QuarnEngine::Vector2 position, float value);
} // namespace ContactCaptureHook
} // namespace GestureKitTests
