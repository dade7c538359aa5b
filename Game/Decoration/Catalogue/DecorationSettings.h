#pragma once
// DecorationSettings: named placement settings in the scene's DecorationCatalogue, how a decorator lays the
// pieces of one segment kind. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// How a decorator lays the pieces of one segment kind.
class SCRIPT_ATTR(Serializable) DecorationSettings final : public System::Object
{
    SCRIPT_CLASS(DecorationSettings, System::Object)

public:
    Ref<System::String> name;
    bool useEndPieces = false;
    bool fitToSpriteSize = false;
    // Middle pieces per unit of length.
    float density = 0.0f;
    // A random shift along the path, as a fraction of the spacing (plus or minus half of it).
    float positionJitter = 0.0f;
    float spacingOffset = 0.0f;
    float scaleJitter = 0.0f;
    float scale = 0.0f;
    float normalOffset = 0.0f;
};
} // namespace Brenvik
