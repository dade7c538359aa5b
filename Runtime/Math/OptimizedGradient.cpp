#include "Runtime/Math/OptimizedGradient.h"

#include "Runtime/Math/FastReciprocal.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/GradientEvaluation.h"

#include <algorithm>
#include <utility>

namespace OptimizedGradientDetail
{
constexpr float kMinInterval = 0.000001f;
} // namespace OptimizedGradientDetail

void BuildOptimizedGradient(const Gradient& gradient, OptimizedGradient* out)
{
    *out = OptimizedGradient{};
    float* times = out->times;

    // 1. Colour key times, then alpha key times, as fractions.
    const int colorKeys = std::min(static_cast<int>(gradient.m_NumColorKeys), static_cast<int>(Gradient::kMaxKeys));
    const int alphaKeys = std::min(static_cast<int>(gradient.m_NumAlphaKeys), static_cast<int>(Gradient::kMaxKeys));
    int count = 0;
    for (int i = 0; i < colorKeys; ++i)
        times[count++] = gradient.m_ColorKeyTimes[i] / Gradient::kTimeScale;
    for (int i = 0; i < alphaKeys; ++i)
        times[count++] = gradient.m_AlphaKeyTimes[i] / Gradient::kTimeScale;

    // 2. Drop duplicates: a later equal entry is replaced by the current last one.
    for (int i = 0; i < count; ++i)
    {
        for (int j = i + 1; j < count;)
        {
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    }

    // 3. A fixed gradient holds each key's colour up to and including the key's time; its entries
    //    sit one key-time step (1/65535) before the keys.
    if (gradient.m_Mode == static_cast<int32_t>(GradientMode::Fixed))
        for (int i = 0; i < count; ++i)
            times[i] -= 1.0f / Gradient::kTimeScale;

    // 4. Ascending, with the gradient's exchange sort.
    for (int j = 0; j + 1 < count; ++j)
    {
        if (times[j + 1] < times[j])
        {
            std::swap(times[j], times[j + 1]);
            if (j > 0)
                j -= 2;
        }
    }

    // 5. End on an entry at 1.0, then pad to a multiple of four with 1.0.
    if (count < OptimizedGradient::kMaxEntries)
        ++count;
    times[count - 1] = 1.0f;
    int padded = count;
    while (padded % 4 != 0)
        times[padded++] = 1.0f;

    // 6. Colours, four at a time.
    for (int i = 0; i < padded; i += 4)
        EvaluateGradient4(gradient, Vector4f(times[i], times[i + 1], times[i + 2], times[i + 3]), &out->colors[i]);

    // 7.
    out->count = count;
    out->invDeltas[0] = 0.0f;
    for (int i = 1; i < padded; ++i)
        out->invDeltas[i] = ReciprocalNewton(std::max(times[i] - times[i - 1], OptimizedGradientDetail::kMinInterval));
}
