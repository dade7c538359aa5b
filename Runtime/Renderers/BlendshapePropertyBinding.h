#pragma once
// The animation binding of skinned renderers' blend-shape weights (binding kind 20): a curve attribute
// "blendShape.<channel name>" binds, on each target, to the first channel of the renderer's mesh with
// that name; values go through the renderer's weight setters; the serialized path of channel N is
// "m_BlendShapeWeights.Array.data[N]". Registered from the skinned renderer's class initialisation
// while an animation module exists. Threads: main thread.
#include "Runtime/BaseClasses/AnimationBinding.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BlendshapePropertyBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingKind = 20;
    static constexpr const char* kAttributePrefix = "blendShape.";
    static constexpr const char* kPropertyPathPrefix = "m_BlendShapeWeights.Array.data[";

    // The attribute of a path: CRC-32 of the channel name after the exact prefix, with its top bit
    // cleared so every parsed attribute is a valid (non-negative) result; false for reference curves and
    // other paths.
    static bool ParseAttribute(const char* path, bool referenceCurve, int32_t& attribute);
    static int32_t AttributeOfName(const char* name);

    float GetFloatValue(Object& target, int32_t boundIndex) const override;
    void SetFloatValue(Object& target, int32_t boundIndex, float value) const override;
    int32_t FindAttribute(const char* attribute, bool referenceCurve) const override;
    // The first channel of the target renderer's mesh whose name gives the attribute; -1 without one.
    int32_t BindToTarget(Object& target, int32_t found) const override;
    const char* GetValueType(int32_t boundIndex) const override { return boundIndex >= 0 ? "float" : nullptr; }
    const char* GetSerializedPropertyPath(int32_t boundIndex) const override;
    core::string GetAttributeFromSerializedPath(Object& target, const char* path) const override;

    // Made and registered when a module exists; unregistered and freed at clean-up.
    static void Register();
    static void Unregister();

private:
    // The paths handed out, one per channel index asked for.
    mutable dynamic_array<core::string> m_Paths;
};
