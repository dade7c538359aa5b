#pragma once
// How a realtime probe's render reaches the cameras and the cube processing above the probes: the
// camera class installs these at its start and takes them away at its clean-up
// (Runtime/Camera/ReflectionProbeHooks.h). Without them a realtime render draws nothing, converts
// nothing and renders one bounce, as a build without cameras would.
//
// Threads: main thread.
#include <cstdint>

class ReflectionProbe;
class RenderTexture;

struct ReflectionProbeRenderHooks
{
    // Draws the faces of the mask (bit i = face i) of a cube probe's target from the probe's place,
    // with its clip planes, clear, background, culling mask and shadow distance.
    void (*renderFaces)(const ReflectionProbe& probe, RenderTexture& target, uint32_t faceMask) = nullptr;
    // The convolution of the target's first level (rest: the levels after it, completing the glossy
    // chain), ping-ponging through the partner.
    void (*convolve)(RenderTexture& target, RenderTexture& partner, bool rest) = nullptr;
    // The source into every level of the destination.
    void (*copy)(RenderTexture& source, RenderTexture& destination) = nullptr;
    // How many times a full refresh renders the probe (the scene's reflection bounces).
    int32_t (*reflectionBounces)() = nullptr;
    // Releases what the renders keep between them (the cube processing's materials).
    void (*cleanup)() = nullptr;
};
ReflectionProbeRenderHooks& GetReflectionProbeRenderHooks();
