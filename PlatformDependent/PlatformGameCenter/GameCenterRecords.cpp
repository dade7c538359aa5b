/*
 * Turns the kit's scores and achievements into the fixed-layout records script code reads, either
 * as a record in engine memory or as an element of a script array. Plain numbers are copied as
 * bytes at their offsets, while references in array elements go through ScriptingObjectStoreField
 * so that the runtime knows of them.
 */
#include "PlatformDependent/PlatformGameCenter/GameCenterRecords.h"

#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "StandIns/GameCenterPlugin/GameKitSurface.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstring>

namespace GameCenterRecordsCpp
{
// Copies as many bytes as the value's own type has, so the caller must pass exactly the type of
// the record's field; a bool passed for an int32 field would set one byte of four.
template <class Field> void Write(char* element, size_t offset, const Field& value)
{
    std::memcpy(element + offset, &value, sizeof(value));
}

void WriteString(char* element, size_t offset, const std::string& text)
{
    ScriptingObjectStoreField(element + offset, static_cast<ScriptingObjectPtr>(GameCenterStringOrNull(text.c_str())));
}
} // namespace GameCenterRecordsCpp

ScriptingStringPtr GameCenterStringOrNull(const char* utf8)
{
    // Null and empty text give the same result, so script code sees null, not an empty string.
    return utf8 != nullptr && *utf8 != '\0' ? ScriptingStringNew(utf8) : nullptr;
}

GcScoreData MakeScoreData(const GameKit::Score& score)
{
    GcScoreData record{};
    // Made unsigned first so that the shift brings in no sign bits. 4294967301 becomes low 5 and
    // high 1; -1 becomes -1 in both halves.
    const uint64_t value = static_cast<uint64_t>(score.value);
    record.category = GameCenterStringOrNull(score.leaderboard.c_str());
    record.valueLow = static_cast<int32_t>(static_cast<uint32_t>(value));
    record.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(value >> 32));
    record.date = static_cast<int32_t>(score.date);
    record.formattedValue = GameCenterStringOrNull(score.formattedValue.c_str());
    record.playerID = GameCenterStringOrNull(score.playerId.c_str());
    record.rank = score.rank;
    return record;
}

void FillAchievementData(ScriptingArrayPtr array, int32_t index, const GameKit::Achievement& achievement)
{
    using namespace GameCenterRecordsCpp;
    // The element size must equal that of the array's script class, or the address for any index
    // above 0 would be wrong.
    char* element = static_cast<char*>(ScriptingArrayGetElementAddress(array, sizeof(GcAchievementData), index));
    WriteString(element, offsetof(GcAchievementData, identifier), achievement.identifier);
    Write(element, offsetof(GcAchievementData, percentCompleted), achievement.percentComplete);
    // Widened to int32 to fill the whole four-byte field.
    Write(element, offsetof(GcAchievementData, completed), int32_t{achievement.completed ? 1 : 0});
    Write(element, offsetof(GcAchievementData, hidden), int32_t{achievement.hidden ? 1 : 0});
    Write(element, offsetof(GcAchievementData, lastReportedDate), static_cast<int32_t>(achievement.lastReportedDate));
}

void FillScoreData(ScriptingArrayPtr array, int32_t index, const GameKit::Score& score)
{
    using namespace GameCenterRecordsCpp;
    char* element = static_cast<char*>(ScriptingArrayGetElementAddress(array, sizeof(GcScoreData), index));
    // Built in engine memory first, then stored field by field: one memcpy of the record would put
    // its three string references into the array without the runtime's count.
    const GcScoreData record = MakeScoreData(score);
    ScriptingObjectStoreField(element + offsetof(GcScoreData, category), static_cast<ScriptingObjectPtr>(record.category));
    Write(element, offsetof(GcScoreData, valueLow), record.valueLow);
    Write(element, offsetof(GcScoreData, valueHigh), record.valueHigh);
    Write(element, offsetof(GcScoreData, date), record.date);
    ScriptingObjectStoreField(element + offsetof(GcScoreData, formattedValue), static_cast<ScriptingObjectPtr>(record.formattedValue));
    ScriptingObjectStoreField(element + offsetof(GcScoreData, playerID), static_cast<ScriptingObjectPtr>(record.playerID));
    Write(element, offsetof(GcScoreData, rank), record.rank);
}
