#pragma once
// The textures' calls into mip streaming, which sits above them: the streaming manager installs the
// hooks at start-up and removes them at shutdown; without them a texture streams nothing. Main thread.
class Texture2D;

struct TextureStreamingHooks
{
    // A texture that loaded or changed its streaming settings joins, and a texture that changes or
    // goes away leaves first (nothing when it never joined).
    void (*addTexture)(Texture2D& texture);
    void (*removeTexture)(Texture2D& texture);
};

void SetTextureStreamingHooks(const TextureStreamingHooks* hooks);
const TextureStreamingHooks* GetTextureStreamingHooks();
