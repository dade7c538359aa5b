// The devices' own state lists (the OpenGL ES and null devices): one state object per description as
// its field values go, floats by value.
#include "Runtime/GfxDevice/DeviceStateObjectList.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <gtest/gtest.h>

#include <limits>

namespace DeviceStateObjectListTestsCpp
{
// The states in a list after one request with `field` at `first`, then three at `second`.
size_t StatesAfterRequests(float RasterStateDesc::*field, float first, float second)
{
    dynamic_array<DeviceRasterState*> states(kMemGfxDevice);
    RasterStateDesc desc;
    desc.*field = first;
    FindOrMakeDeviceState(states, desc, kMemGfxDevice);
    desc.*field = second;
    for (int request = 0; request < 3; ++request)
        FindOrMakeDeviceState(states, desc, kMemGfxDevice);
    const size_t count = states.size();
    DeleteDeviceStates(states, kMemGfxDevice);
    return count;
}
} // namespace DeviceStateObjectListTestsCpp

TEST(DeviceStateObjectList, GivesOneStatePerFieldValueWhenADepthBiasIsNaNOrNegativeZero)
{
    using DeviceStateObjectListTestsCpp::StatesAfterRequests;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float first;
        float second;
        size_t states;
    };
    const Case cases[] = {
        {"the same NaN again", kNaN, kNaN, 1},
        {"a NaN of other bits", kNaN, -std::numeric_limits<float>::signaling_NaN(), 1},
        {"zero, then negative zero", 0.0f, -0.0f, 1},
        {"one, then two", 1.0f, 2.0f, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatesAfterRequests(&RasterStateDesc::depthBias, c.first, c.second), c.states);
        EXPECT_EQ(StatesAfterRequests(&RasterStateDesc::slopeScaledDepthBias, c.first, c.second), c.states);
    }
}
