/*
 * Stores colour keys and alpha keys side by side in one array: r, g and b of an entry belong to
 * the colour key of that index, a to the alpha key, and each kind has its own count and its own
 * 16-bit times. The setters convert the times, sort their kind of key and pad it to at least two
 * keys, leaving the other kind alone. The validate methods restore the same minimum on stored
 * data.
 */
#include "Runtime/Math/Gradient.h"


#include <cstring>
#include <utility>

namespace GradientDetail
{
// The exchange sort the gradient uses for its keys: walk forward, swap an out-of-order pair and
// step back so the moved key bubbles down. swapKeys(j) exchanges keys j and j + 1.
template <class TimeAt, class SwapKeys>
void ExchangeSort(int count, TimeAt timeAt, SwapKeys swapKeys)
{
    for (int j = 0; j + 1 < count; ++j)
    {
        // The strict comparison leaves keys with equal times in their given order, and it lets the
        // loop end, since equal neighbours would otherwise swap forever.
        if (timeAt(j + 1) < timeAt(j))
        {
            swapKeys(j);
            // With the loop's ++j this is one step back, to the pair that the moved key now
            // belongs to. Times 5, 3, 1 become 3, 5, 1, then 3, 1, 5, then 1, 3, 5. At j = 0 there
            // is no earlier pair.
            if (j > 0)
                j -= 2;
        }
    }
}
} // namespace GradientDetail

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        m_ColorKeyTimes[i] = 0;
        m_AlphaKeyTimes[i] = 0;
    }
    // Opaque white at both ends; the first key's times stay 0 from the loop above.
    m_Keys[0] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Keys[1] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_ColorKeyTimes[1] = 65535;
    m_AlphaKeyTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
    m_Mode = static_cast<int32_t>(GradientMode::Blend);
}

uint16_t Gradient::TimeToKeyTime(float t)
{
    // NaN counts as 0, so the conversion is always defined.
    const float clamped = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    // Adding 0.5 before the truncating cast rounds to the nearest step.
    return static_cast<uint16_t>(clamped * kTimeScale + 0.5f);
}

void Gradient::SetColorKeys(const GradientColorKey* keys, int count)
{
    // Surplus keys are dropped before sorting, so the first ones in the caller's order survive,
    // not the earliest in time.
    const int n = count < 0 ? 0 : (count > kMaxKeys ? kMaxKeys : count);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = keys[i].color.r;
        m_Keys[i].g = keys[i].color.g;
        m_Keys[i].b = keys[i].color.b;
        m_ColorKeyTimes[i] = TimeToKeyTime(keys[i].time);
    }
    m_NumColorKeys = static_cast<uint8_t>(n);

    GradientDetail::ExchangeSort(
        n, [this](int j) { return m_ColorKeyTimes[j]; },
        [this](int j) {
            // Swapping whole entries would carry the alpha keys along and break their pairing with
            // m_AlphaKeyTimes.
            std::swap(m_Keys[j].r, m_Keys[j + 1].r);
            std::swap(m_Keys[j].g, m_Keys[j + 1].g);
            std::swap(m_Keys[j].b, m_Keys[j + 1].b);
            std::swap(m_ColorKeyTimes[j], m_ColorKeyTimes[j + 1]);
        });

    // A single key becomes a constant colour over the full range and its own time is discarded:
    // red at 0.3 turns into red at 0 and at 65535. With no keys, the colour already in entry 0 is
    // used.
    if (n < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorKeyTimes[0] = 0;
        m_ColorKeyTimes[1] = 65535;
    }
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    const int n = count < 0 ? 0 : (count > kMaxKeys ? kMaxKeys : count);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaKeyTimes[i] = TimeToKeyTime(keys[i].time);
    }
    m_NumAlphaKeys = static_cast<uint8_t>(n);

    GradientDetail::ExchangeSort(
        n, [this](int j) { return m_AlphaKeyTimes[j]; },
        [this](int j) {
            std::swap(m_Keys[j].a, m_Keys[j + 1].a);
            std::swap(m_AlphaKeyTimes[j], m_AlphaKeyTimes[j + 1]);
        });

    // As for colours, a lone alpha is spread over the full range.
    if (n < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaKeyTimes[0] = 0;
        m_AlphaKeyTimes[1] = 65535;
    }
}

void Gradient::ValidateColorKeys()
{
    // Two or more keys are left as they are: neither their order nor the upper limit is checked
    // here.
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorKeyTimes[0] = 0;
    m_ColorKeyTimes[1] = 65535;
}

void Gradient::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaKeyTimes[0] = 0;
    m_AlphaKeyTimes[1] = 65535;
}

bool operator==(const Gradient& a, const Gradient& b)
{
    // Once the counts are known to match, bounds taken from a alone serve both gradients.
    if (a.m_Mode != b.m_Mode || a.m_NumColorKeys != b.m_NumColorKeys || a.m_NumAlphaKeys != b.m_NumAlphaKeys)
        return false;
    // Counts above eight only come from damaged data; compare no further than the arrays reach.
    const int colorKeys = a.m_NumColorKeys < Gradient::kMaxKeys ? a.m_NumColorKeys : Gradient::kMaxKeys;
    const int alphaKeys = a.m_NumAlphaKeys < Gradient::kMaxKeys ? a.m_NumAlphaKeys : Gradient::kMaxKeys;
    for (int i = 0; i < colorKeys; ++i)
        if (a.m_ColorKeyTimes[i] != b.m_ColorKeyTimes[i])
            return false;
    for (int i = 0; i < alphaKeys; ++i)
        if (a.m_AlphaKeyTimes[i] != b.m_AlphaKeyTimes[i])
            return false;
    // Entries hold both kinds of key, so the larger count covers them all. The comparison is
    // bitwise: 0.0 and -0.0 differ, while NaNs with identical bits match.
    const int entries = colorKeys > alphaKeys ? colorKeys : alphaKeys;
    return std::memcmp(a.m_Keys, b.m_Keys, sizeof(ColorRGBAf) * static_cast<size_t>(entries)) == 0;
}
