/*
 * Makes the sprite sheet, its sprites and a material, and registers each under its resource path.
 * MakeFixture drives it all: SheetTexel supplies the pixels, MakeSprite cuts sprites from the
 * sheet, and List records paths and dependencies. The sheet comes first because the sprites and
 * the material refer to it. Assets are collected in the order they are to be written, separately
 * from the list of paths.
 */
#include "Tools/PlayerDataBuilder/SampleSprites.h"

#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/QuarnPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"

namespace SampleSprites
{
namespace SampleSpritesCpp
{
// The rect is in sheet pixels. At 32 pixels per unit, a 32-pixel cell makes a sprite one unit
// wide, with its pivot in the middle.
Sprite& MakeSprite(MadeObjects& objects, Texture2D& sheet, const char* name, const Rectf& rect, const Vector4f& border)
{
    Sprite& sprite = objects.Make<Sprite>();
    sprite.SetName(name);
    sprite.AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    sprite.Initialize(&sheet, rect, Vector2f(0.5f, 0.5f), kPixelsPerUnit, 0, SpriteMeshType::FullRect, border);
    return sprite;
}

// Registers the path, but doesn't add the asset to fixture.assets; the caller does that itself. A
// dependency record is made only when there are dependencies, so the sheet has none.
void List(ResourceManager& resources, Fixture& fixture, const char* path, Object& asset,
          std::initializer_list<Object*> dependencies)
{
    resources.AddContainerEntry(path, PPtr<Object>(&asset));
    ResourceManager_Dependency record;
    record.m_Object = PPtr<Object>(&asset);
    for (Object* dependency : dependencies)
        record.m_Dependencies.push_back(PPtr<Object>(dependency));
    if (!record.m_Dependencies.empty())
        resources.AddDependentAsset(record);
    fixture.paths.emplace_back(path, &asset);
}
} // namespace SampleSpritesCpp
using namespace SampleSpritesCpp;

// Integer division finds the cell and the remainder the place inside it. Texel (40, 5) is in
// column 1, row 0, the green cell, and 40 % 32 = 8 lies in its left half, giving (0, 127, 0, 255).
// Coordinates outside every cell leave rgba unwritten, so the cells must cover the whole sheet.
void SheetTexel(int32_t x, int32_t y, uint8_t rgba[4])
{
    for (const CellLook& cell : kCells)
        if (x / kCellSize == cell.column && y / kCellSize == cell.row)
        {
            const bool darker = x % kCellSize < kCellSize / 2;
            const uint8_t colour[3] = {cell.r, cell.g, cell.b};
            for (int c = 0; c < 3; ++c)
                rgba[c] = static_cast<uint8_t>(darker ? colour[c] / 2 : colour[c]);
            rgba[3] = 255;
            return;
        }
}

Fixture MakeFixture(MadeObjects& objects, Shader& spriteShader, ResourceManager& resources)
{
    Fixture fixture;
    Texture2D& sheet = objects.Make<Texture2D>();
    sheet.SetName("Sample Sprite Sheet");
    sheet.InitTexture(kSheetSize, kSheetSize, kTexFormatRGBA32, 0, 1, 1);
    sheet.SetFilterMode(kTexFilterNearest);
    SharedTextureData* data = sheet.GetTextureDataForWrite();
    // Rows are packed without padding at four bytes per texel: (40, 5) is written at (5 * 64 + 40)
    // * 4 = 1440.
    for (int32_t y = 0; y < kSheetSize; ++y)
        for (int32_t x = 0; x < kSheetSize; ++x)
            SheetTexel(x, y, data->GetData() + (static_cast<size_t>(y) * kSheetSize + x) * 4);
    fixture.assets.push_back(&sheet);
    List(resources, fixture, kSheetPath, sheet, {});

    const Vector4f none(0.0f, 0.0f, 0.0f, 0.0f);
    for (const CellLook& cell : kCells)
    {
        const Rectf rect(float(cell.column * kCellSize), float(cell.row * kCellSize), float(kCellSize), float(kCellSize));
        // The sprite's name is its path without the folder. sizeof counts the terminating zero,
        // hence the - 1: 14 characters are skipped and "samplesprites/red" becomes "red". Every
        // cell's path must start with that prefix.
        Sprite& sprite = MakeSprite(objects, sheet, cell.path + sizeof("samplesprites/") - 1, rect, none);
        fixture.assets.push_back(&sprite);
        List(resources, fixture, cell.path, sprite, {&sheet});
    }
    // Picked by position, so the white cell must stay fourth in kCells.
    const CellLook& white = kCells[3];
    // Shares the white cell's pixels with the plain sprite; borders of 8 on each side leave a 16 x
    // 16 centre.
    Sprite& panel = MakeSprite(objects, sheet, "panel",
                               Rectf(float(white.column * kCellSize), float(white.row * kCellSize), float(kCellSize),
                                     float(kCellSize)),
                               Vector4f(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder));
    fixture.assets.push_back(&panel);
    List(resources, fixture, kPanelPath, panel, {&sheet});

    Material& material = objects.Make<Material>();
    material.SetName("Sample Sprites");
    material.SetShader(&spriteShader);
    // A made shader has no runtime form, so the sheet goes straight into the saved values the file keeps.
    QuarnTexEnv mainTexture;
    // The texture is referred to by instance ID, so the sheet must already exist as an object.
    mainTexture.m_Texture.instanceID = sheet.GetInstanceID();
    material.GetSavedPropertiesForWrite().m_TexEnvs[FastPropertyName::ToID("_MainTex")] = mainTexture;
    fixture.assets.push_back(&material);
    // The shader is listed as a dependency but not added to the assets, since the caller writes it
    // before them.
    List(resources, fixture, kMaterialPath, material, {&spriteShader, &sheet});
    return fixture;
}
} // namespace SampleSprites
