#include "Runtime/Math/GradientEvaluation.h"

#include "Runtime/Math/Gradient.h"

#include <algorithm>

namespace GradientEvaluation
{
// Shortest key interval the blend divides by (in 1/65535 units); equal key times do not divide by zero.
constexpr float kMinKeyInterval = 0.000001f;

// One colour part at key time u (0..65535) from count keys whose part is channel(i).
template <class Channel>
float EvaluateChannel(float u, const uint16_t* keyTimes, int count, bool fixed, Channel channel)
{
    if (count < 2)
        return 1.0f;
    count = std::min(count, static_cast<int>(Gradient::kMaxKeys));

    const float firstTime = keyTimes[0];
    const float lastTime = keyTimes[count - 1];
    u = u < firstTime ? firstTime : (u > lastTime ? lastTime : u);

    if (fixed)
    {
        int k = 0;
        while (k + 1 < count && static_cast<float>(keyTimes[k]) < u)
            ++k;
        return channel(k);
    }

    // k1: the first key at or after u, searched from key 1 so that a key k0 before it exists
    // (u at the first key's time blends with f = 0 and gives key 0).
    int k1 = 1;
    while (k1 + 1 < count && static_cast<float>(keyTimes[k1]) < u)
        ++k1;
    const int k0 = k1 - 1;
    const float t0 = keyTimes[k0];
    const float t1 = keyTimes[k1];
    const float f = std::min((u - t0) / std::max(t1 - t0, kMinKeyInterval), 1.0f);
    const float v0 = channel(k0);
    return v0 + f * (channel(k1) - v0);
}
} // namespace GradientEvaluation

void EvaluateGradient4(const Gradient& gradient, const Vector4f& times, ColorRGBA32 out[4])
{
    using GradientEvaluation::EvaluateChannel;
    const bool fixed = gradient.m_Mode == static_cast<int32_t>(GradientMode::Fixed);
    const ColorRGBAf* keys = gradient.m_Keys;
    for (int i = 0; i < 4; ++i)
    {
        const float u = times[i] * Gradient::kTimeScale;
        const uint16_t* ct = gradient.m_ColorKeyTimes;
        const uint16_t* at = gradient.m_AlphaKeyTimes;
        const int nc = gradient.m_NumColorKeys;
        const int na = gradient.m_NumAlphaKeys;
        const float r = EvaluateChannel(u, ct, nc, fixed, [keys](int k) { return keys[k].r; });
        const float g = EvaluateChannel(u, ct, nc, fixed, [keys](int k) { return keys[k].g; });
        const float b = EvaluateChannel(u, ct, nc, fixed, [keys](int k) { return keys[k].b; });
        const float a = EvaluateChannel(u, at, na, fixed, [keys](int k) { return keys[k].a; });
        out[i] = ColorRGBA32(FloatToColorByte(r), FloatToColorByte(g), FloatToColorByte(b), FloatToColorByte(a));
    }
}
