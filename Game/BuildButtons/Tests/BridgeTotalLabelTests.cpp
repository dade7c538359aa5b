// The building screen's cost label: the placed bridge's cost after each edit, the preview left out, and
// no more updates once the label is gone.
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/BuildButtons/BridgeTotalLabel.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace GameTests
{
namespace BridgeTotalLabelTests
{
using QuarnEngine::Vector2;

using BridgeTotalLabelTest = BridgeSceneFixture;

// Compares the text after a real edit, after a preview and after the label's destruction. Only the
// first may change it.
TEST_F(BridgeTotalLabelTest, TheLabelShowsThePlacedBridgesCostAfterEachEdit)
{
    MakeBridgeScene();
    StartWorld();
    Ref<QuarnEngine::GameObject> go = Make("cost");
    // Text and label are both added before the object becomes active, so the label finds its text
    // when it starts.
    go->SetActive(false);
    Ref<QuarnEngine::UI::Text> text = go->AddComponent<QuarnEngine::UI::Text>();
    Ref<Brenvik::BridgeTotalLabel> label = go->AddComponent<Brenvik::BridgeTotalLabel>();
    go->SetActive(true);
    RunFrame();
    RunFrame();
    // The label must have found this controller by now; otherwise the cost checks below would say
    // nothing about its updates.
    ASSERT_EQ(label->source.Get(), m_Controller.Get());
    EXPECT_EQ(text->get_text()->ToUtf8(), "Cost: 0");

    m_Controller->Editing().PlaceLink({.type = Brenvik::LinkType::Road,
                                       .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                       .pointA = Vector2{0.0f, 0.0f},
                                       .pointB = Vector2{4.0f, 0.0f},
                                       .takeMode = true});
    // The expected cost comes from the structure, so the test does not depend on prices. It is
    // taken before the preview exists.
    const std::string placed = "Cost: " + std::to_string(m_Controller->Structure().ComputeCost());
    EXPECT_EQ(text->get_text()->ToUtf8(), placed);
    m_Controller->Editing().PlaceLink({.type = Brenvik::LinkType::Road,
                                       .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                       .pointA = Vector2{4.0f, 0.0f},
                                       .pointB = Vector2{8.0f, 0.0f},
                                       .preview = true,
                                       .takeMode = true});
    EXPECT_EQ(text->get_text()->ToUtf8(), placed) << "the preview is left out";

    // Only the label component goes. The text component stays on the object and can still be read.
    QuarnEngine::Object::DestroyImmediate(label);
    m_Controller->Editing().ClearPreview();
    // A real link, away from the first at y = 4, raises the cost. A label still listening would
    // rewrite the text, so the old value shows that its subscription ended.
    m_Controller->Editing().PlaceLink({.type = Brenvik::LinkType::Road,
                                       .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                       .pointA = Vector2{0.0f, 4.0f},
                                       .pointB = Vector2{4.0f, 4.0f},
                                       .takeMode = true});
    EXPECT_EQ(text->get_text()->ToUtf8(), placed);
}
} // namespace BridgeTotalLabelTests
} // namespace GameTests
