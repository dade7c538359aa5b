/*
 * Keeps, for each event, a list of command buffers and a parallel list of masks, and supplies the
 * light events' names and profiler markers. Entry i of an event's buffers belongs with entry i of
 * its masks, so adding and removing edit both lists and m_BufferCount together. AddCommandBuffer
 * takes one reference per entry, and the removal methods and the destructor give it back.
 * ShareCommandBuffers goes through AddCommandBuffer, so shared entries are counted the same way.
 */
#include "Runtime/CommandBuffers/RenderingEvents.h"

#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <algorithm>
#include <string>

namespace RenderingEventsCpp
{
// Indexed by LightEvent value, so the order must follow that enum.
constexpr const char* kLightEventNames[kLightEventCount] = {
    "BeforeShadowMap",       "AfterShadowMap",        "BeforeScreenspaceMask",
    "AfterScreenspaceMask", "BeforeShadowMapPass", "AfterShadowMapPass"};

const dynamic_array<RenderingCommandBuffer*>& EmptyList()
{
    // A static gives the getters something lasting to return by reference for an event out of
    // range.
    static const dynamic_array<RenderingCommandBuffer*> empty;
    return empty;
}

const dynamic_array<uint32_t>& EmptyMasks()
{
    static const dynamic_array<uint32_t> empty;
    return empty;
}
} // namespace RenderingEventsCpp

const char* GetLightEventName(int32_t event)
{
    return event >= 0 && event < kLightEventCount ? RenderingEventsCpp::kLightEventNames[event] : nullptr;
}

const ProfilerMarker* GetLightEventMarkers()
{
    struct Markers
    {
        // The names are stored beside the markers, so the text pointers given to Create stay valid
        // as long as the markers do.
        ProfilerMarker markers[kLightEventCount];
        std::string names[kLightEventCount];
        Markers()
        {
            for (int32_t i = 0; i < kLightEventCount; ++i)
            {
                names[i] = std::string("CommandBuffer.") + RenderingEventsCpp::kLightEventNames[i];
                ProfilerMarker::Create(markers[i], kProfilerCategoryRender, names[i].c_str(), 0);
            }
        }
    };
    static Markers markers;
    return markers.markers;
}

RenderingEvents::RenderingEvents(MemLabelId label, int32_t eventCount) : m_MemLabel(label), m_Buffers(label), m_Masks(label)
{
    // The event count is fixed here: no other method adds or drops a per-event list, and both
    // outer arrays get the same length.
    for (int32_t i = 0; i < eventCount; ++i)
    {
        m_Buffers.emplace_back(label);
        m_Masks.emplace_back(label);
    }
}

// The source is not const because its entries are overwritten with the copies. Masks and count
// need no change there, since each copy replaces one entry in place.
RenderingEvents::RenderingEvents(RenderingEvents& other)
    : m_MemLabel(other.m_MemLabel), m_Buffers(other.m_Buffers, other.m_MemLabel), m_Masks(other.m_Masks, other.m_MemLabel),
      m_BufferCount(other.m_BufferCount)
{
    // This object keeps the source's buffers with the references the source held; the source gets
    // copies.
    for (dynamic_array<RenderingCommandBuffer*>& list : other.m_Buffers)
        for (RenderingCommandBuffer*& buffer : list)
            buffer = RenderingCommandBuffer::CreateCopy(*buffer);
}

RenderingEvents::~RenderingEvents()
{
    // The lists hold raw pointers, so destroying them alone would not drop the references.
    RemoveAllCommandBuffers();
}

void RenderingEvents::ShareCommandBuffers(const RenderingEvents& other)
{
    // The two objects may have different event counts; sharing 6 events into 25 touches only the
    // first 6.
    const int32_t events = std::min(GetEventCount(), other.GetEventCount());
    for (int32_t event = 0; event < events; ++event)
        for (size_t i = 0; i < other.m_Buffers[event].size(); ++i)
            AddCommandBuffer(event, other.m_Buffers[event][i], other.m_Masks[event][i]);
}

bool RenderingEvents::AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer, uint32_t mask)
{
    if (event < 0 || event >= GetEventCount() || buffer == nullptr)
        return false;
    buffer->AddRef();
    m_Buffers[event].push_back(buffer);
    m_Masks[event].push_back(mask);
    ++m_BufferCount;
    return true;
}

void RenderingEvents::RemoveCommandBuffer(int32_t event, RenderingCommandBuffer* buffer)
{
    if (event < 0 || event >= GetEventCount())
        return;
    dynamic_array<RenderingCommandBuffer*>& list = m_Buffers[event];
    dynamic_array<uint32_t>& masks = m_Masks[event];
    // Compacts both lists in place, keeping the order. Removing A from [A, B, A] moves B and its
    // mask to index 0, ends with kept = 1 and lowers the count by 3 - 1 = 2.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == buffer)
        {
            buffer->Release();
            continue;
        }
        list[kept] = list[i];
        masks[kept] = masks[i];
        ++kept;
    }
    m_BufferCount -= list.size() - kept;
    list.resize(kept);
    masks.resize(kept);
}

void RenderingEvents::RemoveCommandBuffers(int32_t event)
{
    if (event < 0 || event >= GetEventCount())
        return;
    for (RenderingCommandBuffer* buffer : m_Buffers[event])
        buffer->Release();
    // Subtracted before the clear, while the size still tells how many entries go.
    m_BufferCount -= m_Buffers[event].size();
    m_Buffers[event].clear();
    m_Masks[event].clear();
}

void RenderingEvents::RemoveAllCommandBuffers()
{
    for (int32_t event = 0; event < GetEventCount(); ++event)
        RemoveCommandBuffers(event);
}

const dynamic_array<RenderingCommandBuffer*>& RenderingEvents::GetCommandBuffers(int32_t event) const
{
    return event >= 0 && event < GetEventCount() ? m_Buffers[event] : RenderingEventsCpp::EmptyList();
}

const dynamic_array<uint32_t>& RenderingEvents::GetMasks(int32_t event) const
{
    return event >= 0 && event < GetEventCount() ? m_Masks[event] : RenderingEventsCpp::EmptyMasks();
}
