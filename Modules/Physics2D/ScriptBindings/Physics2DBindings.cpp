// The natives of the script class QuarnEngine.Physics2D that read and set the 2D physics settings:
// gravity, whether queries hit triggers, and the layer collision matrix. Without settings (none
// loaded) the reads give zero gravity, false and "collide", and a gravity change is dropped. The
// script side checks the layer range before it calls. Main thread.
#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"

namespace Physics2DBindings
{
bool GetIgnoreLayerCollision_Internal(int32_t layer1, int32_t layer2)
{
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    return settings != nullptr && settings->GetIgnoreLayerCollision(layer1, layer2);
}

bool get_queriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    return settings != nullptr && settings->GetQueriesHitTriggers();
}

void get_gravity_Injected(Vector2f* result)
{
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    *result = settings != nullptr ? settings->GetGravity() : Vector2f();
}

void set_gravity_Injected(const Vector2f* value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsIfExists())
        settings->SetGravity(*value);
}
} // namespace Physics2DBindings
