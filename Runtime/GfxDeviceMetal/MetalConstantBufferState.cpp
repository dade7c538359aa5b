/*
 * Places named constant buffers in slot versions, copies the CPU's writes into memory from the
 * ring, and passes the resulting buffer and offset to per-stage tables that feed the encoders.
 * Registering a binding makes its slot stale, the next write or commit lays the slot out, and a
 * commit hands its bindings to SetStageBuffer. From there FlushStage issues the recorded changes.
 * The slot state links these steps: it decides whether a write goes in place or into a copy, and
 * whether a commit has anything to bind. Bindings must be registered before constants are written,
 * because a write to an unused slot is refused.
 */
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"

#include "Runtime/GfxDeviceMetal/MetalCommandContext.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "StandIns/Metal/Metal.h"
#include "Runtime/Utilities/ByteCopy.h"

#include <algorithm>
#include <cstring>

namespace MetalConstantBufferStateCpp
{
uint32_t RoundUp(uint32_t value, uint32_t granule)
{
    // With a granule of 64, 100 becomes 163 / 64 * 64 = 128, while 0 stays 0. The granule must not
    // be zero.
    return (value + granule - 1) / granule * granule;
}

constexpr const char* kDrawCallInfoName = "QuarnDrawCallInfo";
constexpr const char* kStereoEyeIndexName = "QuarnStereoEyeIndex";
constexpr const char* kStereoGlobalsName = "QuarnStereoGlobals";

// Compares only the low half of the key, since the high half carries the size. A name without an
// id matches nothing.
bool IsName(uint64_t key, const char* name)
{
    const int32_t id = FastPropertyName::ToID(name);
    return id != FastPropertyName::kNoProperty && static_cast<uint32_t>(key) == static_cast<uint32_t>(id);
}
} // namespace MetalConstantBufferStateCpp

// The range also takes in the indices between its ends: adding 3 and then 7 gives 3 to 7. That is
// harmless, because a flush reads the table's current values for the whole range.
void MetalConstantBufferState::IndexRange::Add(int32_t index)
{
    if (first < 0)
    {
        first = last = index;
        return;
    }
    first = std::min(first, index);
    last = std::max(last, index);
}

MetalConstantBufferState::MetalConstantBufferState(MetalScratchBuffer& ring, MetalCommandContext* context)
    : m_Ring(ring), m_Context(context)
{
    ResetForFrame();
    ResetStageBuffers();
}

MetalConstantBufferState::~MetalConstantBufferState()
{
    for (Slot& slot : m_Slots)
        MTLRelease(slot.block.buffer);
    ResetStageBuffers();
}

// These are positions in m_Bindings, so they must be dropped whenever that vector is cleared.
void MetalConstantBufferState::ForgetRememberedBindings()
{
    m_DrawCallInfo = m_StereoEyeIndex = m_StereoGlobals = -1;
}

// Blocks, cursors and version sizes stay as they are, so the next layout can still step past the
// version last written.
void MetalConstantBufferState::ResetBindings()
{
    m_Bindings.clear();
    for (Slot& slot : m_Slots)
        slot.state = SlotState::Unused;
    ForgetRememberedBindings();
}

// The key includes the size, so one name with two sizes makes two bindings. The column indexes a
// six-entry array unchecked. An existing binding keeps its slot, size and layout, and its slot's
// state does not change.
void MetalConstantBufferState::RegisterBinding(uint64_t key, uint32_t size, bool kindFlag, int32_t column,
                                               int32_t bindIndex)
{
    const int32_t existing = FindBinding(key);
    if (existing >= 0)
    {
        m_Bindings[existing].bindIndex[column] = bindIndex;
        return;
    }
    using namespace MetalConstantBufferStateCpp;
    Binding binding{key, 0, size, 0, {-1, -1, -1, -1, -1, -1}};
    binding.bindIndex[column] = bindIndex;
    const int32_t index = static_cast<int32_t>(m_Bindings.size());
    // The kind flag is tested first, so a flagged buffer goes to slot 1 and is not remembered,
    // even under one of the special names. The stereo globals are remembered but stay in slot 0.
    if (kindFlag)
        binding.slot = 1;
    else if (IsName(key, kDrawCallInfoName))
        binding.slot = kDrawSlot, m_DrawCallInfo = index;
    else if (IsName(key, kStereoEyeIndexName))
        binding.slot = kDrawSlot, m_StereoEyeIndex = index;
    else if (IsName(key, kStereoGlobalsName))
        m_StereoGlobals = index;
    m_Bindings.push_back(binding);
    // The new binding has no offset yet; the slot's next layout assigns it.
    m_Slots[binding.slot].state = SlotState::Stale;
}

void MetalConstantBufferState::SetBindingSize(uint64_t key, uint32_t size)
{
    const int32_t index = FindBinding(key);
    if (index < 0)
        return;
    Binding& binding = m_Bindings[index];
    binding.size = size;
    // The size is part of the key, so from here on the binding is found only under its new key.
    binding.key = (static_cast<uint64_t>(size) << 32) | (binding.key & 0xFFFFFFFFull);
    m_Slots[binding.slot].state = SlotState::Stale;
}

int32_t MetalConstantBufferState::FindBinding(uint64_t key) const
{
    for (size_t i = 0; i < m_Bindings.size(); ++i)
    {
        if (m_Bindings[i].key == key)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Starts a new version and packs the slot's bindings into it in registration order. Sizes 100 and
// 64 get offsets 0 and 128 and make a version of 192 bytes. Bytes of the former version are not
// carried over, so constants have to be written again.
void MetalConstantBufferState::LayoutSlot(Slot& slot, int32_t index)
{
    using namespace MetalConstantBufferStateCpp;
    // Steps over the old version before its size is replaced, since the GPU may still be reading
    // it.
    slot.cursor += slot.versionSize;
    uint32_t running = 0;
    for (Binding& binding : m_Bindings)
    {
        if (binding.slot != index)
            continue;
        binding.offset = running;
        running += RoundUp(binding.size, kBindingAlignment);
    }
    slot.versionSize = running;
    EnsureSpace(slot);
    slot.state = SlotState::Written;
}

// Makes sure the version at the cursor fits in the block, otherwise starts a new block at cursor
// 0. In a block of 262144 bytes, a cursor of 262080 and a version of 192 end at 262272, so a new
// block is taken.
void MetalConstantBufferState::EnsureSpace(Slot& slot)
{
    using namespace MetalConstantBufferStateCpp;
    if (slot.block.buffer != nullptr && slot.block.size >= slot.cursor + slot.versionSize)
        return;
    MTLRelease(slot.block.buffer);
    slot.block = {};
    // An empty version still asks for one granule, so the request is never zero bytes.
    const uint32_t size = RoundUp(slot.versionSize > 0 ? slot.versionSize : 1, kBlockGranule);
    m_Ring.Allocate(size, &slot.block, kBindingAlignment);
    slot.cursor = 0;
}

// Null means the slot has no CPU-visible memory; callers test for this before they touch the
// bytes.
uint8_t* MetalConstantBufferState::VersionBase(const Slot& slot) const
{
    if (slot.block.contents == nullptr)
        return nullptr;
    return static_cast<uint8_t*>(slot.block.contents) + slot.block.offset + slot.cursor;
}

// Lays out a stale slot on demand, then writes in place if the version has not been bound yet.
// Once it has been bound, the write goes into a fresh copy.
bool MetalConstantBufferState::WriteConstants(int32_t bindingIndex, uint32_t byteOffset, const void* source,
                                              size_t length)
{
    if (bindingIndex < 0 || static_cast<size_t>(bindingIndex) >= m_Bindings.size())
        return false;
    const Binding& binding = m_Bindings[bindingIndex];
    Slot& slot = m_Slots[binding.slot];
    if (slot.state == SlotState::Unused)
        return false;
    if (slot.state == SlotState::Stale)
        LayoutSlot(slot, binding.slot);
    // The binding's bytes stay inside its own part of the version.
    if (static_cast<size_t>(byteOffset) + length > binding.size || VersionBase(slot) == nullptr)
        return false;
    uint8_t* destination = VersionBase(slot) + binding.offset + byteOffset;
    if (slot.state == SlotState::Bound || slot.state == SlotState::Rebind)
    {
        // An equal small write keeps the current version and the slot's state, so no copy is made.
        // Larger writes skip the comparison.
        if (length <= kUnchangedWriteLimit && std::memcmp(destination, source, length) == 0)
            return false;
        // The GPU may read the current version: continue in a copy of it.
        const uint8_t* previous = VersionBase(slot);
        MTLBuffer* previousBuffer = slot.block.buffer;
        // EnsureSpace may release the slot's reference to this buffer, and the old bytes are still
        // needed for the copy below.
        if (previousBuffer != nullptr)
            previousBuffer->retain();
        slot.cursor += slot.versionSize;
        EnsureSpace(slot);
        // The whole version is copied, not just the written range, because the slot's other
        // bindings live in it too.
        if (VersionBase(slot) != nullptr)
            std::memmove(VersionBase(slot), previous, slot.versionSize);
        MTLRelease(previousBuffer);
        // Every binding of the slot has moved with the version, so the next commit has to bind
        // them again.
        slot.state = SlotState::Written;
        destination = VersionBase(slot) + binding.offset + byteOffset;
    }
    std::memcpy(destination, source, length);
    return true;
}

// The offset adds up three parts: the block's place in its buffer, the version's in the block and
// the binding's in the version. For example, 0 + 192 + 128 gives 320. Only the first three columns
// are stages and are visited.
void MetalConstantBufferState::BindBinding(const Binding& binding)
{
    const Slot& slot = m_Slots[binding.slot];
    for (int32_t column = 0; column < kStageCount; ++column)
    {
        if (binding.bindIndex[column] >= 0)
            SetStageBuffer(static_cast<MetalStage>(column), binding.bindIndex[column], slot.block.buffer,
                           slot.block.offset + slot.cursor + binding.offset, false);
    }
}

void MetalConstantBufferState::CommitSlots()
{
    // A slot not laid out yet gets its version first: bound without one, later writes would have
    // nowhere to go.
    for (int32_t i = 0; i < kDrawSlot; ++i)
        if (m_Slots[i].state == SlotState::Stale)
            LayoutSlot(m_Slots[i], i);
    // States change only after this loop. Several bindings can share a slot, and marking it bound
    // at the first would skip the rest.
    for (const Binding& binding : m_Bindings)
    {
        const SlotState state = m_Slots[binding.slot].state;
        if (state == SlotState::Written || state == SlotState::Rebind)
            BindBinding(binding);
    }
    // The per-draw slot is left out, so CommitDrawSlot still sees it as written.
    for (int32_t i = 0; i < kDrawSlot; ++i)
    {
        Slot& slot = m_Slots[i];
        if (slot.state == SlotState::Written || slot.state == SlotState::Rebind)
            slot.state = SlotState::Bound;
    }
}

// Lets per-draw data change without walking all the bindings: only the two remembered ones are
// bound.
void MetalConstantBufferState::CommitDrawSlot()
{
    Slot& slot = m_Slots[kDrawSlot];
    if (slot.state == SlotState::Unused || slot.state == SlotState::Bound)
        return;
    if (slot.state == SlotState::Stale)
        LayoutSlot(slot, kDrawSlot);
    for (int32_t index : {m_DrawCallInfo, m_StereoEyeIndex})
        if (index >= 0)
            BindBinding(m_Bindings[index]);
    slot.state = SlotState::Bound;
}

// The column selects which indices are read, but the target is the compute stage whatever the
// column. Slot states stay unchanged, so a later CommitSlots still binds what is pending. Stale
// slots are skipped, not laid out.
void MetalConstantBufferState::BindSlotsForCompute(int32_t column)
{
    for (const Binding& binding : m_Bindings)
    {
        const Slot& slot = m_Slots[binding.slot];
        if (slot.state == SlotState::Stale || slot.state == SlotState::Unused || binding.bindIndex[column] < 0)
            continue;
        SetStageBuffer(MetalStage::Compute, binding.bindIndex[column], slot.block.buffer,
                       slot.block.offset + slot.cursor + binding.offset, false);
    }
}

void MetalConstantBufferState::BindExternalBuffer(int32_t column, int32_t bindIndex, int32_t slotIndex, uint32_t size,
                                                  const MetalScratchAllocation& allocation, uint32_t offset)
{
    int32_t found = -1;
    for (size_t i = 0; i < m_Bindings.size(); ++i)
    {
        Binding& binding = m_Bindings[i];
        if (binding.bindIndex[column] != bindIndex)
            continue;
        // A binding of another slot gives up this index, otherwise the next commit could put its
        // buffer back over the external one.
        if (binding.slot == slotIndex)
            found = static_cast<int32_t>(i);
        else
            binding.bindIndex[column] = -1;
    }
    if (found < 0)
    {
        // No name is given, so the key holds just the size.
        Binding binding{static_cast<uint64_t>(size) << 32, slotIndex, size, 0, {-1, -1, -1, -1, -1, -1}};
        m_Bindings.push_back(binding);
        found = static_cast<int32_t>(m_Bindings.size()) - 1;
    }
    Slot& slot = m_Slots[slotIndex];
    // Retained before the old block is released, because both may be the same buffer and this
    // could be its last reference.
    if (allocation.buffer != nullptr)
        allocation.buffer->retain();
    MTLRelease(slot.block.buffer);
    slot.block = allocation;
    // The range's position is kept in the binding's offset, so the cursor must add nothing.
    slot.cursor = 0;
    slot.state = SlotState::Written;
    // Looked up by index only now, since the push above may have moved the vector's storage.
    Binding& binding = m_Bindings[found];
    binding.size = size;
    binding.offset = offset;
    binding.bindIndex[column] = bindIndex;
}

// The binding keeps its slot and data and can still be written. The stage table is not touched.
void MetalConstantBufferState::UnbindStageIndex(int32_t bindIndex, int32_t column)
{
    for (Binding& binding : m_Bindings)
        if (binding.bindIndex[column] == bindIndex)
            binding.bindIndex[column] = -1;
}

void MetalConstantBufferState::ResetForFrame()
{
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        Slot& slot = m_Slots[i];
        if (i == 0 || i == 2 || i == 3)
        {
            // Slot 0 takes a fresh block at its next layout; the external buffers are dropped.
            MTLRelease(slot.block.buffer);
            slot.block = {};
            slot.cursor = 0;
        }
        else
        {
            // Slots 1 and 4 go on in the same block, past the last version. The size is cleared
            // only afterwards, so the next layout does not step over it twice.
            slot.cursor += slot.versionSize;
        }
        slot.versionSize = 0;
        slot.state = SlotState::Unused;
    }
    m_Bindings.clear();
    ForgetRememberedBindings();
}

// Copies out the versions of slots that are laid out and have memory; other slots are marked as
// not saved.
void MetalConstantBufferState::SaveSlotData()
{
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        const Slot& slot = m_Slots[i];
        const bool kept =
            slot.state == SlotState::Written || slot.state == SlotState::Bound || slot.state == SlotState::Rebind;
        m_SavedSlotValid[i] = kept && VersionBase(slot) != nullptr;
        m_SavedSlots[i].clear();
        if (m_SavedSlotValid[i])
            m_SavedSlots[i].assign(VersionBase(slot), VersionBase(slot) + slot.versionSize);
    }
}

void MetalConstantBufferState::RestoreSlotData()
{
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        if (!m_SavedSlotValid[i])
            continue;
        Slot& slot = m_Slots[i];
        // Bindings may have been registered since the save, so the slot needs a current layout
        // before the sizes can be compared.
        if (slot.state == SlotState::Stale)
            LayoutSlot(slot, i);
        // Bytes from a version of a different size are dropped, as their offsets would no longer
        // fit the layout.
        if (slot.versionSize == m_SavedSlots[i].size() && VersionBase(slot) != nullptr)
            CopyBytes(VersionBase(slot), m_SavedSlots[i].data(), slot.versionSize);
        // Each save can be restored once.
        m_SavedSlotValid[i] = false;
    }
}

// --- stage buffers ---

void MetalConstantBufferState::SetStageBuffer(MetalStage stage, int32_t index, MTLBuffer* buffer, uint32_t offset,
                                              bool applyNow)
{
    if (index < 0 || index >= kStageBufferCount)
        return;
    StageBuffers& table = m_Stages[static_cast<int32_t>(stage)];
    // A new buffer is also recorded in the offset ranges, because FlushStage takes its range from
    // those alone.
    if (table.buffers[index] != buffer)
    {
        MTLAssign(table.buffers[index], buffer);
        table.offsets[index] = offset;
        table.bufferChanges.Add(index);
        table.allBufferChanges.Add(index);
        table.offsetChanges.Add(index);
        table.allOffsetChanges.Add(index);
        if (applyNow)
            FlushStage(false, stage);
        return;
    }
    if (table.offsets[index] != offset)
    {
        table.offsets[index] = offset;
        table.offsetChanges.Add(index);
        table.allOffsetChanges.Add(index);
        // With a buffer change waiting, the offset joins that ranged call. Otherwise it goes out
        // at once, which lets FlushStage use the cheaper offset-only call.
        if (applyNow || table.bufferChanges.IsEmpty())
            FlushStage(false, stage);
        return;
    }
    // Nothing changed here, but earlier recorded changes may still be waiting.
    if (applyNow)
        FlushStage(false, stage);
}

void MetalConstantBufferState::FlushStageBuffers(bool full, MetalStage first, MetalStage last)
{
    for (int32_t stage = static_cast<int32_t>(first); stage <= static_cast<int32_t>(last) && stage < kStageCount;
         ++stage)
        FlushStage(full, static_cast<MetalStage>(stage));
}

// Sends one contiguous range of the stage's table to its encoder. A full flush covers all indices
// set since the last reset, which a new encoder needs because it starts with no buffers bound.
void MetalConstantBufferState::FlushStage(bool full, MetalStage stage)
{
    StageBuffers& table = m_Stages[static_cast<int32_t>(stage)];
    const IndexRange range = full ? table.allOffsetChanges : table.offsetChanges;
    if (range.IsEmpty() || m_Context == nullptr)
        return;
    const bool compute = stage == MetalStage::Compute;
    MTLRenderCommandEncoder* render = compute ? nullptr : m_Context->GetRenderEncoder();
    MTLComputeCommandEncoder* computeEncoder = compute ? m_Context->GetComputeEncoder() : nullptr;
    if (render == nullptr && computeEncoder == nullptr)
    {
        // The full ranges keep them for the next render encoder's flush.
        table.bufferChanges = {};
        table.offsetChanges = {};
        return;
    }
    // The range includes both ends: 2 to 5 gives first 2 and count 4.
    const uint32_t first = static_cast<uint32_t>(range.first);
    const uint32_t count = static_cast<uint32_t>(range.last - range.first + 1);
    size_t offsets[kStageBufferCount];
    for (uint32_t i = 0; i < count; ++i)
        offsets[i] = table.offsets[first + i];
    // An offset-only call needs the encoder to hold this buffer at the index already. A full flush
    // or a waiting buffer change rules that out.
    if (count == 1 && !full && table.bufferChanges.IsEmpty())
    {
        if (compute)
            computeEncoder->setBufferOffset(offsets[0], first);
        else if (stage == MetalStage::Vertex)
            render->setVertexBufferOffset(offsets[0], first);
        else
            render->setFragmentBufferOffset(offsets[0], first);
    }
    else if (count == 1)
    {
        if (compute)
            computeEncoder->setBuffer(table.buffers[first], offsets[0], first);
        else if (stage == MetalStage::Vertex)
            render->setVertexBuffer(table.buffers[first], offsets[0], first);
        else
            render->setFragmentBuffer(table.buffers[first], offsets[0], first);
    }
    else
    {
        if (compute)
            computeEncoder->setBuffers(table.buffers + first, offsets, first, count);
        else if (stage == MetalStage::Vertex)
            render->setVertexBuffers(table.buffers + first, offsets, first, count);
        else
            render->setFragmentBuffers(table.buffers + first, offsets, first, count);
    }
    // Only the incremental ranges are emptied; the full ones stay, so the tables can be replayed
    // to a later encoder.
    table.bufferChanges = {};
    table.offsetChanges = {};
}

// Also empties the full ranges, so a later full flush issues only what is set after this call.
void MetalConstantBufferState::ResetStageBuffers()
{
    for (StageBuffers& table : m_Stages)
    {
        for (MTLBuffer*& buffer : table.buffers)
            MTLRelease(buffer);
        std::fill(std::begin(table.offsets), std::end(table.offsets), 0u);
        table.bufferChanges = table.offsetChanges = table.allBufferChanges = table.allOffsetChanges = {};
    }
}

// A size of zero makes EnsureSpace find no room. The buffer and its contents stay, so the current
// version can still be bound, or copied into the new block.
void MetalConstantBufferState::DropSlotBlocks()
{
    for (Slot& slot : m_Slots)
        slot.block.size = 0;
}

// A written slot also loses its in-place writes here: WriteConstants treats Rebind like Bound and
// continues in a copy. Stale and unused slots have no current version to bind and keep their
// state.
void MetalConstantBufferState::MarkSlotsForRebind()
{
    for (Slot& slot : m_Slots)
    {
        if (slot.state == SlotState::Written || slot.state == SlotState::Bound)
            slot.state = SlotState::Rebind;
    }
}

// The index is not checked and must name an existing binding. The pointer refers to the current
// version only; a later write or layout can move the slot on to another.
const uint8_t* MetalConstantBufferState::GetBindingData(int32_t binding) const
{
    const Binding& record = m_Bindings[binding];
    const uint8_t* base = VersionBase(m_Slots[record.slot]);
    return base != nullptr ? base + record.offset : nullptr;
}
