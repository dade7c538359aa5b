// Material's kept places of its setters: where an id's float or vector value lives in the live sheet
// and the saved tables, found at its first full-way set and kept direct-mapped by id, and the handles
// resolved from them.
#include "Runtime/Shaders/Material.h"

#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"

#include <algorithm>

void Material::KeepSetPlaces(int32_t propertyID)
{
    // Kept only where PropertiesToWrite would write the sheet as it is.
    const ResolvedShader& resolved = m_ResolvedShader;
    if (propertyID < 0 || !resolved.kept ||
        resolved.shaderID != m_Shader.GetInstanceID() || resolved.errorShaderID != Shader::GetDefaultShaderInstanceID() ||
        resolved.unregisterCount != GetUnregisterCount() || m_SharedData == nullptr || !m_SharedData->IsBuilt() ||
        m_SharedData->shader != resolved.shader || m_SharedData->GetRefCount() != 1)
        return;
    if (m_SetPlacesStamp != SetPlacesStamp())
    {
        m_SetPlaces.clear();
        m_SetPlacesStamp = SetPlacesStamp();
    }
    const ShaderLabShader* form =
        m_SharedData->shader != nullptr ? m_SharedData->shader->GetShaderLabShader() : nullptr;
    SetPlaces& places = SetPlacesSlot(propertyID);
    const ShaderPropertySheet& sheet = m_SharedData->properties;
    places = SetPlaces();
    places.propertyID = propertyID;
    if (const int32_t index = sheet.FindPropertyIndex(propertyID, ShaderPropertyKind::Float); index >= 0)
    {
        places.floatOffset = static_cast<int32_t>(sheet.GetDescriptor(index) & ShaderPropertySheet::kOffsetMask);
        places.flags &= ~kNoFloat;
        if ((sheet.GetDescriptor(index) & ShaderPropertySheet::kColorFlag) != 0)
            places.flags |= kFloatIsColor;
    }
    if (const int32_t index = sheet.FindPropertyIndex(propertyID, ShaderPropertyKind::Vector); index >= 0)
    {
        places.vectorOffset = static_cast<int32_t>(sheet.GetDescriptor(index) & ShaderPropertySheet::kOffsetMask);
        places.flags &= ~kNoVector;
        if ((sheet.GetDescriptor(index) & ShaderPropertySheet::kColorFlag) != 0)
            places.flags |= kVectorIsColor;
    }
    auto savedFloat = m_SavedProperties.m_Floats.find(propertyID);
    places.savedFloat = savedFloat != m_SavedProperties.m_Floats.end() ? &savedFloat->second : &m_UnsavedSink.r;
    auto savedColor = m_SavedProperties.m_Colors.find(propertyID);
    places.savedColor = savedColor != m_SavedProperties.m_Colors.end() ? &savedColor->second : &m_UnsavedSink;
    if (form != nullptr)
    {
        const dynamic_array<int32_t>& ids = form->m_StatePropertyIds;
        if (std::find(ids.begin(), ids.end(), propertyID) != ids.end())
            places.flags |= kStateProperty;
    }
}

Material::PropertyHandle Material::ResolvePlaces(int32_t propertyID, bool vector)
{
    PropertyHandle handle;
    handle.propertyID = propertyID;
    handle.vector = vector;
    // Built and unshared as a set leaves it, so the places are those the next set finds.
    BuildPropertiesIfNeeded();
    UnshareData();
    KeepSetPlaces(propertyID);
    const SetPlaces* places = FindSetPlaces(propertyID);
    if (places == nullptr || (places->flags & (kStateProperty | (vector ? kNoVector : kNoFloat))) != 0)
        return handle;
    handle.color = (places->flags & (vector ? kVectorIsColor : kFloatIsColor)) != 0;
    handle.offset = vector ? places->vectorOffset : places->floatOffset;
    handle.saved = vector ? static_cast<void*>(places->savedColor) : static_cast<void*>(places->savedFloat);
    handle.generation = m_PlaceGeneration;
    return handle;
}

Material::SetPlaces& Material::SetPlacesSlot(int32_t propertyID)
{
    const uint32_t id = static_cast<uint32_t>(propertyID);
    if (m_SetPlaces.empty())
        m_SetPlaces.resize_initialized(kFirstSetPlaces, SetPlaces());
    while (m_SetPlaces.size() < kMaxSetPlaces)
    {
        const SetPlaces& held = m_SetPlaces[id & (m_SetPlaces.size() - 1)];
        if (held.propertyID < 0 || held.propertyID == propertyID)
            break;
        dynamic_array<SetPlaces> grown(kMemMaterial);
        grown.resize_initialized(m_SetPlaces.size() * 2, SetPlaces());
        for (const SetPlaces& kept : m_SetPlaces)
            if (kept.propertyID >= 0)
                grown[static_cast<uint32_t>(kept.propertyID) & (grown.size() - 1)] = kept;
        m_SetPlaces.swap(grown);
    }
    return m_SetPlaces[id & (m_SetPlaces.size() - 1)];
}
