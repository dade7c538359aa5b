#pragma once
// Where the package loads its process-wide default assets from the resources, and the fixed texts
// shared with the data that supplies them. Any thread (constants).

namespace Veldtype::VLD_ResourcePaths
{
inline constexpr const char* kSettings = "Veldtype/Veldtype Settings";
inline constexpr const char* kDefaultFontAsset = "Veldtype/Fonts/Default Font";
inline constexpr const char* kDefaultSpriteAsset = "Veldtype/Sprites/Default Sprites";
inline constexpr const char* kDefaultStyleSheet = "Veldtype/Style Sheets/Default Style Sheet";
inline constexpr const char* kSettingsVersion = "1.0";
} // namespace Veldtype::VLD_ResourcePaths
