#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"

#include "StandIns/Metal/Metal.h"

#include <cstring>

namespace MetalConstantBufferStateCpp
{
uint32_t RoundUp(uint32_t value, uint32_t granule)
{
    return (value + granule - 1) / granule * granule;
}
} // namespace MetalConstantBufferStateCpp

MetalConstantBufferState::~MetalConstantBufferState()
{
    for (Slot& slot : m_Slots)
        MTLRelease(slot.block.buffer);
}

void MetalConstantBufferState::ResetBindings()
{
    m_Bindings.clear();
    for (Slot& slot : m_Slots)
        slot.state = SlotState::Unused;
}

void MetalConstantBufferState::RegisterBinding(uint64_t key, uint32_t size, bool kindFlag, int32_t column,
                                               int32_t bindIndex)
{
    const int32_t existing = FindBinding(key);
    if (existing >= 0)
    {
        m_Bindings[existing].bindIndex[column] = bindIndex;
        return;
    }
    Binding binding{key, kindFlag ? 1 : 0, size, 0, {-1, -1, -1, -1, -1, -1}};
    binding.bindIndex[column] = bindIndex;
    m_Bindings.push_back(binding);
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

void MetalConstantBufferState::LayoutSlot(Slot& slot, int32_t index)
{
    using namespace MetalConstantBufferStateCpp;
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

void MetalConstantBufferState::EnsureSpace(Slot& slot)
{
    using namespace MetalConstantBufferStateCpp;
    if (slot.block.buffer != nullptr && slot.block.size >= slot.cursor + slot.versionSize)
        return;
    MTLRelease(slot.block.buffer);
    slot.block = {};
    const uint32_t size = RoundUp(slot.versionSize > 0 ? slot.versionSize : 1, kBlockGranule);
    m_Ring.Allocate(size, &slot.block, kBindingAlignment);
    slot.cursor = 0;
}

uint8_t* MetalConstantBufferState::VersionBase(const Slot& slot) const
{
    if (slot.block.contents == nullptr)
        return nullptr;
    return static_cast<uint8_t*>(slot.block.contents) + slot.block.offset + slot.cursor;
}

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
        if (length <= kUnchangedWriteLimit && std::memcmp(destination, source, length) == 0)
            return false;
        // The GPU may read the current version: continue in a copy of it.
        const uint8_t* previous = VersionBase(slot);
        MTLBuffer* previousBuffer = slot.block.buffer;
        if (previousBuffer != nullptr)
            previousBuffer->retain();
        slot.cursor += slot.versionSize;
        EnsureSpace(slot);
        if (VersionBase(slot) != nullptr)
            std::memmove(VersionBase(slot), previous, slot.versionSize);
        MTLRelease(previousBuffer);
        slot.state = SlotState::Written;
        destination = VersionBase(slot) + binding.offset + byteOffset;
    }
    std::memcpy(destination, source, length);
    return true;
}

std::vector<MetalConstantBufferState::StageBinding> MetalConstantBufferState::CommitSlots()
{
    std::vector<StageBinding> bound;
    for (const Binding& binding : m_Bindings)
    {
        const Slot& slot = m_Slots[binding.slot];
        if (slot.state != SlotState::Written && slot.state != SlotState::Rebind)
            continue;
        for (int32_t column = 0; column < 3; ++column)
        {
            if (binding.bindIndex[column] >= 0)
                bound.push_back({column, binding.bindIndex[column], slot.block.buffer,
                                 slot.block.offset + slot.cursor + binding.offset});
        }
    }
    for (int32_t i = 0; i < kSlotCount - 1; ++i)
    {
        Slot& slot = m_Slots[i];
        if (slot.state == SlotState::Stale || slot.state == SlotState::Written || slot.state == SlotState::Rebind)
            slot.state = SlotState::Bound;
    }
    return bound;
}

void MetalConstantBufferState::DropSlotBlocks()
{
    for (Slot& slot : m_Slots)
        slot.block.size = 0;
}

void MetalConstantBufferState::MarkSlotsForRebind()
{
    for (Slot& slot : m_Slots)
    {
        if (slot.state == SlotState::Written || slot.state == SlotState::Bound)
            slot.state = SlotState::Rebind;
    }
}

const uint8_t* MetalConstantBufferState::GetBindingData(int32_t binding) const
{
    const Binding& record = m_Bindings[binding];
    const uint8_t* base = VersionBase(m_Slots[record.slot]);
    return base != nullptr ? base + record.offset : nullptr;
}
