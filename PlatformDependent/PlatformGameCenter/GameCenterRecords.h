#pragma once
// The value records the game-service layer hands to script code, laid out as the script side's
// GcUserProfileData, GcAchievementDescriptionData, GcAchievementData and GcScoreData (little-endian,
// references as object pointers). A record passed by reference lives in engine memory and holds plain
// pointers; one stored in a script array is written through FillAchievementData and FillScoreData,
// which count its references.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

namespace GameKit
{
struct Achievement;
struct Score;
} // namespace GameKit

struct GcUserProfileData
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend;
    int32_t reserved;
    ScriptingObjectPtr image;
};
static_assert(sizeof(GcUserProfileData) == 32 && offsetof(GcUserProfileData, image) == 24);

struct GcAchievementDescriptionData
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image;
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};
static_assert(sizeof(GcAchievementDescriptionData) == 48 && offsetof(GcAchievementDescriptionData, hidden) == 40);

struct GcAchievementData
{
    ScriptingStringPtr identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    // Seconds since 1970-01-01 00:00 UTC, truncated.
    int32_t lastReportedDate;
    int32_t reserved;
};
static_assert(sizeof(GcAchievementData) == 32 && offsetof(GcAchievementData, lastReportedDate) == 24);

struct GcScoreData
{
    ScriptingStringPtr category;
    // The 64-bit score split in its low and high 32 bits.
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    int32_t reserved;
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
    int32_t reserved2;
};
static_assert(sizeof(GcScoreData) == 48 && offsetof(GcScoreData, formattedValue) == 24 && offsetof(GcScoreData, rank) == 40);

// A new string of the text; null for an empty text (a platform value without text).
ScriptingStringPtr GameCenterStringOrNull(const char* utf8);
// The score's fields into a record in engine memory.
GcScoreData MakeScoreData(const GameKit::Score& score);
// Writes the record into element index of a script array of the record's class.
void FillAchievementData(ScriptingArrayPtr array, int32_t index, const GameKit::Achievement& achievement);
void FillScoreData(ScriptingArrayPtr array, int32_t index, const GameKit::Score& score);
