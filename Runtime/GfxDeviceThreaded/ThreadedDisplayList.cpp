#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <cstring>

namespace ThreadedDisplayListCpp
{
std::atomic<int32_t> s_LiveLists{0};

constexpr uint32_t kBuiltinKindShift = 30;
constexpr uint32_t kBuiltinIndexMask = 0x3FFFFFFFu;
constexpr uint32_t kBuiltinVectorKind = 1;
constexpr uint32_t kBuiltinMatrixKind = 2;
// A texture binding's bytes a patch writes: the texture and unit (0 to 8) and the dimension (12 to
// 16); the sampler (8 to 12) stays as recorded.
constexpr size_t kTextureHead = 8;
constexpr size_t kTextureTail = 12;

uint32_t BuiltinKindOf(int32_t nameID)
{
    return nameID == -1 ? 0u : static_cast<uint32_t>(nameID) >> kBuiltinKindShift;
}

// Fills size bytes from the client's built-in table of the name's kind, entry after entry from the
// name's index on (entries outside the table read zero; the client keeps no built-in textures).
void CopyBuiltin(const GfxDeviceClient& client, int32_t nameID, uint8_t* destination, size_t size)
{
    const uint32_t kind = BuiltinKindOf(nameID);
    const int32_t first = static_cast<int32_t>(static_cast<uint32_t>(nameID) & kBuiltinIndexMask);
    if (kind != kBuiltinVectorKind && kind != kBuiltinMatrixKind)
    {
        std::memset(destination, 0, size);
        return;
    }
    const size_t entrySize = kind == kBuiltinVectorKind ? sizeof(Vector4f) : sizeof(Matrix4x4f);
    for (size_t at = 0, entry = 0; at < size; at += entrySize, ++entry)
    {
        const int32_t index = first + static_cast<int32_t>(entry);
        const void* source = kind == kBuiltinVectorKind
                                 ? static_cast<const void*>(&client.GetBuiltinParamVector(index))
                                 : static_cast<const void*>(&client.GetBuiltinParamMatrix(index));
        std::memcpy(destination + at, source, std::min(entrySize, size - at));
    }
}

const ShaderPropertyLookup* LookupOf(const ShaderPropertySheet* sheet)
{
    return sheet != nullptr ? GetShaderPropertySheetLookup(*sheet) : nullptr;
}

// One float, vector or matrix patch: arraySize elements from the sheet (by recorded offset, else by
// name); the elements it lacks are zero, and identity for matrices.
void EvaluateValues(const GfxDeviceClient& client, DisplayListPatchKind kind, const DisplayListPatch& patch,
                    const ShaderPropertyLookup* sheet, uint8_t* destination)
{
    const size_t elementSize = kDisplayListPatchElementSizes[static_cast<int32_t>(kind)];
    const size_t elements = patch.values.arraySize;
    if (BuiltinKindOf(patch.nameID) != 0)
    {
        CopyBuiltin(client, patch.nameID, destination, elements * elementSize);
        return;
    }
    const void* data = nullptr;
    size_t found = 0;
    if (sheet != nullptr && patch.sheetOffset >= 0)
    {
        data = sheet->FindValueAt(patch.sheetOffset, patch.values.sheetCount * elementSize);
        found = data != nullptr ? patch.values.sheetCount : 0;
    }
    else if (sheet != nullptr)
    {
        ShaderPropertyFound property;
        if (sheet->FindValues(static_cast<ShaderValueKind>(kind), patch.nameID, property) && property.data != nullptr)
        {
            data = property.data;
            found = static_cast<size_t>(std::max(property.count, 0));
        }
    }
    const size_t copied = std::min(found, elements);
    if (copied != 0)
        std::memcpy(destination, data, copied * elementSize);
    if (kind != DisplayListPatchKind::Matrix)
    {
        std::memset(destination + copied * elementSize, 0, (elements - copied) * elementSize);
        return;
    }
    static const Matrix4x4f kIdentity = Matrix4x4f::Identity;
    for (size_t e = copied; e < elements; ++e)
        std::memcpy(destination + e * elementSize, &kIdentity, elementSize);
}

// A texture patch: the texture of the sheet's property at the recorded offset with the recorded unit
// and dimension; no texture at all (the empty binding) when the sheet has none there, when the
// patch has no offset, or for a built-in texture (the client keeps no table of them).
void EvaluateTexture(const DisplayListPatch& patch, const ShaderPropertyLookup* sheet, uint8_t* destination)
{
    GfxTextureBinding binding;
    binding.texture = TextureID();
    binding.nameIndex = 0;
    binding.samplerIndex = 0;
    binding.dimension = 0;
    TextureID texture;
    if (BuiltinKindOf(patch.nameID) == 0 && sheet != nullptr && patch.sheetOffset >= 0 &&
        sheet->FindTextureAt(patch.sheetOffset, texture))
    {
        binding.texture = texture;
        binding.nameIndex = patch.texture.textureArg0;
        binding.dimension = patch.texture.textureArg1;
    }
    std::memcpy(destination, &binding, sizeof(binding));
}

void EvaluateInteger(const DisplayListPatch& patch, const ShaderPropertyLookup* sheet, uint8_t* destination)
{
    int32_t value = 0;
    if (sheet != nullptr && patch.sheetOffset >= 0)
    {
        if (const void* data = sheet->FindValueAt(patch.sheetOffset, sizeof(value)))
            std::memcpy(&value, data, sizeof(value));
    }
    else if (sheet != nullptr)
    {
        ShaderPropertyFound found;
        if (!sheet->FindRandomWrite(patch.nameID, value, found))
            value = 0;
    }
    std::memcpy(destination, &value, sizeof(value));
}

size_t PatchBytes(DisplayListPatchKind kind, const DisplayListPatch& patch)
{
    const uint32_t size = kDisplayListPatchElementSizes[static_cast<int32_t>(kind)];
    return kind <= DisplayListPatchKind::Matrix ? size * static_cast<size_t>(patch.values.arraySize) : size;
}

// One patch's value into the list's bytes (a texture binding without its sampler); a patch outside
// the bytes changes nothing.
void CopyPatch(uint8_t* data, size_t dataSize, DisplayListPatchKind kind, const DisplayListPatch& patch,
               const uint8_t* value)
{
    const size_t bytes = PatchBytes(kind, patch);
    if (patch.offset > dataSize || bytes > dataSize - patch.offset)
        return;
    uint8_t* destination = data + patch.offset;
    if (kind != DisplayListPatchKind::Texture)
    {
        std::memcpy(destination, value, bytes);
        return;
    }
    std::memcpy(destination, value, kTextureHead);
    std::memcpy(destination + kTextureTail, value + kTextureTail, bytes - kTextureTail);
}
} // namespace ThreadedDisplayListCpp

// --- the owner's references ---

void GfxDisplayList::AddOwnerReference()
{
    m_OwnerReferences.fetch_add(1, std::memory_order_relaxed);
    AddRef();
}

void GfxDisplayList::Release()
{
    // Owners release on their own thread; a release beyond their references would free the list
    // under a call still in flight, or twice.
    if (m_OwnerReferences.fetch_sub(1, std::memory_order_relaxed) <= 0)
    {
        m_OwnerReferences.fetch_add(1, std::memory_order_relaxed);
        QUARN_ASSERT(!"a display list released more often than its owners referenced it");
        return;
    }
    ThreadSharedObject<GfxDisplayList>::Release();
}

// --- the list ---

ThreadedDisplayList::ThreadedDisplayList(MemLabelId label, GfxDeviceClient& client, const void* data, size_t size,
                                         const ClientRecordingContext& context)
    : GfxDisplayList(label), m_Client(client), m_Size(size)
{
    m_Data = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(label, std::max<size_t>(size, 1), 64));
    if (size != 0)
        std::memcpy(m_Data, data, size);
    for (int32_t kind = 0; kind < kDisplayListPatchKindCount; ++kind)
    {
        m_Patches[kind] = dynamic_array<DisplayListPatch>(label);
        m_Patches[kind].assign(context.patches[kind].begin(), context.patches[kind].end());
        m_PatchTotals[kind] = context.patchTotals[kind];
    }
    m_ShadersSet = context.shadersSet;
    std::copy(std::begin(context.activeStages), std::end(context.activeStages), std::begin(m_ActiveStages));
    m_StencilRefBits = static_cast<int32_t>(context.stencilRefBits);
    ThreadedDisplayListCpp::s_LiveLists.fetch_add(1, std::memory_order_relaxed);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    QUARN_FREE(GetMemLabel(), m_Data);
    m_Data = nullptr;
    ThreadedDisplayListCpp::s_LiveLists.fetch_sub(1, std::memory_order_relaxed);
}

int32_t ThreadedDisplayList::GetLiveCount()
{
    return ThreadedDisplayListCpp::s_LiveLists.load(std::memory_order_relaxed);
}

void ThreadedDisplayList::WritePatchValues(const ShaderPropertySheet* properties,
                                           uint8_t* const groups[kDisplayListPatchKindCount])
{
    using namespace ThreadedDisplayListCpp;
    const ShaderPropertyLookup* sheet = LookupOf(properties);
    for (int32_t k = 0; k < kDisplayListPatchKindCount; ++k)
    {
        const auto kind = static_cast<DisplayListPatchKind>(k);
        uint8_t* at = groups[k];
        for (const DisplayListPatch& patch : m_Patches[k])
        {
            if (kind <= DisplayListPatchKind::Matrix)
                EvaluateValues(m_Client, kind, patch, sheet, at);
            else if (kind == DisplayListPatchKind::Texture)
                EvaluateTexture(patch, sheet, at);
            else
                EvaluateInteger(patch, sheet, at);
            at += PatchBytes(kind, patch);
        }
    }
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* properties)
{
    using namespace ThreadedDisplayListCpp;
    GfxDeviceClient& client = m_Client;
    size_t groupSizes[kDisplayListPatchKindCount];
    for (int32_t k = 0; k < kDisplayListPatchKindCount; ++k)
        groupSizes[k] = static_cast<size_t>(m_PatchTotals[k]) * kDisplayListPatchElementSizes[k];
    if (client.IsSerializing())
    {
        // Called inside another recording, the call would drop its reference at every replay of that
        // list but take it once: that list runs once and is not kept.
        if (client.IsRecordingDisplayList())
            client.GetCurrentContext().notCacheable = true;
        // The reference travels with the command; the worker drops it after the replay.
        AddCallReference();
        client.WriteCommand(GfxCommand::DisplayListCall);
        client.WritePayload(GfxCmdDisplayListCall{this});
        ThreadedStreamBuffer& queue = *client.GetCurrentQueue();
        uint8_t* groups[kDisplayListPatchKindCount] = {};
        for (int32_t k = 0; k < kDisplayListPatchKindCount; ++k)
            if (groupSizes[k] != 0)
                groups[k] = static_cast<uint8_t*>(queue.GetWriteDataPointer(static_cast<uint32_t>(groupSizes[k]), 4));
        WritePatchValues(properties, groups);
        client.SubmitCommands();
    }
    else
    {
        // Nothing records (mode 1, or the main thread owns the device): patched and replayed here.
        dynamic_array<uint8_t> values(kMemTempAlloc);
        size_t total = 0;
        for (size_t size : groupSizes)
            total += size;
        values.resize_uninitialized(std::max<size_t>(total, 1));
        uint8_t* groups[kDisplayListPatchKindCount] = {};
        for (int32_t k = 0, at = 0; k < kDisplayListPatchKindCount; at += static_cast<int32_t>(groupSizes[k]), ++k)
            groups[k] = values.data() + at;
        WritePatchValues(properties, groups);
        for (int32_t k = 0; k < kDisplayListPatchKindCount; ++k)
        {
            const uint8_t* at = groups[k];
            for (const DisplayListPatch& patch : m_Patches[k])
            {
                CopyPatch(m_Data, m_Size, static_cast<DisplayListPatchKind>(k), patch, at);
                at += PatchBytes(static_cast<DisplayListPatchKind>(k), patch);
            }
        }
        client.GetWorker().RunDisplayList(*this);
    }
    if (m_ShadersSet)
        std::copy(std::begin(m_ActiveStages), std::end(m_ActiveStages),
                  std::begin(client.GetCurrentContext().activeStages));
    client.SetStencilRefBits(static_cast<uint32_t>(m_StencilRefBits));
}

void ThreadedDisplayList::ApplyPatches(ThreadedStreamBuffer& queue)
{
    using namespace ThreadedDisplayListCpp;
    for (int32_t k = 0; k < kDisplayListPatchKindCount; ++k)
    {
        const size_t size = static_cast<size_t>(m_PatchTotals[k]) * kDisplayListPatchElementSizes[k];
        if (size == 0)
            continue;
        const uint8_t* at = static_cast<const uint8_t*>(queue.GetReadDataPointer(static_cast<uint32_t>(size), 4));
        for (const DisplayListPatch& patch : m_Patches[k])
        {
            CopyPatch(m_Data, m_Size, static_cast<DisplayListPatchKind>(k), patch, at);
            at += PatchBytes(static_cast<DisplayListPatchKind>(k), patch);
        }
    }
}

// --- the worker's side ---

void GfxDeviceWorker::RunDisplayList(ThreadedDisplayList& list)
{
    // No releases and no per-command pools: the list's bytes have no writer.
    ThreadedStreamBuffer recorded(list.GetData(), static_cast<uint32_t>(list.GetSize()));
    ThreadedStreamBuffer* const previous = m_CurrentQueue;
    m_CurrentQueue = &recorded;
    while (RunCommand(recorded) == 0)
    {
    }
    m_CurrentQueue = previous;
}

void GfxDeviceWorker::CallDisplayList(ThreadedStreamBuffer& queue)
{
    ThreadedDisplayList* list = GfxReadPayload<GfxCmdDisplayListCall>(queue).list;
    list->ApplyPatches(queue);
    RunDisplayList(*list);
    // The owner may have released the list meanwhile: the last reference goes here.
    list->FinishCall();
}
