#pragma once
// The change hashes of realtime GI: what the runtime manager would send to the lighting kit (the
// environment, a material, a light, a light record) folded into 128-bit SpookyHash values compared
// with the ones it sent last. Only in memory, never stored or sent: only their equality matters.
// Chaining a value hashes its bytes with the hash's two words as the seeds; a fresh hash starts from
// 0 and 0; numbers go in as their 4-byte form, colours as four floats.
// Threads: main thread (they read scene objects).
#include "Runtime/Utilities/Hash128.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class Light;
class Material;
class RenderSettings;

// The scene-wide values the hashes read besides their object.
struct GIHashContext
{
    int32_t colorSpace = 0;   // the active colour space (1: linear)
    float albedoBoost = 1.0f; // "m_AlbedoBoost" of the scene's GI settings
    bool lightsUseLinearIntensity = false;
    bool lightsUseColorTemperature = false;

    // From the active colour space, the active scene's lightmap settings and the graphics settings;
    // a manager that is not there leaves its defaults.
    static GIHashContext FromScene();
};

// Part of the environment hash: the version its form was fixed at.
constexpr int32_t kGIEnvironmentHashVersion = 201512230;

// The environment: ambient mode, ambient colours or the skybox with the sun and ambient intensity.
Hash128 GetEnvironmentHash(const RenderSettings& settings, const GIHashContext& context);
Hash128 GetEnvironmentHash(); // the current render settings; zero without any
Hash128 GetSkyboxHash(const RenderSettings& settings, const GIHashContext& context);
// The material's hash with the sun's direction of the render settings.
Hash128 GetSkyboxMaterialHash(const RenderSettings& settings, const Material* material, const GIHashContext& context);
// Saved properties in any order, lightmap flags, keywords, colour space and albedo boost; zero for none.
Hash128 GetMaterialHash(const Material* material, const GIHashContext& context);
// Type, placement (no translation for a directional light), range or area, spot angle, final colour,
// bounce, shadows, colour temperature and the two graphics settings of light intensity.
Hash128 GetLightHash(const Light& light, const GIHashContext& context);

// A light record of the scene's light list keyed by its bytes after its first 32-bit word (its
// instance id, which does not change what the kit receives).
Hash128 GetLightRecordBytesHash(const void* record, size_t size);
template <class Record> Hash128 GetLightRecordHash(const Record& record)
{
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) >= sizeof(int32_t));
    return GetLightRecordBytesHash(&record, sizeof(Record));
}
