/*
 * Prepares what the renderer needs before it draws texture-sheet particles: the defaults and
 * limits of the settings, the frame count, and the table of sprite frames. PrepareSpriteFrames
 * resolves the sprite list into spriteFrames, and GetFrameCount then reports the size of that
 * table, so in Sprites mode the table has to be built first. Grid mode needs no table and counts
 * its tiles directly.
 */
#include "Modules/ParticleSystem/Modules/UVModule.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"

UVModule::UVModule(MemLabelId label)
    : frameOverTime(label), startFrame(label), sprites(label), spriteFrames(label)
{
    Reset();
}

UVModule::~UVModule() = default;

void UVModule::Reset()
{
    SetEnabled(false);
    mode = UVMode::Grid;
    timeMode = UVTimeMode::Lifetime;
    fps = 30.0f;
    frameOverTime.Reset(MinMaxCurveState::Curve, kMaxFramePosition);
    startFrame.Reset(MinMaxCurveState::Constant, 0.0f);
    speedRange = Vector2f(0.0f, 1.0f);
    tilesX = 1;
    tilesY = 1;
    animationType = UVAnimationType::WholeSheet;
    rowIndex = 0;
    cycles = 1.0f;
    uvChannelMask = -1;
    rowMode = UVRowMode::Random;
    flipU = 0.0f;
    flipV = 0.0f;
    sprites.resize(1);
}

void UVModule::CheckConsistency()
{
    // The inner max keeps the upper bound from dropping below 0, which std::clamp does not allow.
    // With 4 rows, a rowIndex of 7 becomes 3.
    rowIndex = std::clamp(rowIndex, 0, std::max(tilesY - 1, 0));
}

void UVModule::ClampFrameCurve(MinMaxCurve& curve)
{
    const auto clampPosition = [](float value) { return value < 0.0f ? 0.0f : std::min(value, kMaxFramePosition); };
    // Each setter rebuilds the polynomial form, which holds the scalar.
    curve.SetScalar(clampPosition(curve.GetScalar()));
    curve.SetMinScalar(clampPosition(curve.GetMinScalar()));
}

int32_t UVModule::GetFrameCount() const
{
    if (!GetEnabled())
        return 1;
    if (mode == UVMode::Sprites)
        return static_cast<int32_t>(spriteFrames.size());
    return tilesX * tilesY;
}

void UVModule::PrepareSpriteFrames(ParticleSpriteTextureKey& key)
{
    // Cleared before the early return, so a disabled or Grid module leaves no texture id from an
    // earlier call in the key.
    key = ParticleSpriteTextureKey();
    if (!GetEnabled() || mode != UVMode::Sprites)
        return;
    if (spriteFrames.capacity() < sprites.size())
        spriteFrames.reserve(sprites.size());
    // Sized for the case that all sprites are usable; the entries hold no values yet. count tracks
    // how many the loop writes, and the table is cut to that afterwards.
    spriteFrames.resize_uninitialized(sprites.size());

    size_t count = 0;
    float referenceWidth = 0.0f;
    const Texture2D* referenceTexture = nullptr;
    const SpriteRenderData* firstRenderData = nullptr;
    bool sameTexture = true;
    for (const SpriteData& entry : sprites)
    {
        const Sprite* sprite = DynamicObjectCast<Sprite>(entry.sprite.Resolve());
        if (sprite == nullptr)
            continue;
        const SpriteRenderData& renderData = sprite->GetRenderData();
        if (firstRenderData == nullptr)
            firstRenderData = &renderData;
        const Texture2D* texture = renderData.GetTexture();
        if (texture == nullptr)
        {
            sameTexture = false;
            continue;
        }
        // Brings the rectangle to the scale of the texture's data before the division. With a
        // multiplier of 0.5, x 128 and width 64 become 64 and 32; on a texture 512 wide, u runs
        // from 0.125 to 0.1875.
        const float scale = renderData.downscaleMultiplier;
        const Rectf& rect = renderData.textureRect;
        const float x = rect.x * scale;
        const float y = rect.y * scale;
        const float width = rect.width * scale;
        const float height = rect.height * scale;
        if (referenceTexture == nullptr)
        {
            referenceWidth = width;
            referenceTexture = texture;
        }
        else if (texture != referenceTexture)
            sameTexture = false;
        const float textureWidth = static_cast<float>(texture->GetDataWidth());
        const float textureHeight = static_cast<float>(texture->GetDataHeight());
        SpriteFrameUV& frame = spriteFrames[count++];
        frame.uvMin = Vector2f(x / textureWidth, y / textureHeight);
        frame.uvMax = Vector2f((x + width) / textureWidth, (y + height) / textureHeight);
        frame.pivotOffset = Vector2f(0.5f - sprite->GetPivot().x, 0.5f - sprite->GetPivot().y);
        // Both sides are divided by the first width, which keeps the aspect ratio. After a first
        // sprite of 64 x 32, giving (1, 0.5), one of 128 x 64 gives (2, 1).
        frame.size = Vector2f(width / referenceWidth, height / referenceWidth);
    }

    if (count > 0)
    {
        spriteFrames.resize_uninitialized(count);
        // Frames of several textures cannot be drawn in one batch: all show the first sprite.
        if (count >= 2 && !sameTexture)
            std::fill(spriteFrames.begin() + 1, spriteFrames.end(), spriteFrames[0]);
    }
    else
    {
        // With no usable sprite the table still gets one entry, an empty rectangle of size 1, so
        // the frame count does not become 0.
        spriteFrames.resize_uninitialized(1);
        spriteFrames[0] = SpriteFrameUV{Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f),
                                        Vector2f(1.0f, 1.0f)};
    }
    if (firstRenderData != nullptr)
    {
        const Texture2D* texture = firstRenderData->GetTexture();
        key.textureId = texture != nullptr ? texture->GetTextureID().m_ID : 0;
    }
}
