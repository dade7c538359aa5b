/*
 * Prepares event records for use and recycles the propagation paths they hold. Init resets a
 * record and hands its path back through Release, which empties the path before pooling it, so
 * Take can return a pooled path without further clearing.
 */
#include "ScriptAPI/UIElements/UiEventRecord.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UIElements/UiScheduler.h"
#include "ScriptAPI/UIElements/VisualElement.h"

namespace QuarnEngine::UIElements
{
void UiPropagationPath::Ctor()
{
    using List = System::Collections::Generic::List<PropagationPathElement>;
    // Both lists must exist from construction on, since Release and the count getters use them
    // without a null check.
    m_TrickleDownPath = ScriptRuntime::New<List>(kListCapacity);
    m_BubbleUpPath = ScriptRuntime::New<List>(kListCapacity);
}

ScriptRuntime::Ref<UiPropagationPath> UiPropagationPath::Take()
{
    if (s_Pool.empty())
        return ScriptRuntime::New<UiPropagationPath>();
    ScriptRuntime::Ref<UiPropagationPath> path = s_Pool.back();
    s_Pool.pop_back();
    return path;
}

void UiPropagationPath::Release()
{
    m_TrickleDownPath->Clear();
    m_BubbleUpPath->Clear();
    if (!s_Pool.empty() && s_Pool.back().Get() == this)
    {
        Debug::LogError(System::String::FromUtf8("A propagation path was released twice to its pool."));
        return;
    }
    // With 100 paths pooled, the next one released is cleared but not kept.
    if (s_Pool.size() < kPoolMaximum)
        s_Pool.push_back(ScriptRuntime::Ref<UiPropagationPath>(this));
}

void UiEventRecord::Ctor()
{
    Init();
}

int32_t UiEventRecord::RegisterEventType()
{
    // Incrementing first makes 1 the first ID and leaves 0 free, the value untyped callback
    // entries report.
    return ++s_TypeIdCounter;
}

void UiEventRecord::Init()
{
    m_Timestamp = UiTimeSource::NowMs();
    // Only the listed bits are cleared, then 0x80 is set: a word of 0x219 becomes 0x80.
    m_Flags &= ~(UiEventFlag::kBubbles | UiEventFlag::kTricklesDown | UiEventFlag::kIgnoreDisabled |
                 UiEventFlag::kPropagationStopped | UiEventFlag::kPooled | UiEventFlag::kDefaultPrevented |
                 UiEventFlag::kImmediatePropagationStopped | UiEventFlag::kStopDispatch);
    m_Flags |= UiEventFlag::kPropagateToImmediateGui;
    m_OriginalMousePosition = Vector2{0.0f, 0.0f};
    if (m_Path)
        m_Path->Release();
    m_Path = ScriptRuntime::Ref<UiPropagationPath>();
    m_CurrentTarget = ScriptRuntime::Ref<VisualElement>();
    m_Target = ScriptRuntime::Ref<VisualElement>();
    m_PooledElements = ScriptRuntime::Ref<System::Collections::Generic::List<VisualElement>>();
}

void UiEventRecord::SetPropagationStopped(bool on)
{
    SetFlag(UiEventFlag::kPropagationStopped, on);
    // From 0x80, stopping gives 0x288; clearing it afterwards gives 0x280.
    if (on)
        SetFlag(UiEventFlag::kStopDispatch, true);
}
} // namespace QuarnEngine::UIElements
