#pragma once
// The names the scene-state decoration shares with its scenes, shaders and controllers: the faded
// material property. Main thread.

namespace Brenvik
{
namespace SceneStateNames
{
// The float property of the decoration's materials that fades them in and out (0 hidden, 1 shown).
inline constexpr const char* kFadeProperty = "_FadeAmount";
} // namespace SceneStateNames
} // namespace Brenvik
