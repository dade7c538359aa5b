#pragma once
// What scripts ask of a renderer beyond its stored values: its own copy of a material and its
// property block.
//
// Threads: main thread.
#include <cstdint>

class Material;
class Renderer;
class ShaderPropertySheet;

namespace RendererScripting
{
// The renderer's own material for the slot: the slot's material when this renderer already owns it,
// else a new copy of it named with " (Instance)" appended (of an empty default material when the
// slot is empty or missing), which then takes the slot's place. Every later call returns that copy.
Material* GetMaterial(Renderer& renderer, int32_t index = 0);
// The renderer-wide shader property overrides become the block's values; null (no block, or one
// whose native sheet is gone) clears them.
void SetPropertyBlock(Renderer& renderer, ShaderPropertySheet* block);
} // namespace RendererScripting
