/*
 * Keeps a material's values in two forms: saved tables, which are serialized, and a property sheet
 * in a reference-counted snapshot, which drawing reads. BuildProperties makes the sheet from the
 * shader's defaults with the saved values laid over them, and readers trigger it when the snapshot
 * is unbuilt or belongs to another shader. Setters write the sheet, after UnshareData has copied
 * the snapshot if someone else holds it. Changes that affect render state or program choice mark
 * the snapshot dirty; UpdateStateKeys then renews its keys before it is handed out or a pass is
 * applied.
 */
#include "Runtime/Shaders/Material.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <algorithm>
#include <map>
#include <new>

QUARN_IMPLEMENT_OBJECT(Material, 21, "", TypeFlags::None)

namespace MaterialCpp
{
constexpr const char* kDefaultMaterialName = "Default-Material";
int32_t s_DefaultMaterialID = 0;

// Placement new in labelled memory. The caller owns the result and gives it up through Release,
// not delete.
SharedMaterialData* NewSharedData()
{
    void* memory =
        AllocateWithLabel(sizeof(SharedMaterialData), kMemMaterial, alignof(SharedMaterialData), __FILE__, __LINE__);
    return new (memory) SharedMaterialData(kMemMaterial);
}

SharedMaterialData* CopySharedData(const SharedMaterialData& source)
{
    void* memory =
        AllocateWithLabel(sizeof(SharedMaterialData), kMemMaterial, alignof(SharedMaterialData), __FILE__, __LINE__);
    return new (memory) SharedMaterialData(kMemMaterial, source);
}

// True when both the ShaderLab form and its default sheet exist. Callers dereference the two
// without further checks once this has passed.
bool HasRuntimeForm(const Shader* shader)
{
    return shader != nullptr && shader->GetShaderLabShader() != nullptr &&
           shader->GetShaderLabShader()->m_DefaultProperties != nullptr;
}

// The keyword list with `name` added or removed (single spaces, no empty pieces).
core::string EditKeywordList(const core::string& list, const char* name, bool enable)
{
    // Rebuilds the list piece by piece, which also tidies it: adding "C" to "A  B" gives "A B C",
    // and removing "A" gives "B". A name already present keeps its place when enabled.
    core::string result;
    bool present = false;
    size_t start = 0;
    // Ends because a last piece sets end to the size and start to one past it. An empty list makes
    // one pass that adds nothing.
    while (start <= list.size())
    {
        size_t end = list.find(' ', start);
        if (end == core::string::npos)
            end = list.size();
        if (end > start)
        {
            const core::string piece = list.substr(start, end - start);
            const bool match = piece == name;
            present |= match;
            if (!match || enable)
            {
                if (!result.empty())
                    result += ' ';
                result += piece;
            }
        }
        start = end + 1;
    }
    if (enable && !present && name[0] != '\0')
    {
        if (!result.empty())
            result += ' ';
        result += name;
    }
    return result;
}
} // namespace MaterialCpp
using namespace MaterialCpp;

SharedMaterialData::SharedMaterialData(MemLabelId label)
    : ThreadSharedObject<SharedMaterialData>(label), properties(label), disabledPasses(label), tagOverrides(label)
{
}

// Copies the source's materialInstanceID as well, so a copy made for a different material must
// have it replaced, as GetInstantiatedMaterial does.
SharedMaterialData::SharedMaterialData(MemLabelId label, const SharedMaterialData& other)
    : ThreadSharedObject<SharedMaterialData>(label), shader(other.shader), keywords(other.keywords),
      statePropertyHash(other.statePropertyHash), flags(other.flags), programKey(other.programKey),
      materialInstanceID(other.materialInstanceID), properties(label, other.properties),
      disabledPasses(other.disabledPasses), tagOverrides(other.tagOverrides)
{
}

Material::~Material()
{
    // PreDestroyCleanup dropped them on a destroy; a material deleted without one leaves no pointer.
    DropSetPlaces();
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

// One body serves reading, writing and remapping, so the order of the Transfer and Align calls is
// the stored layout. Tags and disabled passes are stored as text and turned back into ids on
// reading.
template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    // Reading replaces the saved tables, writing may add to them.
    DropSetPlaces();
    if constexpr (TransferFunction::IsRemapping())
    {
        // Remapping visits the shader reference and the saved tables, whose texture entries hold
        // instance IDs; the plain settings are passed over.
        transfer.Transfer(m_Shader, "m_Shader");
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }
    else
    {
        transfer.Transfer(m_Shader, "m_Shader");
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Align();
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_EnableInstancingVariants, "m_EnableInstancingVariants");
        transfer.Transfer(m_DoubleSidedGI, "m_DoubleSidedGI");
        transfer.Align();
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
        std::map<core::string, core::string> tags;
        dynamic_array<core::string> disabled(kMemTempAlloc);
        if constexpr (TransferFunction::IsWriting())
        {
            if (m_SharedData != nullptr)
            {
                for (const auto& [tag, value] : m_SharedData->tagOverrides)
                    tags.emplace(ShaderTag::GetName(tag), ShaderTag::GetName(value));
                for (int32_t pass : m_SharedData->disabledPasses)
                    disabled.push_back(ShaderTag::GetName(pass));
            }
            // A build adds the shader's properties to the saved tables. A material not built yet
            // gets the same addition here, so that what is written does not depend on whether it
            // was used before.
            if ((m_SharedData == nullptr || !m_SharedData->IsBuilt()) && HasRuntimeForm(GetShader()))
                m_SavedProperties.AddPropertiesFromSheet(*GetShader()->GetShaderLabShader()->m_DefaultProperties);
        }
        transfer.Transfer(tags, "stringTagMap");
        transfer.Transfer(disabled, "disabledShaderPasses");
        transfer.Align();
        if constexpr (TransferFunction::IsReadingAny())
        {
            // Another holder of the snapshot must not see its tags change, hence the private copy
            // before the lists are refilled.
            EnsureSharedData();
            UnshareData();
            m_SharedData->tagOverrides.clear();
            for (const auto& [tag, value] : tags)
                m_SharedData->tagOverrides.emplace_back(ShaderTag(tag).id, ShaderTag(value).id);
            // SetOverrideTag finds its place by binary search over ids, but the map delivers the
            // tags in the order of their text.
            std::sort(m_SharedData->tagOverrides.begin(), m_SharedData->tagOverrides.end());
            m_SharedData->disabledPasses.clear();
            for (const core::string& name : disabled)
                m_SharedData->disabledPasses.push_back(ShaderTag(name).id);
        }
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Material)

Material* Material::CreateMaterial(const char* name, Shader* shader)
{
    Material* material = Object::Produce<Material>(0, kMemMaterial);
    if (material == nullptr)
        return nullptr;
    // Must precede Reset, which keeps the shader it finds here and builds the sheet for it.
    material->m_Shader = shader;
    material->Reset();
    material->SetName(name);
    material->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source)
{
    Material* copy = CreateMaterial(source.GetName(), source.GetShader());
    if (copy != nullptr)
        copy->CopyPropertiesFrom(source);
    return copy;
}

// The default is remembered by instance ID, not by pointer. When that ID no longer resolves, or
// creation failed and left 0, the next call creates another.
Material* Material::GetDefaultMaterial()
{
    if (Material* existing = PPtr<Material>(s_DefaultMaterialID).Resolve())
        return existing;
    Material* material = CreateMaterial(kDefaultMaterialName, Shader::GetDefaultShaderIfLoaded());
    s_DefaultMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

Material* Material::GetInstantiatedMaterial(Material* source, int32_t rendererInstanceID, bool allowInEditMode)
{
    if (source == nullptr)
        source = GetDefaultMaterial();
    if (source == nullptr)
        return nullptr;
    // A renderer that asks again with its own instance gets that instance back instead of a copy
    // of a copy. With a renderer ID of 0 there is no owner to match, so a new instance is made.
    if (source->m_OwnerRendererID == rendererInstanceID && rendererInstanceID != 0)
        return source;
    // This reports the call but does not stop it; the instance is still created.
    if (!allowInEditMode && !IsPlaying())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          rendererInstanceID);
    source->BuildPropertiesIfNeeded();
    core::string name(source->GetName(), kMemMaterial);
    name += kInstanceSuffix;
    Material* instance = CreateMaterial(name.c_str(), source->GetShader());
    if (instance == nullptr)
        return nullptr;
    instance->m_OwnerRendererID = rendererInstanceID;
    // The kept places refer to the sheet that CreateMaterial built, which is about to be replaced.
    instance->DropSetPlaces();
    if (source->m_SharedData != nullptr)
    {
        // CreateMaterial gave the instance a snapshot of its own. It is exchanged for a copy of
        // the source's, which also carries over sheet values that the saved tables do not hold,
        // such as matrices.
        instance->m_SharedData->Release();
        instance->m_SharedData = CopySharedData(*source->m_SharedData);
        instance->m_SharedData->materialInstanceID = instance->GetInstanceID();
    }
    instance->CopySettingsFrom(*source);
    instance->m_SavedProperties = source->GetSavedProperties();
    return instance;
}

void Material::EnsureSharedData()
{
    if (m_SharedData == nullptr)
    {
        m_SharedData = NewSharedData();
        m_SharedData->materialInstanceID = GetInstanceID();
    }
}

// Copy on write: after this the material is the one holder of its snapshot and may change it. With
// a count of 3 the material moves to a copy and the other two holders keep the old values. A
// reference or iterator into the old snapshot must be fetched again afterwards.
void Material::UnshareData()
{
    // The caller changes the sheet or the snapshot: the inline sets ask again.
    ForgetSetValues();
    EnsureSharedData();
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = CopySharedData(*m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

Shader* Material::GetShader() const
{
    return m_Shader.Resolve();
}

// Gives the material's shader, or the error shader when it has none that resolves. The last answer
// is reused while both instance IDs are the same and no object has been unregistered since,
// because an unregistered object could be the one the kept pointer names.
Shader* Material::GetShaderOrErrorShader() const
{
    ResolvedShader& resolved = m_ResolvedShader;
    if (resolved.kept && resolved.shaderID == m_Shader.GetInstanceID() &&
        resolved.errorShaderID == Shader::GetDefaultShaderInstanceID() &&
        resolved.unregisterCount == GetUnregisterCount())
        return resolved.shader;
    Shader* own = GetShader();
    Shader* shader = own != nullptr ? own : Shader::GetDefaultShaderIfLoaded();
    // Read after resolving: a resolution may load, and a load may find the error shader or destroy.
    resolved.shader = shader;
    resolved.shaderID = m_Shader.GetInstanceID();
    resolved.errorShaderID = Shader::GetDefaultShaderInstanceID();
    resolved.unregisterCount = GetUnregisterCount();
    // A shader ID that is set but did not resolve is not kept, since it may resolve later: with ID
    // 77 and own null, kept is false and the next call tries again. With ID 0 the fallback is kept
    // once it is found, or when there is no error shader ID to wait for.
    resolved.kept = own != nullptr || (resolved.shaderID == 0 && (shader != nullptr || resolved.errorShaderID == 0));
    return shader;
}

ShaderKeywordSpace* Material::GetKeywordSpace() const
{
    Shader* shader = GetShaderOrErrorShader();
    return shader != nullptr ? &shader->GetKeywordSpace() : nullptr;
}

// Turns the keyword text into the snapshot's set. Indices come from the keyword space of the
// current shader, so this has to run again after the shader changes.
void Material::RebuildKeywordSet()
{
    EnsureSharedData();
    UnshareData();
    if (ShaderKeywordSpace* space = GetKeywordSpace())
    {
        ShaderKeywordSpace::ParseKeywords(*space, m_ShaderKeywords.c_str(), m_SharedData->keywords);
        DropUnplacedKeywords(*space);
    }
    else
        m_SharedData->keywords.Reset();
    // The keywords go into the program key, which is now out of date.
    m_SharedData->flags |= SharedMaterialData::kStateDirty;
}

void Material::DropUnplacedKeywords(ShaderKeywordSpace& space)
{
    const ShaderGlobalKeywordMap* global = space.globalMap;
    // While the global range has a free slot the parsed set stands. With a range from 10 to 74,
    // the check below starts when 64 keywords are registered.
    if (global == nullptr || global->GetKeywordCount() < global->GetEnd() - global->GetFirst())
        return;
    // A full global map hands its last index to every name it cannot hold, which would enable an
    // unrelated keyword: the set keeps only the names that have an index of their own.
    ShaderKeywordSet placed;
    int32_t dropped = 0;
    core::string firstDropped;
    const core::string& list = m_ShaderKeywords;
    for (size_t start = 0; start < list.size();)
    {
        size_t end = list.find(' ', start);
        if (end == core::string::npos)
            end = list.size();
        const core::string name = list.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        // The shader's local map is asked first, so a name found there does not reach the global
        // map.
        int32_t index = space.localMap.Find(name.c_str());
        if (index < 0)
            index = global->Find(name.c_str());
        if (index >= 0)
        {
            placed.Enable(index);
            continue;
        }
        if (dropped++ == 0)
            firstDropped = name;
    }
    // Every name has its own index, so the set that was parsed is already right.
    if (dropped == 0)
        return;
    m_SharedData->keywords = placed;
    ErrorStringObject(Format("Material '%s': the global shader keywords are full; %d keywords from '%s' on are not set",
                             GetName(), dropped, firstDropped.c_str())
                          .c_str(),
                      GetInstanceID());
}

void Material::Reset()
{
    Super::Reset();
    // Before the sheet is cleared: the places name offsets into it.
    DropSetPlaces();
    // The shader is read before the reset and put back after it. The keyword text is not cleared
    // either: RebuildKeywordSet parses it again for that shader.
    Shader* shader = GetShader();
    EnsureSharedData();
    UnshareData();
    m_SharedData->properties.Clear(false);
    m_SharedData->flags &= ~SharedMaterialData::kBuilt;
    m_SavedProperties.Clear();
    m_SharedData->shader = shader;
    m_Shader = shader;
    m_EnableInstancingVariants = false;
    m_DoubleSidedGI = false;
    m_CustomRenderQueue = -1;
    m_SharedData->tagOverrides.clear();
    RebuildKeywordSet();
    BuildProperties();
}

// Rebuilds what is derived from the loaded fields: the keyword set, the sheet and the instancing
// flag. The sheet is marked unbuilt and built at once, so the first reader does not pay for it.
void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Before the sheet is cleared: the places name offsets into it.
    DropSetPlaces();
    EnsureSharedData();
    RebuildKeywordSet();
    UnshareData();
    m_SharedData->properties.Clear(false);
    m_SharedData->flags &= ~SharedMaterialData::kBuilt;
    // The flag repeats the member because ProgramKeyKeywords decides by the snapshot's flags.
    if (m_EnableInstancingVariants)
        m_SharedData->flags |= SharedMaterialData::kInstancing;
    else
        m_SharedData->flags &= ~SharedMaterialData::kInstancing;
    BuildProperties();
}

void Material::PreDestroyCleanup()
{
    DropSetPlaces();
    if (m_SharedData != nullptr)
    {
        // This gives up the material's own reference; a holder that took one through
        // AcquireSharedMaterialData keeps its snapshot. The null stops the destructor from
        // releasing a second time.
        m_SharedData->Release();
        m_SharedData = nullptr;
    }
    Super::PreDestroyCleanup();
}

// Rebuilds the sheet from the shader's defaults and the saved values, then renews the keys derived
// from it. The snapshot is detached first, so holders of the old one keep a complete sheet.
void Material::BuildProperties()
{
    DropSetPlaces();
    EnsureSharedData();
    Shader* shader = GetShaderOrErrorShader();
    UnshareData();
    if (HasRuntimeForm(shader))
    {
        const ShaderPropertySheet& defaults = *shader->GetShaderLabShader()->m_DefaultProperties;
        m_SharedData->properties.CopyFrom(defaults);
        // Properties that the saved tables lack are added with the shader's defaults, which gives
        // later setters an entry to update.
        m_SavedProperties.AddPropertiesFromSheet(defaults);
    }
    else
    {
        // Without any shader the sheet holds only what the saved values and setters put there.
        m_SharedData->properties.Clear(true);
        for (const auto& [id, value] : m_SavedProperties.m_Floats)
            m_SharedData->properties.SetFloat(id, 0, value);
        for (const auto& [id, c] : m_SavedProperties.m_Colors)
            m_SharedData->properties.SetVector(id, Vector4f(c.r, c.g, c.b, c.a), 0);
    }
    // Saved values come after the defaults so that they win: with a default of 0.5 and a saved 0.8
    // the sheet ends with 0.8.
    m_SavedProperties.ApplyToPropertySheet(m_SharedData->properties);
    // This may be the error shader. NeedsBuild compares with the same resolution, so once the
    // material's own shader resolves, the mismatch brings a new build.
    m_SharedData->shader = shader;
    m_SharedData->flags |= SharedMaterialData::kBuilt;
    m_SharedData->materialInstanceID = GetInstanceID();
    // Needs the shader and the built flag set above; without them it would return early and leave
    // both keys at 0.
    UpdateStateKeys();
    // Has to stay after the built flag and the shader are set: SetTexture calls
    // BuildPropertiesIfNeeded, which would otherwise come back here without end. Running last, it
    // also puts these textures over saved ones.
    if (shader != nullptr)
        for (const auto& [name, texture] : shader->GetNonModifiableTextures())
            SetTexture(FastPropertyName::ToID(name.c_str()), texture.instanceID);
}

bool Material::NeedsBuild() const
{
    return m_SharedData == nullptr || !m_SharedData->IsBuilt() || m_SharedData->shader != GetShaderOrErrorShader();
}

// Const readers build on demand too, which is why constness is cast away. A call may therefore
// replace m_SharedData and add to the saved tables.
void Material::BuildPropertiesIfNeeded() const
{
    if (NeedsBuild())
        const_cast<Material*>(this)->BuildProperties();
}

// An ordinary set leaves the kept places alone. They go when the coming write is about to rebuild
// the sheet, and before the setter touches the saved tables.
void Material::DropSetPlacesBeforeBuild()
{
    if (NeedsBuild())
        DropSetPlaces();
}

// Inline for the setters below (scripts set values by the thousand a frame): the usual case, a sheet
// built for the kept shader and owned by this material alone, takes no call; any other goes the way
// BuildPropertiesIfNeeded and UnshareData go.
inline ShaderPropertySheet& Material::PropertiesToWrite()
{
    // An add may move the value block.
    ForgetSetValues();
    const ResolvedShader& resolved = m_ResolvedShader;
    const bool kept = resolved.kept && resolved.shaderID == m_Shader.GetInstanceID() &&
                      resolved.errorShaderID == Shader::GetDefaultShaderInstanceID() &&
                      resolved.unregisterCount == GetUnregisterCount();
    // A resolution that is not kept does not force a build; it takes the full check in NeedsBuild,
    // which resolves the shader again.
    if (!kept || m_SharedData == nullptr || !m_SharedData->IsBuilt() || m_SharedData->shader != resolved.shader)
        BuildPropertiesIfNeeded();
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() != 1)
        UnshareData();
    return m_SharedData->properties;
}

// Derives from the sheet and keywords what drawing needs: the shadow caster's program key, the
// hash of the values that render state depends on, and the states of the shader's passes prepared
// under that hash. The sheet must be built first.
void Material::UpdateStateKeys()
{
    UnshareData();
    // The flag is cleared and the keys zeroed before the early return, so a material without a
    // usable shader is not worked on again at each draw.
    m_SharedData->flags &= ~SharedMaterialData::kStateDirty;
    m_SharedData->programKey = 0;
    m_SharedData->statePropertyHash = 0;
    Shader* shader = m_SharedData->shader;
    if (shader == nullptr || !m_SharedData->IsBuilt() || shader->GetShaderLabShader() == nullptr)
        return;
    const ShaderPassContext* context = GetShaderPassContext();
    // Without a pass context the hash is computed from the material's own values alone.
    const ShaderPropertyLookup* global = context != nullptr ? &context->properties : nullptr;
    if (ShaderPass* caster = shader->GetShadowCasterPass(); caster != nullptr && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        m_SharedData->programKey =
            caster->ComputeStateKey(device, ProgramKeyKeywords(*caster), &m_SharedData->properties);
    }
    const ShaderLabShader& form = *shader->GetShaderLabShader();
    m_SharedData->statePropertyHash =
        ComputeStatePropertyHash(form.m_StatePropertyIds, &m_SharedData->properties, global);
    // The hash needs no device, but the prepared states belong to one.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Covers the subshaders that are not active as well, since ApplyPass accepts any valid
    // subshader index.
    for (int32_t s = 0; s < form.GetSubShaderCount(); ++s)
    {
        const SubShader& subShader = form.GetSubShader(s);
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
            subShader.GetPass(p)->m_State.PrepareStates(device, m_SharedData->statePropertyHash,
                                                        &m_SharedData->properties, global);
    }
}

// Works on a copy, so the instancing keyword enters the key but not the material's own set.
// Instancing comes first; a caster without that variant, or a material without the flag, can still
// get the procedural one. A device without instancing gets neither.
ShaderKeywordSet Material::ProgramKeyKeywords(const ShaderPass& caster) const
{
    ShaderKeywordSet keywords = m_SharedData->keywords;
    if ((GetGraphicsCaps().m_ShaderCaps & kShaderCapsInstancing) == 0)
        return keywords;
    if ((m_SharedData->flags & SharedMaterialData::kInstancing) != 0 && caster.m_HasInstancingVariant)
        keywords.Enable(kKeywordInstancingOn);
    else if (caster.m_HasProceduralInstancingVariant)
        keywords.Enable(kKeywordProceduralInstancingOn);
    return keywords;
}

// Marks the snapshot dirty if the shader's render state reads this property. A change to another
// value leaves the keys valid and costs no recomputation.
void Material::PropertyChanged(int32_t propertyID)
{
    Shader* shader = m_SharedData != nullptr ? m_SharedData->shader : nullptr;
    if (shader == nullptr || shader->GetShaderLabShader() == nullptr || !m_SharedData->IsBuilt())
        return;
    const dynamic_array<int32_t>& ids = shader->GetShaderLabShader()->m_StatePropertyIds;
    if (std::find(ids.begin(), ids.end(), propertyID) != ids.end())
        m_SharedData->flags |= SharedMaterialData::kStateDirty;
}

void Material::LogMissing(const char* format, int32_t propertyID) const
{
    Shader* shader = GetShader();
    // Stays silent when the material has no shader or has the error shader, where a missing
    // property says nothing about the name asked for.
    if (shader == nullptr || shader == Shader::GetDefaultShaderIfLoaded())
        return;
    ErrorStringObject(Format(format, FastPropertyName::GetName(propertyID)).c_str(), GetInstanceID());
}

const ShaderPropertySheet& Material::GetProperties()
{
    BuildPropertiesIfNeeded();
    return m_SharedData->properties;
}

// The new shader must be in place before the later steps, because the keyword indices and the
// sheet are both taken from it.
void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
    // The queue and the RenderType override were chosen for the former shader. With -1 and no
    // override, the new shader's own queue and tag apply.
    m_CustomRenderQueue = -1;
    EnsureSharedData();
    SetOverrideTag(ShaderTag("RenderType").id, 0);
    RebuildKeywordSet();
    BuildProperties();
}

int32_t Material::GetActualRenderQueue() const
{
    // -1 means that the shader decides; 2000 is the answer when there is no shader form to ask.
    if (m_CustomRenderQueue != -1)
        return m_CustomRenderQueue;
    Shader* shader = GetShaderOrErrorShader();
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return form != nullptr ? form->m_Queue : 2000;
}

int32_t Material::GetPassCount()
{
    Shader* shader = GetShaderOrErrorShader();
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (form == nullptr || form->GetSubShaderCount() == 0)
        return 0;
    return form->GetActiveSubShader().GetPassCount();
}

void Material::SetEnableInstancingVariants(bool enable)
{
    // The member is what gets saved and the flag is what the key computation reads, so the two
    // must change together. The snapshot becomes dirty because the flag helps choose the program
    // key.
    m_EnableInstancingVariants = enable;
    UnshareData();
    if (enable)
        m_SharedData->flags |= SharedMaterialData::kInstancing;
    else
        m_SharedData->flags &= ~SharedMaterialData::kInstancing;
    m_SharedData->flags |= SharedMaterialData::kStateDirty;
}

bool Material::HasProperty(int32_t propertyID)
{
    return GetProperties().HasProperty(propertyID);
}

bool Material::HasFloat(int32_t propertyID) const
{
    BuildPropertiesIfNeeded();
    return m_SharedData->properties.FindPropertyIndex(propertyID, ShaderPropertyKind::Float) >= 0;
}

float Material::GetFloat(int32_t propertyID) const
{
    BuildPropertiesIfNeeded();
    const int32_t index = m_SharedData->properties.FindPropertyIndex(propertyID, ShaderPropertyKind::Float);
    if (index < 0)
    {
        LogMissing("Material doesn't have a float or range property '%s'", propertyID);
        return 0.0f;
    }
    return m_SharedData->properties.GetFloat(index);
}

// Has two routes. If the places of this property are known, the value goes straight to its offset
// in the sheet and to its saved entry. Otherwise the tables are searched, the sheet is built and
// detached as needed, and the places are noted for the next set.
void Material::StoreFloat(int32_t propertyID, float value)
{
    if (const SetPlaces* places = FindSetPlaces(propertyID); places != nullptr && places->floatOffset >= 0)
    {
        AskSetValues();
        m_SharedData->properties.SetFloatAt(places->floatOffset, (places->flags & kFloatIsColor) != 0, value);
        *SavedPlacesOf(*places).savedFloat = value;
        // Has the effect of PropertyChanged without searching the shader's list of state
        // properties.
        if ((places->flags & kStateProperty) != 0)
            m_SharedData->flags |= SharedMaterialData::kStateDirty;
        return;
    }
    DropSetPlacesBeforeBuild();
    auto saved = m_SavedProperties.m_Floats.find(propertyID);
    // A name that the saved floats lack is not added there; its value lives in the sheet alone and
    // is not serialized.
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    PropertiesToWrite().SetFloat(propertyID, 0, value);
    PropertyChanged(propertyID);
    KeepSetPlaces(propertyID);
}

// The handle goes into the sheet and not into the saved tables, so it is not serialized with the
// material.
void Material::SetComputeBuffer(int32_t propertyID, uint32_t handle)
{
    BuildPropertiesIfNeeded();
    UnshareData();
    m_SharedData->properties.SetBuffer(propertyID, handle, 0);
    PropertyChanged(propertyID);
}

ColorRGBAf Material::GetColor(int32_t propertyID)
{
    const Vector4f v = GetVector(propertyID);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

Vector4f Material::GetVector(int32_t propertyID)
{
    const ShaderPropertySheet& sheet = GetProperties();
    const int32_t index = sheet.FindPropertyIndex(propertyID, ShaderPropertyKind::Vector);
    if (index < 0)
    {
        LogMissing("Material doesn't have a color property '%s'", propertyID);
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return sheet.GetVector(index);
}

// Follows the same two routes as StoreFloat. Vectors and colours share the saved colour table,
// with x, y, z, w stored as r, g, b, a.
void Material::StoreVector(int32_t propertyID, float x, float y, float z, float w)
{
    if (const SetPlaces* places = FindSetPlaces(propertyID); places != nullptr && places->vectorOffset >= 0)
    {
        AskSetValues();
        m_SharedData->properties.SetVectorAt(places->vectorOffset, (places->flags & kVectorIsColor) != 0,
                                             Vector4f(x, y, z, w));
        *SavedPlacesOf(*places).savedColor = ColorRGBAf(x, y, z, w);
        if ((places->flags & kStateProperty) != 0)
            m_SharedData->flags |= SharedMaterialData::kStateDirty;
        return;
    }
    DropSetPlacesBeforeBuild();
    auto saved = m_SavedProperties.m_Colors.find(propertyID);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = ColorRGBAf(x, y, z, w);
    PropertiesToWrite().SetVector(propertyID, Vector4f(x, y, z, w), 0);
    PropertyChanged(propertyID);
    KeepSetPlaces(propertyID);
}

// Saved tables are left alone, so a matrix is not serialized and has to be set again on a loaded
// material.
void Material::SetMatrix(int32_t propertyID, const Matrix4x4f& value)
{
    PropertiesToWrite().SetMatrix(propertyID, value, 0);
    PropertyChanged(propertyID);
}

int32_t Material::GetTexture(int32_t propertyID)
{
    BuildPropertiesIfNeeded();
    // Read from the saved table, which holds the instance ID. The build before it matters: it adds
    // the shader's textures, without which an untouched property would look missing.
    auto saved = m_SavedProperties.m_TexEnvs.find(propertyID);
    if (saved == m_SavedProperties.m_TexEnvs.end())
    {
        LogMissing("Material doesn't have a texture property '%s'", propertyID);
        return 0;
    }
    return saved->second.m_Texture.instanceID;
}

void Material::SetTexture(int32_t propertyID, int32_t textureInstanceID)
{
    // Built first: a build adds the shader's texture entries to the saved table, which must then take
    // the texture, or the next build would put the shader's default back.
    const bool buildable = HasRuntimeForm(GetShaderOrErrorShader()) || GetShaderOrErrorShader() == nullptr;
    // Not buildable means that a shader resolved but has no runtime form. The texture is then kept
    // in the saved table alone, and a later build carries it into the sheet.
    if (buildable)
        BuildPropertiesIfNeeded();
    auto saved = m_SavedProperties.m_TexEnvs.find(propertyID);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture.instanceID = textureInstanceID;
    if (buildable)
    {
        UnshareData();
        ShaderPropertySheet& sheet = m_SharedData->properties;
        ShaderTextureName name(propertyID);
        const int32_t offset = sheet.GetOrAddTexture(name);
        ShaderTextureFacts facts;
        sheet.AssignTexture(offset, name, ResolveSavedTexture(textureInstanceID, facts), true, TextureID());
    }
    PropertyChanged(propertyID);
}

// Gives the scale in x, y and the offset in z, w. The sheet is asked first, then the saved table;
// a property in neither gets scale 1 and offset 0, which leaves texture coordinates unchanged.
Vector4f Material::GetTextureScaleAndOffset(int32_t propertyID)
{
    const ShaderPropertySheet& sheet = GetProperties();
    if (const ShaderTextureProperty* record = sheet.GetTextureProperty(propertyID))
        return sheet.GetTextureScaleOffset(record->scaleOffsetIndex);
    auto saved = m_SavedProperties.m_TexEnvs.find(propertyID);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        return Vector4f(saved->second.m_Scale.x, saved->second.m_Scale.y, saved->second.m_Offset.x,
                        saved->second.m_Offset.y);
    LogMissing("Material doesn't have a texture property '%s'", propertyID);
    return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

void Material::SetTextureScale(int32_t propertyID, float x, float y)
{
    SetTexturePlacement(propertyID, Vector2f(x, y), false);
}

void Material::SetTextureOffset(int32_t propertyID, float x, float y)
{
    SetTexturePlacement(propertyID, Vector2f(x, y), true);
}

// Scale and offset share one vector, so the half that is not being set is read back first. Setting
// the offset (0.1, 0.2) over (2, 2, 0.5, 0) gives (2, 2, 0.1, 0.2). That read also builds the
// sheet that is written below.
void Material::SetTexturePlacement(int32_t propertyID, const Vector2f& value, bool offset)
{
    const Vector4f current = GetTextureScaleAndOffset(propertyID);
    auto saved = m_SavedProperties.m_TexEnvs.find(propertyID);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        (offset ? saved->second.m_Offset : saved->second.m_Scale) = value;
    UnshareData();
    ShaderTextureName name(propertyID);
    const Vector4f placed = offset ? Vector4f(current.x, current.y, value.x, value.y)
                                   : Vector4f(value.x, value.y, current.z, current.w);
    m_SharedData->properties.SetTextureScaleOffset(name, placed);
    PropertyChanged(propertyID);
}

void Material::CopySettingsFrom(const Material& other)
{
    // Ensures that the other material has a snapshot; its tags, passes and flags are read from it
    // below.
    other.BuildPropertiesIfNeeded();
    m_ShaderKeywords = other.m_ShaderKeywords;
    m_EnableInstancingVariants = other.m_EnableInstancingVariants;
    m_DoubleSidedGI = other.m_DoubleSidedGI;
    m_CustomRenderQueue = other.m_CustomRenderQueue;
    m_LightmapFlags = other.m_LightmapFlags;
    UnshareData();
    m_SharedData->tagOverrides = other.m_SharedData->tagOverrides;
    m_SharedData->disabledPasses = other.m_SharedData->disabledPasses;
    // Takes over the instancing bit alone; the built and dirty bits describe this material's own
    // snapshot and must stay.
    m_SharedData->flags = static_cast<uint8_t>((m_SharedData->flags & ~SharedMaterialData::kInstancing) |
                                               (other.m_SharedData->flags & SharedMaterialData::kInstancing));
    // The keywords are parsed again from the text, not copied as a set, because their indices
    // depend on this material's shader.
    RebuildKeywordSet();
}

void Material::CopyPropertiesFrom(const Material& other)
{
    DropSetPlaces();
    if (&other != this)
        m_SavedProperties = other.GetSavedProperties();
    UnshareData();
    other.BuildPropertiesIfNeeded();
    m_SharedData->properties.CopyFrom(other.m_SharedData->properties);
    // m_Shader is left as it is. If it resolves to a different shader than the other material's,
    // NeedsBuild sees the difference and the next read rebuilds from the saved values copied
    // above.
    m_SharedData->shader = other.m_SharedData->shader;
    m_SharedData->flags |= SharedMaterialData::kBuilt;
    CopySettingsFrom(other);
}

void Material::SetShaderKeywords(const char* keywords)
{
    m_ShaderKeywords.clear();
    const core::string list(keywords != nullptr ? keywords : "");
    // Normalised to single spaces without empty pieces.
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(' ', start);
        if (end == core::string::npos)
            end = list.size();
        // Adding the pieces one at a time also drops repeats: "A B A" becomes "A B".
        if (end > start)
            m_ShaderKeywords = EditKeywordList(m_ShaderKeywords, list.substr(start, end - start).c_str(), true);
        start = end + 1;
    }
    RebuildKeywordSet();
}

void Material::EnableKeyword(const char* name)
{
    QUARN_FAIL_RETURN_VOID_IF(name == nullptr, "EnableKeyword: the keyword name is null", GetInstanceID());
    m_ShaderKeywords = EditKeywordList(m_ShaderKeywords, name, true);
    RebuildKeywordSet();
}

void Material::DisableKeyword(const char* name)
{
    QUARN_FAIL_RETURN_VOID_IF(name == nullptr, "DisableKeyword: the keyword name is null", GetInstanceID());
    m_ShaderKeywords = EditKeywordList(m_ShaderKeywords, name, false);
    RebuildKeywordSet();
}

bool Material::IsKeywordEnabled(const char* name)
{
    if (name == nullptr)
        return false;
    // If taking the name out changes the text, it was there: "A B" without "B" is "A". The test
    // reads the text and not the snapshot's set, so a keyword left out because the global map is
    // full still counts as enabled.
    return EditKeywordList(m_ShaderKeywords, name, false) != m_ShaderKeywords;
}

// Sets the override of a tag, or removes it when the value is 0 or less. The list stays sorted by
// tag so that binary search works: with tags 3 and 9, tag 5 is inserted between them.
void Material::SetOverrideTag(int32_t tag, int32_t value)
{
    EnsureSharedData();
    auto& overrides = m_SharedData->tagOverrides;
    // INT32_MIN as the second half sorts before any real value, so the search stops at the first
    // pair with this tag.
    auto at = std::lower_bound(overrides.begin(), overrides.end(), std::make_pair(tag, INT32_MIN));
    const bool present = at != overrides.end() && at->first == tag;
    // There is nothing to remove, and leaving here saves a copy of a shared snapshot.
    if (value <= 0 && !present)
        return;
    UnshareData();
    auto& own = m_SharedData->tagOverrides;
    // Searched again because UnshareData may have replaced the snapshot, which leaves the first
    // iterator pointing into the old list.
    at = std::lower_bound(own.begin(), own.end(), std::make_pair(tag, INT32_MIN));
    if (value > 0)
    {
        if (present)
            at->second = value;
        else
            own.insert(at, std::make_pair(tag, value));
    }
    else
        own.erase(at);
}

// An override above 0 wins over the shader's tag, and the default value is used when neither gives
// one. A tag that exists in both places therefore shows the material's version.
core::string Material::GetTag(const char* tagName, bool activeSubShaderOnly, const char* defaultValue)
{
    const int32_t tag = ShaderTag(tagName != nullptr ? tagName : "").id;
    int32_t value = 0;
    if (m_SharedData != nullptr)
        for (const auto& [overridden, overrideValue] : m_SharedData->tagOverrides)
            if (overridden == tag && overrideValue > 0)
                value = overrideValue;
    if (value <= 0)
    {
        Shader* shader = GetShaderOrErrorShader();
        if (shader != nullptr && shader->GetShaderLabShader() != nullptr)
            value = shader->GetShaderLabShader()->GetTag(tag, activeSubShaderOnly);
    }
    if (value < 1)
        return core::string(defaultValue != nullptr ? defaultValue : "");
    return ShaderTag::GetName(value);
}

// The caller owns one reference and must Release it. While it is held, UnshareData gives the
// material a copy before a change, so the caller's snapshot keeps its values.
SharedMaterialData* Material::AcquireSharedMaterialData()
{
    SharedMaterialData* data = GetBuiltSharedMaterialData();
    data->AddRef();
    return data;
}

// Takes no reference: the pointer is good until the material next replaces or drops its snapshot.
// The build must come before the dirty test, since it may create the snapshot and renews the keys
// itself.
SharedMaterialData* Material::GetBuiltSharedMaterialData()
{
    HandOutSetValues();
    BuildPropertiesIfNeeded();
    if (m_SharedData->IsDirty())
        UpdateStateKeys();
    return m_SharedData;
}

// Checks both indices against the shader, brings the snapshot up to date and leaves the work to
// its ApplyPass. The result is false for a bad index, a missing shader form or a pass that draws
// nothing.
bool Material::ApplyPass(GfxDevice& device, int32_t subShaderIndex, int32_t passIndex, ShaderPassContext& context,
                         uint32_t* vertexChannels)
{
    BuildPropertiesIfNeeded();
    Shader* shader = m_SharedData->shader;
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    QUARN_FAIL_RETURN_IF(form == nullptr, false, "The material has no shader to draw with", GetInstanceID());
    QUARN_FAIL_RETURN_IF(subShaderIndex < 0 || subShaderIndex >= form->GetSubShaderCount(), false,
                         Format("The material's shader has no subshader %d", subShaderIndex).c_str(), GetInstanceID());
    SubShader& subShader = form->GetSubShader(subShaderIndex);
    QUARN_FAIL_RETURN_IF(passIndex < 0 || passIndex >= subShader.GetPassCount(), false,
                         Format("The material's shader has no pass %d", passIndex).c_str(), GetInstanceID());
    // The snapshot's application merges the material's keywords with the context's for the pass.
    if (m_SharedData->IsDirty())
        UpdateStateKeys();
    SubProgram* programs[kProgramSlotCount] = {};
    // The programs are requested for their vertex channels, so a caller that passes no
    // vertexChannels spares that work. The mask is 0 when the pass has no vertex program.
    const bool applied = m_SharedData->ApplyPass(device, *subShader.GetPass(passIndex), context, &context,
                                                 vertexChannels != nullptr ? programs : nullptr);
    if (vertexChannels != nullptr)
        *vertexChannels = programs[kProgramSlotVertex] != nullptr ? programs[kProgramSlotVertex]->GetChannelMask() : 0u;
    return applied;
}

namespace MaterialCpp
{
// The context's globals, then the shader's defaults; a built-in vector's or matrix's name finds the
// device's value (its built-in tables are where writers of built-ins put them).
class GlobalThenDefaultsLookup final : public ShaderPropertyLookup
{
public:
    // Either lookup may be null and is then skipped. The object borrows what it is given and must
    // not outlive it; ApplyPass uses it as a local for one call.
    GlobalThenDefaultsLookup(const ShaderPropertyLookup* global, const ShaderPropertyLookup* defaults,
                             const GfxDevice& device)
        : m_Global(global), m_Defaults(defaults), m_Device(device)
    {
    }
    bool FindValues(ShaderValueKind kind, int32_t nameID, ShaderPropertyFound& found) const override
    {
        if ((m_Global != nullptr && m_Global->FindValues(kind, nameID, found)) ||
            (m_Defaults != nullptr && m_Defaults->FindValues(kind, nameID, found)))
            return true;
        const uint32_t id = static_cast<uint32_t>(nameID);
        const uint32_t tag = id & FastPropertyName::kTagMask;
        // Kind and tag have to agree, so a built-in matrix name asked for as a vector is not
        // found. For a vector, 0x40000005 reads the device's vector 5.
        const bool vector = kind == ShaderValueKind::Vector && tag == FastPropertyName::kBuiltinVectorTag;
        const bool matrix = kind == ShaderValueKind::Matrix && tag == FastPropertyName::kBuiltinMatrixTag;
        if (nameID == -1 || (!vector && !matrix))
            return false;
        const int32_t index = static_cast<int32_t>(id & FastPropertyName::kIndexMask);
        found.data = vector ? static_cast<const void*>(&m_Device.GetBuiltinParamVector(index))
                            : static_cast<const void*>(&m_Device.GetBuiltinParamMatrix(index));
        found.count = 1;
        found.source = ShaderPropertySource::Builtin;
        found.index = index;
        return true;
    }
    // Textures, like the constant buffers and random-write targets below, have no device fallback:
    // the globals are asked, then the shader's defaults.
    bool FindTexture(int32_t nameID, int32_t textureIndex, int32_t samplerIndex, int32_t dimension, ShaderStage stage,
                     GfxTextureBinding& binding, ShaderPropertyFound& found) const override
    {
        return (m_Global != nullptr &&
                m_Global->FindTexture(nameID, textureIndex, samplerIndex, dimension, stage, binding, found)) ||
               (m_Defaults != nullptr &&
                m_Defaults->FindTexture(nameID, textureIndex, samplerIndex, dimension, stage, binding, found));
    }
    bool FindConstantBuffer(int32_t nameID, uint32_t& value, ShaderPropertyFound& found) const override
    {
        return (m_Global != nullptr && m_Global->FindConstantBuffer(nameID, value, found)) ||
               (m_Defaults != nullptr && m_Defaults->FindConstantBuffer(nameID, value, found));
    }
    bool FindRandomWrite(int32_t nameID, int32_t& value, ShaderPropertyFound& found) const override
    {
        return (m_Global != nullptr && m_Global->FindRandomWrite(nameID, value, found)) ||
               (m_Defaults != nullptr && m_Defaults->FindRandomWrite(nameID, value, found));
    }

private:
    const ShaderPropertyLookup* m_Global;
    const ShaderPropertyLookup* m_Defaults;
    const GfxDevice& m_Device;
};
} // namespace MaterialCpp

// Applies a pass from the snapshot, the context and the device, without going back to the
// material, so a holder of an acquired snapshot can draw after the material has changed. It
// expects the keys to be current, which GetBuiltSharedMaterialData and Material::ApplyPass see to.
bool SharedMaterialData::ApplyPass(GfxDevice& device, ShaderPass& pass, const ShaderPassContext& context,
                                   ShaderPassContext* grabContext, SubProgram** programsOut) const
{
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    const GlobalThenDefaultsLookup global(&context.properties, form != nullptr ? form->m_DefaultProperties : nullptr,
                                          device);
    ShaderKeywordSet passKeywords = context.keywords;
    // The union of both sets: a keyword enabled in the context cannot be turned off by the
    // material.
    passKeywords.OrWith(keywords);
    ShaderPassApplyOptions options;
    // UpdateStateKeys prepared the pass states under this same hash.
    options.stateHash = statePropertyHash;
    options.applyStencilState = context.applyStencilState;
    options.grabContext = grabContext;
    options.programsOut = programsOut;
    // Lists the material's sheet, the globals, the shader's defaults and the device. It is a local
    // passed by address, so it has to live until ApplyForDraw returns.
    const ParameterSources sources{&properties, &context.properties,
                                   form != nullptr ? form->m_DefaultProperties : nullptr, &device};
    options.sources = &sources;
    return pass.ApplyForDraw(device, shader, passKeywords, &properties, &global, options) !=
           PassVariantSelection::DrawNothing;
}
