// The natives of the script class QuarnEngine.Physics2D that read and set the 2D physics settings:
// gravity, whether queries hit triggers, and the layer collision matrix. Without settings (none
// loaded) the reads give zero gravity, false and "collide", and a gravity change is dropped. The
// script side checks the layer range before it calls. The file also makes the module's start-up
// registrations (Physics2DBindings.h): the bindings' registration links it into every program that
// binds the module. Main thread.
#include "Modules/Physics2D/ScriptBindings/Physics2DBindings.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/Profiler/ProfilerCategory.h"

namespace Physics2DBindingsCpp
{
ProfilerMarker s_TilemapMarkers[Physics2DBindings::kTilemapMarkerCount];

// Static objects, so that names queued before the registry starts keep their slots until then.
FastPropertyName s_TilemapPropertyNames[Physics2DBindings::kTilemapPropertyNameCount] = {
    FastPropertyName("_MainTex"), FastPropertyName("_MainTex_TexelSize"), FastPropertyName("_MaskInteraction")};

// Columns in storage order.
constexpr Matrix4x4f kTileOrientations[Physics2DBindings::kTileOrientationCount] = {
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},  {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1},
    {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1},
    {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1},  {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1},
};

bool CreateTilemapMarkers()
{
    const char* const names[Physics2DBindings::kTilemapMarkerCount] = {
        "TilemapRenderer.CameraBoundsJob",   "TilemapRenderer.BuildChunkJob", "TilemapRenderer.DispatchJob",
        "TilemapRenderer.GeometryJob",       "TilemapRenderer.Render",        "TilemapRenderer.IndividualJob",
        "TilemapRenderer.ScheduleIndividual"};
    for (int i = 0; i < Physics2DBindings::kTilemapMarkerCount; ++i)
        ProfilerMarker::Create(s_TilemapMarkers[i], kProfilerCategoryRender, names[i], 0);
    return true;
}
// Once, at program load: a marker linked twice would tie the global list into a cycle.
const bool s_TilemapMarkersCreated = CreateTilemapMarkers();
} // namespace Physics2DBindingsCpp

namespace Physics2DBindings
{
const ProfilerMarker* GetTilemapMarkers()
{
    return Physics2DBindingsCpp::s_TilemapMarkers;
}

const FastPropertyName* GetTilemapPropertyNames()
{
    return Physics2DBindingsCpp::s_TilemapPropertyNames;
}

const Matrix4x4f* GetTileOrientations()
{
    return Physics2DBindingsCpp::kTileOrientations;
}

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
