#pragma once
// The capabilities of the null device, the device a player runs on when no graphics API is there
// (this host's headless player). It keeps every resource and draws nothing, so it claims what the
// engine may create on it and no more: every format can be sampled (integer formats without
// filtering), every uncompressed format other than the video ones can be a render target (with
// blending unless it is an integer or depth format), one sample per pixel, no read-back, no random
// writes, no compute, no shader features and one render target at a time.
class GraphicsCaps;

// Fills the record; the default colour format is the sRGB one when the project renders in linear
// colour space.
void FillNullDeviceCaps(GraphicsCaps& caps, bool linearColorSpace);
