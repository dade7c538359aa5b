/*
 * Plays sprite animations inside a text by overwriting one character's quad while the rest of the
 * layout stays as it is. StartAnimation launches one coroutine per character index; the coroutine
 * sets up its own record with Begin and then calls Step once a frame, which calls Show when the
 * current sprite is due. Show writes positions and texture coordinates into buffers shared with
 * the text, then hands them to the mesh. Begin has to come before Step, because Step relies on the
 * asset, the range and the clock set there.
 */
#include "Packages/Veldtype/components/VLD_SpriteAnimator.h"

#include "ScriptAPI/Core/Time.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cmath>
#include <limits>

namespace Veldtype
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

void VLD_SpriteAnimation::Begin(Ref<VLD_Text> owner, Ref<VLD_SpriteAsset> asset, int32_t characterIndex, int32_t first,
                                int32_t last, int32_t rate)
{
    text = owner;
    spriteAsset = asset;
    start = current = first;
    frameRate = rate;
    const int32_t count = asset->SpriteCount();
    // The last index is capped to the asset: with 10 sprites, a request for 12 ends at 9. The
    // first index is kept as given and is checked in Step when it is about to be shown.
    end = last >= count ? count - 1 : last;
    if (text->m_textInfo == nullptr)
        ScriptRuntime::ThrowNullReference();
    VLD_TextInfo& info = *text->m_textInfo;
    if (characterIndex < 0 || static_cast<size_t>(characterIndex) >= info.characterInfo.size())
        ScriptRuntime::ThrowIndexOutOfRange();
    // A copy taken once: origin, baseline, scale and vertex index stay as they were at set-up, so
    // a new layout needs a new Begin.
    character = info.characterInfo[static_cast<size_t>(characterIndex)];
    if (character.materialReferenceIndex < 0 || static_cast<size_t>(character.materialReferenceIndex) >= info.meshInfo.size())
        ScriptRuntime::ThrowIndexOutOfRange();
    meshInfo = info.meshInfo[static_cast<size_t>(character.materialReferenceIndex)];
    elapsed = 0.0f;
    // The sign only selects the direction: 10 and -10 both give 0.1 s per sprite. A rate of 0
    // gives infinity, which the clock never exceeds, so the character keeps its quad.
    timePerFrame = frameRate == 0 ? std::numeric_limits<float>::infinity() : 1.0f / static_cast<float>(std::abs(frameRate));
}

int32_t VLD_SpriteAnimation::Step(float delta)
{
    int32_t shown = -1;
    // The delta is added after this test. At rate 10 with steps of 0.04 s, the clock reads 0,
    // 0.04, 0.08, then 0.12, so the fourth step shows the first sprite.
    if (elapsed > timePerFrame)
    {
        if (current < 0 || current >= spriteAsset->SpriteCount())
            ScriptRuntime::ThrowIndexOutOfRange();
        shown = current;
        Show(*(*spriteAsset->m_spriteList)[current]);
        // Both directions wrap. For a range of 2 to 4 the order is 2, 3, 4, 2 forwards and 2, 4,
        // 3, 2 backwards.
        if (frameRate > 0)
            current = current < end ? current + 1 : start;
        else
            current = current > start ? current - 1 : end;
    }
    elapsed += delta;
    return shown;
}

void VLD_SpriteAnimation::Show(const VLD_Sprite& sprite)
{
    elapsed = 0.0f;
    const Vector2 origin{character.origin, character.baseLine};
    const float ascender = character.fontAsset->get_faceInfo()->m_ascender;
    // Scales the sprite to the font's ascender: with an ascender of 32, a height of 64 and both
    // scales at 1, k is 0.5 and the quad is 32 high.
    const float k = ascender / sprite.m_height * sprite.m_scale * character.scale;
    const Vector3 bottomLeft{origin.x + sprite.m_xOffset * k, origin.y + (sprite.m_yOffset - sprite.m_height) * k, 0.0f};
    const Vector3 topLeft{bottomLeft.x, origin.y + sprite.m_yOffset * k, 0.0f};
    const Vector3 topRight{origin.x + (sprite.m_xOffset + sprite.m_width) * k, topLeft.y, 0.0f};
    const Vector3 bottomRight{topRight.x, bottomLeft.y, 0.0f};
    const int32_t v = character.vertexIndex;
    // The quad takes four consecutive vertices, and both arrays must hold them before the raw
    // pointers below are used.
    if (v < 0 || v + 4 > meshInfo.positions->Length() || v + 4 > meshInfo.texCoords0->Length())
        ScriptRuntime::ThrowIndexOutOfRange();
    Vector3* positions = meshInfo.positions->Data() + v;
    positions[0] = bottomLeft;
    positions[1] = topLeft;
    positions[2] = topRight;
    positions[3] = bottomRight;
    Ref<QuarnEngine::Texture2D> sheet = spriteAsset->m_spriteSheet;
    const float w = sheet.IsNull() ? 1.0f : static_cast<float>(sheet->get_width());
    const float h = sheet.IsNull() ? 1.0f : static_cast<float>(sheet->get_height());
    const Vector2 uv0{sprite.m_x / w, sprite.m_y / h};
    const Vector2 uv1{uv0.x, (sprite.m_y + sprite.m_height) / h};
    const Vector2 uv2{(sprite.m_x + sprite.m_width) / w, uv1.y};
    const Vector2 uv3{uv2.x, uv0.y};
    Vector2* uvs = meshInfo.texCoords0->Data() + v;
    uvs[0] = uv0;
    uvs[1] = uv1;
    uvs[2] = uv2;
    uvs[3] = uv3;
    // A material's buffers without a mesh of their own (no sub-mesh object draws them) have nothing to
    // hand over: the rewritten quad waits in the buffers for the next upload.
    if (!meshInfo.mesh)
        return;
    meshInfo.mesh->set_vertices(meshInfo.positions);
    meshInfo.mesh->set_uv(meshInfo.texCoords0);
    text->UpdateGeometry(meshInfo.mesh, character.materialReferenceIndex);
}

void VLD_SpriteAnimator::Awake()
{
    m_textComponent = GetComponent<VLD_Text>();
}

void VLD_SpriteAnimator::StartAnimation(int32_t characterIndex, Ref<VLD_SpriteAsset> spriteAsset, int32_t start, int32_t end,
                                        int32_t frameRate)
{
    if (m_activeAnimations.count(characterIndex) != 0)
        return;
    StartCoroutine(DoSpriteAnimation(characterIndex, spriteAsset, start, end, frameRate));
    m_activeAnimations[characterIndex] = true;
}

void VLD_SpriteAnimator::StopAll()
{
    // Stopping and clearing belong together: an index left in the map would make StartAnimation
    // ignore that character from then on.
    StopAllCoroutines();
    m_activeAnimations.clear();
}

Ref<System::Collections::IEnumerator> VLD_SpriteAnimator::DoSpriteAnimation(int32_t characterIndex,
                                                                            Ref<VLD_SpriteAsset> spriteAsset, int32_t start,
                                                                            int32_t end, int32_t frameRate)
{
    if (!m_textComponent)
        co_return;
    // Waiting a frame lets Begin read the character records as they stand after the call that
    // started the animation, not in the middle of it.
    co_yield nullptr;
    VLD_SpriteAnimation animation;
    animation.Begin(m_textComponent, spriteAsset, characterIndex, start, end, frameRate);
    while (true)
    {
        animation.Step(QuarnEngine::Time::get_deltaTime());
        co_yield nullptr;
    }
}
} // namespace Veldtype
