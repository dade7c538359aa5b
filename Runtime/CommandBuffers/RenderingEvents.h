#pragma once
// The command buffers a camera (25 events) or a light (6 events) runs at the points of its loops:
// per event a list of buffers, each entry holding one reference, with a mask each. The camera layer
// runs an event's lists (RenderingCommandBufferExecute.h): the buffers whose mask meets the caller's,
// in list order.
//
// Threads: main thread; the buffers' counts change atomically.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct ProfilerMarker;
class RenderingCommandBuffer;

constexpr int32_t kLightEventCount = 6;
// The shadow passes a light event's mask names: cube faces 0-5, cascades 0-3, the spot map.
namespace ShadowMapPass
{
constexpr uint32_t kPointFace0 = 1u << 0;
constexpr uint32_t kDirectionalCascade0 = 1u << 6;
constexpr uint32_t kSpot = 1u << 10;
constexpr uint32_t kPointAll = 0x3Fu;
constexpr uint32_t kDirectionalAll = 0xFu << 6;
constexpr uint32_t kAll = 0xFFFFFFFFu;
} // namespace ShadowMapPass
enum LightEvent : int32_t
{
    kLightEventBeforeShadowMap = 0,
    kLightEventAfterShadowMap,
    kLightEventBeforeScreenspaceMask,
    kLightEventAfterScreenspaceMask,
    kLightEventBeforeShadowMapPass,
    kLightEventAfterShadowMapPass,
};
// "BeforeShadowMap" ...; null out of range.
const char* GetLightEventName(int32_t event);
// The profiler markers "CommandBuffer.<event name>" of the light events, made once.
const ProfilerMarker* GetLightEventMarkers();

class RenderingEvents
{
public:
    RenderingEvents(MemLabelId label, int32_t eventCount);
    // Takes over the source's buffers and refills the source with copies of them: both then hold
    // equal, distinct buffers.
    RenderingEvents(RenderingEvents& other);
    RenderingEvents& operator=(const RenderingEvents&) = delete;
    ~RenderingEvents();

    // Lists every buffer of `other` after this object's own, at the same events with the same masks,
    // one more reference each: both then run the same buffer objects.
    void ShareCommandBuffers(const RenderingEvents& other);

    int32_t GetEventCount() const { return static_cast<int32_t>(m_Buffers.size()); }
    // The same buffer may be listed more than once. False for an event out of range or no buffer.
    bool AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer, uint32_t mask);
    // Every entry of the buffer, each dropping one reference.
    void RemoveCommandBuffer(int32_t event, RenderingCommandBuffer* buffer);
    void RemoveCommandBuffers(int32_t event);
    void RemoveAllCommandBuffers();
    // Empty for an event out of range.
    const dynamic_array<RenderingCommandBuffer*>& GetCommandBuffers(int32_t event) const;
    // Every event's entries together, kept by the changes: camera stacks ask each camera every frame.
    size_t GetCommandBufferCount() const { return m_BufferCount; }
    // The event's masks, one per entry of GetCommandBuffers (empty for an event out of range).
    const dynamic_array<uint32_t>& GetMasks(int32_t event) const;

private:
    MemLabelId m_MemLabel;
    dynamic_array<dynamic_array<RenderingCommandBuffer*>> m_Buffers;
    dynamic_array<dynamic_array<uint32_t>> m_Masks;
    size_t m_BufferCount = 0;
};
