#pragma once
// The fixed names the pointer input controller and the scene share: its three gesture child objects
// (GestureRecognized carries them to subscribers, which compare names), the keyboard axes it pans and
// zooms with, and its six keyboard buttons. Our texts; scenes and subscribers use these.
namespace Brenvik::PointerNames
{
inline constexpr const char* kPrimaryGesture = "PrimaryGesture";
inline constexpr const char* kPanGesture = "PanGesture";
inline constexpr const char* kShortPressGesture = "ShortPressGesture";

inline constexpr const char* kHorizontalAxis = "Pan Horizontal";
inline constexpr const char* kVerticalAxis = "Pan Vertical";
inline constexpr const char* kZoomAxis = "Zoom";

inline constexpr const char* kModifierButton = "Modifier";
inline constexpr const char* kModeToggleButton = "Mode Toggle";
inline constexpr const char* kModifiedActionButton = "Modified Action";
inline constexpr const char* kStateButtonA = "State A";
inline constexpr const char* kStateButtonB = "State B";
inline constexpr const char* kStateButtonC = "State C";
} // namespace Brenvik::PointerNames
