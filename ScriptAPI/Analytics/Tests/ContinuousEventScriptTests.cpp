// Script delegates as continuous-event collectors, on the script runtime this binary's environment
// starts: a 64-bit delegate read through the manager's 32-bit maker, a factory's collectors rebound
// by name, and thresholds from a script array (a count beyond the array reads only the array).
#include "Modules/QuarnAnalytics/BaseQuarnAnalytics.h"
#include "StandIns/ScriptRuntime/Delegate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ContinuousEventScriptTests
{
namespace
{
using namespace QuarnEngine::Analytics;
using namespace QuarnEngine::Analytics::ContinuousEvent;

class Service final : public BaseQuarnAnalytics
{
};

ScriptingObjectPtr ObjectOf(const ScriptRuntime::Ref<System::Object>& object)
{
    return object.Get();
}

TEST(ContinuousEventScript, Int64DelegatesAreSampledThroughTheInt32Maker)
{
    Service service;
    Manager& events = service.GetContinuousEventManager();
    ScriptRuntime::Ref<System::Object> delegate = System::Func<int64_t()>::FromLambda([] { return int64_t{4294967301}; });
    ScriptingObjectTypeToFactory* maker = events.FindTypeFactory(Manager::kInt64Type);
    ASSERT_NE(maker, nullptr);
    Factory* factory = maker->CreateFactory(ObjectOf(delegate));
    events.RegisterCollectorFactory("wide", factory);
    factory->Release();
    EventDataConfig config;
    config.collectorName = "wide";
    config.period = 100.0f;
    auto* data = dynamic_cast<EventDataT<int>*>(events.ConfigureEvent("perf.wide.v1", true, config));
    ASSERT_NE(data, nullptr);
    events.Update(1.0f);
    EXPECT_EQ(data->GetCount(), 1);
    EXPECT_EQ(data->GetMean(), 5.0) << "the low 32 bits";
}

TEST(ContinuousEventScript, UpdatingAFactoryRebindsOnlyTheCollectorsOfThatName)
{
    ScriptRuntime::Ref<System::Object> oldDelegate = System::Func<float()>::FromLambda([] { return 1.5f; });
    ScriptRuntime::Ref<System::Object> newDelegate = System::Func<float()>::FromLambda([] { return 4.0f; });
    ScriptingObjectTypeToFactoryT<float> maker;
    Factory* factory = maker.CreateFactory(ObjectOf(oldDelegate));
    EventData* a = factory->Create("A");
    EventData* b = factory->Create("B");
    maker.UpdateFactory(*factory, "A", ObjectOf(newDelegate));
    EventData* later = factory->Create("C");
    struct NoDispatch final : IEventDataDispatcher
    {
        void Dispatch(EventData&) override {}
    } dispatcher;
    EventDataConfig config;
    config.period = 100.0f;
    for (EventData* data : {a, b, later})
    {
        data->Configure("perf.s.v1", true, config);
        data->Update(dispatcher, 1.0f);
    }
    EXPECT_EQ(static_cast<EventDataT<float>*>(a)->GetMean(), 4.0f);
    EXPECT_EQ(static_cast<EventDataT<float>*>(b)->GetMean(), 1.5f);
    EXPECT_EQ(static_cast<EventDataT<float>*>(later)->GetMean(), 4.0f) << "new events take the new delegate";
    for (EventData* data : {a, b, later})
        data->Release();
    EXPECT_TRUE(factory->Release());
}
TEST(ContinuousEventScript, ThresholdsComeFromAScriptArray)
{
    ScriptRuntime::Ref<System::Array<double>> values = System::Array<double>::New(3);
    values->Data()[0] = 20.0;
    values->Data()[1] = 2.5;
    values->Data()[2] = 10.0;
    ScriptingObjectTypeToFactoryT<double> maker;
    EventDataT<double> data(nullptr);
    const auto array = reinterpret_cast<ScriptingArrayPtr>(values.Get());
    maker.SetHistogramThresholds(data, 2, array);
    EXPECT_EQ(std::vector<double>(data.GetThresholds().begin(), data.GetThresholds().end()),
              (std::vector<double>{-1.7976931348623157e308, 2.5, 20.0}));
    maker.SetHistogramThresholds(data, 9, array);
    EXPECT_EQ(data.GetBucketCounts().size(), 4u);
}
} // namespace
} // namespace ContinuousEventScriptTests
