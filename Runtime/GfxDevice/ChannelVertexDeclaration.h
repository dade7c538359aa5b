#pragma once
// Vertex declarations that keep a layout's channel records as they are, for devices that set up
// their vertex inputs only at draw or pipeline time, when the bound buffers and the program's inputs
// are known (the OpenGL ES and Metal devices). The device's cache makes one per distinct layout and
// destroys them with the device.
//
// Threads: as VertexDeclarationCache.
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Utilities/dynamic_array.h"

class ChannelVertexDeclaration : public VertexDeclaration
{
public:
    explicit ChannelVertexDeclaration(const VertexChannelsInfo& channels);

    // In channel order: {stream, offset, format, dimension}.
    const ChannelInfo* GetChannels() const { return m_Channels.channels; }
    const VertexChannelsInfo& GetChannelsInfo() const { return m_Channels; }

private:
    VertexChannelsInfo m_Channels;
};

class ChannelVertexDeclarationCache : public VertexDeclarationCache
{
public:
    using VertexDeclarationCache::VertexDeclarationCache;
    ~ChannelVertexDeclarationCache() override;
    // Destroys every declaration made, then forgets them.
    void DestroyAll();

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;

private:
    dynamic_array<VertexDeclaration*> m_Made{kMemGfxDevice};
};
