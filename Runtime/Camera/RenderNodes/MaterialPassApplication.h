#pragma once
// The link from drawing to the materials: each render node's material slot is drawn with the
// active subshader's first pass of the slot's material snapshot and the shared pass context, and a
// material's saved textures bind through the textures' own binding facts.
//
// Threads: installed and removed on the main thread at graphics start-up and shutdown; the pass
// application runs on the thread that draws.
#include <cstdint>

class GfxDevice;
struct RenderNode;

// The render-node pass applier: false (the slot is skipped) without a snapshot, a shader form or a
// pass, or when the pass may not draw.
bool ApplyRenderNodeMaterialPass(GfxDevice& device, const RenderNode& node, int32_t materialSlot, void* userData);
// Installs the pass applier and the saved-texture resolver; false removes both.
void InstallMaterialPassApplication(bool install);
