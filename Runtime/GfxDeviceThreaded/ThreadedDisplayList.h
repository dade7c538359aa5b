#pragma once
// Display lists: a stretch of device commands recorded once (GfxDeviceClient::BeginRecording to
// EndRecording) and called many times with fresh parameter values. The list keeps the recorded
// bytes (commands of GfxCommands.h, ending with the display-list end command) and the patches: where
// in those bytes a shader parameter value lies that a call looks up again (in the property sheet
// the call is given, or in the client's built-in tables) and writes before the list is replayed.
// Made, called and released by the owner on the main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class GfxDeviceClient;
class ShaderPropertyLookup;
class ShaderPropertySheet;
class ThreadedStreamBuffer;
struct ClientRecordingContext;

// The kinds of patches, in the order a call writes their values: floats (4 bytes an element),
// vectors (16), matrices (64), texture bindings (16 each) and integers (4 each).
enum class DisplayListPatchKind : int32_t
{
    Float = 0,
    Vector = 1,
    Matrix = 2,
    Texture = 3,
    Integer = 4,
};
constexpr int32_t kDisplayListPatchKindCount = 5;

// One patch (32 bytes): where the value starts in the list's bytes and where the call finds it.
struct DisplayListPatch
{
    uint64_t offset = 0;      // byte position in the list's bytes
    int32_t nameID = -1;      // the property's name; built-ins carry their kind in the top two bits
    int32_t sheetOffset = -1; // the value's offset in the sheet's value block at recording, -1: by name
    // Floats, vectors and matrices: elements the property had at recording (used with sheetOffset)
    // and elements recorded. Textures: the binding's unit and dimension (its sampler is left as
    // recorded). Integers: unused.
    union
    {
        struct
        {
            uint16_t sheetCount;
            uint16_t arraySize;
        } values;
        struct
        {
            int32_t textureArg0;
            int32_t textureArg1;
        } texture;
    };
    uint64_t unused = 0;

    DisplayListPatch() : texture{0, 0} {}
};
static_assert(sizeof(DisplayListPatch) == 32, "display lists keep patches as 32-byte records");

// The value bytes one element of each kind takes in a call.
constexpr uint32_t kDisplayListPatchElementSizes[kDisplayListPatchKindCount] = {4, 16, 64, 16, 4};

// The device-independent display list: shared by reference count (the owner holds one reference,
// each call in flight another). Slot order: destructor, deleting destructor, Call.
class GfxDisplayList : public ThreadSharedObject<GfxDisplayList>
{
public:
    explicit GfxDisplayList(MemLabelId label) : ThreadSharedObject<GfxDisplayList>(label) {}
    virtual ~GfxDisplayList() = default;
    // Performs the recorded work with parameter values taken now from properties (may be null).
    virtual void Call(const ShaderPropertySheet* properties) = 0;

    // The owner's references: one from the recording, one more per AddOwnerReference. A release
    // beyond them is a fault of the owner: it is caught (a debug assert) and changes nothing, so the
    // list is never freed twice.
    void AddOwnerReference();
    void Release();
    // The references held: the owners' and the calls' in flight (on the owner's thread).
    int32_t GetRefCount() const { return ThreadSharedObject<GfxDisplayList>::GetRefCount() - m_PrepaidCallReferences; }

protected:
    // A call's reference, taken by the call (on the owner's thread) and dropped where the call is
    // done. Taken kCallReferenceBatch at a time: one atomic add a call cost more than the call's
    // other work; the last owner's release returns those no call took.
    void AddCallReference()
    {
        if (m_PrepaidCallReferences == 0)
        {
            AddRef(kCallReferenceBatch);
            m_PrepaidCallReferences = kCallReferenceBatch;
        }
        --m_PrepaidCallReferences;
    }
    void ReleaseCallReference() const { SharedObject::Release(); }

private:
    static constexpr int32_t kCallReferenceBatch = 64;

    std::atomic<int32_t> m_OwnerReferences{1};
    int32_t m_PrepaidCallReferences = 0;
};

class ThreadedDisplayList final : public GfxDisplayList
{
public:
    // The recorded bytes (copied) and the context's patches, totals, shader stages and stencil bits.
    ThreadedDisplayList(MemLabelId label, GfxDeviceClient& client, const void* data, size_t size,
                        const ClientRecordingContext& context);
    ~ThreadedDisplayList() override;

    // Either records the list's address and the patch values for the worker, which patches the
    // bytes, replays them and drops the reference the call took; or, when the client does not
    // record, patches and replays on the calling thread. The bytes are written by one thread at a
    // time: the one that replays.
    void Call(const ShaderPropertySheet* properties) override;

    // Worker (or the calling thread when nothing records): the patch values of one call read from
    // the queue into the bytes, then the replay.
    void ApplyPatches(ThreadedStreamBuffer& queue);
    // Drops the reference of a call that the replaying thread finished.
    void FinishCall() const { ReleaseCallReference(); }

    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const dynamic_array<DisplayListPatch>& GetPatches(DisplayListPatchKind kind) const
    {
        return m_Patches[static_cast<int32_t>(kind)];
    }
    uint64_t GetPatchTotal(DisplayListPatchKind kind) const { return m_PatchTotals[static_cast<int32_t>(kind)]; }
    bool GetShadersSet() const { return m_ShadersSet; }
    // Lists alive in the process (any thread): a leak or an early destruction shows here.
    static int32_t GetLiveCount();
    int32_t GetStencilRefBits() const { return m_StencilRefBits; }
    bool IsStageActive(int32_t stage) const { return m_ActiveStages[stage]; }

private:
    // One patch as a call writes it: the patch and where its value lies in the call's values.
    struct CallStep
    {
        const DisplayListPatch* patch = nullptr;
        DisplayListPatchKind kind = DisplayListPatchKind::Float;
        uint32_t valueAt = 0;
    };
    // What a call does for a stretch of its values under the resolved layout: copies bytes of the
    // sheet's value block (source: their offset there), writes zeros or identity matrices, writes a
    // texture binding whose texture id it copies from the block (source: the id's offset) with the
    // patch's unit and dimension kept in the item, or looks one step's patch up now.
    enum class CallOp : uint8_t
    {
        Copy,
        Zero,
        Identity,
        Texture,
        Evaluate,
    };
    struct CallPlanItem
    {
        CallOp op = CallOp::Evaluate;
        uint32_t valueAt = 0;
        uint32_t bytes = 0;
        uint32_t source = 0;
        uint32_t step = 0;
        int32_t textureUnit = 0;
        int32_t textureDimension = 0;
    };

    // A recorded call: the command, the address and the values in one reservation of the queue.
    void RecordCall(const ShaderPropertySheet* properties);
    // Nothing records: the values patched into the bytes and the list replayed on this thread.
    void RunCallHere(const ShaderPropertySheet* properties);
    // One call's values (m_CallValueBytes of them), kind by kind as the worker reads them.
    void WriteCallValues(const ShaderPropertySheet* properties, uint8_t* values);
    // Each patch's value looked up now: a sheet the plan does not answer for, or none.
    void WriteLookedUpValues(const ShaderPropertyLookup* sheet, uint8_t* values);
    // The values by the plan from the sheet's block; false (nothing written) when the plan does not
    // answer for this sheet.
    bool WritePlannedValues(const ShaderPropertyLookup* sheet, uint8_t* values);
    void RunPlan(const ShaderPropertyLookup& sheet, const uint8_t* block, uint8_t* values) const;
    // The plan for sheets of this layout; false when a value lies outside the sheet's block.
    bool Resolve(const ShaderPropertyLookup& sheet, uint64_t layoutStamp);
    void AppendToPlan(const CallPlanItem& item);
    // One call's values written into the list's bytes.
    void PatchData(const uint8_t* values);

    GfxDeviceClient& m_Client;
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    dynamic_array<DisplayListPatch> m_Patches[kDisplayListPatchKindCount];
    uint64_t m_PatchTotals[kDisplayListPatchKindCount] = {};
    bool m_ShadersSet = false;
    bool m_ActiveStages[6] = {};
    int32_t m_StencilRefBits = 0;
    dynamic_array<CallStep> m_Steps;
    uint32_t m_CallValueBytes = 0;
    // The calling thread's: the layout the plan was resolved for (0: none), the plan and the bytes
    // of the sheet's value block it reads.
    uint64_t m_ResolvedStamp = 0;
    dynamic_array<CallPlanItem> m_Plan;
    size_t m_PlanBlockBytes = 0;
};
