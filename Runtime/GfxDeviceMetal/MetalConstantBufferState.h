#pragma once
// The Metal device's constant-buffer memory: five slots, each a run of versions inside a block of
// the device's upload ring, and the bindings that place each named constant buffer at an offset of
// a slot's version and at a buffer index per stage. A version the GPU may read is never changed: a
// write to a bound version starts a new one (a copy), and after each commit every slot takes a
// fresh block.
//
// Threads: the thread that drives the device.
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MetalConstantBufferState
{
public:
    static constexpr int32_t kSlotCount = 5;
    static constexpr int32_t kStageColumns = 6; // compute, vertex, fragment, three unused
    static constexpr uint32_t kBindingAlignment = 64;
    static constexpr uint32_t kBlockGranule = 0x40000; // blocks are 256 KiB multiples
    static constexpr size_t kUnchangedWriteLimit = 64; // writes up to this size are compared first

    enum class SlotState : int32_t
    {
        Unused = 0,
        Stale = 1,   // layout out of date
        Written = 2, // written since last bound
        Bound = 3,
        Rebind = 4, // written or bound, to be bound again
    };
    struct Slot
    {
        MetalScratchAllocation block;
        uint32_t cursor = 0;
        uint32_t versionSize = 0;
        SlotState state = SlotState::Unused;
    };
    struct Binding
    {
        uint64_t key; // name id low, size high
        int32_t slot;
        uint32_t size;
        uint32_t offset;
        int32_t bindIndex[kStageColumns];
    };
    // Called with each binding's buffer and offset as CommitSlots binds it.
    struct StageBinding
    {
        int32_t column, index;
        MTLBuffer* buffer;
        uint32_t offset;
    };

    explicit MetalConstantBufferState(MetalScratchBuffer& ring) : m_Ring(ring) {}
    ~MetalConstantBufferState();

    void ResetBindings();
    // Slot 1 for constant buffers of kind 1, else slot 0; an existing key only gets the index.
    void RegisterBinding(uint64_t key, uint32_t size, bool kindFlag, int32_t column, int32_t bindIndex);
    int32_t FindBinding(uint64_t key) const;
    // False when nothing was written: an unused slot, or an unchanged small write to a bound version.
    bool WriteConstants(int32_t binding, uint32_t byteOffset, const void* source, size_t length);
    // Binds the bindings of written or to-be-rebound slots; those slots become bound.
    std::vector<StageBinding> CommitSlots();
    // After a command-buffer commit: the next write or layout takes a fresh block.
    void DropSlotBlocks();
    // When an encoder ends: bound and written slots are bound again before the next draw.
    void MarkSlotsForRebind();

    const Slot& GetSlot(int32_t index) const { return m_Slots[index]; }
    const Binding& GetBinding(int32_t index) const { return m_Bindings[index]; }
    // The bytes of the binding in its slot's current version.
    const uint8_t* GetBindingData(int32_t binding) const;

private:
    void LayoutSlot(Slot& slot, int32_t index);
    void EnsureSpace(Slot& slot);
    uint8_t* VersionBase(const Slot& slot) const;

    MetalScratchBuffer& m_Ring;
    Slot m_Slots[kSlotCount];
    std::vector<Binding> m_Bindings;
};
