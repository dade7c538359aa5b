#pragma once
// AnimationState: the playback of one clip inside a legacy Animation component: its time and
// wrapped time, speed, weight and fade, layer, wrap mode and blend mode, the position of the next
// animation event, and one curve pointer per bound curve of the component (the curve of its clip
// that feeds that record, or null). It wraps time by wrap mode, advances it every frame (delivering
// the clip's events in play order, also across loop ends and turns), fades and stops itself. The
// blend of many states (LegacyBlendWeights) gives each state its share per layer. Main thread.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Animation;
class AnimationState;
class Transform;

// Wrap modes of states, of the component and of clips.
namespace LegacyWrapMode
{
inline constexpr int32_t kDefault = 0;
inline constexpr int32_t kOnce = 1;
inline constexpr int32_t kLoop = 2;
inline constexpr int32_t kPingPong = 4;
inline constexpr int32_t kClampForever = 8;
} // namespace LegacyWrapMode

enum class LegacyBlendMode : int32_t
{
    kBlend = 0,
    kAdditive = 1,
};

// The time inside [start, stop] that time t plays at under the wrap mode; modes without wrapping
// (0, 3, 5, 6, 7 and above 8) give t back.
float WrapTime(float start, float stop, int32_t wrapMode, float t);
// floor of a quotient that may be negative, as the ping-pong half cycles count it.
int32_t FloorHalfCycle(double q);

// A state's transform curves may be limited to some transforms (recursively or not).
struct MixingTransform
{
    int32_t transformInstanceID = 0;
    bool recursive = true;
};

class AnimationState final : public LegacyClipStateNode
{
public:
    // Bits of the flag word.
    enum Flag : uint16_t
    {
        kFading = 0x1,
        kEnabled = 0x2,
        kStopWhenFadedOut = 0x4,
        kQueuedClone = 0x8,
        kOwnsCurves = 0x10,
        kAutoFadeOutStarted = 0x20,
        kMarkedForDeletion = 0x40,
        kClipHasEvents = 0x80,
        kIsClone = 0x100,
    };
    // Where the next event is (bits 9-10 of the flag word).
    enum class EventPosition : uint16_t
    {
        kValid = 0x000,
        kSearch = 0x200,
        kNone = 0x400,
        kHeld = 0x600,
    };
    // Bits of the dirty mask, also the component's.
    static constexpr int32_t kDirtyRebind = 1;
    static constexpr int32_t kDirtySort = 2;

    AnimationState() = default;
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const char* name, AnimationClip* clip, int32_t wrapMode, bool clone, double globalTime);
    // Disables and rewinds; an enabled queued clone is marked for deletion.
    void Stop();
    void SetTime(float seconds);
    void SetWrapMode(int32_t wrapMode);
    void SetEnabled(bool enabled, double globalTime);
    void SetSpeed(float speed);
    void FadeTo(float target, float length, bool stopWhenFadedOut);
    // The frame's step at global time G; true when the state stopped in this call. Events go to
    // owner's game object.
    bool UpdateAnimationState(double globalTime, Animation& owner);

    // --- the record ---
    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    bool IsEnabled() const { return HasFlag(kEnabled); }
    bool IsFading() const { return HasFlag(kFading); }
    EventPosition GetEventPosition() const { return static_cast<EventPosition>(m_Flags & 0x600); }
    void SetEventPosition(EventPosition position)
    {
        m_Flags = static_cast<uint16_t>((m_Flags & ~0x600) | static_cast<uint16_t>(position));
    }

    AnimationClip* GetClip() const { return m_Clip; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const core::string& name) { m_ParentName = name; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetWrappedTime(float time) { m_WrappedTime = time; }
    double GetTime() const { return m_Time; }
    void SetTimeDouble(double time) { m_Time = time; }
    double GetLastGlobalTime() const { return m_LastGlobalTime; }
    void SetLastGlobalTime(double time) { m_LastGlobalTime = time; }
    int32_t GetLayer() const { return m_Layer; }
    void SetLayer(int32_t layer) { m_Layer = layer; }
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    float GetTargetWeight() const { return m_TargetWeight; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    int32_t GetEventIndex() const { return m_EventIndex; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    LegacyBlendMode GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(LegacyBlendMode mode) { m_BlendMode = mode; }
    float GetLastWrappedTime() const { return m_LastWrappedTime; }
    float GetClipStart() const { return m_ClipStart; }
    float GetClipStop() const { return m_ClipStop; }
    int32_t TakeDirtyMask()
    {
        const int32_t mask = m_DirtyMask;
        m_DirtyMask = 0;
        return mask;
    }
    void SetDirtyMask(int32_t mask) { m_DirtyMask = mask; }
    void AddDirty(int32_t bits) { m_DirtyMask |= bits; }

    // One clip curve per bound curve of the component (QuaternionCurve, Vector3Curve or FloatCurve
    // by the record's type), or null.
    const void* const* GetCurves() const { return m_Curves; }
    // Owned: freed with the state or the next assignment.
    void SetOwnedCurves(const void** curves);
    // Shared with the state it was cloned from.
    void ShareCurves(const void** curves);
    const void** GetCurvesWritable() const { return m_Curves; }

    dynamic_array<MixingTransform>& GetMixingTransforms() { return m_MixingTransforms; }
    const dynamic_array<MixingTransform>& GetMixingTransforms() const { return m_MixingTransforms; }
    // Adds or replaces the entry of transform.
    void AddMixingTransform(Transform& transform, bool recursive);

    // The script object (a tracked reference to this state), made on first use; null before the
    // animation script module is loaded.
    ScriptingObjectPtr GetOrCreateScriptObject();

    // The clip tells its states it changed (clip non-null) or is going (clip null).
    static void OnClipChanged(AnimationClip* clip, LegacyClipStateList& states);

private:
    void UnlinkFromClip();
    void LinkToClip(AnimationClip& clip);
    bool AdvanceWrappedTime(double oldTime, float oldWrapped, float delta, float& newWrapped, Animation& owner);
    bool FireEvents(bool forward, Animation& owner, bool reversed, float target, float base, double offset);
    bool UpdateFading(float dt);
    bool AdvanceFade(bool instant, float dt);
    void UpdateStopTime();

    ScriptingGCHandle m_ScriptHandle;
    const void** m_Curves = nullptr;
    float m_Weight = 0;
    float m_WrappedTime = 0;
    double m_Time = 0;
    double m_LastGlobalTime = 0;
    int32_t m_Layer = 0;
    float m_Speed = 1;
    float m_SyncedSpeed = 1;
    float m_StopTime = 0;
    float m_FadeOutLength = 0;
    float m_TargetWeight = 0;
    uint16_t m_Flags = 0;
    int32_t m_EventIndex = -1;
    int32_t m_DirtyMask = 0;
    int32_t m_WrapMode = 0;
    LegacyBlendMode m_BlendMode = LegacyBlendMode::kBlend;
    float m_FadeSpeed = 0;
    float m_LastWrappedTime = 0;
    float m_ClipStart = 0;
    float m_ClipStop = 0;
    AnimationClip* m_Clip = nullptr;
    LegacyClipStateList* m_ClipList = nullptr;
    core::string m_Name{kMemAnimation};
    core::string m_ParentName{kMemAnimation};
    dynamic_array<MixingTransform> m_MixingTransforms{kMemAnimation};
};

// A scratch array of the update and the blend: on the stack while it needs fewer than 2000 bytes,
// from the frame's temporary allocator beyond.
template <class T> class LegacyScratch
{
public:
    explicit LegacyScratch(size_t count) : m_Heap(kMemTempAlloc)
    {
        if (count * sizeof(T) >= kStackBytes)
        {
            m_Heap.resize_initialized(count, T());
            m_Data = m_Heap.data();
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
                m_Stack[i] = T();
            m_Data = m_Stack;
        }
    }
    LegacyScratch(const LegacyScratch&) = delete;
    LegacyScratch& operator=(const LegacyScratch&) = delete;
    T* data() { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }
    // Whether the buffer sits on the stack.
    bool OnStack() const { return m_Data == m_Stack; }

private:
    static constexpr size_t kStackBytes = 2000;
    T m_Stack[kStackBytes / sizeof(T)];
    dynamic_array<T> m_Heap;
    T* m_Data = nullptr;
};

// The blend shares of states by layer: states[i] takes part when takesPart[i]; the sorted state
// order groups them by layer (a new group wherever the layer differs from the previous taking-part
// state's); each group takes what the groups before left, scaled down when its weights sum above 1;
// the shares are normalized, or all 0 when their sum is 0.0001 or less.
void ComputeLegacyBlendWeights(const AnimationState* const* states, const bool* takesPart, size_t count,
                               float* weightsOut);
