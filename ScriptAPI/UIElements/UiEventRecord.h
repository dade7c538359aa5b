#pragma once
// The base record of the toolkit's events: a type ID per event class (one counter for all classes, the
// first class asked gets 1), a timestamp from the toolkit's time source, a flag word, and the pooled
// propagation path the dispatch walks. Paths come from a pool of at most 100; releasing a path clears its
// two element lists and returns it. Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <vector>

namespace QuarnEngine::UIElements
{
class VisualElement;

struct PropagationPathElement
{
    SCRIPT_STRUCT(PropagationPathElement)
    ScriptRuntime::Ref<VisualElement> m_VisualElement;
};

// The elements an event passes through: those of the capture walk and those of the bubble walk.
class UiPropagationPath : public System::Object
{
    SCRIPT_CLASS(UiPropagationPath, System::Object)

public:
    static constexpr int32_t kListCapacity = 16;
    static constexpr size_t kPoolMaximum = 100;

    void Ctor();
    // A path from the pool, or a new one when the pool is empty.
    static ScriptRuntime::Ref<UiPropagationPath> Take();
    // Clears both lists and returns the path to the pool (dropped once the pool is full); releasing the
    // path released last logs an error and keeps the pool as it is.
    void Release();
    int32_t get_trickleDownCount() { return m_TrickleDownPath->Count(); }
    int32_t get_bubbleUpCount() { return m_BubbleUpPath->Count(); }
    SCRIPT_HIDDEN static size_t PoolCount() { return s_Pool.size(); }
    SCRIPT_HIDDEN static void ClearPool() { s_Pool.clear(); }

    ScriptRuntime::Ref<System::Collections::Generic::List<PropagationPathElement>> m_TrickleDownPath;
    ScriptRuntime::Ref<System::Collections::Generic::List<PropagationPathElement>> m_BubbleUpPath;

    SCRIPT_HIDDEN static inline std::vector<ScriptRuntime::Ref<UiPropagationPath>> s_Pool;
};

// Flag values of the record's flag word.
namespace UiEventFlag
{
constexpr int32_t kBubbles = 0x1;
constexpr int32_t kTricklesDown = 0x2;
constexpr int32_t kIgnoreDisabled = 0x4;
constexpr int32_t kPropagationStopped = 0x8;
constexpr int32_t kPooled = 0x10;
constexpr int32_t kDefaultPrevented = 0x20;
constexpr int32_t kImmediatePropagationStopped = 0x40;
constexpr int32_t kPropagateToImmediateGui = 0x80;
constexpr int32_t kStopDispatch = 0x200;
} // namespace UiEventFlag

class UiEventRecord : public System::Object
{
    SCRIPT_CLASS(UiEventRecord, System::Object)

public:
    void Ctor();
    // The next number of the one counter of event classes.
    static int32_t RegisterEventType();
    // The type ID of event class T, taken on the first ask.
    template <class T> SCRIPT_HIDDEN static int32_t TypeId()
    {
        static const int32_t id = RegisterEventType();
        return id;
    }

    // Clears the record for its next use (see the file comment); a held path goes back to its pool.
    virtual void Init();

    int64_t get_timestamp() { return m_Timestamp; }
    int32_t get_flags() { return m_Flags; }
    ScriptRuntime::Ref<UiPropagationPath> get_path() { return m_Path; }
    void set_path(ScriptRuntime::Ref<UiPropagationPath> path) { m_Path = path; }
    Vector2 get_originalMousePosition() { return m_OriginalMousePosition; }

    void SetBubbles(bool on) { SetFlag(UiEventFlag::kBubbles, on); }
    void SetTricklesDown(bool on) { SetFlag(UiEventFlag::kTricklesDown, on); }
    void SetIgnoreDisabled(bool on) { SetFlag(UiEventFlag::kIgnoreDisabled, on); }
    // Stopping also stops the dispatch; clearing it leaves the dispatch stopped.
    void SetPropagationStopped(bool on);
    void SetImmediatePropagationStopped(bool on) { SetFlag(UiEventFlag::kImmediatePropagationStopped, on); }
    void SetDefaultPrevented(bool on) { SetFlag(UiEventFlag::kDefaultPrevented, on); }
    void SetPooled(bool on) { SetFlag(UiEventFlag::kPooled, on); }
    void SetPropagateToImmediateGui(bool on) { SetFlag(UiEventFlag::kPropagateToImmediateGui, on); }
    void SetStopDispatch(bool on) { SetFlag(UiEventFlag::kStopDispatch, on); }

    SCRIPT_HIDDEN void SetFlag(int32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }

    int64_t m_Timestamp = 0;
    int32_t m_Flags = 0;
    Vector2 m_OriginalMousePosition;
    ScriptRuntime::Ref<UiPropagationPath> m_Path;
    ScriptRuntime::Ref<VisualElement> m_CurrentTarget;
    ScriptRuntime::Ref<VisualElement> m_Target;
    ScriptRuntime::Ref<System::Collections::Generic::List<VisualElement>> m_PooledElements;

    static inline int32_t s_TypeIdCounter = 0;
};
} // namespace QuarnEngine::UIElements
