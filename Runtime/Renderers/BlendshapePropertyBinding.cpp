/*
 * Turns a blend-shape curve name into a hash, matches that hash against the channels of a target's
 * mesh, and from then on reads and writes weights by channel index. FindAttribute runs first and
 * needs no target; BindToTarget takes its result and yields the index that the value and path
 * methods expect. The serialized path calls translate between that index and the property's text
 * form. One shared instance is registered with the animation module and owned here until it is
 * unregistered.
 */
#include "Runtime/Renderers/BlendshapePropertyBinding.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstdlib>
#include <cstring>

namespace BlendshapePropertyBindingCpp
{
// Owned here and non-null only between Register and Unregister.
BlendshapePropertyBinding* s_Binding = nullptr;

bool StartsWith(const char* text, const char* prefix)
{
    // A null text matches no prefix, so callers can pass on a path without checking it.
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
} // namespace BlendshapePropertyBindingCpp
using namespace BlendshapePropertyBindingCpp;

int32_t BlendshapePropertyBinding::AttributeOfName(const char* name)
{
    return static_cast<int32_t>(ComputeCRC32(name, std::strlen(name)) & 0x7FFFFFFFu);
}

bool BlendshapePropertyBinding::ParseAttribute(const char* path, bool referenceCurve, int32_t& attribute)
{
    // On failure the output argument is left as it was.
    if (referenceCurve || !StartsWith(path, kAttributePrefix))
        return false;
    attribute = AttributeOfName(path + std::strlen(kAttributePrefix));
    return true;
}

float BlendshapePropertyBinding::GetFloatValue(Object& target, int32_t boundIndex) const
{
    SkinnedMeshRenderer* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
    return renderer != nullptr ? renderer->GetBlendShapeWeight(boundIndex) : 0.0f;
}

void BlendshapePropertyBinding::SetFloatValue(Object& target, int32_t boundIndex, float value) const
{
    if (SkinnedMeshRenderer* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target))
        renderer->SetBlendShapeWeight(boundIndex, value);
}

int32_t BlendshapePropertyBinding::FindAttribute(const char* attribute, bool referenceCurve) const
{
    int32_t parsed = -1;
    return ParseAttribute(attribute, referenceCurve, parsed) ? parsed : -1;
}

int32_t BlendshapePropertyBinding::BindToTarget(Object& target, int32_t found) const
{
    SkinnedMeshRenderer* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr || found < 0)
        return -1;
    const dynamic_array<MeshBlendShapeChannel>& channels = mesh->GetBlendShapes().channels;
    // The stored hash gets the same mask as the parsed attribute; without it, a name whose CRC has
    // the top bit set would never match.
    for (size_t i = 0; i < channels.size(); ++i)
        if (static_cast<int32_t>(channels[i].nameHash & 0x7FFFFFFFu) == found)
            return static_cast<int32_t>(i);
    return -1;
}

const char* BlendshapePropertyBinding::GetSerializedPropertyPath(int32_t boundIndex) const
{
    if (boundIndex < 0)
        return "";
    // Asking for index 5 first makes six slots; the lower five stay empty until they are asked
    // for.
    if (m_Paths.size() <= static_cast<size_t>(boundIndex))
        m_Paths.resize_initialized(static_cast<size_t>(boundIndex) + 1, core::string());
    core::string& path = m_Paths[boundIndex];
    // A built path holds at least the prefix, so empty means not built yet. Index 3 gives
    // "m_BlendShapeWeights.Array.data[3]".
    if (path.empty())
        path = Format("%s%d]", kPropertyPathPrefix, boundIndex);
    return path.c_str();
}

core::string BlendshapePropertyBinding::GetAttributeFromSerializedPath(Object& target, const char* path) const
{
    if (!StartsWith(path, kPropertyPathPrefix))
        return core::string();
    // Parsing stops at the closing bracket, so "12]" gives 12.
    const long index = std::strtol(path + std::strlen(kPropertyPathPrefix), nullptr, 10);
    SkinnedMeshRenderer* renderer = dynamic_cast<SkinnedMeshRenderer*>(&target);
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return core::string();
    const dynamic_array<MeshBlendShapeChannel>& channels = mesh->GetBlendShapes().channels;
    if (index >= static_cast<long>(channels.size()))
        return core::string();
    // A negative index names no channel: the attribute of an empty name.
    return Format("%s%s", kAttributePrefix, index >= 0 ? channels[index].name.c_str() : "");
}

void BlendshapePropertyBinding::Register()
{
    IAnimationModule* module = GetAnimationModule();
    // Without a module nothing is made, so a later call can still register; a second call changes
    // nothing.
    if (module == nullptr || s_Binding != nullptr)
        return;
    s_Binding = new BlendshapePropertyBinding();
    module->RegisterBinding(SkinnedMeshRenderer::GetTypeStatic(), kBindingKind, s_Binding);
}

void BlendshapePropertyBinding::Unregister()
{
    if (s_Binding == nullptr)
        return;
    // The module lets go of the binding before it is deleted. If the module has gone already, only
    // the deletion is left to do.
    if (IAnimationModule* module = GetAnimationModule())
        module->UnregisterBinding(kBindingKind);
    delete s_Binding;
    s_Binding = nullptr;
}
