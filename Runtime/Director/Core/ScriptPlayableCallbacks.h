#pragma once
// The script methods the engine calls on a playable's script instance, found by name once per
// script class and cached; each playable keeps a 16-bit index into the cache. Clearing the cache
// (script reload) advances a 2-bit generation, so indices of an older generation resolve to the
// empty table and are never looked up again.
//
// Threads: main thread.
#include "Runtime/Director/Core/HandleNode.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Playable;
struct PlayableFrameInfo;
struct PlayableVisitContext;

enum class PlayableCallback : int32_t
{
    kPrepareData,
    kPrepareFrame,
    kProcessFrame,
    kOnPlayableDestroy,
    kOnPlayableCreate,
    kOnBehaviourDelay,
    kOnBehaviourPlay,
    kOnBehaviourPause,
    kOnGraphStart,
    kOnGraphStop,
    kCount,
};

inline constexpr uint16_t kCallbackIndexNotLookedUp = 0;
inline constexpr uint16_t kCallbackIndexNone = 0xFFFF;

// ScriptFrameInfo flags.
inline constexpr uint32_t kScriptFrameManual = 0x01;
inline constexpr uint32_t kScriptFrameTimeWasSet = 0x02;
inline constexpr uint32_t kScriptFrameWrapped = 0x04;
inline constexpr uint32_t kScriptFrameHeldAtEnd = 0x08;
inline constexpr uint32_t kScriptFrameDelayed = 0x10;
inline constexpr uint32_t kScriptFramePlaying = 0x20;

// What the frame callbacks receive; script code reads it as its own frame record (same layout).
struct ScriptFrameInfo
{
    uint64_t m_FrameIndex = 0;
    double m_Delta = 0.0;
    float m_LocalWeight = 1.0f;
    float m_EffectiveWeight = 1.0f;
    double m_ParentDelay = 0.0;
    float m_ParentSpeed = 1.0f;
    float m_EffectiveSpeed = 1.0f;
    uint32_t m_Flags = 0;
    uint32_t m_Padding = 0;
    PlayableOutputHandle m_Output;
};
static_assert(sizeof(ScriptFrameInfo) == 64, "script code reads the frame record with this layout");

struct PlayableCallbackTable
{
    ScriptingMethodPtr m_Methods[static_cast<int32_t>(PlayableCallback::kCount)] = {};
    ScriptingMethodPtr Get(PlayableCallback which) const { return m_Methods[static_cast<int32_t>(which)]; }
};

class ScriptPlayableCallbackCache
{
public:
    // The index for a script class: found once, then shared by every playable of the class (a
    // generic class counts as its first non-generic base).
    uint16_t LookUp(ScriptingClassPtr klass);
    // The all-empty table for an index of another generation or out of range.
    const PlayableCallbackTable& GetTable(uint16_t index) const;
    void Clear();
    uint32_t GetGeneration() const { return m_Generation; }
    uint32_t GetTableCount() const { return static_cast<uint32_t>(m_Tables.size()); }

private:
    struct ClassEntry
    {
        ScriptingClassPtr m_Class;
        uint16_t m_Index;
    };
    dynamic_array<PlayableCallbackTable> m_Tables{kMemDirector};
    dynamic_array<ClassEntry> m_ClassMap{kMemDirector}; // sorted by class
    const ClassEntry* Find(ScriptingClassPtr klass) const;
    void Insert(ScriptingClassPtr klass, uint16_t index);
    uint32_t m_Generation = 0;
};

ScriptPlayableCallbackCache& GetScriptPlayableCallbackCache();

// The frame record of a visit (the process pass passes its own record's delta).
ScriptFrameInfo MakeScriptFrameInfo(const Playable& playable, const PlayableFrameInfo& frame, double delta);
// Calls the script method when the playable's class provides it; an exception is logged and the
// pass goes on. The handle only, or with the frame record (and the player data for ProcessFrame).
void CallPlayableCallback(Playable& playable, PlayableCallback which);
void CallPlayableCallback(Playable& playable, PlayableCallback which, const ScriptFrameInfo& info,
                          ScriptingObjectPtr playerData = nullptr);
