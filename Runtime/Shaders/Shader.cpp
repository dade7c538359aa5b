/*
 * Takes a shader from its stored record to the runtime form that drawing code queries. Transfer
 * fills the parsed form and the program blob; Parse builds the runtime form from them and then
 * frees both, and PostLoad finishes the setup and caches the shadow caster pass. Shaders that
 * cannot be built all point at one shared default form, which is recognised by pointer comparison
 * and must not be deleted through them. Changes of form are announced through CountFormChange so
 * that materials drop the places they keep. Queued shaders are checked again from the player loop
 * and may fall back to the shared form later.
 */
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderScriptBindings.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/Shaders/LegacyShaderNames.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"

#include <climits>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(Shader, 48, "", TypeFlags::None)

namespace ShaderCpp
{
ShaderResourceLookup s_ResourceLookup = nullptr;
// Held as an instance ID, not a pointer, so a destroyed shader resolves to null and LookUp
// searches again; 0 means none found yet.
int32_t s_DefaultShaderID = 0;
int32_t s_ClearShaderID = 0;
// Adopted from the default shader by GetDefaultShader and deleted in CleanupDefaultShaders.
// Several shaders may point at it, so deletion through a single shader has to skip it.
ShaderLabShader* s_SharedDefaultForm = nullptr;
dynamic_array<int32_t> s_RecheckQueue(kMemShader);
int32_t s_GlobalMaximumLOD = INT_MAX;
bool s_GlobalMaximumLODSet = false;
// Set while the default shader is being looked up (its own parse must not look it up again).
bool s_LookingUpDefault = false;

// Tries the cached ID before asking the installed lookup. A failed search stores 0, so failure is
// not remembered and the next call searches again.
Shader* LookUp(const char* name, int32_t& cachedID)
{
    if (Shader* cached = PPtr<Shader>(cachedID).Resolve())
        return cached;
    Shader* shader = s_ResourceLookup != nullptr ? s_ResourceLookup(name) : nullptr;
    cachedID = shader != nullptr ? shader->GetInstanceID() : 0;
    return shader;
}

void RecheckStep()
{
    Shader::RecheckQueuedShaders();
}

// Installed as the library loads, before any material keeps a colour's place.
[[maybe_unused]] const bool s_CountsColorSpaceChanges =
    (SetActiveColorSpaceChangeHook(&Shader::CountColorSpaceChange), true);
} // namespace ShaderCpp

Shader::Shader(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    using namespace ShaderCpp;
    ShaderKeywordSpace::Initialize(m_KeywordSpace, GetShaderGlobalKeywordMap());
    if (s_SharedDefaultForm == nullptr)
        InitializeGlobalMaximumLOD();
    // Until it is parsed, a new shader rests on the shared form, which is null if the default
    // shader has not been looked up.
    m_RuntimeShader = s_SharedDefaultForm;
    m_ParsedForm = QUARN_NEW(SerializedShader, kMemShader);
    // PostLoad makes materials drop their places, so it is left out when the object is created off
    // the main thread; AwakeFromLoad and ParseIfNeeded run it after a parse.
    if (mode != ObjectCreationMode::FromNonMainThread)
        PostLoad();
}

// Deletes neither form. PreDestroyCleanup has to run first, as it is what releases them.
Shader::~Shader() = default;

// One field order serves reading and writing. A remapping pass visits just the two reference
// fields, since the parsed form's records hold no references.
template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_NonModifiableTextures, "m_NonModifiableTextures");
    }
    else
    {
        if constexpr (TransferFunction::IsWriting())
        {
            // Parse has already freed the stored form here. The empty replacement has no
            // subshaders, so parsing the copy ends at the shared default form.
            if (m_ParsedForm == nullptr)
            {
                ErrorStringObject(Format("Trying to clone shader (%s) at runtime.\nAs we unload shader source data "
                                         "after loading it, we cannot create a copy, so error shader will be used "
                                         "instead.",
                                         GetName())
                                      .c_str(),
                                  GetInstanceID());
                m_ParsedForm = QUARN_NEW(SerializedShader, kMemShader);
            }
            for (SerializedSubShader& subShader : m_ParsedForm->m_SubShaders)
                for (SerializedPass& pass : subShader.m_Passes)
                    RebuildSerializedPassNameTable(pass, m_KeywordSpace);
        }
        if (m_ParsedForm == nullptr)
            m_ParsedForm = QUARN_NEW(SerializedShader, kMemShader);
        transfer.Transfer(*m_ParsedForm, "m_ParsedForm");
        if constexpr (TransferFunction::IsReadingAny())
        {
            // Has to follow the transfer of the parsed form, which supplies the name tables and
            // indices. Local keywords go into this shader's own map, so their numbers have meaning
            // only within it.
            for (SerializedSubShader& subShader : m_ParsedForm->m_SubShaders)
                for (SerializedPass& pass : subShader.m_Passes)
                    ResolveSerializedPassNames(pass, *m_KeywordSpace.globalMap, m_KeywordSpace.localMap);
        }
        // Only the running device's chunk is kept; a written shader carries none.
        ShaderPlatformBlobs blobs;
        // When writing, these arrays are empty but still transferred, which keeps the field layout
        // the same for a later read.
        transfer.Transfer(blobs.platforms, "platforms");
        transfer.Transfer(blobs.offsets, "offsets");
        transfer.Transfer(blobs.compressedLengths, "compressedLengths");
        transfer.Transfer(blobs.decompressedLengths, "decompressedLengths");
        transfer.Transfer(blobs.compressedBlob, "compressedBlob");
        if constexpr (TransferFunction::IsReadingAny())
        {
            if (!blobs.platforms.empty())
                DecompressShaderPlatformBlob(blobs, GetGraphicsCaps().m_RendererType, m_DecompressedBlob);
        }
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_NonModifiableTextures, "m_NonModifiableTextures");
        // A written shader is marked baked, so building the copy finds other shaders through its
        // dependency list and not by searching the loaded ones. When reading, the current value is
        // the starting point for a reader that leaves the field alone.
        bool baked = TransferFunction::IsWriting() ? true : m_ShaderIsBaked;
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
        if constexpr (TransferFunction::IsReadingAny())
            m_ShaderIsBaked = baked;
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Shader)

const core::string& Shader::GetNameString() const
{
    // Before parsing, the name lives in the stored form; Parse copies it to m_ShaderName before
    // freeing that form. Checking both lets a shader be found by name in either state.
    if (m_ParsedForm != nullptr && !m_ParsedForm->m_Name.empty())
        return m_ParsedForm->m_Name;
    return m_ShaderName;
}

void Shader::CountFormChange()
{
    Material::DropEverySetPlaces();
}

void Shader::CountColorSpaceChange()
{
    CountFormChange();
}

// Leaves m_ShadowCasterPass alone although it may point into the deleted form, so callers must
// reset it as well.
void Shader::DeleteRuntimeForm()
{
    if (m_RuntimeShader != nullptr && m_RuntimeShader != ShaderCpp::s_SharedDefaultForm)
        QUARN_DELETE(m_RuntimeShader, kMemShader);
    m_RuntimeShader = nullptr;
    CountFormChange();
}

void Shader::PreDestroyCleanup()
{
    // Here, on the main thread, not in the destructor: a destroyed object is deleted on the batch-delete
    // thread while the main thread reads these IDs.
    if (ShaderCpp::s_DefaultShaderID == GetInstanceID())
    {
        ShaderCpp::s_DefaultShaderID = 0;
        CountFormChange();
    }
    if (ShaderCpp::s_ClearShaderID == GetInstanceID())
        ShaderCpp::s_ClearShaderID = 0;
    ShaderScriptBindings::ForgetImmediatePassOfShader(GetInstanceID());
    // The shared form outlives the default shader: CleanupDefaultShaders deletes it.
    DeleteRuntimeForm();
    if (m_ParsedForm != nullptr)
        QUARN_DELETE(m_ParsedForm, kMemShader);
    m_ParsedForm = nullptr;
    m_ShadowCasterPass = nullptr;
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A shader already parsed on demand while another was being built is not parsed a second time.
    if (!m_NeedsParsing && m_RuntimeShader != nullptr)
        return;
    Parse();
    PostLoad();
}

// Affects only shaders resting on the shared form. Their stored form is usually gone, so the next
// parse has nothing to build from and takes whatever shared form exists then.
void Shader::ClearDefaultForm()
{
    if (m_RuntimeShader != ShaderCpp::s_SharedDefaultForm)
        return;
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_NeedsParsing = true;
    CountFormChange();
}

void Shader::ParseIfNeeded()
{
    if (!m_NeedsParsing)
        return;
    Parse();
    PostLoad();
}

// Replaces the runtime form and uses up the stored one, so the shader can be built from its data
// once. Callers follow it with PostLoad.
void Shader::Parse()
{
    using namespace ShaderCpp;
    // Cleared before the build, which may parse other shaders: if one of them leads back here,
    // ParseIfNeeded returns instead of recursing.
    m_NeedsParsing = false;
    if (m_RuntimeShader != s_SharedDefaultForm)
        DeleteRuntimeForm();
    if (m_ParsedForm != nullptr && !m_ParsedForm->m_Name.empty())
        m_ShaderName = m_ParsedForm->m_Name;
    ShaderLabShader* form = nullptr;
    if (m_ParsedForm != nullptr)
    {
        ShaderBuildContext context{&m_Dependencies, m_ShaderIsBaked, this};
        form = CreateShaderLabShader(*m_ParsedForm, context);
    }
    // The build reads stage code through GetProgramBlob, so the stored form and the blob can be
    // released only after it.
    if (m_ParsedForm != nullptr)
        QUARN_DELETE(m_ParsedForm, kMemShader);
    m_ParsedForm = nullptr;
    m_DecompressedBlob.clear_dealloc();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (form == nullptr)
    {
        PrintConsoleMessage("WARNING: Shader ");
        PrintConsoleMessage("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        // While the default shader itself is being looked up, no second lookup starts. The form
        // then stays null, and so does m_RuntimeShader.
        if (s_SharedDefaultForm == nullptr && !s_LookingUpDefault)
            GetDefaultShader();
        form = s_SharedDefaultForm;
    }
    m_RuntimeShader = form;
    CountFormChange();
    // The shared form gets no layout here. The default shader's own first parse does build one,
    // because its form is not yet the shared one at that moment.
    if (form != s_SharedDefaultForm)
        BuildMaterialBufferLayout();
}

// The leading :: on the inner call picks the free function; without it the name would resolve to
// this member.
bool Shader::BuildMaterialBufferLayout()
{
    if (m_RuntimeShader == nullptr)
        return false;
    ::BuildMaterialBufferLayout(*m_RuntimeShader, m_MaterialLayout, m_ShaderName.c_str());
    return true;
}

void Shader::PostLoad()
{
    if (m_RuntimeShader == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    m_RuntimeShader->PostLoadSetup(this);
    // The call also writes m_ShadowCasterPassIndex, so the cached pass and its index are updated
    // together.
    m_ShadowCasterPass = m_RuntimeShader->FindShadowCasterPass(m_ShadowCasterPassIndex);
    CountFormChange();
}

bool Shader::IsSupported() const
{
    // Compares pointers, so the default shader also reports false once its own form has become the
    // shared one.
    return m_RuntimeShader != ShaderCpp::s_SharedDefaultForm;
}

int32_t Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->m_ActiveSubShader : 0;
}

int32_t Shader::GetDisableBatching() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->m_DisableBatching : 0;
}

// A subshader's own shadow caster goes before the shader-wide one. With m_ShadowCasterPassIndex 2
// the result is that subshader's pass 2; with -1 it is the pass cached by PostLoad, together with
// its index. When null is returned for a bad index or a subshader without shadows, passIndex is 0.
ShaderPass* Shader::GetShadowCasterPass(int32_t subShader, int32_t& passIndex) const
{
    passIndex = 0;
    if (m_RuntimeShader == nullptr || subShader < 0 || subShader >= m_RuntimeShader->GetSubShaderCount())
        return nullptr;
    const SubShader& sub = m_RuntimeShader->GetSubShader(subShader);
    if (!sub.m_CastsShadows)
        return nullptr;
    if (sub.m_ShadowCasterPassIndex != -1)
    {
        passIndex = sub.m_ShadowCasterPassIndex;
        return sub.GetPass(passIndex);
    }
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

int32_t Shader::FindSubShaderWithTag(int32_t tagName, int32_t tagValue) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    for (int32_t i = 0; i < m_RuntimeShader->GetSubShaderCount(); ++i)
    {
        const auto& tags = m_RuntimeShader->GetSubShader(i).m_Tags;
        const auto it = tags.find(tagName);
        // The tag has to be present: a search for value 0 does not match a subshader that lacks
        // the tag. The lowest matching index wins.
        if (it != tags.end() && it->second == tagValue)
            return i;
    }
    return -1;
}

// Gives data only between a read and the end of Parse, which frees the blob; afterwards it returns
// false with null and size 0.
bool Shader::GetProgramBlob(uint32_t index, const uint8_t*& data, size_t& size) const
{
    data = nullptr;
    size = 0;
    if (m_DecompressedBlob.empty())
        return false;
    return GetShaderProgramBlobEntry(m_DecompressedBlob.data(), m_DecompressedBlob.size(), index, data, size);
}

void Shader::SetShaderResourceLookup(ShaderResourceLookup lookup)
{
    ShaderCpp::s_ResourceLookup = lookup;
}

Shader* Shader::GetDefaultShader()
{
    using namespace ShaderCpp;
    // A nested call made during the lookup gets null, which ends the recursion from the default
    // shader's own parse.
    if (s_LookingUpDefault)
        return nullptr;
    s_LookingUpDefault = true;
    const int32_t previousID = s_DefaultShaderID;
    Shader* shader = LookUp(kErrorShaderName, s_DefaultShaderID);
    s_LookingUpDefault = false;
    // Announced only when the ID moves: going from 0 to a found shader counts, while a repeat call
    // that resolves the cached ID does not.
    if (s_DefaultShaderID != previousID)
        CountFormChange();
    // Taken once. If the default shader has no form yet, the pointer stays null and a later call
    // tries again.
    if (shader != nullptr && s_SharedDefaultForm == nullptr)
        s_SharedDefaultForm = shader->m_RuntimeShader;
    return shader;
}

Shader* Shader::GetDefaultShaderIfLoaded()
{
    return PPtr<Shader>(ShaderCpp::s_DefaultShaderID).Resolve();
}

int32_t Shader::GetDefaultShaderInstanceID()
{
    return ShaderCpp::s_DefaultShaderID;
}

Shader* Shader::GetClearShader()
{
    return ShaderCpp::LookUp(kClearShaderName, ShaderCpp::s_ClearShaderID);
}

ShaderLabShader* Shader::GetSharedDefaultForm()
{
    return ShaderCpp::s_SharedDefaultForm;
}

void Shader::CleanupDefaultShaders()
{
    using namespace ShaderCpp;
    if (s_SharedDefaultForm != nullptr)
    {
        // Each pointer to the shared form is cleared before the deletion. Once s_SharedDefaultForm
        // is null, DeleteRuntimeForm could no longer recognise a leftover pointer as shared and
        // would delete the form again.
        dynamic_array<Object*> shaders(kMemTempAlloc);
        FindObjectsOfType(Shader::GetTypeStatic(), shaders);
        for (Object* object : shaders)
            if (static_cast<Shader*>(object)->m_RuntimeShader == s_SharedDefaultForm)
                static_cast<Shader*>(object)->m_RuntimeShader = nullptr;
    }
    if (s_SharedDefaultForm != nullptr)
        QUARN_DELETE(s_SharedDefaultForm, kMemShader);
    s_SharedDefaultForm = nullptr;
    s_DefaultShaderID = 0;
    CountFormChange();
    s_ClearShaderID = 0;
    // Lets the next shader constructed without a shared form set the maximum LOD back to INT_MAX.
    s_GlobalMaximumLODSet = false;
}

int32_t Shader::GetGlobalMaximumLOD()
{
    return ShaderCpp::s_GlobalMaximumLOD;
}

void Shader::InitializeGlobalMaximumLOD()
{
    if (ShaderCpp::s_GlobalMaximumLODSet)
        return;
    ShaderCpp::s_GlobalMaximumLODSet = true;
    ShaderCpp::s_GlobalMaximumLOD = INT_MAX;
}

Shader* Shader::FindShaderByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // When a registry exists its answer is final, even a null one; the search below does not run.
    if (const ScriptMapper* mapper = GetScriptMapper())
        return mapper->FindShader(core::string(name));
    // Without the registry (data without one, tests) the loaded shaders are searched by name.
    dynamic_array<Object*> shaders(kMemTempAlloc);
    FindObjectsOfType(Shader::GetTypeStatic(), shaders, true);
    const char* current = LookupLegacyShaderName(name);
    // The requested name is tried on all shaders before the current one, so an exact match wins
    // even if a shader with the newer name stands earlier in the list.
    for (const char* wanted : {name, current})
    {
        if (wanted == nullptr)
            continue;
        for (Object* object : shaders)
        {
            Shader* shader = static_cast<Shader*>(object);
            if (shader->GetNameString() == wanted)
                return shader;
        }
    }
    return nullptr;
}

void Shader::QueueForRecheck(Shader* shader)
{
    // Queued by ID, so a shader destroyed before the recheck is simply skipped, as is the 0 stored
    // for null.
    ShaderCpp::s_RecheckQueue.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

size_t Shader::GetRecheckQueueSize()
{
    return ShaderCpp::s_RecheckQueue.size();
}

void Shader::RecheckQueuedShaders()
{
    using namespace ShaderCpp;
    if (s_RecheckQueue.empty())
        return;
    // A recheck may queue again: work on the queue as it stands.
    dynamic_array<int32_t> queue(kMemTempAlloc);
    queue.swap(s_RecheckQueue);
    for (int32_t id : queue)
    {
        Shader* shader = PPtr<Shader>(id).Resolve();
        if (shader == nullptr || shader->m_RuntimeShader == nullptr || shader->m_RuntimeShader == s_SharedDefaultForm)
            continue;
        shader->m_RuntimeShader->RemoveUnsupportedSubShaders();
        // Removing subshaders may have taken the cached pass with it, so the pass and its index
        // are found again.
        if (shader->m_ShadowCasterPass != nullptr)
            shader->m_ShadowCasterPass = shader->m_RuntimeShader->FindShadowCasterPass(shader->m_ShadowCasterPassIndex);
        if (shader->m_RuntimeShader->GetSubShaderCount() == 0)
        {
            // The fallback is fetched before the old form is deleted. If none can be found, the
            // shader is left without a runtime form.
            if (s_SharedDefaultForm == nullptr)
                GetDefaultShader();
            // Must come before the assignment below, which would otherwise lose the only pointer
            // to the old form.
            shader->DeleteRuntimeForm();
            shader->m_RuntimeShader = s_SharedDefaultForm;
            shader->m_ShadowCasterPass = nullptr;
            shader->m_ShadowCasterPassIndex = 0;
        }
    }
    s_RecheckQueue.clear_dealloc();
}

void Shader::RegisterPlayerLoopSteps()
{
    // Stores the step in its table slot, so queued rechecks run from the player loop; registering
    // again writes the same pointer.
    GetPlayerLoopStepTable().callbacks[kPostLateUpdateShaderHandleErrors] = &ShaderCpp::RecheckStep;
}
