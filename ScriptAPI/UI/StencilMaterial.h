#pragma once
// The stencil variants of materials that masks and the graphics under them render with, shared through
// one class-wide cache: a variant is identified by its base material and six stencil settings (reference,
// operation, comparison, read and write masks, colour write mask), counted per holder and destroyed when
// its last holder removes it. A base material whose shader lacks one of the stencil properties is used
// as it is, with a warning. Main thread, without locking.
#include "ScriptAPI/Core/Material.h"

#include <cstdint>
#include <vector>

namespace QuarnEngine::Rendering
{
// The engine's stencil operations, comparisons and colour write masks, by their render-state codes.
enum class StencilOp : int32_t
{
    Keep = 0,
    Zero = 1,
    Replace = 2,
    IncrementSaturate = 3,
    DecrementSaturate = 4,
    Invert = 5,
    IncrementWrap = 6,
    DecrementWrap = 7,
};
enum class CompareFunction : int32_t
{
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};
enum class ColorWriteMask : int32_t
{
    Alpha = 1,
    Blue = 2,
    Green = 4,
    Red = 8,
    All = 15,
};
} // namespace QuarnEngine::Rendering

namespace QuarnEngine::UI
{
class StencilMaterial : public System::Object
{
    SCRIPT_CLASS(StencilMaterial, System::Object)

public:
    // Kept for old callers: always none.
    static ScriptRuntime::Ref<Material> Add(ScriptRuntime::Ref<Material> baseMat, int32_t stencilID);
    // Read and write masks 255.
    static ScriptRuntime::Ref<Material> Add(ScriptRuntime::Ref<Material> baseMat, int32_t stencilID, Rendering::StencilOp operation,
                                            Rendering::CompareFunction compareFunction, Rendering::ColorWriteMask colorWriteMask);
    // The base itself without a base, or for a reference of 0 or less with every colour written, or when
    // its shader lacks a stencil property; otherwise the cached variant, counted once more.
    static ScriptRuntime::Ref<Material> Add(ScriptRuntime::Ref<Material> baseMat, int32_t stencilID, Rendering::StencilOp operation,
                                            Rendering::CompareFunction compareFunction, Rendering::ColorWriteMask colorWriteMask,
                                            int32_t readMask, int32_t writeMask);
    // One holder fewer; the variant is destroyed with its last. A material not in the cache is ignored.
    static void Remove(ScriptRuntime::Ref<Material> customMat);
    // Destroys every variant, whoever still holds it.
    static void ClearAll();

    // Test view: the number of cached variants, and a variant's holders (0 when not cached).
    SCRIPT_HIDDEN static int32_t EntryCount();
    SCRIPT_HIDDEN static int32_t HolderCount(const ScriptRuntime::Ref<Material>& customMat);

private:
    struct Entry
    {
        ScriptRuntime::Ref<Material> baseMat;
        ScriptRuntime::Ref<Material> customMat;
        int32_t count = 0;
        int32_t stencilId = 0;
        Rendering::StencilOp operation = Rendering::StencilOp::Keep;
        Rendering::CompareFunction compareFunction = Rendering::CompareFunction::Always;
        int32_t readMask = 0;
        int32_t writeMask = 0;
        bool useAlphaClip = false;
        Rendering::ColorWriteMask colorMask = static_cast<Rendering::ColorWriteMask>(0);
    };
    // Never destroyed: variants may be removed until the process ends.
    SCRIPT_HIDDEN static std::vector<Entry>& Entries();
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::Rendering::StencilOp)
SCRIPT_ENUM(QuarnEngine::Rendering::CompareFunction)
SCRIPT_ENUM(QuarnEngine::Rendering::ColorWriteMask)
