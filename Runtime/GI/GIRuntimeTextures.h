#pragma once
// Debug textures of one GI system: the job that sizes a texture of a kind for a system (its albedo,
// emission, solved irradiance or directionality, or its input samples' lighting; terrains split into
// chunks cover all their chunks) and fills it from the system's data, from the manager's output atlases
// or from a copy of the kit's input lighting (waiting for the kit's worker). Main thread.
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

class EnlightenRuntimeManager;
class EnlightenSceneMapping;
class Texture2D;

struct RuntimeTextureJob
{
    int32_t kind = 0;
    Hash128 key;
    Hash128 systemGuid;       // the system's input system hash
    Texture2D* source = nullptr; // kinds 3 and 4: the system's output atlas texture
    Texture2D* target = nullptr; // the texture being built; the caller owns it
    int32_t width = 0;
    int32_t height = 0;
};

// Error numbers of FillRuntimeTexture.
enum RuntimeTextureFillError : int32_t
{
    kRuntimeTextureFilled = 0,
    kRuntimeTextureNoSource = 4,
    kRuntimeTextureNoData = 5,
    kRuntimeTextureNoTarget = 6,
};

// True when the target texture was built.
bool PrepareRuntimeTexture(RuntimeTextureJob& job, EnlightenRuntimeManager& manager, const EnlightenSceneMapping& mapping);
int32_t FillRuntimeTexture(RuntimeTextureJob& job, EnlightenRuntimeManager& manager, const EnlightenSceneMapping& mapping);
// The finished texture, or null (a target that could not be filled is destroyed).
Texture2D* RunRuntimeTextureJob(RuntimeTextureJob& job, EnlightenRuntimeManager& manager,
                                const EnlightenSceneMapping& mapping);
