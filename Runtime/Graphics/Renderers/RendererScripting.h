#pragma once
// What scripts ask of a renderer beyond its stored values: its own copy of a material.
//
// Threads: main thread.
#include <cstdint>

class Material;
class Renderer;

namespace RendererScripting
{
// The renderer's own material for the slot: the slot's material when this renderer already owns it,
// else a new copy of it named with " (Instance)" appended (of an empty default material when the
// slot is empty or missing), which then takes the slot's place. Every later call returns that copy.
Material* GetMaterial(Renderer& renderer, int32_t index = 0);
} // namespace RendererScripting
