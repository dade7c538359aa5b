#include "Runtime/Shaders/Material.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

#include <new>

QUARN_IMPLEMENT_OBJECT(Material, 21, "", TypeFlags::None)

Material::~Material()
{
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

SharedMaterialData* Material::AcquireSharedMaterialData()
{
    if (m_SharedData == nullptr || m_SharedDataStale)
    {
        // Nodes holding the old snapshot keep it alive; the material takes a new one.
        if (m_SharedData != nullptr)
            m_SharedData->Release();
        void* memory = AllocateWithLabel(sizeof(SharedMaterialData), kMemMaterial, alignof(SharedMaterialData),
                                         __FILE__, __LINE__);
        m_SharedData = new (memory) SharedMaterialData(kMemMaterial);
        m_SharedData->materialInstanceID = GetInstanceID();
        m_SharedDataStale = false;
    }
    m_SharedData->AddRef();
    return m_SharedData;
}

Material* Material::CreateMaterial(const char* name)
{
    Material* material = Object::Produce<Material>(0, kMemMaterial);
    if (material == nullptr)
        return nullptr;
    material->Reset();
    material->SetName(name);
    material->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source)
{
    Material* copy = CreateMaterial(source.GetName());
    if (copy != nullptr)
    {
        copy->m_Floats = source.m_Floats;
        copy->m_CustomRenderQueue = source.m_CustomRenderQueue;
    }
    return copy;
}

const float* Material::FindFloat(int32_t propertyID) const
{
    for (const auto& [id, value] : m_Floats)
        if (id == propertyID)
            return &value;
    return nullptr;
}

float Material::GetFloat(int32_t propertyID) const
{
    const float* value = FindFloat(propertyID);
    return value != nullptr ? *value : 0.0f;
}

void Material::SetFloat(int32_t propertyID, float value)
{
    for (auto& [id, stored] : m_Floats)
        if (id == propertyID)
        {
            stored = value;
            m_SharedDataStale = true;
            return;
        }
    m_Floats.emplace_back(propertyID, value);
    m_SharedDataStale = true;
}
