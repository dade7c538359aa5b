#include "ScriptAPI/UI/CanvasUpdateRegistry.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/UISystemProfilerApi.h"

#include <string>

namespace QuarnEngine::UI
{
namespace
{
using ScriptRuntime::Ref;

// An element that is no engine object is always valid; an engine object while it lives.
bool IsElementValid(const Ref<ICanvasElement>& element)
{
    if (element.IsNull())
        return false;
    Ref<QuarnEngine::Object> engineObject = ScriptRuntime::As<QuarnEngine::Object>(element);
    if (engineObject.IsNull())
        return true;
    return static_cast<bool>(engineObject);
}

int32_t CountAncestors(const Ref<Transform>& transform)
{
    if (!transform)
        return 0;
    int32_t count = 0;
    for (Ref<Transform> parent = transform->get_parent(); parent; parent = parent->get_parent())
        ++count;
    return count;
}

int32_t CompareLayoutDepth(const Ref<ICanvasElement>& x, const Ref<ICanvasElement>& y)
{
    return CountAncestors(x->get_transform()) - CountAncestors(y->get_transform());
}

void LogRefused(const char* what, const Ref<ICanvasElement>& element)
{
    System::Object* object = element.GetObject();
    const std::string name = object == nullptr ? std::string("null") : object->ToString()->ToUtf8();
    Debug::LogError(System::String::FromUtf8(std::string(what) + " " + name + "."));
}

constexpr const char* kRefusedGraphicRegistration =
    "A graphic rebuild is running: it takes no element registering for it, refused";
constexpr const char* kRefusedUnregistration = "A rebuild stage is running: it keeps its elements until it ends, refused to remove";
} // namespace

Ref<ClipperRegistry> ClipperRegistry::get_instance()
{
    if (s_Instance.IsNull())
        s_Instance = ScriptRuntime::New<ClipperRegistry>();
    return s_Instance;
}

void ClipperRegistry::Register(Ref<IClipper> clipper)
{
    if (clipper.IsNull())
        return;
    get_instance()->m_Clippers.AddIfAbsent(clipper);
}

void ClipperRegistry::Unregister(Ref<IClipper> clipper)
{
    get_instance()->m_Clippers.Remove(clipper);
}

void ClipperRegistry::Cull()
{
    for (int32_t i = 0; i < m_Clippers.Count(); ++i)
    {
        Ref<IClipper> clipper = m_Clippers[i];
        clipper->PerformClipping();
    }
}

void CanvasUpdateRegistry::Ctor()
{
    System::Object::Ctor();
    Canvas::add_willRenderCanvases(Canvas::WillRenderCanvases::Bind<&CanvasUpdateRegistry::PerformUpdate>(this));
}

Ref<CanvasUpdateRegistry> CanvasUpdateRegistry::get_instance()
{
    if (s_Instance.IsNull())
        s_Instance = ScriptRuntime::New<CanvasUpdateRegistry>();
    return s_Instance;
}

void CanvasUpdateRegistry::RegisterForLayoutRebuild(Ref<ICanvasElement> element)
{
    TryRegisterForLayoutRebuild(element);
}

bool CanvasUpdateRegistry::TryRegisterForLayoutRebuild(Ref<ICanvasElement> element)
{
    return get_instance()->m_LayoutQueue.AddIfAbsent(element);
}

void CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<ICanvasElement> element)
{
    TryRegisterForGraphicRebuild(element);
}

bool CanvasUpdateRegistry::TryRegisterForGraphicRebuild(Ref<ICanvasElement> element)
{
    Ref<CanvasUpdateRegistry> registry = get_instance();
    if (registry->m_PerformingGraphics)
    {
        LogRefused(kRefusedGraphicRegistration, element);
        return false;
    }
    return registry->m_GraphicQueue.AddIfAbsent(element);
}

void CanvasUpdateRegistry::UnregisterForRebuild(Ref<ICanvasElement> element)
{
    Ref<CanvasUpdateRegistry> registry = get_instance();
    registry->UnregisterLayout(element);
    registry->UnregisterGraphic(element);
}

void CanvasUpdateRegistry::UnregisterLayout(const Ref<ICanvasElement>& element)
{
    if (m_PerformingLayout)
    {
        LogRefused(kRefusedUnregistration, element);
        return;
    }
    element->LayoutComplete();
    m_LayoutQueue.Remove(element);
}

void CanvasUpdateRegistry::UnregisterGraphic(const Ref<ICanvasElement>& element)
{
    if (m_PerformingGraphics)
    {
        LogRefused(kRefusedUnregistration, element);
        return;
    }
    element->GraphicUpdateComplete();
    m_GraphicQueue.Remove(element);
}

bool CanvasUpdateRegistry::IsRebuildingLayout()
{
    return get_instance()->m_PerformingLayout;
}

bool CanvasUpdateRegistry::IsRebuildingGraphics()
{
    return get_instance()->m_PerformingGraphics;
}

void CanvasUpdateRegistry::RemoveInvalidElements()
{
    DropDestroyed(m_LayoutQueue, &ICanvasElement::LayoutComplete);
    DropDestroyed(m_GraphicQueue, &ICanvasElement::GraphicUpdateComplete);
}

// From the end: a removal moves the last member into the freed place, which is then already checked.
void CanvasUpdateRegistry::DropDestroyed(Queue& queue, void (ICanvasElement::*complete)())
{
    for (int32_t i = queue.Count() - 1; i >= 0; --i)
    {
        Ref<ICanvasElement> element = queue[i];
        if (element.IsNull())
        {
            queue.RemoveAt(i);
        }
        else if (element->IsDestroyed())
        {
            queue.RemoveAt(i);
            (element.Get()->*complete)();
        }
    }
}

// The count is read again before each element, so elements queued meanwhile take part in this phase
// and the later ones.
void CanvasUpdateRegistry::RunPhases(Queue& queue, CanvasUpdate first, CanvasUpdate last)
{
    for (int32_t phase = static_cast<int32_t>(first); phase <= static_cast<int32_t>(last); ++phase)
    {
        for (int32_t j = 0; j < queue.Count(); ++j)
        {
            Ref<ICanvasElement> element = queue[j];
            if (!IsElementValid(element))
                continue;
            try
            {
                element->Rebuild(static_cast<CanvasUpdate>(phase));
            }
            catch (const ScriptRuntime::ManagedException& exception)
            {
                Debug::LogException(exception.GetRef(), ScriptRuntime::As<QuarnEngine::Object>(element->get_transform()));
            }
        }
    }
}

void CanvasUpdateRegistry::PerformUpdate()
{
    // An exception from a completion call or a clipper leaves the update with its stage unfinished; the
    // stage is over all the same, or registrations until the next update would be refused.
    struct StagesEnd
    {
        CanvasUpdateRegistry& registry;
        ~StagesEnd()
        {
            registry.m_PerformingLayout = false;
            registry.m_PerformingGraphics = false;
        }
    } stagesEnd{*this};

    UISystemProfilerApi::BeginSample(UISystemProfilerApi::SampleType::Layout);
    RemoveInvalidElements();

    m_PerformingLayout = true;
    m_LayoutQueue.Sort(&CompareLayoutDepth);
    RunPhases(m_LayoutQueue, CanvasUpdate::Prelayout, CanvasUpdate::PostLayout);
    for (int32_t i = 0; i < m_LayoutQueue.Count(); ++i)
        m_LayoutQueue[i]->LayoutComplete();
    m_LayoutQueue.Clear();
    m_PerformingLayout = false;

    ClipperRegistry::get_instance()->Cull();

    m_PerformingGraphics = true;
    RunPhases(m_GraphicQueue, CanvasUpdate::PreRender, CanvasUpdate::LatePreRender);
    for (int32_t i = 0; i < m_GraphicQueue.Count(); ++i)
        m_GraphicQueue[i]->GraphicUpdateComplete();
    m_GraphicQueue.Clear();
    m_PerformingGraphics = false;

    UISystemProfilerApi::EndSample(UISystemProfilerApi::SampleType::Layout);
}
} // namespace QuarnEngine::UI
