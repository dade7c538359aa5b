#pragma once
// Native access to playable assets, script objects whose class derives from the script PlayableAsset,
// without knowing their class: the test, the duration and the playable an asset builds in a graph,
// each through a static of PlayableAsset found in the core script class table. Beside them, the script
// field resolver through which animated values are written into fields of a script playable's
// instance: a dotted path of value-type fields down to a bool, float or double.
//
// Threads: main thread.
#include "Runtime/Director/Core/HandleNode.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

class GameObject;

// The script runtime's element type codes of the field kinds an animated value can be written to.
constexpr int32_t kScriptFieldKindBoolean = 2;
constexpr int32_t kScriptFieldKindSingle = 12;
constexpr int32_t kScriptFieldKindDouble = 13;

struct ResolvedScriptField
{
    int32_t m_Kind = 0;   // the field's element type code
    int32_t m_Offset = 0; // bytes from the start of the script object, header included
    uint8_t m_Flag = 0;
};

// The object exists, is a MonoBehaviour (script assets are too), has a script class, and that class
// derives from PlayableAsset.
bool IsPlayableAsset(int32_t instanceID);
// False when the object is not a playable asset or the duration method is missing (logged); the
// duration starts at positive infinity, so an asset that leaves it untouched reports that.
bool GetPlayableAssetDuration(int32_t instanceID, double& duration);
// The asset's playable in the graph, with the owner's script object as the owner; the null handle
// for a dead graph, an object that is no playable asset, a missing method (logged), a destroyed
// asset or an invalid answer.
PlayableHandle CreatePlayableFromAsset(int32_t instanceID, PlayableGraphHandle graph, GameObject* owner);

// Every name but the last names a value-type field (inline values: their offsets add up); the last
// one a bool, float or double. Fields declared on PlayableBehaviour, ScriptableObject and above are
// not found. False, leaving `field` unspecified, otherwise.
bool ResolveFieldPath(const char* path, ScriptingObjectPtr object, ResolvedScriptField& field);
// Stores the value into the object's memory at the field: a float as 4 bytes, a double widened to 8,
// a bool true beyond +-0.001; other kinds are left alone.
void WriteAnimatedValue(const ResolvedScriptField& field, void* objectMemory, float value);
