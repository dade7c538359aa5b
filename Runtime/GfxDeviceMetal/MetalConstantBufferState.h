#pragma once
// The Metal device's constant buffers: five slots of versions in blocks of the upload ring, and the
// bindings placing each named buffer in a slot's version and at a buffer index per stage. A version
// the GPU may read is never changed (a write to it starts a copy), and after each commit every slot
// takes a fresh block. The three stages' 31 buffer indices are mirrored, and only changed ranges
// reach the encoders: one ranged call per stage, or an offset-only call when one offset moved.
//
// Threads: the thread that drives the device.
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MetalCommandContext;

// The stages, in the order of the bindings' first three columns.
enum class MetalStage : int32_t
{
    Compute = 0,
    Vertex = 1,
    Fragment = 2,
};

class MetalConstantBufferState
{
public:
    static constexpr int32_t kSlotCount = 5;
    static constexpr int32_t kStageColumns = 6; // compute, vertex, fragment, three unused
    static constexpr uint32_t kBindingAlignment = 64;
    static constexpr uint32_t kBlockGranule = 0x40000; // blocks are 256 KiB multiples
    static constexpr size_t kUnchangedWriteLimit = 64; // writes up to this size are compared first
    static constexpr int32_t kStageCount = 3;
    static constexpr int32_t kStageBufferCount = 31;
    // Slot roles: 0 ordinary buffers, 1 buffers of kind 1, 2 and 3 external ranges, 4 per draw.
    static constexpr int32_t kDrawSlot = 4;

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
    // An index range of a stage's table; first -1 when empty.
    struct IndexRange
    {
        int32_t first = -1, last = -1;
        bool IsEmpty() const { return first < 0; }
        void Add(int32_t index);
    };
    struct StageBuffers
    {
        MTLBuffer* buffers[kStageBufferCount] = {}; // one reference each
        uint32_t offsets[kStageBufferCount] = {};
        IndexRange bufferChanges, offsetChanges;       // to be issued at the next flush
        IndexRange allBufferChanges, allOffsetChanges; // since the tables were last reset
    };

    // The context issues the stage calls to its open encoders; without one nothing is issued.
    explicit MetalConstantBufferState(MetalScratchBuffer& ring, MetalCommandContext* context = nullptr);
    ~MetalConstantBufferState();
    MetalConstantBufferState(const MetalConstantBufferState&) = delete;
    MetalConstantBufferState& operator=(const MetalConstantBufferState&) = delete;

    // --- memory ---
    void ResetBindings();
    // Slot 1 for constant buffers of kind 1, slot 4 for "QuarnDrawCallInfo" and
    // "QuarnStereoEyeIndex", else slot 0; an existing key only gets the index.
    void RegisterBinding(uint64_t key, uint32_t size, bool kindFlag, int32_t column, int32_t bindIndex);
    int32_t FindBinding(uint64_t key) const;
    void SetBindingSize(uint64_t key, uint32_t size);
    // False when nothing was written: an unused slot, or an unchanged small write to a bound version.
    bool WriteConstants(int32_t binding, uint32_t byteOffset, const void* source, size_t length);
    // A range of a buffer made elsewhere, at a stage's index, through slot 2 or 3.
    void BindExternalBuffer(int32_t column, int32_t bindIndex, int32_t slot, uint32_t size,
                            const MetalScratchAllocation& allocation, uint32_t offset);
    void UnbindStageIndex(int32_t bindIndex, int32_t column);
    // Sets the stage buffers of the bindings of written or to-be-rebound slots; slots 0 to 3 become
    // bound.
    void CommitSlots();
    // The per-draw slot's two buffers, when written or to be bound again.
    void CommitDrawSlot();
    // Every laid-out binding at the compute stage, with its index of the column.
    void BindSlotsForCompute(int32_t column);
    // At construction and each frame's resource update.
    void ResetForFrame();
    // After a command-buffer commit: the next write or layout takes a fresh block.
    void DropSlotBlocks();
    // When an encoder ends: bound and written slots are bound again before the next draw.
    void MarkSlotsForRebind();
    // Around work that writes constants of its own (the internal clear): the slots' current bytes.
    void SaveSlotData();
    void RestoreSlotData();

    // --- stage buffers ---
    // Records a stage's buffer and offset; issued at the stage's next flush, or now with applyNow.
    // An offset change alone is issued now unless a buffer change of the stage is waiting.
    void SetStageBuffer(MetalStage stage, int32_t index, MTLBuffer* buffer, uint32_t offset, bool applyNow);
    // Issues the incremental (or full) changes of the stages first to last to their encoders.
    void FlushStageBuffers(bool full, MetalStage first, MetalStage last);
    void ResetStageBuffers();

    const Slot& GetSlot(int32_t index) const { return m_Slots[index]; }
    const Binding& GetBinding(int32_t index) const { return m_Bindings[index]; }
    size_t GetBindingCount() const { return m_Bindings.size(); }
    const StageBuffers& GetStageBuffers(MetalStage stage) const { return m_Stages[static_cast<int32_t>(stage)]; }
    // The bytes of the binding in its slot's current version.
    const uint8_t* GetBindingData(int32_t binding) const;
    int32_t GetDrawCallInfoBinding() const { return m_DrawCallInfo; }
    int32_t GetStereoEyeIndexBinding() const { return m_StereoEyeIndex; }
    int32_t GetStereoGlobalsBinding() const { return m_StereoGlobals; }

private:
    void LayoutSlot(Slot& slot, int32_t index);
    void EnsureSpace(Slot& slot);
    uint8_t* VersionBase(const Slot& slot) const;
    void BindBinding(const Binding& binding);
    void FlushStage(bool full, MetalStage stage);
    void ForgetRememberedBindings();

    MetalScratchBuffer& m_Ring;
    MetalCommandContext* m_Context;
    Slot m_Slots[kSlotCount];
    std::vector<Binding> m_Bindings;
    int32_t m_DrawCallInfo = -1;
    int32_t m_StereoEyeIndex = -1;
    int32_t m_StereoGlobals = -1;
    StageBuffers m_Stages[kStageCount];
    std::vector<uint8_t> m_SavedSlots[kSlotCount];
    bool m_SavedSlotValid[kSlotCount] = {};
};
