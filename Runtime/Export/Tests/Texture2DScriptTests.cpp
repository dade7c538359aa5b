// Texture2D's pixel access from script code over its natives: 32-bit colours written and read back,
// a bilinear sample, and the "not readable" exception of GetPixels, GetPixels32 and SetPixels32 once
// Apply has dropped the pixels.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Graphics/Texture2D.h"
#include "ScriptAPI/Core/Texture2D.h"

#include <cstring>

namespace Texture2DScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptTexture2D = QuarnEngine::Texture2D;
using QuarnEngine::Color;
using QuarnEngine::Color32;

class Texture2DScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    Ref<ScriptTexture2D> MakeTexture(::Texture2D*& native)
    {
        native = Object::Produce<::Texture2D>();
        native->Reset();
        Keep(native);
        EXPECT_TRUE(native->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
        native->SetName("Painted");
        return WrapperOf<ScriptTexture2D>(native);
    }
};

TEST_F(Texture2DScriptTest, PixelsWrittenByScriptReadBackUntilApplyMakesTheTextureUnreadable)
{
    ::Texture2D* native = nullptr;
    Ref<ScriptTexture2D> texture = MakeTexture(native);
    ASSERT_FALSE(texture.IsNull());
    Ref<System::Array<Color32>> colors = System::Array<Color32>::New(16);
    for (int32_t i = 0; i < 16; ++i)
        colors->Data()[i] = Color32{static_cast<uint8_t>(i * 16), 0, static_cast<uint8_t>(255 - i), 255};
    texture->SetPixels32(colors);
    Ref<System::Array<Color32>> read = texture->GetPixels32();
    ASSERT_EQ(read->Length(), 16);
    EXPECT_EQ(0, memcmp(read->Data(), colors->Data(), 16 * sizeof(Color32)));
    Ref<System::Array<Color>> floats = texture->GetPixels();
    ASSERT_EQ(floats->Length(), 16);
    EXPECT_FLOAT_EQ(floats->Data()[5].r, 80 / 255.0f);
    texture->SetPixel(0, 0, Color{0.0f, 1.0f, 0.0f, 1.0f});
    // The centre of texel (0, 0) samples it alone.
    EXPECT_FLOAT_EQ(texture->GetPixelBilinear(0.125f, 0.125f).g, 1.0f);
    EXPECT_TRUE(texture->get_isReadable());

    texture->Apply(false, true);
    EXPECT_FALSE(texture->get_isReadable());
    EXPECT_EQ(native->GetTextureData(), nullptr);
    const char* message = "Texture 'Painted' is not readable, the texture memory can not be accessed from scripts.";
    for (const ScriptAPIFixtures::Raised& raised :
         {RaisedBy([&] { texture->GetPixels(); }), RaisedBy([&] { texture->GetPixels32(); }),
          RaisedBy([&] { texture->SetPixels32(colors); })})
    {
        EXPECT_FALSE(raised.className.empty());
        EXPECT_NE(raised.message.find(message), std::string::npos) << raised.message;
    }
}

TEST_F(Texture2DScriptTest, GetPixels32OfAnInvalidLevelLogsTheRangeAndGivesNothing)
{
    ::Texture2D* native = nullptr;
    Ref<ScriptTexture2D> texture = MakeTexture(native);
    EXPECT_TRUE(texture->GetPixels32(1).IsNull());
    EXPECT_TRUE(m_Log.HasEntryContaining("GetPixels32 failed: invalid miplevel, must be between 0 and 0"));
}
} // namespace Texture2DScriptTests
