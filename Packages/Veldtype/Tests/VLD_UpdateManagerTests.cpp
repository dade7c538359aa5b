// The 3D text's rebuild queues, run from the cameras' pre-cull callback, and the package's change
// notice over them.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_StyleSheet.h"
#include "Packages/Veldtype/components/VLD_UpdateManager.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Packages/Veldtype/core/VLD_ChangeEvents.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <gtest/gtest.h>

namespace VeldtypeTests
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
using Veldtype::VeldtypeTextUI;
using Veldtype::VLD_UpdateManager;

namespace
{
// Puts a text under a canvas, with settings that supply its font, and counts the change notices it
// raises. The tests queue it in the update manager and fire the pre-cull callback by hand.
class UpdateManagerTest : public VeldtypeTest
{
public:
    void SetUp() override
    {
        VeldtypeTest::SetUp();
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();
        Ref<Veldtype::VLD_FontAsset> font = MakeFont("queued", {{'A', 5.0f, 6.0f}, {'_', 6.0f, 6.0f}});
        m_Settings = ScriptRuntime::Cast<Veldtype::VLD_Settings>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_Settings>()).Get());
        m_Assets.push_back(m_Settings);
        m_Settings->m_defaultFontAsset = font;
        m_Settings->m_defaultFontSize = 12.0f;
        // Must precede adding the text component, which is given no font of its own and relies on
        // the settings' default.
        Veldtype::VLD_Settings::SetInstance(m_Settings);
        Ref<QuarnEngine::GameObject> canvas = ScriptRuntime::New<QuarnEngine::GameObject>(S("Canvas"));
        // Listing the canvas is enough: the text's object is its child and is destroyed with it.
        m_Made.push_back(canvas);
        canvas->AddComponent<QuarnEngine::RectTransform>();
        canvas->AddComponent<QuarnEngine::Canvas>();
        Ref<QuarnEngine::GameObject> object = ScriptRuntime::New<QuarnEngine::GameObject>(S("Queued"));
        object->AddComponent<QuarnEngine::RectTransform>();
        object->get_transform()->SetParent(canvas->get_transform());
        m_Text = object->AddComponent<VeldtypeTextUI>();
        m_Text->set_text(S("AA"));
        // Runs the rebuild caused by the creation and the new text before the listener is added,
        // so the count begins at zero for the test.
        QuarnEngine::Canvas::SendWillRenderCanvases();
        m_Listener = System::Action<Ref<System::Object>>::FromLambda([this](Ref<System::Object> text) {
            // The notice is shared by the whole package, so notices from other texts are filtered
            // out. The size is taken at the moment of the notice, which lets a test see whether
            // layout had already run.
            if (text.Get() == static_cast<System::Object*>(m_Text.Get()))
            {
                ++m_Rebuilds;
                m_SizeAtRebuild = ScriptRuntime::Cast<QuarnEngine::RectTransform>(m_Text->get_transform())->get_sizeDelta();
            }
        });
        Veldtype::VLD_ChangeEvents::TextChanged().Add(m_Listener);
    }
    // The order matters. The listener captures this fixture, so it goes first. Pending canvas work
    // then runs while the text still exists, and the static settings and style sheet are let go
    // before the base class destroys the assets.
    void TearDown() override
    {
        Veldtype::VLD_ChangeEvents::TextChanged().Remove(m_Listener);
        QuarnEngine::Canvas::SendWillRenderCanvases();
        Veldtype::VLD_Settings::SetInstance(nullptr);
        Veldtype::VLD_StyleSheet::ResetInstance();
        VeldtypeTest::TearDown();
    }
    static void PreCull() { QuarnEngine::Camera::FireOnPreCull(nullptr); }

    Ref<Veldtype::VLD_Settings> m_Settings;
    Ref<VeldtypeTextUI> m_Text;
    Ref<System::Action<Ref<System::Object>>> m_Listener;
    int32_t m_Rebuilds = 0;
    Vector2 m_SizeAtRebuild{};
};
} // namespace

TEST_F(UpdateManagerTest, ATextRegisteredTwiceIsRebuiltOnceAndALaterCameraFindsNothing)
{
    Ref<Veldtype::VLD_Text> text(m_Text.Get());
    m_Text->m_propertiesChanged = true;
    EXPECT_TRUE(VLD_UpdateManager::RegisterTextObjectForGraphicRebuild(text));
    EXPECT_FALSE(VLD_UpdateManager::RegisterTextObjectForGraphicRebuild(text));
    PreCull();
    EXPECT_EQ(m_Rebuilds, 1);
    // Marked as changed again but not registered, so if no rebuild follows, the reason is the
    // empty queue and not an unchanged text.
    m_Text->m_propertiesChanged = true;
    PreCull();
    EXPECT_EQ(m_Rebuilds, 1) << "the first camera emptied the queues";
    EXPECT_EQ(VLD_UpdateManager::get_instance()->GraphicQueueCount(), 0);
}

TEST_F(UpdateManagerTest, BothQueuesRunInOneCallbackTheLayoutStageFirst)
{
    Ref<Veldtype::VLD_Text> text(m_Text.Get());
    // Makes the layout stage write the preferred size into the rectangle. The text registers for
    // graphics first below, so the size seen at the notice shows the order of the stages, not the
    // order of registration.
    m_Text->m_autoSizeTextContainer = true;
    m_Text->m_propertiesChanged = true;
    const Vector2 preferred = m_Text->GetPreferredValues(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(VLD_UpdateManager::RegisterTextObjectForGraphicRebuild(text));
    EXPECT_TRUE(VLD_UpdateManager::RegisterTextObjectForLayoutRebuild(text));
    EXPECT_FALSE(VLD_UpdateManager::RegisterTextObjectForLayoutRebuild(text));
    PreCull();
    // Fatal, because without a notice the recorded size would still be its initial zero.
    ASSERT_EQ(m_Rebuilds, 1);
    EXPECT_FLOAT_EQ(m_SizeAtRebuild.x, preferred.x) << "the rectangle was sized before the mesh was built";
}

TEST_F(UpdateManagerTest, UnregisteringLeavesBothQueuesAndAnUnqueuedTextChangesNothing)
{
    Ref<Veldtype::VLD_Text> text(m_Text.Get());
    VLD_UpdateManager::UnRegisterTextElementForRebuild(text);
    EXPECT_EQ(VLD_UpdateManager::get_instance()->LayoutQueueCount(), 0);
    VLD_UpdateManager::RegisterTextObjectForLayoutRebuild(text);
    VLD_UpdateManager::RegisterTextObjectForGraphicRebuild(text);
    VLD_UpdateManager::UnRegisterTextElementForRebuild(text);
    EXPECT_EQ(VLD_UpdateManager::get_instance()->LayoutQueueCount(), 0);
    EXPECT_EQ(VLD_UpdateManager::get_instance()->GraphicQueueCount(), 0);
    // Registration refuses an id it already knows, so an id left behind by unregistering would
    // keep this text from being queued again.
    EXPECT_TRUE(VLD_UpdateManager::RegisterTextObjectForLayoutRebuild(text)) << "its id left the map too";
    // Empties the queue again, since the manager is shared and would otherwise still hold this
    // text after the test.
    PreCull();
}

TEST_F(UpdateManagerTest, TextChangedIsRaisedForEachLayoutOfAFrame)
{
    // A forced update builds at once, without the queues or a camera, and two calls in a row are
    // not merged into one notice.
    m_Text->ForceMeshUpdate();
    m_Text->ForceMeshUpdate();
    EXPECT_EQ(m_Rebuilds, 2);
}
} // namespace VeldtypeTests
