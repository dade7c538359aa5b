#pragma once
// The four shaders the render scaler's output camera draws the scaled image with, found by name: three
// filters over the source texture and the plain copy. Our own GLSL ES 3.00 text (both stages in one
// text, between "#ifdef VERTEX" and "#ifdef FRAGMENT"); the filters read the output's width and height
// in pixels, a sharpness (0 to 1) and a sample distance (in output pixels) under the property names
// below, so shaders and components cannot disagree on one.
#include <array>
#include <string>

namespace OstrevanPlugins::ScaledBlitShaders
{
// Filter 1 sharpens (an unsharp mask over the four neighbours), filter 2 resamples a larger image
// (four taps around the pixel, sharpened towards the centre tap), filter 3 smooths a smaller one (the
// centre mixed with its neighbours); 4 copies.
constexpr const char* kSharpenShader = "Hidden/ScaledBlit/Sharpen";
constexpr const char* kResampleShader = "Hidden/ScaledBlit/Resample";
constexpr const char* kSmoothShader = "Hidden/ScaledBlit/Smooth";
constexpr const char* kCopyShader = "Hidden/ScaledBlit/Copy";
constexpr std::array<const char*, 4> kShaderNames{kSharpenShader, kResampleShader, kSmoothShader, kCopyShader};

constexpr const char* kWidthProperty = "_OutputWidth";
constexpr const char* kHeightProperty = "_OutputHeight";
constexpr const char* kSharpnessProperty = "_Sharpness";
constexpr const char* kSampleDistanceProperty = "_SampleDistance";

// The text of shader 1 to 4 (kShaderNames' order); empty for another number.
std::string ShaderText(int number);
} // namespace OstrevanPlugins::ScaledBlitShaders
