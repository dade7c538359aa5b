/*
 * Hands out copies of a base material set up with stencil values, so equal requests share one
 * copy. The full Add returns the base when no variant applies, then looks for an entry matching in
 * all its settings, and only then makes, fills and stores a new one. Its other overload with
 * stencil settings ends in it. The count in an entry is what joins Add and Remove: each Add that
 * returned a variant needs one Remove, or the copy stays cached until ClearAll. All methods reach
 * the entries through Entries.
 */
#include "ScriptAPI/UI/StencilMaterial.h"

#include "Modules/UI/UIShaderNames.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
Ref<System::String> Utf8(const std::string& text)
{
    return System::String::FromUtf8(text.c_str());
}

std::string NameOf(const Ref<Material>& material)
{
    Ref<System::String> name = material->get_name();
    return name.IsNull() ? std::string() : name->ToUtf8();
}

// The six stencil properties in the order they are checked.
constexpr const char* kStencilProperties[] = {
    UIShaderNames::kStencilReference, UIShaderNames::kStencilOperation, UIShaderNames::kStencilComparison,
    UIShaderNames::kStencilReadMask,  UIShaderNames::kStencilWriteMask, UIShaderNames::kColorMask,
};
} // namespace

std::vector<StencilMaterial::Entry>& StencilMaterial::Entries()
{
    static std::vector<Entry>* const s_Entries = new std::vector<Entry>();
    return *s_Entries;
}

Ref<Material> StencilMaterial::Add(Ref<Material> baseMat, int32_t stencilID)
{
    return nullptr;
}

// Full eight-bit masks: 255 lets the comparison read, and the operation write, each of the eight
// stencil bits.
Ref<Material> StencilMaterial::Add(Ref<Material> baseMat, int32_t stencilID, Rendering::StencilOp operation,
                                   Rendering::CompareFunction compareFunction, Rendering::ColorWriteMask colorWriteMask)
{
    return Add(baseMat, stencilID, operation, compareFunction, colorWriteMask, 255, 255);
}

Ref<Material> StencilMaterial::Add(Ref<Material> baseMat, int32_t stencilID, Rendering::StencilOp operation,
                                   Rendering::CompareFunction compareFunction, Rendering::ColorWriteMask colorWriteMask,
                                   int32_t readMask, int32_t writeMask)
{
    // A reference of 0 alone is not enough to skip the variant: with a colour mask of 0 it still
    // gets one, since the base would write colour. The settings are tested before the base, but a
    // null base comes back as null either way.
    if ((stencilID <= 0 && colorWriteMask == Rendering::ColorWriteMask::All) || !baseMat)
        return baseMat;
    // Checked before the cache is touched, so a refused base leaves no entry and no half-set copy
    // behind.
    for (const char* property : kStencilProperties)
        if (!baseMat->HasProperty(Utf8(property)))
        {
            Debug::LogWarning(Utf8("Material \"" + NameOf(baseMat) + "\" has no \"" + property +
                                   "\" property: it is drawn without stencil masking"),
                              Ref<QuarnEngine::Object>(baseMat.Get()));
            return baseMat;
        }

    std::vector<Entry>& entries = Entries();
    // The alpha clip flag is not compared, as it follows from the operation and write mask that
    // are. Two requests that differ in read mask alone, 255 and 1, get two variants.
    for (Entry& entry : entries)
        if (QuarnEngine::Object::op_Equality(entry.baseMat, baseMat) && entry.stencilId == stencilID &&
            entry.operation == operation && entry.compareFunction == compareFunction && entry.readMask == readMask &&
            entry.writeMask == writeMask && entry.colorMask == colorWriteMask)
        {
            ++entry.count;
            return entry.customMat;
        }

    Entry entry;
    entry.count = 1;
    entry.baseMat = baseMat;
    entry.customMat = ScriptRuntime::New<Material>(baseMat);
    entry.customMat->set_hideFlags(HideFlags::HideAndDontSave);
    entry.stencilId = stencilID;
    entry.operation = operation;
    entry.compareFunction = compareFunction;
    entry.readMask = readMask;
    entry.writeMask = writeMask;
    entry.colorMask = colorWriteMask;
    // Clipping goes with writing to the stencil: Replace with write mask 255 turns it on, Keep or
    // a write mask of 0 turns it off.
    entry.useAlphaClip = operation != Rendering::StencilOp::Keep && writeMask > 0;

    const Ref<Material>& custom = entry.customMat;
    // The name spells out the key for debugging. Reference 1, Replace, Always, both masks 255 and
    // all colours on a base called Panel give "Stencil Id:1, Op:2, Comp:8, WriteMask:255,
    // ReadMask:255, ColorMask:15, AlphaClip:1 (Panel)".
    custom->set_name(Utf8("Stencil Id:" + std::to_string(stencilID) + ", Op:" + std::to_string(static_cast<int32_t>(operation)) +
                          ", Comp:" + std::to_string(static_cast<int32_t>(compareFunction)) + ", WriteMask:" +
                          std::to_string(writeMask) + ", ReadMask:" + std::to_string(readMask) + ", ColorMask:" +
                          std::to_string(static_cast<int32_t>(colorWriteMask)) + ", AlphaClip:" +
                          (entry.useAlphaClip ? "1" : "0") + " (" + NameOf(baseMat) + ")"));
    custom->SetFloat(Utf8(UIShaderNames::kStencilReference), static_cast<float>(stencilID));
    custom->SetFloat(Utf8(UIShaderNames::kStencilOperation), static_cast<float>(operation));
    custom->SetFloat(Utf8(UIShaderNames::kStencilComparison), static_cast<float>(compareFunction));
    custom->SetFloat(Utf8(UIShaderNames::kStencilReadMask), static_cast<float>(readMask));
    custom->SetFloat(Utf8(UIShaderNames::kStencilWriteMask), static_cast<float>(writeMask));
    custom->SetFloat(Utf8(UIShaderNames::kColorMask), static_cast<float>(colorWriteMask));
    custom->SetFloat(Utf8(UIShaderNames::kAlphaClip), entry.useAlphaClip ? 1.0f : 0.0f);
    if (entry.useAlphaClip)
        custom->EnableKeyword(Utf8(UIShaderNames::kAlphaClipKeyword));
    else
        custom->DisableKeyword(Utf8(UIShaderNames::kAlphaClipKeyword));

    entries.push_back(entry);
    return custom;
}

void StencilMaterial::Remove(Ref<Material> customMat)
{
    if (!customMat)
        return;
    std::vector<Entry>& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (!QuarnEngine::Object::op_Equality(entries[i].customMat, customMat))
            continue;
        // With two holders the first Remove leaves a count of 1 and the variant alive; the second
        // brings 0 and destroys it. The material is destroyed before the erase, which drops the
        // entry's reference to it.
        if (--entries[i].count == 0)
        {
            QuarnEngine::Object::DestroyImmediate(entries[i].customMat);
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // One call gives up one holder. Leaving here also keeps the loop from going on with an
        // index that the erase has shifted.
        return;
    }
}

// Counts are dropped too, so a Remove that a former holder makes afterwards finds no entry for its
// material and changes nothing.
void StencilMaterial::ClearAll()
{
    std::vector<Entry>& entries = Entries();
    for (Entry& entry : entries)
        QuarnEngine::Object::DestroyImmediate(entry.customMat);
    entries.clear();
}

int32_t StencilMaterial::EntryCount()
{
    return static_cast<int32_t>(Entries().size());
}

// Compares the references themselves, where Remove goes through op_Equality.
int32_t StencilMaterial::HolderCount(const Ref<Material>& customMat)
{
    for (const Entry& entry : Entries())
        if (entry.customMat.Get() == customMat.Get())
            return entry.count;
    return 0;
}
} // namespace QuarnEngine::UI
