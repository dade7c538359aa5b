#pragma once
// The manager table: one slot per game manager, each with the class expected in it. Slots 0-19
// hold the global managers of the first data file, slots 20-23 the managers of the active scene.
// A slot whose class is not part of this build keeps a null type record and stays empty.
// Each manager class has a typed accessor over its slot in its own area (GetTimeManager...).
//
// Threads: main thread.
#include <cstdint>

class Object;
struct TypeRecord;

enum ManagerSlot : int32_t
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNavMeshProjectSettingsSlot = 13,
    kPhysics2DSettingsSlot = 14,
    kClusterInputManagerSlot = 15,
    kRuntimeInitializeOnLoadManagerSlot = 16,
    kQuarnConnectSettingsSlot = 17,
    kStreamingManagerSlot = 18,
    kVFXManagerSlot = 19,
    kOcclusionCullingSettingsSlot = 20,
    kRenderSettingsSlot = 21,
    kLightmapSettingsSlot = 22,
    kNavMeshSettingsSlot = 23,
};
constexpr int32_t kManagerCount = 24;
// Slots below this hold global managers; the rest belong to the active scene.
constexpr int32_t kFirstLevelManagerSlot = 20;

struct ManagerContext
{
    Object* m_Managers[kManagerCount];
    const TypeRecord* m_ManagerTypes[kManagerCount];
};

// The class name expected in a slot; null outside 0..23.
const char* GetManagerClassName(int32_t slot);

// Looks up the slots' classes by name (case-sensitive); after the types are numbered.
void InitializeManagerContext();

// The manager in the slot (the caller knows its class); null when empty or the slot is out of range.
Object* GetManagerFromContext(int32_t slot);
// The same, for callers that expect an empty slot.
Object* GetManagerPtrFromContext(int32_t slot);
bool IsManagerInContext(int32_t slot);
// Out-of-range slots are reported and ignored.
void SetManagerInContext(int32_t slot, Object* manager);
const ManagerContext& GetManagerContext();

// The game world plays from the start and the player never stops it; a host that runs engine code
// with the world stopped (the tests of what is left undone then) sets it, on the main thread.
bool IsPlaying();
void SetIsPlaying(bool playing);
