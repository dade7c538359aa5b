#pragma once
// The fixed names the glow highlighting shares with its shaders: the shaders scripts find by name, their
// keywords and properties. The data build writes the shaders from the same names, so the two cannot
// disagree.
namespace OstrevanPlugins::GlowShaderNames
{
// The camera side's three effect shaders, in the order blur, cut, composite.
inline constexpr const char* kBlurShader = "Hidden/Glow/Blur";
inline constexpr const char* kCutShader = "Hidden/Glow/Cut";
inline constexpr const char* kCompositeShader = "Hidden/Glow/Composite";
// The object side's flat-colour shaders.
inline constexpr const char* kOpaqueShader = "Hidden/Glow/Opaque";
inline constexpr const char* kTransparentShader = "Hidden/Glow/Transparent";

// Blur direction mode 1 samples along the axes only, mode 2 along the diagonals only; neither: both.
inline constexpr const char* kStraightDirectionsKeyword = "GLOW_STRAIGHT_DIRECTIONS";
inline constexpr const char* kAllDirectionsKeyword = "GLOW_ALL_DIRECTIONS";
// On: the flat colour shows through the scene; off, a fragment behind the camera's depth texture is dropped.
inline constexpr const char* kSeeThroughKeyword = "GLOW_SEE_THROUGH";

inline constexpr const char* kMainTexture = "_MainTex";
inline constexpr const char* kColor = "_Color";
inline constexpr const char* kCutoff = "_Cutoff";
inline constexpr const char* kIntensity = "_Intensity";
inline constexpr const char* kCull = "_Cull";
inline constexpr const char* kBlurBuffer1 = "_GlowBlur1";
inline constexpr const char* kBlurBuffer2 = "_GlowBlur2";
inline constexpr const char* kHighlightTexture = "_HighlightTex";
inline constexpr const char* kOffset = "_Offset";

// The screen effects' shaders.
inline constexpr const char* kMipFirstPassShader = "Hidden/ScreenEffects/MipWrite";
inline constexpr const char* kMipSecondPassShader = "Hidden/ScreenEffects/MipRead";

// The pixelation sphere's globals and keywords.
inline constexpr const char* kPixelationCentre = "_PixelationCenter";
inline constexpr const char* kPixelationRadius = "_PixelationRadius";
inline constexpr const char* kPixelationDensity = "_PixelationDensity";
inline constexpr const char* kPixelationCurve = "_PixelationCurve";
inline constexpr const char* kPixelationMaxSize = "_PixelationMaxSize";
inline constexpr const char* kPixelationInterpolateKeyword = "PIXELATION_INTERPOLATE";
inline constexpr const char* kPixelationMaskKeyword = "PIXELATION_SHOW_MASK";
} // namespace OstrevanPlugins::GlowShaderNames
