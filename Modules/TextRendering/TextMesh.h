#pragma once
// TextMesh (class ID 102): a component that shows a text in the world through its game object's
// MeshRenderer. It keeps no layout of its own: each rebuild asks the text mesh generator cache for the
// entry of its settings (lifetime 5 frames) and writes the entry's quads, placed by its anchor,
// scaled by its character size and the font's pixel scale and with y turned up, into a mesh of its
// own (hidden and never saved), one sub-mesh per material of the text. Every live text mesh is
// rebuilt after a font atlas was rebuilt.
//
// Threads: main thread.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/ColorRGBA32.h"

#include <cstdint>

class Mesh;

namespace TextRendering
{
class Font;

// The longest text a text mesh shows; longer texts are cut with an error.
constexpr int32_t kMaxTextMeshCharacters = 16383;
// Frames an unused entry of a text mesh stays cached.
constexpr int32_t kTextMeshEntryLifetime = 5;
// Hide flags of the mesh a text mesh makes: hidden everywhere and never saved.
constexpr uint32_t kTextMeshMeshHideFlags = 61;

class TextMesh final : public Component
{
    QUARN_DECLARE_OBJECT(TextMesh, Component)
    // Component's fields, then "m_Text", "m_Font", "m_Anchor", "m_Alignment", "m_RichText",
    // "m_Color", "m_FontSize", "m_FontStyle", "m_TabSize", "m_LineSpacing", "m_CharacterSize",
    // "m_OffsetZ".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    TextMesh(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PreDestroyCleanup() override;
    void Reset() override;

    // Lays the text out again (through the cache) into the mesh and hands the mesh to the renderer.
    void Rebuild();
    Mesh* GetMesh() const { return m_Mesh; }

    const core::string& GetText() const { return m_Text; }
    void SetText(const core::string& text);
    PPtr<Font> GetFont() const { return m_Font; }
    void SetFont(PPtr<Font> font);

    // Read by every rebuild; a setter of these is followed by Rebuild.
    int32_t m_Anchor = 0;
    int32_t m_Alignment = 0;
    bool m_RichText = true;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    float m_TabSize = 4.0f;
    float m_LineSpacing = 1.0f;
    float m_CharacterSize = 1.0f;
    float m_OffsetZ = 0.0f;

protected:
    ~TextMesh() override;

private:
    void HandMeshToRenderer();

    core::string m_Text;
    PPtr<Font> m_Font;
    Mesh* m_Mesh = nullptr; // made on the first rebuild, destroyed with the component
};

// Every live text mesh, once each.
void RebuildAllTextMeshes();
} // namespace TextRendering

// The class list registers classes by their bare names.
using TextRendering::TextMesh;
