#pragma once
// What modules that do not know the sprite classes learn of a game object's sprite renderer: its
// tiling property (how it slices or tiles its sprite), its sprite's physics outline, and the outline
// of a sliced or tiled sprite generated from a source outline. Colliders follow the drawn sprite
// through it. Threads: main thread, except the generator, which runs on the thread that calls it.
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Geometry/SpriteTilingProperty.h"

class GameObject;
struct TypeRecord;
namespace Quarn
{
class Component;
}

// The mode colliders ask the tiled-outline generator for, and the weld tolerance they give it.
constexpr int32_t kTilingShapeModeCollider = 3;
constexpr float kTilingShapeTolerance = 0.0025f;

// What the sprite side installs: the class that counts as "sprite renderer" (the first component derived
// from it is the game object's) and the functions that answer.
struct SpriteRendererSource
{
    const TypeRecord* spriteRendererType = nullptr;
    // The renderer's current tiling property.
    void (*getTilingProperty)(Quarn::Component& spriteRenderer, SpriteTilingProperty& out) = nullptr;
    // The renderer's sprite's physics outline (its own physics shape, else traced from its texture);
    // false when the sprite does not resolve.
    bool (*getSpriteOutline)(Quarn::Component& spriteRenderer, Polygon2D& out) = nullptr;
    // The outline of the sprite drawn as the property says, from the source outline; false when it
    // cannot be generated.
    bool (*generateTiledOutline)(const SpriteTilingProperty& property, int32_t mode, const Polygon2D& source,
                                 float tolerance, Polygon2D& out) = nullptr;
};

// The source stays owned by the caller; null removes it. Without an installed source no game object has a
// sprite renderer and no tiled outline is generated.
void SetSpriteRendererSource(const SpriteRendererSource* source);
const SpriteRendererSource* GetSpriteRendererSource();

// The game object's sprite renderer; null without one or without a source.
Quarn::Component* FindSpriteRenderer(const GameObject& gameObject);
// The renderer's tiling property; false (out untouched) without a sprite renderer.
bool GetSpriteRendererTilingProperty(const GameObject& gameObject, SpriteTilingProperty& out);
// The sprite renderer's sprite outline; false without a renderer, a resolving sprite or an answer.
bool GetSpriteRendererOutline(const GameObject& gameObject, Polygon2D& out);
// Whether a generator is installed.
bool HasTiledOutlineGenerator();
// The installed generator's answer; false without one.
bool GenerateTiledOutline(const SpriteTilingProperty& property, int32_t mode, const Polygon2D& source,
                          float tolerance, Polygon2D& out);
