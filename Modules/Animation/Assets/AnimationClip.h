#pragma once
// AnimationClip (class ID 74): one animation as an asset: its curves by kind, its events, sample
// rate, wrap mode and bounds, whether only the legacy animation component plays it, and for other
// clips the runtime clip constant (a blob in the clip's own chained allocator) with the binding
// constant saying what each of its values animates. Clips are read from asset files or built in code
// (a length, a looping flag and events at a fraction of that length); a code-built length stands for
// the range of a clip that has neither curves nor a constant. Stored as "AnimationClip" version 6.
// Changes tell the clip's users ("OnDidModifyMotion"). Main thread; a built constant is read-only
// and may be read by animation jobs until the clip changes.
#include "Modules/Animation/Assets/AnimationClipBindings.h"
#include "Modules/Animation/Assets/AnimationClipCurves.h"
#include "Modules/Animation/Assets/KinetraClipSettings.h"
#include "Modules/Animation/Assets/Motion.h"
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <optional>
#include <utility>

class AnimationClip;
class TransferNameConversions;

// The legacy animation component's states that play a clip: a node it links into the clip's list.
struct LegacyClipStateNode
{
    LegacyClipStateNode* previous = nullptr;
    LegacyClipStateNode* next = nullptr;
};
struct LegacyClipStateList
{
    LegacyClipStateNode* first = nullptr;
};
// How the legacy animation module hears of clip changes: with the clip (null while it is being
// destroyed) and its list of states.
using AnimationClipLegacyHook = void (*)(AnimationClip* clip, LegacyClipStateList& states);

// The transfer option under which a compressed clip's rotation curves are neither described nor
// written nor read (the data of such a clip carries only its constant).
constexpr uint32_t kTransferSkipCompressedRotationCurves = 0x2000000;

// The window of one FireEvents call: from previousTime to currentTime (seconds of clip time),
// played at speed.
struct AnimationEventWindow
{
    float currentTime = 0;
    float previousTime = 0;
    float speed = 1;
    bool fireEventsAtZeroInLastPass = false;
};
using AnimationEventSink = void (*)(const AnimationEvent& event, void* context);

class AnimationClip final : public Motion
{
    QUARN_DECLARE_OBJECT(AnimationClip, Motion)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    AnimationClip(MemLabelId label, ObjectCreationMode mode);
    // Gives the motion messages that carry a clip this class's record, before handlers resolve.
    static void InitializeClass();
    // Fields older data stored under other names: "m_UseCompression", "m_MuscleClipInfo".
    static void RegisterNameConversions(TransferNameConversions& table);

    static constexpr float kDefaultSampleRate = 60.0f;
    static constexpr int16_t kVersion = 6;

    // --- Object ---
    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Tells the users when the name changes.
    void SetName(const char* name) override;

    // --- Motion ---
    float GetDuration() const override;
    float GetAverageAngularSpeed() const override;
    Vector3f GetAverageSpeed() const override;
    float GetApparentSpeed() const override;
    bool IsHumanMotion() const override;
    // A constant's loop flag; a code-built clip's own.
    bool IsLooping() const override;
    void GetClips(dynamic_array<int32_t>& instanceIDs) const override;
    bool IsLegacy() const override { return m_Legacy; }
    // The stop of the range: what scripts read as the clip's length.
    float GetLength() const override { return GetRange().second; }

    // (start, stop) in seconds over the constant, the curves and the events; (0, 1) for a clip with
    // none of them. A clip given a length in code and no curves starts from (0, that length).
    // Cached until the clip changes.
    std::pair<float, float> GetRange() const;

    float GetSampleRate() const { return m_SampleRate; }
    // A rate below 0.00001 is refused (logged with the clip's instance ID); the clip stays as it was.
    void SetSampleRate(float rate);
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    // Every curve streamed as it was keyed, none sampled.
    bool UsesHighQualityCurve() const { return m_UseHighQualityCurve; }
    void SetUseHighQualityCurve(bool highQuality) { m_UseHighQualityCurve = highQuality; }
    bool IsCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    // A WrapMode value (Runtime/Math/CurveWrap.h).
    void SetWrapMode(int32_t wrapMode) { m_WrapMode = wrapMode; }
    const AABB& GetBounds() const { return m_Bounds; }

    // A legacy clip: no curves and no events; any other: no constant values.
    bool IsEmpty() const;
    bool HasGenericRootTransform() const;
    // An animator curve of the built clip drives the motion transform ("MotionT.x" to "MotionQ.w").
    bool HasMotionFloatCurves() const { return m_HasMotionFloatCurves; }
    bool HasMotionCurves() const;
    bool HasRootCurves() const;
    bool HasRuntimeClip() const { return m_MuscleClip != nullptr && m_MuscleClipSize != 0; }
    const kinetra::ClipMuscleConstant* GetRuntimeClip() const { return HasRuntimeClip() ? m_MuscleClip : nullptr; }
    // The constant whatever its size (one read with a stored size of 0 counts as no runtime clip).
    const kinetra::ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    const AnimationClipBindingConstant& GetBindingConstant() const { return m_ClipBindingConstant; }
    // The allocator a constant for this clip is built in, once ClearConstant has emptied it.
    kinetra::memory::ChainedAllocator& GetConstantAllocator() { return m_Allocator; }
    // Takes a constant built in GetConstantAllocator() and what its values animate, then tells the
    // users.
    void SetRuntimeClip(kinetra::ClipMuscleConstant* constant, AnimationClipBindingConstant bindings);
    // A non-legacy clip without a constant (its curves set at run time), which EnsureClipBuilt
    // (ClipConstantBuild.h) builds from its curves; a clip carrying its stored constant keeps it.
    bool NeedsConstantBuild() const { return m_MuscleClip == nullptr && !m_Legacy; }
    // What the next build copies into the constant: the settings given, else the clip's range and
    // loop flag. Setting them drops the constant.
    KinetraClipSettings GetBuildSettings() const;
    void SetBuildSettings(const KinetraClipSettings& settings);

    // With clearConstant, drops the constant; then tells the users and the legacy hook, and forgets
    // the cached range.
    void ClipWasModified(bool clearConstant);
    // Frees the constant's blocks and empties the binding constant.
    void ClearConstant();
    // Every curve array (the events stay), then ClipWasModified(true).
    void ClearCurves();

    // Append copies; they tell no one (callers clear and rebuild around them).
    void AddRotationCurve(const AnimationCurveTpl<Quaternionf>& curve, const char* path);
    void AddPositionCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path);
    void AddScaleCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path);
    void AddEulerCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path);
    void AddFloatCurve(const AnimationCurveTpl<float>& curve, const char* path, const TypeRecord* type,
                       const char* attribute, PPtr<MonoScript> script = PPtr<MonoScript>());
    void AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const char* path, const TypeRecord* type,
                      const char* attribute, PPtr<MonoScript> script = PPtr<MonoScript>());

    const dynamic_array<QuaternionCurve>& GetRotationCurves() const { return m_RotationCurves; }
    const dynamic_array<Vector3Curve>& GetEulerCurves() const { return m_EulerCurves; }
    const dynamic_array<Vector3Curve>& GetPositionCurves() const { return m_PositionCurves; }
    const dynamic_array<Vector3Curve>& GetScaleCurves() const { return m_ScaleCurves; }
    const dynamic_array<FloatCurve>& GetFloatCurves() const { return m_FloatCurves; }
    const dynamic_array<PPtrCurve>& GetPPtrCurves() const { return m_PPtrCurves; }

    // Code-built clips: a length not above 0 (or not a number) is refused with an error.
    void SetLength(float seconds);
    void SetLooping(bool loop);
    // At a fraction of the length (0 its start, 1 its end), stored at that fraction of the current
    // length in seconds. Kept in time order; an event at the time of earlier ones comes after them.
    // A fraction outside 0..1 is refused with an error.
    void AddEvent(const char* functionName, const char* data, float normalizedTime);
    const dynamic_array<AnimationEvent>& GetEvents() const { return m_Events; }
    // Replaces the events (sorted by time) and tells the users ("OnDidChangeMotionEvents").
    void SetEvents(const AnimationEvent* events, size_t count);
    // Moves whenever any clip's events may have changed (added, replaced, read, cleared): what was
    // learnt of clips' events stands while it stays. Any thread.
    static uint64_t GetEventsRevision();

    // Calls sink for each of the clip's events that the window passes over, forward or backward,
    // every loop pass in order.
    static void FireEvents(const AnimationClip& clip, const AnimationEventWindow& window, AnimationEventSink sink,
                           void* context);

    // The one hook of the legacy animation module (null: none).
    static void SetLegacyHook(AnimationClipLegacyHook hook);
    LegacyClipStateList& GetLegacyStates() { return m_LegacyStates; }

    // Compresses every rotation curve in order; warns once, naming the clip, when one starts before 0.
    void CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& out) const;
    void DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& curves);

protected:
    ~AnimationClip() override;

    friend void BuildClipConstant(AnimationClip& clip);

private:
    void NotifyLegacyHook();
    void InvalidateRange();
    static void NoteEventsChanged();
    template <class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);
    template <class TransferFunction> void TransferOldAnimationType(TransferFunction& transfer);
    void RenameMotionCurvesToRoot();
    // After a read: a read past the data leaves the clip empty; a constant that does not agree
    // with itself is dropped with an error.
    void CheckReadData(bool readPastTheData);

    kinetra::memory::ChainedAllocator m_Allocator;
    LegacyClipStateList m_LegacyStates;
    float m_SampleRate = kDefaultSampleRate;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    dynamic_array<QuaternionCurve> m_RotationCurves{kMemAnimation};
    dynamic_array<Vector3Curve> m_EulerCurves{kMemAnimation};
    dynamic_array<Vector3Curve> m_PositionCurves{kMemAnimation};
    dynamic_array<Vector3Curve> m_ScaleCurves{kMemAnimation};
    dynamic_array<FloatCurve> m_FloatCurves{kMemAnimation};
    dynamic_array<PPtrCurve> m_PPtrCurves{kMemAnimation};
    dynamic_array<AnimationEvent> m_Events{kMemAnimation};
    bool m_Legacy = false;
    bool m_HasGenericRootTransform = false;
    bool m_HasMotionFloatCurves = false;
    kinetra::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    mutable std::pair<float, float> m_CachedRange;
    AABB m_Bounds;
    // Code-built clips.
    float m_Length = 1.0f;
    bool m_HasCodeLength = false;
    bool m_Loop = false;
    std::optional<KinetraClipSettings> m_BuildSettings;
};
