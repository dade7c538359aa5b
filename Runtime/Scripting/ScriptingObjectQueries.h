#pragma once
// Finding all live engine objects of a script type, as the script API's Object.FindObjectsOfType
// (mode 1) and Resources.FindObjectsOfTypeAll (mode 2) ask. Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

class Object;

enum FindObjectsMode : int32_t
{
    // Scene objects in use only: no assets, no hidden objects, game objects and components only
    // when their game object is active in the hierarchy (script-defined assets need no game object).
    kFindActiveSceneObjects = 1,
    // Every live object: assets, inactive and hidden objects included.
    kFindAssetsAndHiddenObjects = 2,
    // Any other value: every live object but hidden ones.
};

// What the finder needs to know of script-defined assets (script objects hosted by the script
// behaviour type, which have no game object). Installed by the behaviour layer; without it no
// object counts as one.
struct ScriptObjectQueryHooks
{
    // True for a script behaviour whose script is a script-defined asset (the exact "scriptable
    // object" kind, not a behaviour of a prefab).
    bool (*isScriptableObjectHost)(const Object& object) = nullptr;
};
// Null uninstalls; the record must outlive its installation.
void SetScriptObjectQueryHooks(const ScriptObjectQueryHooks* hooks);
const ScriptObjectQueryHooks* GetScriptObjectQueryHooks();

// The wrappers of every live object of the type's native type (FindNativeTypeForScriptClass) and
// its descendants that the mode keeps and whose wrapper is of the type, in instance-ID order, as an
// array of the type's class. Null, with an error logged, for a null type ("FindAllObjectsOfType:
// Invalid Type") and for a type outside the engine objects ("... has to be derived from
// QuarnEngine.Object. Type is <name>.").
ScriptingArrayPtr FindAllObjectsOfType(ScriptingSystemTypePtr type, int32_t mode);
// The same for a class.
ScriptingArrayPtr FindAllObjectsOfClass(ScriptingClassPtr klass, int32_t mode);
