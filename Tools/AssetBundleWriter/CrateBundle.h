#pragma once
// The small bundle the asset-bundle module's tests and the bundle fuzz target's seeds share: a crate
// prefab (a game object "Crate" with a transform, a child "Lid" below it) and an asset "Note" (a preload
// data object), the container naming the crate "Crate", the note "Note" and the note again "Crate" (one
// name standing for two assets of different types), laid out explicitly so that names compare exactly,
// without short-name lookups. The objects live as long as this; main thread, the
// object model registered.
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

class GameObject;
class PreloadData;

class CrateBundle
{
public:
    CrateBundle();
    ~CrateBundle();
    CrateBundle(const CrateBundle&) = delete;
    CrateBundle& operator=(const CrateBundle&) = delete;

    // The bundle of that name holding the objects (LZ4 blocks of the writer's default size).
    AssetBundleDescription Describe(const char* name) const;

private:
    GameObject* m_Crate = nullptr;
    GameObject* m_Lid = nullptr;
    PreloadData* m_Note = nullptr;
};
