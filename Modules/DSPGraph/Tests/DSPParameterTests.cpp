/*
 * Tests a parameter and its key pool alone, without a graph: first the rules for adding keys, then
 * the values of a ramp tick by tick. The clock is passed in as an argument, so no mixing is needed
 * to move time on.
 */
#include "Modules/DSPGraph/Public/DSPParameter.h"
#include "Modules/DSPGraph/Tests/DSPGraphTestSupport.h"

#include <functional>

namespace
{
// A parameter with the pool its keys live in. It starts at 0.5 with no keys.
struct Keys
{
    DSPKeyPool pool;
    DSPParameter parameter{DSPValue::Scalar(0.5f), kNoDSPKey};

    std::vector<uint64_t> Clocks() const
    {
        std::vector<uint64_t> clocks;
        // Keys form a list linked by pool index, not by pointer, and kNoDSPKey ends it.
        for (uint32_t k = parameter.firstKey; k != kNoDSPKey; k = pool[k].next)
            clocks.push_back(pool[k].clock);
        return clocks;
    }
};
} // namespace

TEST(DSPParameter, SchedulingRules)
{
    struct Case
    {
        const char* name;
        std::function<void(Keys&)> run;
        std::vector<uint64_t> clocks;
        float value;
        std::vector<std::string> log;
    };
    // Any clock above 0 would do. At 0 the unsigned now - 1 would wrap round to a huge future
    // clock.
    const uint64_t now = 1000;
    const Case cases[] = {
        {"the current value with a length drops pending keys and adds none",
         [&](Keys& k)
         {
             k.parameter.AddKey(k.pool, now + 10, DSPValue::Scalar(1.0f), false, now);
             // The target equals the current 0.5, so there is nothing to ramp to. The key added
             // above must still go.
             k.parameter.SetValue(k.pool, DSPValue::Scalar(0.5f), 64, now);
         },
         {},
         0.5f,
         {}},
        {"length 1 puts the key at the current clock",
         [&](Keys& k) { k.parameter.SetValue(k.pool, DSPValue::Scalar(2.0f), 1, now); },
         {now},
         0.5f,
         {}},
        {"length 0 changes at once",
         [&](Keys& k) { k.parameter.SetValue(k.pool, DSPValue::Scalar(2.0f), 0, now); },
         {},
         2.0f,
         {}},
        {"a key at the current clock is accepted",
         [&](Keys& k) { EXPECT_TRUE(k.parameter.AddKey(k.pool, now, DSPValue::Scalar(1.0f), false, now)); },
         {now},
         0.5f,
         {}},
        {"a key before the current clock is refused",
         [&](Keys& k) { EXPECT_FALSE(k.parameter.AddKey(k.pool, now - 1, DSPValue::Scalar(1.0f), false, now)); },
         {},
         0.5f,
         {"Scheduling float key for DSP clock in the past"}},
        {"a second key at the last key's clock is refused",
         [&](Keys& k)
         {
             k.parameter.AddKey(k.pool, now + 5, DSPValue::Scalar(1.0f), false, now);
             // Clocks must rise strictly: a key equal to the last one is refused, and the first
             // key stays as it was.
             EXPECT_FALSE(k.parameter.AddKey(k.pool, now + 5, DSPValue::Scalar(2.0f), false, now));
         },
         {now + 5},
         0.5f,
         {"Adding non-consecutive change key to parameter, aborting."}},
        {"a sustain key on a keyless parameter holds the current value",
         [&](Keys& k)
         {
             k.parameter.AddKey(k.pool, now + 5, DSPValue::Scalar(9.0f), true, now);
             // The 9.0 that was passed in is ignored: a sustain key takes the value in force
             // before it, here 0.5.
             EXPECT_EQ(k.pool[k.parameter.firstKey].value.lanes[0], 0.5f);
         },
         {now + 5},
         0.5f,
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Keys keys;
        // Keys are new for each case, and the capture is opened before them, so log and list
        // belong to this case only.
        c.run(keys);
        EXPECT_EQ(keys.Clocks(), c.clocks);
        EXPECT_EQ(keys.parameter.value.lanes[0], c.value);
        EXPECT_EQ(LogMessages(log), c.log);
    }
}

TEST(DSPParameter, RampReachesItsTargetOnTheLastTickOfItsLength)
{
    Keys keys;
    keys.parameter.value = DSPValue::Scalar(0.0f);
    const uint64_t start = 4096;
    // A length of 1 puts the key at the current clock, so 256 puts it at start + 255, the last
    // tick of the ramp.
    keys.parameter.SetValue(keys.pool, DSPValue::Scalar(1.0f), 256, start);
    std::vector<float> values;
    // Runs 44 ticks past the end, to show that the target holds afterwards.
    for (uint64_t tick = start; tick < start + 300; ++tick)
        values.push_back(keys.parameter.Step(keys.pool, tick).lanes[0]);
    // Tick i of the ramp gives (i + 1) / 256: 128 / 256 = 0.5 at index 127, 255 / 256 at index 254
    // and 1 at index 255.
    EXPECT_LT(values[254], 1.0f);
    EXPECT_EQ(values[255], 1.0f);
    EXPECT_NEAR(values[127], 0.5f, 1e-4f);
    EXPECT_EQ(values[299], 1.0f);
    // A key that has been passed is removed from the parameter, while its value stays.
    EXPECT_EQ(keys.parameter.CountKeys(keys.pool), 0u);
}
