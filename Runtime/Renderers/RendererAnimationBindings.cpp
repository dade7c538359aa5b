/*
 * Lets animation curves read and write renderer state. A binding's FindAttribute turns a curve's
 * path into a small bound index, or -1 for a path it does not take, and the get and set calls then
 * work from that index without looking at the path again. Material slots and sprites travel as
 * instance IDs, material properties, flags and widths as floats. The static pointers own the
 * registered bindings: a filled pointer blocks a second creation, and destruction takes the
 * binding out of the animation module before deleting it.
 */
#include "Runtime/Renderers/RendererAnimationBindings.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Renderers/TrailRenderer/TrailRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/CRC32.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace RendererAnimationBindingsCpp
{
using namespace RendererAnimationBindings;

// Ends with the opening bracket, so the slot number starts at the first character after the
// prefix.
constexpr const char* kMaterialSlotPrefix = "m_Materials.Array.data[";
constexpr const char* kMaterialPropertyPrefix = "material.";
// Clears bits 28 to 31 of the name's hash, which leaves two bits for the component and two for the
// kind to be or-ed in without a clash.
constexpr uint32_t kKeyMask = 0x0FFFFFFFu;
constexpr uint32_t kComponentShift = 28;
constexpr uint32_t kKindShift = 30;

MaterialSlotBinding* s_Slots = nullptr;
MaterialPropertyBinding* s_Properties = nullptr;
GenericBinding* s_Generic = nullptr;
SpriteBinding* s_Sprite = nullptr;
// Line and trail share a binding type and a path, yet need two objects, because each one is
// registered with its own getter and setter.
GenericBinding* s_LineWidth = nullptr;
GenericBinding* s_TrailWidth = nullptr;
constexpr const char* kSpritePath = "m_Sprite";
constexpr const char* kWidthPath = "m_Parameters.widthMultiplier";

// The cast is unchecked: the target has to be a LineRenderer, which holds because the binding is
// registered for that type.
float GetLineWidth(Object& target)
{
    return static_cast<LineRenderer&>(target).GetParameters().widthMultiplier;
}

// The write goes through the writable parameters, not the ones the getter reads, so that
// parameters shared with others are not changed in place.
void SetLineWidth(Object& target, float value)
{
    static_cast<LineRenderer&>(target).GetWritableParameters().widthMultiplier = value;
}

float GetTrailWidth(Object& target)
{
    return static_cast<TrailRenderer&>(target).GetParameters().widthMultiplier;
}

void SetTrailWidth(Object& target, float value)
{
    static_cast<TrailRenderer&>(target).GetWritableParameters().widthMultiplier = value;
}

// Makes one class's binding and registers it; nothing without a module or when it exists.
template <class Binding, class Make>
void RegisterOne(Binding*& slot, const TypeRecord* type, int32_t kind, Make make)
{
    // With no module the slot stays null, so a later call can still make the binding.
    IAnimationModule* module = GetAnimationModule();
    if (module == nullptr || slot != nullptr)
        return;
    slot = make();
    module->RegisterBinding(type, kind, slot);
}

// Works in the reverse order of RegisterOne: the module lets go of the kind first, then the
// binding is deleted, so the module is not left with a pointer to freed memory. When the module is
// already gone the binding is still deleted.
template <class Binding> void UnregisterOne(Binding*& slot, int32_t kind)
{
    if (slot == nullptr)
        return;
    if (IAnimationModule* module = GetAnimationModule())
        module->UnregisterBinding(kind);
    QUARN_DELETE(slot, kMemAnimation);
    // The null lets RegisterOne make the binding again and turns a second unregistering into a
    // no-op.
    slot = nullptr;
}

Renderer& AsRenderer(Object& target)
{
    return static_cast<Renderer&>(target);
}

// Searches in slot order, so when several materials have the property the lowest slot decides.
// Slots whose reference does not resolve are skipped, and null means that no material has it.
Material* FirstMaterialWith(Renderer& renderer, int32_t propertyID)
{
    for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    {
        Material* material = renderer.GetMaterial(slot).Resolve();
        if (material != nullptr && material->HasProperty(propertyID))
            return material;
    }
    return nullptr;
}

// The name and attribute bits of a material-property path.
bool ParseProperty(const char* path, bool referenceCurve, std::string& name, uint32_t& bits)
{
    const size_t prefix = std::strlen(kMaterialPropertyPrefix);
    // The strncmp runs only after the null test, and reference curves are refused because a
    // material property is a number.
    if (referenceCurve || path == nullptr || std::strncmp(path, kMaterialPropertyPrefix, prefix) != 0)
        return false;
    const std::string rest(path + prefix);
    const size_t dot = rest.find('.');
    // No dot means a plain float property: "material._Cutoff" gives the name "_Cutoff" and the
    // bits 2 << 30, which is 0x80000000.
    if (dot == std::string::npos)
    {
        name = rest;
        bits = static_cast<uint32_t>(MaterialPropertyKind::Float) << kKindShift;
        return true;
    }
    // Exactly one character may follow the first dot. "_Color.g" has its dot at 6 and a size of 8,
    // so 6 + 2 matches; "_Color.gb" has a size of 9 and is refused.
    if (dot + 2 != rest.size())
        return false;
    static const char kVector[] = "xyzw";
    static const char kColor[] = "rgba";
    const char letter = rest[dot + 1];
    const char* inVector = std::strchr(kVector, letter);
    const char* inColor = std::strchr(kColor, letter);
    // strchr also finds the terminating zero of its string, so a zero letter has to be refused by
    // its own test.
    if (letter == '\0' || (inVector == nullptr && inColor == nullptr))
        return false;
    name = rest.substr(0, dot);
    // The two letter sets share no letter, so at most one pointer is set and the offset in its set
    // is the component: "g" gives 1, "z" gives 2.
    const uint32_t component = static_cast<uint32_t>(inColor != nullptr ? inColor - kColor : inVector - kVector);
    const MaterialPropertyKind kind =
        inColor != nullptr ? MaterialPropertyKind::ColorComponent : MaterialPropertyKind::VectorComponent;
    // For "_Color.g" this is 1 << 28 | 1 << 30, or 0x50000000; for "_Offset.z" it is 2 << 28 | 0
    // << 30, or 0x20000000.
    bits = component << kComponentShift | static_cast<uint32_t>(kind) << kKindShift;
    return true;
}

float GetReceiveShadows(Object& target)
{
    return AsRenderer(target).GetReceiveShadows() ? 1.0f : 0.0f;
}

// Curves carry only floats, so the flag is a threshold on the magnitude: -1 switches shadows on,
// while 0.0005 and NaN switch them off.
void SetReceiveShadows(Object& target, float value)
{
    AsRenderer(target).SetReceiveShadows(std::fabs(value) > 0.001f);
}

float GetSortingOrder(Object& target)
{
    return static_cast<float>(AsRenderer(target).GetSortingOrder());
}

void SetSortingOrder(Object& target, float value)
{
    // Adding 0.5 and taking the floor sends 2.5 to 3 and -2.5 to -2. The sum is made in double so
    // that the added half is not lost on large floats.
    const int64_t rounded = static_cast<int64_t>(std::floor(static_cast<double>(value) + 0.5));
    // Values outside the 16-bit range wrap and are not clamped: 40000 becomes -25536.
    AsRenderer(target).SetSortingOrder(static_cast<int16_t>(static_cast<uint16_t>(rounded & 0xFFFF)));
}
} // namespace RendererAnimationBindingsCpp

namespace RendererAnimationBindings
{
using namespace RendererAnimationBindingsCpp;

// "m_Materials.Array.data[3]" with a reference curve gives slot 3; strtol stops by itself at the
// closing bracket. The slot is written only on success.
bool ParseMaterialSlotPath(const char* path, bool referenceCurve, int32_t& slot)
{
    if (path == nullptr || std::strncmp(path, kMaterialSlotPrefix, std::strlen(kMaterialSlotPrefix)) != 0 ||
        std::strchr(path, ']') == nullptr)
        return false;
    const long value = std::strtol(std::strchr(path, '[') + 1, nullptr, 10);
    // A slot of -1 could not be told from the "not found" result of FindAttribute, so it is
    // refused here.
    if (!referenceCurve || value == -1)
        return false;
    slot = static_cast<int32_t>(value);
    return true;
}

bool ParseMaterialPropertyPath(const char* path, bool referenceCurve, uint32_t& attribute)
{
    std::string name;
    uint32_t bits = 0;
    if (!ParseProperty(path, referenceCurve, name, bits))
        return false;
    FastPropertyName::ToID(name.c_str());
    // The hash is cut to 28 bits before the component and kind go on top, so x and y of one
    // property differ only in bits 28 and 29.
    attribute = (ComputeCRC32(name.data(), name.size()) & kKeyMask) | bits;
    return true;
}

// The material count is checked at each write, since it can differ from one target to the next and
// the bound index is simply the number in the path.
void MaterialSlotBinding::SetReferenceValue(Object& target, int32_t boundIndex, int32_t instanceID) const
{
    Renderer& renderer = AsRenderer(target);
    if (boundIndex >= 0 && boundIndex < renderer.GetMaterialCount())
        renderer.SetMaterial(PPtr<Material>(instanceID), boundIndex);
}

int32_t MaterialSlotBinding::GetReferenceValue(Object& target, int32_t boundIndex) const
{
    Renderer& renderer = AsRenderer(target);
    return boundIndex >= 0 && boundIndex < renderer.GetMaterialCount() ? renderer.GetMaterialInstanceID(boundIndex) : 0;
}

// The slot number itself is the bound index; this binding keeps no table.
int32_t MaterialSlotBinding::FindAttribute(const char* attribute, bool referenceCurve) const
{
    int32_t slot = -1;
    return ParseMaterialSlotPath(attribute, referenceCurve, slot) ? slot : -1;
}

const char* MaterialSlotBinding::GetValueType(int32_t boundIndex) const
{
    return boundIndex >= 0 ? "PPtr<Material>" : nullptr;
}

float MaterialPropertyBinding::GetFloatValue(Object& target, int32_t boundIndex) const
{
    // Bound indices come from FindAttribute and are checked against the table, so an unknown one
    // reads 0.
    if (boundIndex < 0 || static_cast<size_t>(boundIndex) >= m_Bound.size())
        return 0.0f;
    const Bound& bound = m_Bound[boundIndex];
    Renderer& renderer = AsRenderer(target);
    const bool isFloat = bound.kind == MaterialPropertyKind::Float;
    // An override wins over the materials, but only when the sheet holds the property in the bound
    // form, float or vector; otherwise the search goes on to the materials.
    if (const ShaderPropertySheet* sheet = renderer.GetCustomProperties())
    {
        const int32_t index =
            sheet->FindPropertyIndex(bound.propertyID, isFloat ? ShaderPropertyKind::Float : ShaderPropertyKind::Vector);
        if (index >= 0)
            return isFloat ? sheet->GetFloat(index) : sheet->GetVector(index)[static_cast<int>(bound.component)];
    }
    if (Material* material = FirstMaterialWith(renderer, bound.propertyID))
        return isFloat ? material->GetFloat(bound.propertyID)
                       : material->GetVector(bound.propertyID)[static_cast<int>(bound.component)];
    return 0.0f;
}

void MaterialPropertyBinding::SetFloatValue(Object& target, int32_t boundIndex, float value) const
{
    if (boundIndex < 0 || static_cast<size_t>(boundIndex) >= m_Bound.size())
        return;
    const Bound& bound = m_Bound[boundIndex];
    Renderer& renderer = AsRenderer(target);
    // A vector new to the overrides starts from the first material's value of it.
    Vector4f start(0.0f, 0.0f, 0.0f, 0.0f);
    // A float has no other components to keep, so it needs no start value. For a vector, animating
    // only x of a material's (1, 2, 3, 4) has to leave 2, 3 and 4 in the override.
    if (bound.kind != MaterialPropertyKind::Float)
        if (Material* material = FirstMaterialWith(renderer, bound.propertyID))
            start = material->GetVector(bound.propertyID);
    ShaderPropertySheet& sheet = renderer.GetWritableCustomProperties();
    const int component = static_cast<int>(bound.component);
    switch (bound.kind)
    {
    case MaterialPropertyKind::VectorComponent:
        sheet.SetVectorComponent(bound.propertyID, component, start, 0, value);
        break;
    case MaterialPropertyKind::ColorComponent:
        // Differs from the vector case only in the colour flag, which tells the sheet to treat the
        // value as a colour.
        sheet.SetVectorComponent(bound.propertyID, component, start, kShaderPropertyColor, value);
        break;
    case MaterialPropertyKind::Float:
        sheet.SetFloat(bound.propertyID, 0, value);
        break;
    }
    // Has to follow the write, so that the hash covers the new value.
    sheet.ComputeHash();
}

// Looks the property up in the table and adds it when it is new, so binding the same path twice
// gives the same index. Entries are only appended, which keeps indices handed out earlier valid.
int32_t MaterialPropertyBinding::FindAttribute(const char* attribute, bool referenceCurve) const
{
    std::string name;
    uint32_t bits = 0;
    if (!ParseProperty(attribute, referenceCurve, name, bits))
        return -1;
    // Undoes the packing of ParseProperty: 0x50000000 shifted by 28 is 5, whose low two bits give
    // component 1, and shifted by 30 it gives kind 1, a colour.
    const Bound bound{FastPropertyName::ToID(name.c_str()), (bits >> kComponentShift) & 3u,
                      static_cast<MaterialPropertyKind>(bits >> kKindShift)};
    for (size_t i = 0; i < m_Bound.size(); ++i)
        if (m_Bound[i].propertyID == bound.propertyID && m_Bound[i].component == bound.component &&
            m_Bound[i].kind == bound.kind)
            return static_cast<int32_t>(i);
    m_Bound.push_back(bound);
    return static_cast<int32_t>(m_Bound.size() - 1);
}

const char* MaterialPropertyBinding::GetValueType(int32_t boundIndex) const
{
    return boundIndex >= 0 && static_cast<size_t>(boundIndex) < m_Bound.size() ? "float" : nullptr;
}

// The sprite is the binding's single attribute, so 0 is its only valid bound index; others are
// ignored here and read as 0 by the getter.
void SpriteBinding::SetReferenceValue(Object& target, int32_t boundIndex, int32_t instanceID) const
{
    if (boundIndex == 0)
        static_cast<SpriteRenderer&>(target).SetSprite(PPtr<Sprite>(instanceID));
}

int32_t SpriteBinding::GetReferenceValue(Object& target, int32_t boundIndex) const
{
    return boundIndex == 0 ? static_cast<SpriteRenderer&>(target).GetSprite().GetInstanceID() : 0;
}

int32_t SpriteBinding::FindAttribute(const char* attribute, bool referenceCurve) const
{
    return referenceCurve && attribute != nullptr && std::strcmp(attribute, kSpritePath) == 0 ? 0 : -1;
}

const char* SpriteBinding::GetValueType(int32_t boundIndex) const
{
    return boundIndex == 0 ? "PPtr<Sprite>" : nullptr;
}

GenericBinding* CreateLineWidthBinding()
{
    GenericBinding* binding = QUARN_NEW(GenericBinding, kMemAnimation);
    binding->Register(kWidthPath, &GetLineWidth, &SetLineWidth);
    return binding;
}

GenericBinding* CreateTrailWidthBinding()
{
    GenericBinding* binding = QUARN_NEW(GenericBinding, kMemAnimation);
    binding->Register(kWidthPath, &GetTrailWidth, &SetTrailWidth);
    return binding;
}

void CreateSpriteBinding()
{
    RegisterOne(s_Sprite, SpriteRenderer::GetTypeStatic(), kSpriteKind, [] { return QUARN_NEW(SpriteBinding, kMemAnimation); });
}

void DestroySpriteBinding()
{
    UnregisterOne(s_Sprite, kSpriteKind);
}

void CreateLineWidthBindingForClass()
{
    RegisterOne(s_LineWidth, LineRenderer::GetTypeStatic(), kLineWidthKind, &CreateLineWidthBinding);
}

void DestroyLineWidthBindingForClass()
{
    UnregisterOne(s_LineWidth, kLineWidthKind);
}

void CreateTrailWidthBindingForClass()
{
    RegisterOne(s_TrailWidth, TrailRenderer::GetTypeStatic(), kTrailWidthKind, &CreateTrailWidthBinding);
}

void DestroyTrailWidthBindingForClass()
{
    UnregisterOne(s_TrailWidth, kTrailWidthKind);
}

GenericBinding* CreateGenericBinding()
{
    GenericBinding* binding = QUARN_NEW(GenericBinding, kMemAnimation);
    binding->Register("m_ReceiveShadows", &GetReceiveShadows, &SetReceiveShadows);
    binding->Register("m_SortingOrder", &GetSortingOrder, &SetSortingOrder);
    return binding;
}

// The first pointer stands for all three bindings, since they are made and destroyed together.
void Create()
{
    IAnimationModule* module = GetAnimationModule();
    if (module == nullptr || s_Slots != nullptr)
        return;
    s_Slots = QUARN_NEW(MaterialSlotBinding, kMemAnimation);
    s_Properties = QUARN_NEW(MaterialPropertyBinding, kMemAnimation);
    s_Generic = CreateGenericBinding();
    // Registration comes after all three exist; the module gets plain pointers while the statics
    // keep ownership.
    module->RegisterBinding(Renderer::GetTypeStatic(), kMaterialSlotsKind, s_Slots);
    module->RegisterBinding(Renderer::GetTypeStatic(), kMaterialPropertiesKind, s_Properties);
    module->RegisterBinding(Renderer::GetTypeStatic(), kGenericPropertiesKind, s_Generic);
}

void Destroy()
{
    if (s_Slots == nullptr)
        return;
    // Unregistering comes before the deletes, and the deletes run even when the module has already
    // gone.
    if (IAnimationModule* module = GetAnimationModule())
    {
        module->UnregisterBinding(kMaterialSlotsKind);
        module->UnregisterBinding(kMaterialPropertiesKind);
        module->UnregisterBinding(kGenericPropertiesKind);
    }
    QUARN_DELETE(s_Slots, kMemAnimation);
    QUARN_DELETE(s_Properties, kMemAnimation);
    QUARN_DELETE(s_Generic, kMemAnimation);
    s_Slots = nullptr;
    s_Properties = nullptr;
    s_Generic = nullptr;
}
} // namespace RendererAnimationBindings
