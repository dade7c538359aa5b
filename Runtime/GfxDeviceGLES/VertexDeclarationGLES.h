#pragma once
// The OpenGL ES device's vertex declarations: a layout's channel records kept as they are, since
// the GL attribute pointers can only be set at draw time, when the bound buffers and the program's
// inputs are known. The device's cache makes one per distinct layout and destroys them with the
// device.
//
// Threads: as VertexDeclarationCache.
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsInfo& channels);

    // In channel order: {stream, offset, format, dimension}.
    const ChannelInfo* GetChannels() const { return m_Channels.channels; }
    const VertexChannelsInfo& GetChannelsInfo() const { return m_Channels; }

private:
    VertexChannelsInfo m_Channels;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    using VertexDeclarationCache::VertexDeclarationCache;
    ~VertexDeclarationCacheGLES() override;
    // Destroys every declaration made, then forgets them.
    void DestroyAll();

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;

private:
    dynamic_array<VertexDeclaration*> m_Made{kMemGfxDevice};
};
