#pragma once
// FrameRateLabel: measures the frame rate in batches of kBatchFrames frames and writes the batch's mean
// and median rate and their running averages over all its batches into the UI text on its object.
// Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UI/Text.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace OstrevanPlugins
{
class FrameRateLabel final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FrameRateLabel, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int32_t kBatchFrames = 100;
    SCRIPT_HIDDEN static constexpr const char* kFormat = "{0:F1} fps mean, {1:F1} median (averages {2:F1}, {3:F1})";

    void Ctor();
    void Awake();
    void Update();

    ScriptRuntime::Ref<System::Collections::Generic::List<float>> samples;
    float batchTime = 0.0f;
    float batchCount = 0.0f;
    float averageMeanRate = 0.0f;
    float averageMedianRate = 0.0f;
    ScriptRuntime::Ref<QuarnEngine::UI::Text> label;

private:
    void FinishBatch();
};
} // namespace OstrevanPlugins
