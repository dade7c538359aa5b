// The new input back end's event stream from any bytes: the input is cut into events by their size
// fields and each is queued as platform code would queue it. Accepted events come back whole and in
// order, with fresh event ids; state events above 1024 bytes come back as delta chunks that rebuild
// the state; nothing is read or written outside an event's bytes.
#include "Modules/NewInput/NewInputBackend.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

namespace NewInputEventStreamFuzz
{
struct Expected
{
    std::vector<uint8_t> bytes;
    bool split;
};

uint16_t SizeOf(const uint8_t* event)
{
    uint16_t size;
    std::memcpy(&size, event + InputEventLayout::kSizeOffset, sizeof(size));
    return size;
}

uint32_t U32(const uint8_t* event, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, event + offset, sizeof(value));
    return value;
}
} // namespace NewInputEventStreamFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace NewInputEventStreamFuzz;
    NewInputBackend backend;
    std::vector<Expected> expected;
    size_t position = 0;
    while (size - position >= InputEventLayout::kSizeOffset + 2)
    {
        const uint16_t eventSize = SizeOf(data + position);
        if (eventSize > size - position)
            break;
        // A copy of exactly the event's bytes, so a read past them is caught.
        std::vector<uint8_t> event(data + position, data + position + eventSize);
        uint8_t* bytes = event.empty() ? nullptr : event.data();
        const bool accepted = bytes != nullptr && eventSize >= InputEventLayout::kSizeOffset + 2 &&
                              backend.QueueInputEvent(bytes);
        if (accepted)
            expected.push_back({event, eventSize > InputEventLayout::kMaxEventSize});
        else if (bytes != nullptr)
            FUZZ_CHECK(std::memcmp(bytes, data + position, eventSize) == 0);
        position += eventSize == 0 ? 1 : eventSize;
    }

    std::vector<std::vector<uint8_t>> received;
    backend.ReadEvents(
        [](void* userData, const uint8_t* event) {
            static_cast<std::vector<std::vector<uint8_t>>*>(userData)->emplace_back(event, event + SizeOf(event));
        },
        &received);
    size_t next = 0;
    for (const Expected& e : expected)
    {
        if (!e.split)
        {
            FUZZ_CHECK(next < received.size());
            FUZZ_CHECK(received[next] == e.bytes);
            ++next;
            continue;
        }
        FUZZ_CHECK(U32(e.bytes.data(), InputEventLayout::kTypeOffset) == InputEventType::kState);
        const size_t stateSize = e.bytes.size() - InputEventLayout::kStateDataOffset;
        std::vector<uint8_t> state;
        while (state.size() < stateSize)
        {
            FUZZ_CHECK(next < received.size());
            const std::vector<uint8_t>& delta = received[next++];
            FUZZ_CHECK(delta.size() <= InputEventLayout::kMaxEventSize);
            FUZZ_CHECK(U32(delta.data(), InputEventLayout::kTypeOffset) == InputEventType::kDelta);
            FUZZ_CHECK(U32(delta.data(), InputEventLayout::kDeltaStateOffsetOffset) == state.size());
            state.insert(state.end(), delta.begin() + InputEventLayout::kDeltaDataOffset, delta.end());
        }
        FUZZ_CHECK(state.size() == stateSize);
        FUZZ_CHECK(std::memcmp(state.data(), e.bytes.data() + InputEventLayout::kStateDataOffset, stateSize) == 0);
    }
    FUZZ_CHECK(next == received.size());
    return 0;
}
