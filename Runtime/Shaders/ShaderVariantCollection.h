#pragma once
// ShaderVariantCollection (class ID 200): the shader variants a project warms at start, so the device
// has compiled their programs before the first real frame. Each listed shader holds variant entries
// of a keyword set (names, space separated) and a pass type; warming applies every pass of that light
// mode with the keywords and draws one degenerate triangle with it. A collection warms once per load
// unless forced.
//
// Threads: main thread (the warm-up draws on the main-thread device).
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class Shader;

class ShaderVariantCollection final : public NamedObject
{
    QUARN_DECLARE_OBJECT(ShaderVariantCollection, NamedObject)
    // NamedObject's fields, then "m_Shaders": per shader ("first") its "second.variants" of
    // "keywords" (string) and "passType" (int).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kMaxPassType = 14;

    struct VariantEntry
    {
        core::string keywords;
        int32_t passType = 0;

        static const char* GetTypeString() { return "VariantInfo"; }
        static constexpr bool kMayHoldReferences = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(keywords, "keywords");
            transfer.Align();
            transfer.Transfer(passType, "passType");
        }
    };
    struct ShaderEntry
    {
        PPtr<Shader> shader;
        dynamic_array<VariantEntry> variants{kMemShader};

        static const char* GetTypeString() { return "ShaderInfo"; }
        static constexpr bool kMayHoldReferences = true;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(shader, "first");
            if constexpr (!TransferFunction::IsRemapping())
                transfer.Transfer(variants, "variants");
        }
    };

    ShaderVariantCollection(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // Adds the variant under its shader (the shader's entry made at its place in instance-ID order).
    void Add(PPtr<Shader> shader, const char* keywords, int32_t passType);
    void Clear();
    const dynamic_array<ShaderEntry>& GetShaders() const { return m_Shaders; }
    int32_t GetVariantCount() const;

    // Draws every listed variant once on the graphics device (an instancing variant with its batch's
    // instance counts: 32, 64, ... up to the batch); an already warm collection does nothing unless
    // forced.
    void WarmUp(bool force = false);
    void WarmUp(GfxDevice& device, bool force);
    bool IsWarmedUp() const { return m_WarmedUp; }

protected:
    ~ShaderVariantCollection() override = default;

private:
    dynamic_array<ShaderEntry> m_Shaders{kMemShader};
    bool m_WarmedUp = false;
};
