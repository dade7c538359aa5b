#pragma once
// The names the UI's built-in shaders and the code that draws or masks with them share: the shaders'
// names, the keywords of their variants, the stencil and colour-mask properties that a mask's
// materials set, and the global depth-test value the canvas drawing steps set per pass kind.
namespace UIShaderNames
{
constexpr const char* kDefaultShader = "UI/Default";
constexpr const char* kDefaultETC1Shader = "UI/DefaultETC1";

// Set on a material while it draws a batch that clips to a rectangle.
constexpr const char* kClipRectKeyword = "QUARN_UI_CLIP_RECT";
// Set by a mask's materials that drop fully transparent fragments.
constexpr const char* kAlphaClipKeyword = "QUARN_UI_ALPHACLIP";

constexpr const char* kStencilReference = "_Stencil";
constexpr const char* kStencilOperation = "_StencilOp";
constexpr const char* kStencilComparison = "_StencilComp";
constexpr const char* kStencilReadMask = "_StencilReadMask";
constexpr const char* kStencilWriteMask = "_StencilWriteMask";
constexpr const char* kColorMask = "_ColorMask";
constexpr const char* kAlphaClip = "_UseUIAlphaClip";

// The depth comparison of the UI passes: 8 (always) for overlays, 4 (less or equal) in cameras.
constexpr const char* kGUIZTestMode = "quarn_GUIZTestMode";
constexpr float kOverlayZTest = 8.0f;
constexpr float kCameraZTest = 4.0f;
} // namespace UIShaderNames
