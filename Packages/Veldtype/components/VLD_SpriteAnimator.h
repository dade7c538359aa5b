#pragma once
// VLD_SpriteAnimator: the component a text adds to its game object when a sprite tag asks for an
// animation. Each animated character runs one coroutine that, from its second frame on, shows the
// asset's sprites start..end in turn at the frame rate (a negative rate runs backwards after showing
// start) by rewriting that character's quad in the text's buffers. StopAll ends every animation; the
// layout calls it before each generation and the tags start them again. Main thread.
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/Enumerator.h"

#include <cstdint>
#include <unordered_map>

namespace Veldtype
{
// One character's animation between frames: the records it rewrites and its clock.
struct VLD_SpriteAnimation
{
    ScriptRuntime::Ref<VLD_Text> text;
    ScriptRuntime::Ref<VLD_SpriteAsset> spriteAsset;
    int32_t start = 0;
    int32_t end = 0;
    int32_t frameRate = 0;
    int32_t current = 0;
    VLD_CharacterInfo character;
    VLD_MeshInfo meshInfo;
    float elapsed = 0.0f;
    float timePerFrame = 0.0f;

    // The set-up step: the character's record and its material's buffers as they are now.
    void Begin(ScriptRuntime::Ref<VLD_Text> owner, ScriptRuntime::Ref<VLD_SpriteAsset> asset, int32_t characterIndex,
               int32_t first, int32_t last, int32_t rate);
    // One frame of `delta` seconds; the sprite shown in this frame, or -1.
    int32_t Step(float delta);
    void Show(const VLD_Sprite& sprite);
};

class VLD_SpriteAnimator final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(VLD_SpriteAnimator, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    void OnEnable() {}
    void OnDisable() {}
    // Nothing when the character already has an animation.
    void StartAnimation(int32_t characterIndex, ScriptRuntime::Ref<VLD_SpriteAsset> spriteAsset, int32_t start, int32_t end,
                        int32_t frameRate);
    void StopAll();
    SCRIPT_HIDDEN int32_t ActiveAnimationCount() const { return static_cast<int32_t>(m_activeAnimations.size()); }
    // The coroutine of one character: ends at once without a text, else waits a frame, then steps.
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::IEnumerator> DoSpriteAnimation(
        int32_t characterIndex, ScriptRuntime::Ref<VLD_SpriteAsset> spriteAsset, int32_t start, int32_t end,
        int32_t frameRate);

    ScriptRuntime::Ref<VLD_Text> m_textComponent;

private:
    SCRIPT_HIDDEN std::unordered_map<int32_t, bool> m_activeAnimations = std::unordered_map<int32_t, bool>(16);
};
} // namespace Veldtype
