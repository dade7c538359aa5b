/*
 * Does media time arithmetic on tick counts, with flags carrying the infinite, indefinite and
 * invalid cases. CMTimeGetSeconds and CMTimeMakeWithSeconds are the bridge between ticks and
 * double seconds, and addition, scaling by a double and comparison all go through it, so they
 * carry double precision. Only the integer multiply stays exact on the ticks.
 */
#include "StandIns/AVFoundation/CMTime.h"

#include <cmath>
#include <limits>

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    if (timescale <= 0)
        return kCMTimeInvalid;
    return CMTime{value, timescale, kCMTimeFlags_Valid, 0};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale)
{
    if (std::isnan(seconds) || preferredTimescale <= 0)
        return kCMTimeInvalid;
    if (std::isinf(seconds))
        return seconds > 0 ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    // Rounds to the nearest tick, halves away from zero: 0.1 s at timescale 600 becomes 60.
    const double scaled = std::round(seconds * preferredTimescale);
    // The bound sits just under the int64_t maximum of about 9.22e18; casting a larger double
    // would be undefined.
    if (std::fabs(scaled) >= 9.2e18)
        return seconds > 0 ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    return CMTime{static_cast<int64_t>(scaled), preferredTimescale, kCMTimeFlags_Valid, 0};
}

bool CMTimeIsValid(CMTime time)
{
    return (time.flags & kCMTimeFlags_Valid) != 0;
}

bool CMTimeIsNumeric(CMTime time)
{
    return CMTimeIsValid(time) && time.timescale > 0 &&
           (time.flags & (kCMTimeFlags_PositiveInfinity | kCMTimeFlags_NegativeInfinity | kCMTimeFlags_Indefinite)) == 0;
}

double CMTimeGetSeconds(CMTime time)
{
    if (!CMTimeIsValid(time) || (time.flags & kCMTimeFlags_Indefinite) != 0)
        return std::numeric_limits<double>::quiet_NaN();
    if ((time.flags & kCMTimeFlags_PositiveInfinity) != 0)
        return std::numeric_limits<double>::infinity();
    if ((time.flags & kCMTimeFlags_NegativeInfinity) != 0)
        return -std::numeric_limits<double>::infinity();
    if (time.timescale <= 0)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(time.value) / time.timescale;
}

CMTime CMTimeMultiply(CMTime time, int32_t multiplier)
{
    if (!CMTimeIsNumeric(time))
        return time;
    int64_t product = 0;
    // An overflowing product has two nonzero factors, so equal signs mean it ran off the positive
    // end.
    if (__builtin_mul_overflow(time.value, static_cast<int64_t>(multiplier), &product))
        return (time.value > 0) == (multiplier > 0) ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    return CMTime{product, time.timescale, time.flags, time.epoch};
}

CMTime CMTimeMultiplyByFloat64(CMTime time, double multiplier)
{
    if (!CMTimeIsNumeric(time))
        return time;
    CMTime result = CMTimeMakeWithSeconds(CMTimeGetSeconds(time) * multiplier, time.timescale);
    result.epoch = time.epoch;
    return result;
}

CMTime CMTimeAdd(CMTime a, CMTime b)
{
    if (!CMTimeIsNumeric(a) || !CMTimeIsNumeric(b))
        return kCMTimeInvalid;
    // The finer timescale keeps the smaller ticks: 1/30 + 1/600 gives 21/600.
    const int32_t timescale = a.timescale > b.timescale ? a.timescale : b.timescale;
    return CMTimeMakeWithSeconds(CMTimeGetSeconds(a) + CMTimeGetSeconds(b), timescale);
}

int32_t CMTimeCompare(CMTime a, CMTime b)
{
    const bool validA = CMTimeIsValid(a), validB = CMTimeIsValid(b);
    if (!validA || !validB)
        return validA == validB ? 0 : (validA ? 1 : -1);
    const double sa = CMTimeGetSeconds(a), sb = CMTimeGetSeconds(b);
    // An indefinite time reads as NaN and sorts above everything else, positive infinity included;
    // two of them compare equal.
    if (std::isnan(sa) || std::isnan(sb))
        return std::isnan(sa) == std::isnan(sb) ? 0 : (std::isnan(sa) ? 1 : -1);
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration)
{
    return CMTimeRange{start, duration};
}
