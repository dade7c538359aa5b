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

// A stretch of a call's values (a multiple of 4 bytes) 16 bytes at a time: the stretches are a few
// dozen bytes, which the library's copy spends more on choosing its way for than on moving. A tail
// shorter than 16 bytes goes as the stretch's last 16, rewriting a few bytes with the same values.
inline void CopyWords(uint8_t* destination, const uint8_t* source, uint32_t bytes)
{
    if (bytes < 16u)
    {
        for (uint32_t at = 0; at < bytes; at += 4u)
            std::memcpy(destination + at, source + at, 4);
        return;
    }
    uint32_t at = 0;
    for (; at + 16u <= bytes; at += 16u)
        std::memcpy(destination + at, source + at, 16);
    if (at < bytes)
        std::memcpy(destination + bytes - 16u, source + bytes - 16u, 16);
}

const ShaderPropertyLookup* LookupOf(const ShaderPropertySheet* sheet)
{
    return sheet != nullptr ? GetShaderPropertySheetLookup(*sheet) : nullptr;
}

// Where the sheet holds a float, vector or matrix patch's value (by recorded offset, else by name)
// and how many elements it has there; null data when the sheet has none.
struct FoundValue
{
    const void* data = nullptr;
    size_t elements = 0;
};

FoundValue FindPlainValue(DisplayListPatchKind kind, const DisplayListPatch& patch, const ShaderPropertyLookup& sheet)
{
    const size_t elementSize = kDisplayListPatchElementSizes[static_cast<int32_t>(kind)];
    FoundValue value;
    if (patch.sheetOffset >= 0)
    {
        value.data = sheet.FindValueAt(patch.sheetOffset, patch.values.sheetCount * elementSize);
        value.elements = value.data != nullptr ? patch.values.sheetCount : 0;
        return value;
    }
    ShaderPropertyFound property;
    if (sheet.FindValues(static_cast<ShaderValueKind>(kind), patch.nameID, property) && property.data != nullptr)
    {
        value.data = property.data;
        value.elements = static_cast<size_t>(std::max(property.count, 0));
    }
    return value;
}

// Identity matrices over bytes (a multiple of a matrix's).
void FillIdentity(uint8_t* destination, size_t bytes)
{
    static const Matrix4x4f kIdentity = Matrix4x4f::Identity;
    for (size_t at = 0; at < bytes; at += sizeof(Matrix4x4f))
        std::memcpy(destination + at, &kIdentity, sizeof(Matrix4x4f));
}

// The patch's arraySize elements: those found first; the elements it lacks are zero, and identity
// for matrices.
void CopyPlainValue(DisplayListPatchKind kind, const DisplayListPatch& patch, const FoundValue& value,
                    uint8_t* destination)
{
    const size_t elementSize = kDisplayListPatchElementSizes[static_cast<int32_t>(kind)];
    const size_t elements = patch.values.arraySize;
    const size_t copied = std::min(value.elements, elements);
    if (copied != 0)
        std::memcpy(destination, value.data, copied * elementSize);
    if (kind != DisplayListPatchKind::Matrix)
    {
        std::memset(destination + copied * elementSize, 0, (elements - copied) * elementSize);
        return;
    }
    FillIdentity(destination + copied * elementSize, (elements - copied) * elementSize);
}

// One float, vector or matrix patch: from the built-in tables, else from the sheet.
void EvaluateValues(const GfxDeviceClient& client, DisplayListPatchKind kind, const DisplayListPatch& patch,
                    const ShaderPropertyLookup* sheet, uint8_t* destination)
{
    if (BuiltinKindOf(patch.nameID) != 0)
    {
        const size_t elementSize = kDisplayListPatchElementSizes[static_cast<int32_t>(kind)];
        CopyBuiltin(client, patch.nameID, destination, patch.values.arraySize * elementSize);
        return;
    }
    CopyPlainValue(kind, patch, sheet != nullptr ? FindPlainValue(kind, patch, *sheet) : FoundValue{}, destination);
}

// A texture binding's bytes: the texture at the unit with the dimension, sampler 0.
inline void WriteTextureBinding(uint8_t* destination, TextureID texture, int32_t unit, int32_t dimension)
{
    GfxTextureBinding binding;
    binding.texture = texture;
    binding.nameIndex = unit;
    binding.samplerIndex = 0;
    binding.dimension = dimension;
    std::memcpy(destination, &binding, sizeof(binding));
}

// A texture patch: the texture of the sheet's property at the recorded offset with the recorded unit
// and dimension; no texture at all (the empty binding) when the sheet has none there, when the
// patch has no offset, or for a built-in texture (the client keeps no table of them).
void EvaluateTexture(const DisplayListPatch& patch, const ShaderPropertyLookup* sheet, uint8_t* destination)
{
    TextureID texture;
    if (BuiltinKindOf(patch.nameID) == 0 && sheet != nullptr && patch.sheetOffset >= 0 &&
        sheet->FindTextureAt(patch.sheetOffset, texture))
        WriteTextureBinding(destination, texture, patch.texture.textureArg0, patch.texture.textureArg1);
    else
        WriteTextureBinding(destination, TextureID(), 0, 0);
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

// One patch's value of any kind, looked up now.
void EvaluatePatch(const GfxDeviceClient& client, DisplayListPatchKind kind, const DisplayListPatch& patch,
                   const ShaderPropertyLookup* sheet, uint8_t* destination)
{
    if (kind <= DisplayListPatchKind::Matrix)
        EvaluateValues(client, kind, patch, sheet, destination);
    else if (kind == DisplayListPatchKind::Texture)
        EvaluateTexture(patch, sheet, destination);
    else
        EvaluateInteger(patch, sheet, destination);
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
    const int32_t owners = m_OwnerReferences.fetch_sub(1, std::memory_order_relaxed);
    if (owners <= 0)
    {
        m_OwnerReferences.fetch_add(1, std::memory_order_relaxed);
        QUARN_ASSERT(!"a display list released more often than its owners referenced it");
        return;
    }
    // No owner calls the list any more: the calls' unused references go before the owner's own, so
    // the list lives to the end of the last call in flight and no longer.
    if (owners == 1)
        for (; m_PrepaidCallReferences > 0; --m_PrepaidCallReferences)
            ThreadSharedObject<GfxDisplayList>::Release();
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
    // The call's values kind by kind, each kind's patches in order: the worker reads them so.
    m_Steps = dynamic_array<CallStep>(label);
    m_Plan = dynamic_array<CallPlanItem>(label);
    uint32_t at = 0;
    for (int32_t kind = 0; kind < kDisplayListPatchKindCount; ++kind)
    {
        const uint32_t groupEnd = at + static_cast<uint32_t>(m_PatchTotals[kind]) * kDisplayListPatchElementSizes[kind];
        for (const DisplayListPatch& patch : m_Patches[kind])
        {
            m_Steps.push_back(CallStep{&patch, static_cast<DisplayListPatchKind>(kind), at});
            at += static_cast<uint32_t>(
                ThreadedDisplayListCpp::PatchBytes(static_cast<DisplayListPatchKind>(kind), patch));
        }
        at = groupEnd;
    }
    m_CallValueBytes = at;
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

void ThreadedDisplayList::AppendToPlan(const CallPlanItem& item)
{
    // A stretch that goes on where the last one of its kind ends (in the values and, for a copy,
    // in the sheet's block) joins it: sheets keep a kind's values together. A texture binding or a
    // looked-up patch is one step's alone.
    if (!m_Plan.empty() && item.op != CallOp::Evaluate && item.op != CallOp::Texture)
    {
        CallPlanItem& last = m_Plan.back();
        if (last.op == item.op && last.valueAt + last.bytes == item.valueAt &&
            (item.op != CallOp::Copy || last.source + last.bytes == item.source))
        {
            last.bytes += item.bytes;
            return;
        }
    }
    m_Plan.push_back(item);
}

bool ThreadedDisplayList::Resolve(const ShaderPropertyLookup& sheet, uint64_t layoutStamp)
{
    using namespace ThreadedDisplayListCpp;
    m_ResolvedStamp = 0;
    m_Plan.clear();
    m_PlanBlockBytes = 0;
    const ShaderValueBlock block = sheet.GetValueBlock();
    for (uint32_t i = 0; i < static_cast<uint32_t>(m_Steps.size()); ++i)
    {
        const CallStep& step = m_Steps[i];
        const DisplayListPatch& patch = *step.patch;
        if (step.kind == DisplayListPatchKind::Texture)
        {
            // The layout decides whether a texture lies at the offset; a call copies only its id.
            const bool bySheet = BuiltinKindOf(patch.nameID) == 0 && patch.sheetOffset >= 0;
            const int32_t idAt = bySheet ? sheet.FindTextureIDOffset(patch.sheetOffset) : -1;
            TextureID found;
            if (idAt < 0)
            {
                // A lookup that finds the texture without telling where its id lies: found at each call.
                const CallOp op = bySheet && sheet.FindTextureAt(patch.sheetOffset, found) ? CallOp::Evaluate
                                                                                         : CallOp::Zero; // empty binding
                AppendToPlan({op, step.valueAt, sizeof(GfxTextureBinding), 0, i});
                continue;
            }
            if (block.data == nullptr || block.size < sizeof(uint32_t) ||
                static_cast<size_t>(idAt) > block.size - sizeof(uint32_t))
                return false;
            AppendToPlan({CallOp::Texture, step.valueAt, sizeof(GfxTextureBinding), static_cast<uint32_t>(idAt), i,
                          patch.texture.textureArg0, patch.texture.textureArg1});
            m_PlanBlockBytes = std::max<size_t>(m_PlanBlockBytes, static_cast<size_t>(idAt) + sizeof(uint32_t));
            continue;
        }
        if (step.kind > DisplayListPatchKind::Matrix || BuiltinKindOf(patch.nameID) != 0)
        {
            AppendToPlan({CallOp::Evaluate, step.valueAt, static_cast<uint32_t>(PatchBytes(step.kind, patch)), 0, i});
            continue;
        }
        const FoundValue value = FindPlainValue(step.kind, patch, sheet);
        const size_t elementSize = kDisplayListPatchElementSizes[static_cast<int32_t>(step.kind)];
        const size_t copied = std::min<size_t>(value.elements, patch.values.arraySize) * elementSize;
        if (copied != 0)
        {
            const auto* data = static_cast<const uint8_t*>(value.data);
            if (block.data == nullptr || data < block.data || copied > block.size ||
                static_cast<size_t>(data - block.data) > block.size - copied)
                return false;
            const auto offset = static_cast<uint32_t>(data - block.data);
            AppendToPlan({CallOp::Copy, step.valueAt, static_cast<uint32_t>(copied), offset, i});
            m_PlanBlockBytes = std::max<size_t>(m_PlanBlockBytes, offset + copied);
        }
        const size_t rest = PatchBytes(step.kind, patch) - copied;
        if (rest != 0)
            AppendToPlan({step.kind == DisplayListPatchKind::Matrix ? CallOp::Identity : CallOp::Zero,
                          step.valueAt + static_cast<uint32_t>(copied), static_cast<uint32_t>(rest), 0, i});
    }
    m_ResolvedStamp = layoutStamp;
    return true;
}

// Aligned to a cache line: each call runs this loop, whose time otherwise moved by a twentieth with
// the size of the code linked before it.
[[gnu::aligned(64)]] void ThreadedDisplayList::RunPlan(const ShaderPropertyLookup& sheet, const uint8_t* block,
                                                       uint8_t* values) const
{
    using namespace ThreadedDisplayListCpp;
    for (const CallPlanItem& item : m_Plan)
    {
        uint8_t* at = values + item.valueAt;
        switch (item.op)
        {
        case CallOp::Copy:
            CopyWords(at, block + item.source, item.bytes);
            break;
        case CallOp::Zero:
            std::memset(at, 0, item.bytes);
            break;
        case CallOp::Identity:
            FillIdentity(at, item.bytes);
            break;
        case CallOp::Texture:
        {
            TextureID texture;
            std::memcpy(&texture.m_ID, block + item.source, sizeof(texture.m_ID));
            WriteTextureBinding(at, texture, item.textureUnit, item.textureDimension);
            break;
        }
        case CallOp::Evaluate:
        {
            const CallStep& step = m_Steps[item.step];
            EvaluatePatch(m_Client, step.kind, *step.patch, &sheet, at);
            break;
        }
        }
    }
}

// Inlined into the calls: the nested calls around the plan's copy cost a call a tenth of its time.
[[gnu::always_inline]] inline bool ThreadedDisplayList::WritePlannedValues(const ShaderPropertyLookup* sheet,
                                                                          uint8_t* values)
{
    // A sheet of the layout resolved last: the plan's stretches, no find by name a call.
    const uint64_t stamp = sheet != nullptr ? sheet->GetLayoutStamp() : 0;
    if (stamp == 0 || (stamp != m_ResolvedStamp && !Resolve(*sheet, stamp)))
        return false;
    const ShaderValueBlock block = sheet->GetValueBlock();
    if (block.size < m_PlanBlockBytes)
        return false;
    RunPlan(*sheet, block.data, values);
    return true;
}

[[gnu::always_inline]] inline void ThreadedDisplayList::WriteCallValues(const ShaderPropertySheet* properties,
                                                                       uint8_t* values)
{
    const ShaderPropertyLookup* sheet = ThreadedDisplayListCpp::LookupOf(properties);
    if (!WritePlannedValues(sheet, values))
        WriteLookedUpValues(sheet, values);
}

[[gnu::noinline]] void ThreadedDisplayList::WriteLookedUpValues(const ShaderPropertyLookup* sheet, uint8_t* values)
{
    for (const CallStep& step : m_Steps)
        ThreadedDisplayListCpp::EvaluatePatch(m_Client, step.kind, *step.patch, sheet, values + step.valueAt);
}

void ThreadedDisplayList::PatchData(const uint8_t* values)
{
    for (const CallStep& step : m_Steps)
        ThreadedDisplayListCpp::CopyPatch(m_Data, m_Size, step.kind, *step.patch, values + step.valueAt);
}

// Inlined into its one caller: a call is a few dozen instructions, and each frame of its own adds to it.
[[gnu::always_inline]] inline void ThreadedDisplayList::RecordCall(const ShaderPropertySheet* properties)
{
    GfxDeviceClient& client = m_Client;
    // Called inside another recording, the call would drop its reference at every replay of that
    // list but take it once: that list runs once and is not kept.
    if (client.IsRecordingDisplayList())
        client.GetCurrentContext().notCacheable = true;
    // The reference travels with the command; the worker drops it after the replay.
    AddCallReference();
    ThreadedStreamBuffer& queue = *client.GetCurrentQueue();
    // The items where GfxWriteCommand and GetWriteDataPointer would place them, with one room check
    // and one position update for the whole call.
    GfxPlacedWriter writer{queue.GetWriteBuffer(), queue.GetWritePosition()};
    void* const idAt = writer.Reserve(sizeof(uint32_t), GfxItemSlot<uint32_t>::kAlignment);
    void* const listAt = writer.Reserve(sizeof(ThreadedDisplayList*), GfxItemSlot<ThreadedDisplayList*>::kAlignment);
    auto* const values = static_cast<uint8_t*>(writer.Reserve(m_CallValueBytes, 4));
    if (writer.position <= queue.GetWritableEnd())
    {
        const auto id = static_cast<uint32_t>(GfxCommand::DisplayListCall);
        ThreadedDisplayList* const list = this;
        std::memcpy(idAt, &id, sizeof(id));
        std::memcpy(listAt, &list, sizeof(list));
        if (m_CallValueBytes != 0)
            WriteCallValues(properties, values);
        queue.SetWritePosition(writer.position);
    }
    else
    {
        client.WriteCommand(GfxCommand::DisplayListCall, GfxCmdDisplayListCall{this});
        if (m_CallValueBytes != 0)
            WriteCallValues(properties, static_cast<uint8_t*>(queue.GetWriteDataPointer(m_CallValueBytes, 4)));
    }
    // Published a block at a time, as draws are: published at once, a call waited for its own
    // stores to drain, twice the rest of its work.
    client.SubmitDraw();
}

[[gnu::noinline]] void ThreadedDisplayList::RunCallHere(const ShaderPropertySheet* properties)
{
    dynamic_array<uint8_t> values(kMemTempAlloc);
    values.resize_uninitialized(std::max<size_t>(m_CallValueBytes, 1));
    WriteCallValues(properties, values.data());
    PatchData(values.data());
    m_Client.GetWorker().RunDisplayList(*this);
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* properties)
{
    GfxDeviceClient& client = m_Client;
    if (client.IsSerializing())
        RecordCall(properties);
    else
        RunCallHere(properties); // nothing records (mode 1, or the main thread owns the device)
    static_assert(sizeof(m_ActiveStages) == sizeof(ClientRecordingContext::activeStages), "one flag a stage");
    if (m_ShadersSet)
        std::memcpy(client.GetCurrentContext().activeStages, m_ActiveStages, sizeof(m_ActiveStages));
    client.GfxDeviceClient::SetStencilRefBits(static_cast<uint32_t>(m_StencilRefBits));
}

void ThreadedDisplayList::ApplyPatches(ThreadedStreamBuffer& queue)
{
    if (m_CallValueBytes != 0)
        PatchData(static_cast<const uint8_t*>(queue.GetReadDataPointer(m_CallValueBytes, 4)));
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
