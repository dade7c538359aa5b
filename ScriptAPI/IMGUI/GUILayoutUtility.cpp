#include "ScriptAPI/IMGUI/GUILayoutUtility.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Invoke.h"

#include <algorithm>

namespace QuarnEngine
{
namespace GUILayoutUtilityCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;
using CacheMap = System::Collections::Generic::Dictionary<int32_t, LayoutPassCache>;

constinit InternalCall<QuarnEngine_GUILayoutUtility__Internal_GetWindowRect_Injected> s_Internal_GetWindowRect_Injected(
    "QuarnEngine.GUILayoutUtility::Internal_GetWindowRect_Injected(System.Int32,QuarnEngine.Rect&)");
constinit InternalCall<QuarnEngine_GUILayoutUtility__Internal_MoveWindow_Injected> s_Internal_MoveWindow_Injected(
    "QuarnEngine.GUILayoutUtility::Internal_MoveWindow_Injected(System.Int32,QuarnEngine.Rect&)");

EventType CurrentType()
{
    const Ref<Event> current = Event::get_current();
    return current.IsNull() ? EventType::Layout : current->get_type();
}

// Below the lower bound gives it, else above the upper bound gives that.
float Clamp(float value, float lower, float upper)
{
    if (value < lower)
        return lower;
    return value > upper ? upper : value;
}

Ref<GUILayoutGroup> TopOf(const Ref<LayoutPassCache>& cache)
{
    const int32_t count = cache->groupStack->Count();
    return count == 0 ? Ref<GUILayoutGroup>() : (*cache->groupStack.Get())[count - 1];
}
} // namespace GUILayoutUtilityCpp

using ScriptRuntime::Ref;


void LayoutPassCache::Ctor()
{
    groupStack = ScriptRuntime::New<System::Collections::Generic::List<GUILayoutGroup>>();
    Restart();
}

void LayoutPassCache::Restart()
{
    currentGroup = ScriptRuntime::New<GUILayoutGroup>();
    groupStack->Clear();
    groupStack->Add(currentGroup);
    windowGroups = ScriptRuntime::New<GUILayoutGroup>();
}

Ref<LayoutPassCache> GUILayoutUtility::get_activeCache()
{
    if (activeCache.IsNull())
        activeCache = ScriptRuntime::New<LayoutPassCache>();
    return activeCache;
}

Ref<LayoutPassCache> GUILayoutUtility::SelectCache(int32_t id, bool isWindow)
{
    Ref<GUILayoutUtilityCpp::CacheMap>& caches = isWindow ? windowCaches : behaviourCaches;
    if (caches.IsNull())
        caches = ScriptRuntime::New<GUILayoutUtilityCpp::CacheMap>();
    Ref<LayoutPassCache> cache;
    if (!caches->TryGetValue(id, ScriptRuntime::Out(cache)) || cache.IsNull())
    {
        cache = ScriptRuntime::New<LayoutPassCache>();
        caches->set_Item(id, cache);
    }
    Ref<LayoutPassCache> active = get_activeCache();
    active->currentGroup = cache->currentGroup;
    active->groupStack = cache->groupStack;
    active->windowGroups = cache->windowGroups;
    return cache;
}

void GUILayoutUtility::BeginPassOf(Ref<LayoutPassCache> cache, bool isLayout)
{
    Ref<LayoutPassCache> active = get_activeCache();
    if (isLayout)
    {
        // The tree of the previous layout event is dropped; the stack object stays shared.
        cache->Restart();
    }
    else
    {
        // Each event reads the recorded tree from its start.
        cache->currentGroup->RewindCursor();
        cache->windowGroups->RewindCursor();
    }
    active->currentGroup = cache->currentGroup;
    active->groupStack = cache->groupStack;
    active->windowGroups = cache->windowGroups;
}

void GUILayoutUtility::BeginPass(int32_t ownerInstanceId)
{
    BeginPassOf(SelectCache(ownerInstanceId, false), GUILayoutUtilityCpp::CurrentType() == EventType::Layout);
}

void GUILayoutUtility::BeginWindowPass(int32_t windowId, Ref<GUIStyle> style, Ref<LayoutOptionArray> options)
{
    Ref<LayoutPassCache> cache = SelectCache(windowId, true);
    const bool isLayout = GUILayoutUtilityCpp::CurrentType() == EventType::Layout;
    BeginPassOf(cache, isLayout);
    if (!isLayout)
        return;
    Ref<GUILayoutGroup> top = cache->currentGroup;
    top->set_entryStyle(style);
    top->windowId = windowId;
    if (!options.IsNull())
        top->ApplyLayoutOptions(options);
}

void GUILayoutUtility::LayoutTopGroup(float width, float height)
{
    Ref<GUILayoutGroup> top = get_activeCache()->currentGroup;
    top->ComputeWidths();
    top->PlaceHorizontally(0.0f, width);
    top->ComputeHeights();
    top->PlaceVertically(0.0f, height);
}

void GUILayoutUtility::RunLayout()
{
    Ref<LayoutPassCache> active = get_activeCache();
    Ref<GUILayoutGroup> top = active->currentGroup;
    if (top.IsNull())
        return;
    if (top->windowId == -1)
    {
        const float pixelsPerPoint = GUIUtility::get_pixelsPerPoint();
        const float screenWidth = static_cast<float>(Screen::get_width()) / pixelsPerPoint;
        const float screenHeight = static_cast<float>(Screen::get_height()) / pixelsPerPoint;
        top->ComputeWidths();
        top->PlaceHorizontally(0.0f, std::min(screenWidth, top->maximumWidth));
        top->ComputeHeights();
        top->PlaceVertically(0.0f, std::min(screenHeight, top->maximumHeight));
    }
    else
    {
        LayoutOneGroup(top);
    }
    LayoutWindows(active->windowGroups);
}

void GUILayoutUtility::RunLayoutFullScreen()
{
    Ref<LayoutPassCache> active = get_activeCache();
    if (active->currentGroup.IsNull())
    {
        Debug::LogError(System::String::FromUtf8("GUILayout: there is no layout group to lay out."));
        return;
    }
    const float pixelsPerPoint = GUIUtility::get_pixelsPerPoint();
    LayoutTopGroup(static_cast<float>(Screen::get_width()) / pixelsPerPoint,
                   static_cast<float>(Screen::get_height()) / pixelsPerPoint);
    LayoutWindows(active->windowGroups);
}

void GUILayoutUtility::LayoutWindows(Ref<GUILayoutGroup> windowGroups)
{
    if (windowGroups.IsNull())
        return;
    for (int32_t index = 0; index < windowGroups->children->Count(); ++index)
    {
        Ref<GUILayoutEntry> child = (*windowGroups->children.Get())[index];
        if (Ref<GUILayoutGroup> group = ScriptRuntime::As<GUILayoutGroup>(child))
            LayoutOneGroup(group);
    }
    windowGroups->RewindCursor();
}

void GUILayoutUtility::LayoutOneGroup(Ref<GUILayoutGroup> group)
{
    if (!group->windowGroup)
    {
        const float minWidth = group->minimumWidth;
        const float maxWidth = group->maximumWidth;
        group->ComputeWidths();
        group->PlaceHorizontally(group->placedRect.get_x(), GUILayoutUtilityCpp::Clamp(group->maximumWidth, minWidth, maxWidth));
        const float minHeight = group->minimumHeight;
        const float maxHeight = group->maximumHeight;
        group->ComputeHeights();
        group->PlaceVertically(group->placedRect.get_y(), GUILayoutUtilityCpp::Clamp(group->maximumHeight, minHeight, maxHeight));
        return;
    }
    group->ComputeWidths();
    const Rect windowRect = Internal_GetWindowRect(group->windowId);
    group->PlaceHorizontally(windowRect.get_x(),
                             GUILayoutUtilityCpp::Clamp(windowRect.get_width(), group->minimumWidth, group->maximumWidth));
    group->ComputeHeights();
    group->PlaceVertically(windowRect.get_y(),
                           GUILayoutUtilityCpp::Clamp(windowRect.get_height(), group->minimumHeight, group->maximumHeight));
    Internal_MoveWindow(group->windowId, group->placedRect);
}

Ref<GUILayoutGroup> GUILayoutUtility::OpenGroup(Ref<GUILayoutGroup> parent, Ref<GUIStyle> style,
                                                Ref<LayoutOptionArray> options, Ref<System::Type> groupType)
{
    Ref<GUILayoutGroup> group;
    const EventType type = GUILayoutUtilityCpp::CurrentType();
    if (type == EventType::Layout || type == EventType::Used)
    {
        group = CreateGroup(groupType);
        group->set_entryStyle(style);
        if (!options.IsNull())
            group->ApplyLayoutOptions(options);
        parent->AddEntry(group);
    }
    else
    {
        group = ScriptRuntime::As<GUILayoutGroup>(parent->NextEntry());
        if (group.IsNull())
            ScriptRuntime::ThrowArgument("GUILayout: the layout group does not match the one recorded on the layout "
                                         "event when doing event " +
                                         std::to_string(static_cast<int32_t>(type)) + ".");
        group->RewindCursor();
    }
    Ref<LayoutPassCache> active = get_activeCache();
    active->groupStack->Add(group);
    active->currentGroup = group;
    return group;
}

Ref<GUILayoutGroup> GUILayoutUtility::BeginGroup(Ref<GUIStyle> style, Ref<LayoutOptionArray> options,
                                                 Ref<System::Type> groupType)
{
    return OpenGroup(get_activeCache()->currentGroup, style, options, groupType);
}

void GUILayoutUtility::EndGroup()
{
    Ref<LayoutPassCache> active = get_activeCache();
    const int32_t count = active->groupStack->Count();
    if (count == 0)
    {
        Debug::LogError(System::String::FromUtf8("GUILayout: EndGroup without an open layout group."));
        return;
    }
    active->groupStack->RemoveAt(count - 1);
    active->currentGroup = count > 1 ? GUILayoutUtilityCpp::TopOf(active) : ScriptRuntime::New<GUILayoutGroup>();
}

Ref<GUILayoutGroup> GUILayoutUtility::BeginAreaGroup(Ref<GUIStyle> style, Ref<System::Type> groupType)
{
    return OpenGroup(get_activeCache()->windowGroups, style, Ref<LayoutOptionArray>(), groupType);
}

Ref<GUILayoutGroup> GUILayoutUtility::CreateGroup(Ref<System::Type> groupType)
{
    if (groupType.IsNull() || !ScriptRuntime::TypeOf<GUILayoutGroup>()->IsAssignableFrom(groupType))
        ScriptRuntime::ThrowArgument("GUILayout: a layout group's type must be GUILayoutGroup or derive from it.");
    Ref<System::Object> created(ScriptRuntime::AllocateObject(groupType->GetRuntimeClass()));
    System::Exception* thrown = nullptr;
    if (created.IsNull() || !ScriptRuntime::RunDefaultConstructor(created.Get(), &thrown))
    {
        if (thrown != nullptr)
            ScriptRuntime::Raise(thrown);
        ScriptRuntime::ThrowArgument("GUILayout: the layout group's type cannot be instantiated.");
    }
    return ScriptRuntime::Cast<GUILayoutGroup>(created);
}

Rect GUILayoutUtility::ReserveRect(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<LayoutOptionArray> options)
{
    GUIUtility::RequireInsideOnGUI();
    const EventType type = GUILayoutUtilityCpp::CurrentType();
    if (type == EventType::Layout)
    {
        Ref<GUILayoutGroup> current = get_activeCache()->currentGroup;
        if (style->HeightDependsOnWidth())
        {
            current->AddEntry(ScriptRuntime::New<WrappedContentEntry>(style, content, options));
            return placeholderRect;
        }
        Vector2 constraint{0.0f, 0.0f};
        if (!options.IsNull())
            for (const Ref<LayoutOption>& option : *options.Get())
            {
                if (option.IsNull())
                    continue;
                if (option->kind == LayoutOptionKind::MaxWidth)
                    constraint.x = option->FloatValue();
                else if (option->kind == LayoutOptionKind::MaxHeight)
                    constraint.y = option->FloatValue();
            }
        const Vector2 size = style->CalcSizeWithConstraints(content, constraint);
        const float width = Mathf::Ceil(size.x);
        const float height = Mathf::Ceil(size.y);
        current->AddEntry(ScriptRuntime::New<GUILayoutEntry>(width, width, height, height, style, options));
        return placeholderRect;
    }
    if (type == EventType::Used)
        return placeholderRect;
    return get_activeCache()->currentGroup->NextEntry()->placedRect;
}

Rect GUILayoutUtility::ReserveRect(float width, float height, Ref<GUIStyle> style, Ref<LayoutOptionArray> options)
{
    return ReserveRectRange(width, width, height, height, style, options);
}

Rect GUILayoutUtility::ReserveRectRange(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                        Ref<GUIStyle> style, Ref<LayoutOptionArray> options)
{
    const EventType type = GUILayoutUtilityCpp::CurrentType();
    if (type == EventType::Layout)
    {
        get_activeCache()->currentGroup->AddEntry(
            ScriptRuntime::New<GUILayoutEntry>(minWidth, maxWidth, minHeight, maxHeight, style, options));
        return placeholderRect;
    }
    if (type == EventType::Used)
        return placeholderRect;
    return get_activeCache()->currentGroup->NextEntry()->placedRect;
}

Ref<GUIStyle> GUILayoutUtility::get_spacerStyle()
{
    if (spacerStyle.IsNull())
        spacerStyle = ScriptRuntime::New<GUIStyle>();
    spacerStyle->set_stretchWidth(false);
    return spacerStyle;
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowId)
{
    Rect rect{0.0f, 0.0f, 0.0f, 0.0f};
    GUILayoutUtilityCpp::s_Internal_GetWindowRect_Injected(windowId, reinterpret_cast<Rectf*>(&rect));
    return rect;
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowId, Rect rect)
{
    GUILayoutUtilityCpp::s_Internal_MoveWindow_Injected(windowId, reinterpret_cast<const Rectf*>(&rect));
}
} // namespace QuarnEngine
