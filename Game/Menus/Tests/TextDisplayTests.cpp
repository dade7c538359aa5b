// The text display: escape pairs of the library's table resolved and an unknown one kept, the text mesh
// text taken when the object has both text components, a null text keeping what is shown and the empty
// one clearing it, no text component (one error naming the object); TextApply's two writers.
#include "Game/Menus/Texts/TextApply.h"
#include "Game/Menus/Texts/TextDisplay.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/MenuTestScripts.h"

#include <gtest/gtest.h>

#include <string>

namespace GameTests
{
namespace TextDisplayTests
{
using QuarnEngine::GameObject;
using UiText = QuarnEngine::UI::Text;

// Each test gets an object with the text components it asks for and, in most cases, drives the
// display on it: set value, call UpdateText, read the component back. The display picks its target
// once, during initialisation, so the components have to exist before the object is activated.
// TextApply is tested on the same objects but writes straight into the component it is given.
class TextDisplayTest : public MenuSceneFixture
{
public:
    // m_Mesh and m_Ui are assigned only when asked for, so a second call in one test leaves the
    // other reference pointing at the earlier object.
    Ref<CountingTextSource> MakeDisplay(const char* name, bool mesh, bool ui)
    {
        Ref<GameObject> go = Make(name);
        go->SetActive(false);
        if (mesh)
            m_Mesh = go->AddComponent<Veldtype::VLD_Text>();
        if (ui)
            m_Ui = go->AddComponent<UiText>();
        Ref<CountingTextSource> display = go->AddComponent<CountingTextSource>();
        go->SetActive(true);
        RunFrame();
        RunFrame();
        return display;
    }
    // A null text becomes a visible word, so it can't pass for the empty text and fails as a plain
    // mismatch.
    static std::string Utf8(const Ref<System::String>& text) { return text ? text->ToUtf8() : "(null)"; }

    Ref<Veldtype::VLD_Text> m_Mesh;
    Ref<UiText> m_Ui;
};

TEST_F(TextDisplayTest, EscapesOfTheTableAreResolvedAndOthersKept)
{
    Ref<CountingTextSource> display = MakeDisplay("escapes", false, true);
    struct Case
    {
        const char* text;
        const char* shown;
    };
    // In these literals \\n is a backslash and an n: the first text goes in with 8 characters and
    // is shown with 7, the pair having become one line break.
    const Case cases[] = {
        {"one\\ntwo", "one\ntwo"},
        {"a\\tb", "a\tb"},
        {"keep \\q here", "keep \\q here"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
    {
        display->value = Text(c.text);
        display->UpdateText();
        EXPECT_EQ(Utf8(m_Ui->get_text()), c.shown) << c.text;
    }
}

TEST_F(TextDisplayTest, BothComponentsUseTheTextMeshAndANullTextKeepsWhatIsShown)
{
    // Once a text mesh is found, the UI text isn't even looked up, which is why "ui" survives the
    // update.
    Ref<CountingTextSource> display = MakeDisplay("both", true, true);
    m_Ui->set_text(Text("ui"));
    display->value = Text("shown");
    display->UpdateText();
    EXPECT_EQ(Utf8(m_Mesh->get_text()), "shown");
    EXPECT_EQ(Utf8(m_Ui->get_text()), "ui") << "the UI text is not touched";
    // UpdateText returns before writing when the text is null, while the empty text further down
    // is written like any other.
    display->value = nullptr;
    display->UpdateText();
    EXPECT_EQ(Utf8(m_Mesh->get_text()), "shown");
    display->value = Text("");
    display->UpdateText();
    EXPECT_EQ(Utf8(m_Mesh->get_text()), "");
}

TEST_F(TextDisplayTest, WithoutATextComponentOneErrorNamesTheObject)
{
    // The capture has to start before MakeDisplay, because the error is logged during
    // initialisation. The later UpdateText must add no second one.
    LogCapture log;
    Ref<CountingTextSource> display = MakeDisplay("bare label", false, false);
    display->value = Text("x");
    display->UpdateText();
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    ASSERT_FALSE(log.GetEntries().empty());
    EXPECT_NE(std::string(log.GetEntries()[0].message.c_str()).find("bare label"), std::string::npos);
}

TEST_F(TextDisplayTest, TextApplyWritesTheSourcesTextForm)
{
    MakeDisplay("apply", true, false);
    Brenvik::TextApply::ToTextMesh(m_Mesh, Ref<System::Object>(Text("mesh")));
    EXPECT_EQ(Utf8(m_Mesh->get_text()), "mesh");
    MakeDisplay("apply ui", false, true);
    Brenvik::TextApply::ToUiText(m_Ui, Ref<System::Object>(Text("ui")));
    EXPECT_EQ(Utf8(m_Ui->get_text()), "ui");
    // The null source is rejected before the component is touched.
    EXPECT_THROW(Brenvik::TextApply::ToUiText(m_Ui, nullptr), ScriptRuntime::ManagedException);
}
} // namespace TextDisplayTests
} // namespace GameTests
