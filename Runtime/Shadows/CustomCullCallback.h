#pragma once
// The scene culling's optional per-block filter, run after the built-in tests: it may shrink the index
// list (size in/out). Apart from the culling so that records which only carry a filter (the shadow
// culling context) need nothing else of it.
#include <cstdint>

struct AABB;
struct SceneNode;

using CustomCullCallback = void (*)(const SceneNode* nodes, const AABB* bounds, int32_t* indices, int32_t& size,
                                    void* userData);
