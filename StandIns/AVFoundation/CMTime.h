#pragma once
// Media time values of the media-framework stand-in (CoreMedia's CMTime and CMTimeRange): a rational
// value / timescale with flags and an epoch, and the arithmetic the media loader uses. Plain values,
// any thread.
#include <cstdint>

enum CMTimeFlags : uint32_t
{
    kCMTimeFlags_Valid = 1u << 0,
    kCMTimeFlags_HasBeenRounded = 1u << 1,
    kCMTimeFlags_PositiveInfinity = 1u << 2,
    kCMTimeFlags_NegativeInfinity = 1u << 3,
    kCMTimeFlags_Indefinite = 1u << 4,
};

struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};

struct CMTimeRange
{
    CMTime start;
    CMTime duration;
};

constexpr CMTime kCMTimeInvalid{0, 0, 0, 0};
constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlags_Valid, 0};
constexpr CMTime kCMTimePositiveInfinity{0, 0, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0};
constexpr CMTime kCMTimeNegativeInfinity{0, 0, kCMTimeFlags_Valid | kCMTimeFlags_NegativeInfinity, 0};

CMTime CMTimeMake(int64_t value, int32_t timescale);
CMTime CMTimeMakeWithSeconds(double seconds, int32_t preferredTimescale);
// NaN for an invalid or indefinite time, ±infinity for the infinities.
double CMTimeGetSeconds(CMTime time);
// Valid, with a positive timescale or an infinity.
bool CMTimeIsValid(CMTime time);
bool CMTimeIsNumeric(CMTime time);
CMTime CMTimeMultiply(CMTime time, int32_t multiplier);
CMTime CMTimeMultiplyByFloat64(CMTime time, double multiplier);
CMTime CMTimeAdd(CMTime a, CMTime b);
// -1, 0 or 1; an invalid time compares below every valid one.
int32_t CMTimeCompare(CMTime a, CMTime b);
CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration);
