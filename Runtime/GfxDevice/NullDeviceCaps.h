#pragma once
// The capabilities of the null device, the device a player runs on when no graphics API is there
// (this host's headless player). It keeps every resource and draws nothing, so it claims what the
// engine may create on it and no more: every format can be sampled (integer formats without
// filtering), every uncompressed format other than the video ones can be a render target (with
// blending unless it is an integer or depth format), one sample per pixel, no read-back, no random
// writes, no compute, no shader features and one render target at a time. Its size limits are a
// large device's, and its shaders keep the programs of the platform they were read for.
#include <cstdint>

class GraphicsCaps;

constexpr int32_t kNullDeviceMaxTextureSize = 16384;
constexpr int32_t kNullDeviceMaxTextureArraySlices = 2048;

// Fills the record; the default colour format is the sRGB one when the project renders in linear
// colour space.
void FillNullDeviceCaps(GraphicsCaps& caps, bool linearColorSpace);
