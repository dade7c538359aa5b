/*
 * Collects frame times until a batch is full, then turns them into rates and writes the label.
 * Update adds each frame's time to both the list and a running sum; FinishBatch reads both and
 * resets both, so they cover the same frames.
 */
#include "Libraries/Plugins/Components/FrameRateLabel.h"

#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/ValueTypeText.h"

#include <algorithm>

namespace OstrevanPlugins
{
void FrameRateLabel::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    samples = ScriptRuntime::New<System::Collections::Generic::List<float>>(kBatchFrames);
}

void FrameRateLabel::Awake()
{
    label = GetComponent<QuarnEngine::UI::Text>();
}

void FrameRateLabel::Update()
{
    const float dt = QuarnEngine::Time::get_deltaTime();
    batchTime += dt;
    samples->Add(dt);
    if (samples->Count() >= kBatchFrames)
        FinishBatch();
}

void FrameRateLabel::FinishBatch()
{
    // Sorts the list's storage in place through a pointer to its first element, which needs a
    // non-empty list; Update calls this with at least kBatchFrames entries.
    float* first = &(*samples)[0];
    std::sort(first, first + samples->Count());
    // The two middle entries of the hundred.
    const float medianTime = ((*samples)[kBatchFrames / 2 - 1] + (*samples)[kBatchFrames / 2]) * 0.5f;
    const float medianRate = 1.0f / medianTime;
    // Long frames count in full here: 99 frames of 0.01 s and one of 1.01 s give 100 / 2 = 50 fps,
    // while the median rate is 100.
    const float meanRate = static_cast<float>(kBatchFrames) / batchTime;
    batchCount += 1.0f;
    const float n = batchCount;
    // The first batch starts both averages at 0, so its own rates never enter them.
    if (n > 1.0f)
    {
        const float k = (n - 1.0f) / n;
        averageMeanRate = meanRate / n + k * averageMeanRate;
        averageMedianRate = medianRate / n + k * averageMedianRate;
    }
    else
    {
        averageMeanRate = 0.0f;
        averageMedianRate = 0.0f;
    }
    label->set_text(QuarnEngine::FormatValueText(System::String::FromUtf8(kFormat), meanRate, medianRate,
                                                 averageMeanRate, averageMedianRate));
    samples->Clear();
    batchTime = 0.0f;
}
} // namespace OstrevanPlugins
