#pragma once
// Flare (class ID 121): a lens-flare asset, the quads a flare draws along the line from its point
// on the screen through the screen centre, their images taken from one atlas texture. Lights
// reference one through "m_Flare". Only what drawing reads is kept here; the asset is made in code
// (its stored form is not read by this engine).
//
// Threads: main thread; the flare draw copies the elements for its geometry jobs.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Texture;

// One quad of a flare, as the geometry job reads it.
struct FlareElement
{
    int32_t imageIndex = 0;
    float offset = 0.0f; // along the flare line: 0 at the flare, 1 at the screen centre
    float scale = 10.0f;
    ColorRGBAf tint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool tintWithLightColor = true;
    bool orientToCentre = false;
    bool scaleWithBrightness = true;
    bool fadeWithBrightness = true;
};
static_assert(sizeof(FlareElement) == 32, "the geometry job copies elements as 32-byte records");

// How image indices map to rectangles of the atlas texture (the layout values 0 and 1; 2 and above
// are n x n grids with n = layout - 1).
enum class FlareAtlasLayout : int32_t
{
    kLargeRestSmall = 0,
    kMixedSizes = 1,
    kOneImage = 2,
    kGrid2x2 = 3,
    kGrid3x3 = 4,
    kGrid4x4 = 5,
};

class Flare final : public NamedObject
{
    QUARN_DECLARE_OBJECT(Flare, NamedObject)
public:
    Flare(MemLabelId label, ObjectCreationMode mode);

    const dynamic_array<FlareElement>& GetElements() const { return m_ElementList; }
    dynamic_array<FlareElement>& GetElementsForEdit() { return m_ElementList; }
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    FlareAtlasLayout GetAtlasLayout() const { return m_AtlasLayout; }
    void SetAtlasLayout(FlareAtlasLayout layout) { m_AtlasLayout = layout; }
    bool GetApplyFog() const { return m_ApplyFog; }
    void SetApplyFog(bool apply) { m_ApplyFog = apply; }

protected:
    ~Flare() override;

private:
    dynamic_array<FlareElement> m_ElementList;
    PPtr<Texture> m_AtlasTexture;
    FlareAtlasLayout m_AtlasLayout = FlareAtlasLayout::kLargeRestSmall;
    bool m_ApplyFog = true;
};
