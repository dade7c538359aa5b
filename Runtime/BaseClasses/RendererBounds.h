#pragma once
// Bounds of a game object's renderer for modules that do not know the renderer classes (colliders sizing themselves to
// the visible geometry, graphics code wanting world bounds).
//
// The renderer classes are reached through a small seam: the renderer side installs the class that counts as "renderer"
// (the first component derived from it is the game object's renderer) and a function that brings a renderer's transform
// information up to date and reads it. Without an installed source no game object has a renderer.
//
// Threads: main thread.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"

class GameObject;
struct TypeRecord;
namespace Quarn
{
class Component;
}

struct RendererBoundsSource
{
    const TypeRecord* rendererType = nullptr;
    // Updates and reads the renderer's local-to-world matrix, local bounds and world bounds.
    void (*getTransformInfo)(Quarn::Component& renderer, Matrix4x4f& localToWorld, AABB& localBounds,
                             AABB& worldBounds) = nullptr;
};

// The source stays owned by the caller; null removes it.
void SetRendererBoundsSource(const RendererBoundsSource* source);
const RendererBoundsSource* GetRendererBoundsSource();

// The game object's renderer's bounds in its transform's local space; false and the zero box
// without a renderer or when the renderer's local bounds have zero extents.
bool GetRendererLocalBounds(const GameObject& gameObject, AABB& out);
bool GetRendererLocalBoundsOf(Quarn::Component* renderer, AABB& out);
// The renderer's world bounds, the zero box without a renderer.
AABB GetRendererWorldBoundsOrZero(Quarn::Component* renderer);
