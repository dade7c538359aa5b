#pragma once
// The animation bindings of renderers: material slots as object references ("m_Materials.Array.data[N]",
// kind 21), material properties through the renderer's own overrides ("material._Name", or
// "material._Name.c" with c one of x y z w or, for a colour, r g b a; kind 22), "m_ReceiveShadows" and
// "m_SortingOrder" (kind 26); a sprite renderer's "m_Sprite" (kind 23); the line (kind 29) and trail
// (kind 30) width "m_Parameters.widthMultiplier", written into the renderer's own copy of shared
// parameters. Each is registered from its class's initialisation when an animation module exists.
// Threads: main thread.
#include "Runtime/BaseClasses/AnimationBinding.h"

#include <cstdint>
#include <vector>

namespace RendererAnimationBindings
{
constexpr int32_t kMaterialSlotsKind = 21;
constexpr int32_t kMaterialPropertiesKind = 22;
constexpr int32_t kGenericPropertiesKind = 26;
constexpr int32_t kSpriteKind = 23;
constexpr int32_t kLineWidthKind = 29;
constexpr int32_t kTrailWidthKind = 30;

// Kinds of a material-property attribute (bits 30-31).
enum class MaterialPropertyKind : uint32_t
{
    VectorComponent = 0,
    ColorComponent = 1,
    Float = 2,
};

// The material slot of a path; false for a float curve, a path of another form and slot -1.
bool ParseMaterialSlotPath(const char* path, bool referenceCurve, int32_t& slot);
// The stored attribute of a material-property path: bits 0-27 the low 28 bits of the name's CRC-32,
// bits 28-29 the component, bits 30-31 the kind; false for reference curves and malformed paths.
bool ParseMaterialPropertyPath(const char* path, bool referenceCurve, uint32_t& attribute);

class MaterialSlotBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(Object&, int32_t) const override { return 0.0f; }
    void SetFloatValue(Object&, int32_t, float) const override {}
    // A slot past the renderer's material count is left alone (reads none).
    void SetReferenceValue(Object& target, int32_t boundIndex, int32_t instanceID) const override;
    int32_t GetReferenceValue(Object& target, int32_t boundIndex) const override;
    int32_t FindAttribute(const char* attribute, bool referenceCurve) const override;
    const char* GetValueType(int32_t boundIndex) const override;
};

class MaterialPropertyBinding final : public IAnimationBinding
{
public:
    // The renderer's own overrides first, then the first of its materials that has the property; 0
    // when none has it.
    float GetFloatValue(Object& target, int32_t boundIndex) const override;
    // Into the renderer's own overrides (made when missing; a sheet a render node holds is copied
    // first); a colour component is converted in linear colour space, its alpha never.
    void SetFloatValue(Object& target, int32_t boundIndex, float value) const override;
    // Bound indices are entries of this binding's table of bound properties, so they are never
    // negative whatever the attribute's bits.
    int32_t FindAttribute(const char* attribute, bool referenceCurve) const override;
    const char* GetValueType(int32_t boundIndex) const override;

private:
    struct Bound
    {
        int32_t propertyID;
        uint32_t component;
        MaterialPropertyKind kind;
    };
    mutable std::vector<Bound> m_Bound;
};

// "m_Sprite" of a sprite renderer, object-reference curves only; setting the sprite it has changes nothing.
class SpriteBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(Object&, int32_t) const override { return 0.0f; }
    void SetFloatValue(Object&, int32_t, float) const override {}
    void SetReferenceValue(Object& target, int32_t boundIndex, int32_t instanceID) const override;
    int32_t GetReferenceValue(Object& target, int32_t boundIndex) const override;
    int32_t FindAttribute(const char* attribute, bool referenceCurve) const override;
    const char* GetValueType(int32_t boundIndex) const override;
};

using GenericBinding = GenericPropertyBinding<16>;
// The generic binding with "m_ReceiveShadows" (set when |value| > 0.001) and "m_SortingOrder"
// (rounded half up, truncated to 16 bits).
GenericBinding* CreateGenericBinding();

// "m_Parameters.widthMultiplier" of a line renderer, and of a trail renderer.
GenericBinding* CreateLineWidthBinding();
GenericBinding* CreateTrailWidthBinding();

// With an animation module: makes the three bindings and registers them. Without: nothing.
void Create();
void Destroy();
// The same for the sprite, line-width and trail-width bindings, one class each.
void CreateSpriteBinding();
void DestroySpriteBinding();
void CreateLineWidthBindingForClass();
void DestroyLineWidthBindingForClass();
void CreateTrailWidthBindingForClass();
void DestroyTrailWidthBindingForClass();
} // namespace RendererAnimationBindings
