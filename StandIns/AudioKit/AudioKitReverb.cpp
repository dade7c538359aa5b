// The kit's 3D reverbs: the preset table, the reverb objects and their unit, a reverb of our own.
// A unit is mono: its input shelved at the two references, a pre-delay line whose taps give the early
// reflections and feed the late reverb, four parallel damped combs tuned so that the low end decays
// by 60 dB in the decay time and the high end in the decay time times the HF ratio, then two
// all-pass diffusers. The late tail is normalised by each comb's energy, so its level is the
// reverb level whatever the decay. The zones' weights come from the listener's distance to each.
#include "StandIns/AudioKit/AudioKitInternal.h"

#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
// In millibels, hundredths of a decibel. ReverbLevelGain treats this level and lower ones as a
// gain of exactly zero.
constexpr int32_t kSilentLevel = -10000;
// The upper clamp for a single level, a gain of 10. Two such levels are added before the
// conversion.
constexpr int32_t kMaxLevel = 2000;
constexpr int32_t kCombCount = 4;
constexpr int32_t kAllpassCount = 2;
constexpr int32_t kEarlyTapCount = 4;
// Comb lengths at full density (seconds); density 0 halves them.
constexpr float kCombSeconds[kCombCount] = {0.0297f, 0.0371f, 0.0411f, 0.0437f};
// Density does not scale these, so the all-pass lines keep one length for the life of a unit.
constexpr float kAllpassSeconds[kAllpassCount] = {0.0050f, 0.0017f};
// The early taps after the reflections delay, and their share of the reflections level.
constexpr float kEarlyTapSeconds[kEarlyTapCount] = {0.0f, 0.0031f, 0.0073f, 0.0119f};
// Applied before the common reflections gain; their squares add up to about 0.9.
constexpr float kEarlyTapGains[kEarlyTapCount] = {0.62f, 0.50f, 0.40f, 0.33f};
// This limit and the next one size the pre-delay line in the ReverbUnit constructor. Coefficients
// clamps to the same values, which keeps each tap inside the line.
constexpr float kMaxReflectionsDelay = 0.3f;
constexpr float kMaxReverbDelay = 0.1f;
// Must stay below 1, or the feedback in the all-pass lines would not die away.
constexpr float kMaxAllpassGain = 0.7f;
// Below this on every line a ringing unit without input is silent: it stops until the next send.
constexpr float kSilentState = 1e-10f;
constexpr float kPi = 3.14159265358979f;

// instance, environment, environment diffusion, room, room HF, room LF, decay time, decay HF ratio,
// decay LF ratio, reflections, reflections delay, reverb, reverb delay, modulation time and depth,
// HF and LF reference, diffusion, density, flags.
const ReverbProperties kPresets[kReverbPresetCount] = {
    {0, -1, 1.00f, -10000, -10000, 0, 1.00f, 1.00f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.000f, 5000, 250, 0, 0, 0x33f},
    {0, 0, 1.00f, -1000, -100, 0, 1.49f, 0.83f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 1, 0.38f, -1000, -6000, 0, 0.17f, 0.10f, 1.0f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 2, 0.43f, -1000, -454, 0, 0.40f, 0.83f, 1.0f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 3, 0.19f, -1000, -1200, 0, 1.49f, 0.54f, 1.0f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.000f, 5000, 250, 100, 60, 0x3f},
    {0, 4, 0.98f, -1000, -6000, 0, 0.50f, 0.10f, 1.0f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 5, 1.00f, -1000, -300, 0, 2.31f, 0.64f, 1.0f, -711, 0.012f, 83, 0.017f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 6, 1.00f, -1000, -476, 0, 4.32f, 0.59f, 1.0f, -789, 0.020f, -289, 0.030f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 7, 1.00f, -1000, -500, 0, 3.92f, 0.70f, 1.0f, -1230, 0.020f, -2, 0.029f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 8, 1.00f, -1000, 0, 0, 2.91f, 1.30f, 1.0f, -602, 0.015f, -302, 0.022f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x1f},
    {0, 9, 1.00f, -1000, -698, 0, 7.24f, 0.33f, 1.0f, -1166, 0.020f, 16, 0.030f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 10, 1.00f, -1000, -1000, 0, 10.05f, 0.23f, 1.0f, -602, 0.020f, 198, 0.030f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 11, 1.00f, -1000, -4000, 0, 0.30f, 0.10f, 1.0f, -1831, 0.002f, -1630, 0.030f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 12, 1.00f, -1000, -300, 0, 1.49f, 0.59f, 1.0f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 13, 1.00f, -1000, -237, 0, 2.70f, 0.79f, 1.0f, -1214, 0.013f, 395, 0.020f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 14, 0.30f, -1000, -270, 0, 1.49f, 0.86f, 1.0f, -1204, 0.007f, -4, 0.011f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 15, 0.30f, -1000, -3300, 0, 1.49f, 0.54f, 1.0f, -2560, 0.162f, -229, 0.088f, 0.25f, 0.000f, 5000, 250, 79, 100, 0x3f},
    {0, 16, 0.50f, -1000, -800, 0, 1.49f, 0.67f, 1.0f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.000f, 5000, 250, 50, 100, 0x3f},
    {0, 17, 0.27f, -1000, -2500, 0, 1.49f, 0.21f, 1.0f, -2780, 0.300f, -1434, 0.100f, 0.25f, 0.000f, 5000, 250, 27, 100, 0x1f},
    {0, 18, 1.00f, -1000, -1000, 0, 1.49f, 0.83f, 1.0f, -10000, 0.061f, 500, 0.025f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x3f},
    {0, 19, 0.21f, -1000, -2000, 0, 1.49f, 0.50f, 1.0f, -2466, 0.179f, -1926, 0.100f, 0.25f, 0.000f, 5000, 250, 21, 100, 0x3f},
    {0, 20, 1.00f, -1000, 0, 0, 1.65f, 1.50f, 1.0f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.000f, 5000, 250, 100, 100, 0x1f},
    {0, 21, 0.80f, -1000, -1000, 0, 2.81f, 0.14f, 1.0f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.000f, 5000, 250, 80, 60, 0x3f},
    {0, 22, 1.00f, -1000, -4000, 0, 1.49f, 0.10f, 1.0f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000, 250, 100, 100, 0x3f},
    {0, 23, 0.50f, -1000, 0, 0, 8.39f, 1.39f, 1.0f, -115, 0.002f, 985, 0.030f, 0.25f, 1.000f, 5000, 250, 100, 100, 0x1f},
    {0, 24, 0.60f, -1000, -400, 0, 17.23f, 0.56f, 1.0f, -1713, 0.020f, -613, 0.030f, 0.81f, 0.310f, 5000, 250, 100, 100, 0x1f},
    {0, 25, 0.50f, -1000, -151, 0, 7.56f, 0.91f, 1.0f, -626, 0.020f, 774, 0.030f, 4.00f, 1.000f, 5000, 250, 100, 100, 0x1f},
};

// A stored record may carry any float: a value that is no finite number takes the "off" preset's.
float Finite(float value, float fallback)
{
    // Needed ahead of std::clamp, which lets a NaN through unchanged.
    return std::isfinite(value) ? value : fallback;
}

uint32_t Samples(float seconds, int32_t rate)
{
    // Rounds to the nearest sample and takes negative times as 0: 0.0297 s at 48000 Hz is 1425.6,
    // so 1426 samples.
    return static_cast<uint32_t>(std::lround(std::max(0.0f, seconds) * static_cast<float>(rate)));
}

// The coefficient of y += a (x - y) for a cutoff at `hertz`.
float OnePole(float hertz, int32_t rate)
{
    // The upper limit keeps the cutoff below half the sample rate, and the lower one keeps it
    // above zero.
    const float limited = std::clamp(hertz, 1.0f, 0.45f * static_cast<float>(rate));
    // For 5000 Hz at 48000 Hz this is 1 - exp(-0.654), about 0.48.
    return 1.0f - std::exp(-2.0f * kPi * limited / static_cast<float>(rate));
}

// The damping d of store = (1 - d) y + d store whose gain at `hertz` is `ratio` (0 for ratio >= 1).
float Damping(float ratio, float hertz, int32_t rate)
{
    // This low-pass can only shorten the high end, so ratios above 1 give an undamped comb. A
    // ratio of 1 would also make a zero and the division below fail.
    if (ratio >= 1.0f)
        return 0.0f;
    // Setting the filter's squared gain (1 - d)^2 / (1 - 2dc + d^2) equal to r2 gives a d^2 - b d
    // + a = 0, with c the cosine of the reference frequency.
    const float c = std::cos(2.0f * kPi * std::clamp(hertz, 1.0f, 0.45f * static_cast<float>(rate)) / static_cast<float>(rate));
    const float r2 = ratio * ratio;
    const float a = 1.0f - r2;
    const float b = 2.0f * (1.0f - r2 * c);
    const float root = std::sqrt(std::max(0.0f, b * b - 4.0f * a * a));
    // The two roots multiply to 1, so the smaller one is the stable one. Ratio 0.5 at 5000 Hz and
    // 48000 Hz has a = 0.75 and b = 1.603, giving d of about 0.69. The cap of 0.99 keeps the store
    // from freezing.
    return std::clamp((b - root) / (2.0f * a), 0.0f, 0.99f);
}

// Reads the m_Mix copies only, which posted commands update, never the caller-side fields.
float Weight(const Reverb& reverb, const Vector& listener)
{
    if (!reverb.m_MixActive)
        return 0.0f;
    const Vector d{listener.x - reverb.m_MixPosition.x, listener.y - reverb.m_MixPosition.y,
                   listener.z - reverb.m_MixPosition.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float inner = reverb.m_MixMinDistance, outer = reverb.m_MixMaxDistance;
    // Catches NaN or overflowing positions before the comparisons below, which a NaN would slip
    // through.
    if (!std::isfinite(distance))
        return 0.0f;
    // Testing inner first and outer next also covers inner == outer: one of the two returns, so
    // the last division never has a zero divisor.
    if (distance <= inner)
        return 1.0f;
    if (distance >= outer)
        return 0.0f;
    // A zone without an end fades over no finite span: heard fully.
    if (!std::isfinite(outer))
        return 1.0f;
    // A straight fade: with inner 10, outer 30 and distance 15 the weight is 15 / 20 = 0.75.
    return (outer - distance) / (outer - inner);
}
} // namespace

// The unit's coefficients, worked out on the calling thread and handed to the mixer whole.
struct ReverbCoefficients
{
    // Mutes the output only; Process still runs the lines, so they keep ringing underneath.
    bool silent = true;
    float earlyGain = 0, lateGain = 0;
    // A shelf of 1 leaves its band unchanged, so these defaults pass the input through as it is.
    float hfShelf = 1, lfShelf = 1, hfPole = 0, lfPole = 0;
    // Delays are counted in samples back from the write position and must be smaller than the
    // pre-delay line.
    uint32_t earlyDelay[kEarlyTapCount] = {};
    uint32_t lateDelay = 0;
    uint32_t combLength[kCombCount] = {};
    float combFeedback[kCombCount] = {}, combDamping[kCombCount] = {}, combGain[kCombCount] = {};
    float allpassGain = 0;
};

// One reverb's delay lines and filter states. The lines get their full length once, at
// construction; later property changes replace only the coefficients, so the mix neither
// reallocates them nor loses the ringing tail.
struct ReverbUnit
{
    explicit ReverbUnit(int32_t rate) : sampleRate(rate)
    {
        // The extra sample keeps the longest delay below the line's size; a delay equal to the
        // size would wrap round to the newest sample. At 48000 Hz, 0.4119 s gives 19771 + 1
        // samples.
        predelay.assign(Samples(kMaxReflectionsDelay + kMaxReverbDelay + kEarlyTapSeconds[kEarlyTapCount - 1], rate) + 1, 0.0f);
        // Sized for full density, the longest a comb can get; lower densities use just the front
        // part of each line.
        for (int32_t k = 0; k < kCombCount; ++k)
            comb[k].assign(std::max<uint32_t>(1, Samples(kCombSeconds[k], rate)), 0.0f);
        for (int32_t k = 0; k < kAllpassCount; ++k)
            allpass[k].assign(std::max<uint32_t>(1, Samples(kAllpassSeconds[k], rate)), 0.0f);
    }

    // Static and free of unit state, so it can run on the calling thread while the mixer is using
    // the unit. It cleans a copy, which leaves the caller's record as given.
    static ReverbCoefficients Coefficients(const ReverbProperties& given, int32_t rate)
    {
        const ReverbProperties& off = kPresets[0];
        ReverbProperties p = given;
        p.decayTime = Finite(p.decayTime, off.decayTime);
        p.decayHFRatio = Finite(p.decayHFRatio, off.decayHFRatio);
        p.reflectionsDelay = Finite(p.reflectionsDelay, off.reflectionsDelay);
        p.reverbDelay = Finite(p.reverbDelay, off.reverbDelay);
        p.hfReference = Finite(p.hfReference, off.hfReference);
        p.lfReference = Finite(p.lfReference, off.lfReference);
        p.diffusion = Finite(p.diffusion, off.diffusion);
        p.density = Finite(p.density, off.density);
        // Levels above +1000 mB are no reverb's: the sum of two stays within int32.
        for (int32_t* level : {&p.room, &p.roomHF, &p.roomLF, &p.reflections, &p.reverb})
            *level = std::clamp(*level, kSilentLevel, kMaxLevel);
        ReverbCoefficients c;
        // Tested on the clamped room level, so anything at or below the floor mutes early and late
        // parts alike.
        c.silent = p.room <= kSilentLevel;
        // Levels add in millibels where gains would multiply: room -1000 and reflections -2602
        // give -3602, a gain of about 0.016. The sum can fall to -20000, hence the second floor.
        c.earlyGain = ReverbLevelGain(std::max(kSilentLevel, p.room + p.reflections));
        c.lateGain = ReverbLevelGain(std::max(kSilentLevel, p.room + p.reverb));
        c.hfShelf = ReverbLevelGain(p.roomHF);
        c.lfShelf = ReverbLevelGain(p.roomLF);
        c.hfPole = OnePole(p.hfReference, rate);
        c.lfPole = OnePole(p.lfReference, rate);
        const float reflectionsDelay = std::clamp(p.reflectionsDelay, 0.0f, kMaxReflectionsDelay);
        for (int32_t k = 0; k < kEarlyTapCount; ++k)
            c.earlyDelay[k] = Samples(reflectionsDelay + kEarlyTapSeconds[k], rate);
        // The late delay counts from the first reflection, not from the input: 0.007 s + 0.011 s
        // is 864 samples at 48000 Hz.
        c.lateDelay = Samples(reflectionsDelay + std::clamp(p.reverbDelay, 0.0f, kMaxReverbDelay), rate);
        // The lower limit keeps the divisor in the feedback exponents well away from zero.
        const float decay = std::clamp(p.decayTime, 0.1f, 20.0f);
        const float hfDecay = decay * std::clamp(p.decayHFRatio, 0.1f, 2.0f);
        // Maps density 0 .. 100 to a length factor of 0.5 .. 1; density 50 gives 0.75.
        const float density = 0.5f + 0.5f * std::clamp(p.density, 0.0f, 100.0f) / 100.0f;
        for (int32_t k = 0; k < kCombCount; ++k)
        {
            c.combLength[k] = std::max<uint32_t>(1, Samples(kCombSeconds[k] * density, rate));
            const float seconds = static_cast<float>(c.combLength[k]) / static_cast<float>(rate);
            // A fall of 60 dB is a factor of 10^-3 over the decay time, and one trip round the
            // comb takes its share of that. A 0.0297 s comb with a 1.49 s decay gets about 0.87.
            // The result is below 1, so the loop dies out and the root for combGain stays real.
            const float feedback = std::pow(10.0f, -3.0f * seconds / decay);
            const float hfFeedback = std::pow(10.0f, -3.0f * seconds / hfDecay);
            c.combFeedback[k] = feedback;
            // The loop gain at the HF reference is feedback times the damping filter's gain there,
            // so the filter must supply the quotient of the two.
            c.combDamping[k] = Damping(hfFeedback / feedback, p.hfReference, rate);
            // Each comb's tail carries unit energy, a quarter of the whole at the reverb level.
            c.combGain[k] = std::sqrt(1.0f - feedback * feedback) * 0.5f;
        }
        // Diffusion 100 gives the full 0.7; diffusion 0 turns the all-pass lines into plain
        // delays.
        c.allpassGain = kMaxAllpassGain * std::clamp(p.diffusion, 0.0f, 100.0f) / 100.0f;
        return c;
    }

    // The wet signal of `frames` mono samples (written, not added).
    void Process(const float* in, float* out, uint32_t frames)
    {
        const uint32_t size = static_cast<uint32_t>(predelay.size());
        for (uint32_t i = 0; i < frames; ++i)
        {
            const float x = in[i];
            // hfState follows the input below the HF reference, so x - hfState is the high band;
            // lfState holds the low band in the same way.
            hfState += c.hfPole * (x - hfState);
            lfState += c.lfPole * (x - lfState);
            // Each shelf adds its band times (gain - 1): a high shelf of 0.5 takes away half of
            // the highs. The write must precede the tap reads, because a delay of 0 reads this
            // very sample.
            predelay[at] = x + (c.lfShelf - 1.0f) * lfState + (c.hfShelf - 1.0f) * (x - hfState);
            float early = 0.0f;
            for (int32_t k = 0; k < kEarlyTapCount; ++k)
                early += kEarlyTapGains[k] * predelay[(at + size - c.earlyDelay[k]) % size];
            // Adding size first keeps the unsigned subtraction from going below zero.
            const float lateIn = predelay[(at + size - c.lateDelay) % size];
            // Moves on only after the early and late taps are read, as both count back from the
            // sample just written.
            at = at + 1 == size ? 0 : at + 1;
            float late = 0.0f;
            for (int32_t k = 0; k < kCombCount; ++k)
            {
                // The slot still holds the value written one comb length ago; it is read into y
                // before being overwritten below.
                float& slot = comb[k][combAt[k]];
                const float y = slot;
                // Low-passes the value on its way back into the loop, so highs lose more on each
                // trip. The output takes the undamped y.
                combStore[k] = y * (1.0f - c.combDamping[k]) + combStore[k] * c.combDamping[k];
                slot = lateIn + combStore[k] * c.combFeedback[k];
                // Uses >= rather than ==, since a drop in density can shorten the comb while the
                // index is already past the new end: index 1000 with a new length of 713 goes back
                // to 0.
                combAt[k] = combAt[k] + 1 >= c.combLength[k] ? 0 : combAt[k] + 1;
                late += y * c.combGain[k];
            }
            for (int32_t k = 0; k < kAllpassCount; ++k)
            {
                // Storing late + g y while giving out slot - g late makes an all-pass: it spreads
                // echoes in time but keeps the balance of frequencies. The second line takes the
                // first one's output.
                float& slot = allpass[k][allpassAt[k]];
                const float y = slot - c.allpassGain * late;
                slot = late + c.allpassGain * y;
                allpassAt[k] = allpassAt[k] + 1 == allpass[k].size() ? 0 : allpassAt[k] + 1;
                late = y;
            }
            out[i] = c.silent ? 0.0f : c.earlyGain * early + c.lateGain * late;
        }
    }

    // True when nothing is left on any line (the unit is then cleared and idle).
    bool Settled()
    {
        // A full scan of the line in the worst case, which is why MixReverbs asks only after
        // enough unfed frames have passed.
        auto quiet = [](const std::vector<float>& line) {
            for (float value : line)
                if (std::fabs(value) > kSilentState)
                    return false;
            return true;
        };
        bool settled = quiet(predelay) && std::fabs(hfState) <= kSilentState && std::fabs(lfState) <= kSilentState;
        for (int32_t k = 0; k < kCombCount && settled; ++k)
            settled = quiet(comb[k]) && std::fabs(combStore[k]) <= kSilentState;
        for (int32_t k = 0; k < kAllpassCount && settled; ++k)
            settled = quiet(allpass[k]);
        // Leaves everything untouched while something still rings, so the tail carries on in the
        // next block.
        if (!settled)
            return false;
        // Wipes the tiny leftovers so the next send starts from exact zeros. The positions need no
        // reset, as in an all-zero line each start is alike.
        std::fill(predelay.begin(), predelay.end(), 0.0f);
        for (int32_t k = 0; k < kCombCount; ++k)
        {
            std::fill(comb[k].begin(), comb[k].end(), 0.0f);
            combStore[k] = 0.0f;
        }
        for (int32_t k = 0; k < kAllpassCount; ++k)
            std::fill(allpass[k].begin(), allpass[k].end(), 0.0f);
        hfState = lfState = 0.0f;
        return true;
    }

    // Also read on the calling thread by Reverb::setProperties, so it must not change after
    // construction.
    int32_t sampleRate;
    // Replaced as a whole by the command that setProperties posts, which keeps gains, lengths and
    // feedbacks from one calculation together.
    ReverbCoefficients c;
    std::vector<float> predelay;
    // The index of the next sample to write, always below predelay.size().
    uint32_t at = 0;
    std::vector<float> comb[kCombCount];
    uint32_t combAt[kCombCount] = {};
    float combStore[kCombCount] = {};
    std::vector<float> allpass[kAllpassCount];
    uint32_t allpassAt[kAllpassCount] = {};
    float hfState = 0, lfState = 0;
    // Starts true because the lines are all zero: an unfed new unit costs nothing in the mix.
    bool idle = true;
    uint64_t quietFrames = 0; // since the last block with input
};

float ReverbLevelGain(int32_t millibels)
{
    if (millibels <= kSilentLevel)
        return 0.0f;
    if (millibels == 0)
        return 1.0f;
    // 2000 millibels are a factor of ten in amplitude: -600 gives 10^-0.3, about 0.5.
    return std::pow(10.0f, static_cast<float>(millibels) / 2000.0f);
}

// An index out of range falls back to entry 0, so the returned reference is always valid and lives
// as long as the program.
const ReverbProperties& ReverbPreset(int32_t index)
{
    return kPresets[index >= 0 && index < kReverbPresetCount ? index : 0];
}

// ---- the objects ----

Result System::createReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return kResultInvalidParam;
    *reverb = nullptr;
    // A nonzero Result is an error. The output pointer was cleared just before, so a failed call
    // leaves the caller with null.
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    SystemImpl& s = *m_Impl;
    Reverb* created = new Reverb();
    created->m_System = &s;
    // The unit and its coefficients are complete before the reverb is posted, because the mix uses
    // m_Unit without a null check.
    created->m_Unit = std::make_unique<ReverbUnit>(s.sampleRate);
    created->m_Unit->c = ReverbUnit::Coefficients(created->m_Properties, s.sampleRate);
    // Two lists are kept: reverbs belongs to the calling side and owns the objects, while
    // mixReverbs is the mixer's own and changes through posted commands.
    s.reverbs.push_back(created);
    SystemImpl* self = &s;
    s.Post([self, created] { self->mixReverbs.push_back(created); });
    *reverb = created;
    return kResultOk;
}

Result Reverb::release()
{
    SystemImpl* s = m_System;
    Reverb* self = this;
    // The order matters: commands posted earlier hold raw pointers to this object and its unit, so
    // the removal is posted and the queue flushed before the delete. The caller's pointer is dead
    // afterwards.
    s->Post([s, self] { Erase(s->mixReverbs, self); });
    s->Flush();
    Erase(s->reverbs, this);
    delete this;
    return kResultOk;
}

Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    if (!(minDistance >= 0.0f) || !(maxDistance >= minDistance))
        return kResultInvalidParam; // NaN too
    // A null position keeps the old one while the distances still change.
    if (position != nullptr)
        m_Position = *position;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    Reverb* self = this;
    // The command captures values rather than reading the members later, when the caller may have
    // changed them again.
    const Vector at = m_Position;
    m_System->Post([self, at, minDistance, maxDistance] {
        self->m_MixPosition = at;
        self->m_MixMinDistance = minDistance;
        self->m_MixMaxDistance = maxDistance;
    });
    return kResultOk;
}

// Answers from the caller-side fields, so a value just set is returned even if the mixer has not
// taken it over yet.
Result Reverb::get3DAttributes(Vector* position, float* minDistance, float* maxDistance)
{
    if (position != nullptr)
        *position = m_Position;
    if (minDistance != nullptr)
        *minDistance = m_MinDistance;
    if (maxDistance != nullptr)
        *maxDistance = m_MaxDistance;
    return kResultOk;
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
    if (properties == nullptr)
        return kResultInvalidParam;
    // Kept exactly as given, unclamped, so getProperties hands back what was set.
    m_Properties = *properties;
    ReverbUnit* unit = m_Unit.get();
    const ReverbCoefficients coefficients = ReverbUnit::Coefficients(*properties, unit->sampleRate);
    m_System->Post([unit, coefficients] { unit->c = coefficients; });
    return kResultOk;
}

Result Reverb::getProperties(ReverbProperties* properties)
{
    if (properties == nullptr)
        return kResultInvalidParam;
    *properties = m_Properties;
    return kResultOk;
}

Result Reverb::setActive(bool active)
{
    // Switching off only drops the weight to 0 in Weight; the unit then plays out its tail until
    // it settles.
    m_Active = active;
    Reverb* self = this;
    m_System->Post([self, active] { self->m_MixActive = active; });
    return kResultOk;
}

Result Reverb::getActive(bool* active)
{
    if (active == nullptr)
        return kResultInvalidParam;
    *active = m_Active;
    return kResultOk;
}

Result Reverb::setUserData(void* userData)
{
    m_UserData = userData;
    return kResultOk;
}

Result Reverb::getUserData(void** userData)
{
    if (userData == nullptr)
        return kResultInvalidParam;
    *userData = m_UserData;
    return kResultOk;
}

void SystemImpl::DestroyReverbs()
{
    // Cleared directly rather than by a command, so the mix must not be running at this point.
    // Plain delete is used because release() would erase from reverbs while the loop walks it.
    mixReverbs.clear();
    for (Reverb* reverb : reverbs)
        delete reverb;
    reverbs.clear();
}

// ---- the mix ----

void SystemImpl::WeighReverbs()
{
    // Weights pair with mixReverbs by index and MixReverbs reads them the same way, so this must
    // run first in each block and the list must not change in between.
    mixReverbWeights.assign(mixReverbs.size(), 0.0f);
    float sum = 0.0f;
    for (size_t k = 0; k < mixReverbs.size(); ++k)
    {
        mixReverbWeights[k] = Weight(*mixReverbs[k], mixListenerPosition);
        sum += mixReverbWeights[k];
    }
    // Overlapping zones share the listener: their weights never add up to more than one zone's.
    if (sum > 1.0f)
        for (float& weight : mixReverbWeights)
            weight /= sum;
    // Scaling leaves the sum above zero, so the test holds either way. With no zone in reach the
    // send buffer is left stale, and MixReverbs feeds zeros instead of reading it.
    mixReverbSending = sum > 0.0f;
    if (mixReverbSending)
        mixReverbSend.assign(dspBufferLength, 0.0f);
}

float SystemImpl::GroupedReverbSend(const Voice& voice) const
{
    // Follows the voice up its parent groups: a send of 0.5 through volumes 0.5 and 0.8 ends at
    // 0.2. The master is left out, as the wet signal joins at the master's own input.
    float gain = voice.reverbSend;
    for (const ChannelGroup* group = voice.group; group != nullptr && group != master; group = group->m_MixParent)
    {
        // One inactive group anywhere on the way silences the send.
        if (!group->m_Head->m_MixActive)
            return 0.0f;
        gain *= group->m_MixVolume;
    }
    return gain;
}

void SystemImpl::SendToReverbs(const float* frames, uint32_t offset, uint32_t count, int32_t channels, float gain)
{
    // Averages the channels to mono so that wide sounds are not louder in the reverb: 0.4 and 0.2
    // with gain 0.5 add 0.6 * 0.25 = 0.15. The channel count must be at least 1.
    const float scale = gain / static_cast<float>(channels);
    // Frames beyond the end of the send buffer are dropped.
    for (uint32_t i = 0; i < count && offset + i < mixReverbSend.size(); ++i)
    {
        float sum = 0.0f;
        for (int32_t c = 0; c < channels; ++c)
            sum += frames[static_cast<size_t>(i) * channels + c];
        // Adds to what is there, since several voices share the one buffer, which WeighReverbs
        // cleared for this block.
        mixReverbSend[offset + i] += sum * scale;
    }
}

void SystemImpl::MixReverbs(ChannelGroup& master, uint32_t frames, int32_t channels)
{
    for (size_t k = 0; k < mixReverbs.size(); ++k)
    {
        ReverbUnit& unit = *mixReverbs[k]->m_Unit;
        const float weight = mixReverbWeights[k];
        const bool fed = mixReverbSending && weight > 0.0f;
        // Skips only units that are both unfed and settled; an unfed unit that still rings goes on
        // with zeros as input.
        if (!fed && unit.idle)
            continue;
        mixReverbInput.resize(frames);
        mixReverbOutput.resize(frames);
        for (uint32_t i = 0; i < frames; ++i)
            mixReverbInput[i] = fed ? mixReverbSend[i] * weight : 0.0f;
        unit.Process(mixReverbInput.data(), mixReverbOutput.data(), frames);
        unit.idle = false;
        // Counts frames since the last input and starts again at 0 whenever the unit is fed.
        unit.quietFrames = fed ? 0 : unit.quietFrames + frames;
        float* masterInput = MixTarget(master);
        // The mono wet signal goes equally to each channel and is added, so it joins whatever the
        // master's input already holds.
        for (uint32_t i = 0; i < frames; ++i)
            for (int32_t c = 0; c < channels; ++c)
                masterInput[static_cast<size_t>(i) * channels + c] += mixReverbOutput[i];
        // Once the last input has passed the pre-delay line, a settled unit stops until fed again.
        if (!fed && unit.quietFrames > unit.predelay.size())
            unit.idle = unit.Settled();
    }
}
} // namespace AudioKit
