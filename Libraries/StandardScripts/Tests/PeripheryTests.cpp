// The library's small services: arrays held in variables, attribute members, command-line queries, debug
// lines and outline points, component queries by type, names and layer masks, the registry's explicit
// calls, the unique-name guard and store links.
#include "Libraries/StandardScripts/Behaviours/ComponentRemoval.h"
#include "Libraries/StandardScripts/Behaviours/UniqueNameGuard.h"
#include "Libraries/StandardScripts/Reflection/ReflectionUtility.h"
#include "Libraries/StandardScripts/Stores/StoreLink.h"
#include "Libraries/StandardScripts/Tests/PoolTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Utilities/ArrayUtility.h"
#include "Libraries/StandardScripts/Utilities/CommandLineArguments.h"
#include "Libraries/StandardScripts/Utilities/ComponentExtensions.h"
#include "Libraries/StandardScripts/Utilities/DebugDraw.h"
#include "Libraries/StandardScripts/Utilities/RendererUtility.h"
#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/DebugLineHook.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/Attributes.h"

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace StandardScriptsTests
{
namespace
{
using QuarnEngine::Vector3;
using StringArray = System::Array<System::String>;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// An empty list gives an array of length zero, not a null reference; the layer mask test relies on
// this when it passes no names.
Ref<StringArray> Texts(std::initializer_list<const char*> texts)
{
    Ref<StringArray> array = StringArray::New(static_cast<int32_t>(texts.size()));
    int32_t i = 0;
    for (const char* text : texts)
        (*array)[i++] = Text(text);
    return array;
}

class PeripheryTest : public StandardScriptsFixture
{
protected:
    // Counts what the log holds at the moment of the call, so a test that wants the entries of one
    // step has to clear m_Log before that step.
    int Logged(LogType type) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            count += entry.type == type ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F(PeripheryTest, ArraysGrowAndShrinkInTheirVariable)
{
    // The variable starts null on purpose. Arrays have a fixed length, so Add and RemoveAt take
    // the variable itself and put a new array in it; a pointer taken from it earlier does not
    // follow the change.
    Ref<StringArray> held;
    Ref<System::String> item = Text("a");
    EXPECT_EQ(Ostrevan::ArrayUtility::Add(held, item).Get(), item.Get());
    ASSERT_EQ(held->Length(), 1) << "no array yet: a one-element one";
    Ostrevan::ArrayUtility::Add(held, Text("b"));
    Ostrevan::ArrayUtility::Add(held, Text("c"));
    Ostrevan::ArrayUtility::RemoveAt(held, 1);
    ASSERT_EQ(held->Length(), 2);
    EXPECT_EQ((*held)[0]->ToUtf8() + (*held)[1]->ToUtf8(), "ac") << "order kept";

    // The array holds two elements here, so -1 and 2 are the nearest invalid indices on either
    // side of the valid 0 and 1.
    for (int32_t index : {-1, 2})
    {
        m_Log.Clear();
        // Compared by address afterwards: equal contents would not be enough, since the refused
        // call must not replace the array with a copy.
        System::Array<System::String>* before = held.Get();
        Ostrevan::ArrayUtility::RemoveAt(held, index);
        EXPECT_EQ(held.Get(), before) << index << ": the same array stays";
        EXPECT_EQ(CountLogged(("no element at index " + std::to_string(index)).c_str()), 1);
        EXPECT_EQ(Logged(LogType::Warning), 1);
    }
    Ostrevan::ArrayUtility::RemoveAt(held, 0);
    Ostrevan::ArrayUtility::RemoveAt(held, 0);
    ASSERT_TRUE(held) << "the last element out leaves an empty array, not none";
    EXPECT_EQ(held->Length(), 0);
    // A null variable raises an exception, while a bad index on a real array only logs a warning.
    // Callers can't treat the two failures alike.
    Ref<StringArray> none;
    EXPECT_THROW(Ostrevan::ArrayUtility::RemoveAt(none, 0), ScriptRuntime::ManagedException);
}

TEST_F(PeripheryTest, MembersWithAnAttributeComeFromTheTypeThenItsBases)
{
    using Tooltip = QuarnEngine::TooltipAttribute;
    auto own = Ostrevan::ReflectionUtility::GetMembersWithAttribute<Tooltip>(
        ScriptRuntime::TypeOf<Ostrevan::StoreLink>(), false);
    ASSERT_EQ(own.size(), 8u) << "the eight identifier fields";
    EXPECT_EQ(own[0].member->get_Name()->ToUtf8(), "storeId0") << "member order";
    EXPECT_TRUE(own[0].attribute);
    // The same search with the bases included. An equal count shows both that the bases add
    // nothing and that the type's own members are not listed twice.
    auto all = Ostrevan::ReflectionUtility::GetMembersWithAttribute<Tooltip>(
        ScriptRuntime::TypeOf<Ostrevan::StoreLink>(), true);
    EXPECT_EQ(all.size(), 8u) << "its bases carry none";
    // A null type, like a type without the attribute, gives an empty result instead of an
    // exception.
    EXPECT_TRUE((Ostrevan::ReflectionUtility::GetMembersWithAttribute<Tooltip>(Ref<System::Type>(), true).empty()));
    EXPECT_TRUE(
        (Ostrevan::ReflectionUtility::GetMembersWithAttribute<Tooltip>(ScriptRuntime::TypeOf<RegisteredProbe>(), true)
             .empty()));
}

TEST_F(PeripheryTest, CommandLineOptionsAndPositionalArguments)
{
    // The arguments are static state shared by all callers. Setting null here gives a known start,
    // and the same call at the end keeps this list from reaching later tests.
    Ostrevan::CommandLineArguments::set_Arguments({});
    EXPECT_EQ(Ostrevan::CommandLineArguments::get_Arguments()->Length(), 0) << "never null";
    EXPECT_FALSE(Ostrevan::CommandLineArguments::Has(Text("level")));
    EXPECT_EQ(Ostrevan::CommandLineArguments::get_PositionalCount(), 0);

    // Eight elements, indices 0 to 7. They mix both prefixes (- and +), both separators (= and :),
    // a bare flag, a quoted value and one argument with no prefix. The first looks like an option
    // so that skipping element 0 can be told apart from failing to match it.
    Ostrevan::CommandLineArguments::set_Arguments(
        Texts({"-prog", "-Level=3", "+mode:fast", "data.bin", "-flag", "-t=\"a b\"", "-x=1.5", "-n=abc"}));
    // Names are given without prefix and match whatever their case: "level" finds "-Level=3" at
    // index 1, counted in the whole array with the program included.
    EXPECT_EQ(Ostrevan::CommandLineArguments::IndexOf(Text("level")), 1);
    EXPECT_EQ(Ostrevan::CommandLineArguments::IndexOf(Text("prog")), -1) << "element 0 is the program";
    int32_t level = 0;
    EXPECT_TRUE(Ostrevan::CommandLineArguments::TryGetInt(Text("LEVEL"), ScriptRuntime::Out(level)));
    EXPECT_EQ(level, 3);
    Ref<System::String> text;
    ASSERT_TRUE(Ostrevan::CommandLineArguments::TryGetString(Text("mode"), ScriptRuntime::Out(text)));
    EXPECT_EQ(text->ToUtf8(), "fast");
    // A bare flag is present but has no text, so Has succeeds where TryGetString fails. Code that
    // needs to know whether a switch was given must ask Has.
    EXPECT_TRUE(Ostrevan::CommandLineArguments::Has(Text("flag")));
    EXPECT_FALSE(Ostrevan::CommandLineArguments::TryGetString(Text("flag"), ScriptRuntime::Out(text))) << "no value";
    ASSERT_TRUE(Ostrevan::CommandLineArguments::TryGetString(Text("t"), ScriptRuntime::Out(text)));
    EXPECT_EQ(text->ToUtf8(), "a b") << "quote marks removed";
    float x = 0.0f;
    EXPECT_TRUE(Ostrevan::CommandLineArguments::TryGetFloat(Text("x"), ScriptRuntime::Out(x)));
    EXPECT_EQ(x, 1.5f);
    // The option exists, but "abc" is no integer; that is reported by the return value, not by an
    // exception.
    EXPECT_FALSE(Ostrevan::CommandLineArguments::TryGetInt(Text("n"), ScriptRuntime::Out(level)));
    // Neither the program nor the options count as positional, which leaves "data.bin" as number
    // 0.
    EXPECT_EQ(Ostrevan::CommandLineArguments::get_PositionalCount(), 1);
    ASSERT_TRUE(Ostrevan::CommandLineArguments::TryGetPositional(0, ScriptRuntime::Out(text)));
    EXPECT_EQ(text->ToUtf8(), "data.bin");
    EXPECT_FALSE(Ostrevan::CommandLineArguments::TryGetPositional(1, ScriptRuntime::Out(text)));
    // Index 8 is one past the last element and throws, whereas TryGetPositional just above returns
    // false when its number is past the end.
    EXPECT_THROW(Ostrevan::CommandLineArguments::TryGetValueAt(8, ScriptRuntime::Out(text)),
                 ScriptRuntime::ManagedException);
    EXPECT_THROW(Ostrevan::CommandLineArguments::IndexOf(Ref<System::String>()), ScriptRuntime::ManagedException);
    Ostrevan::CommandLineArguments::set_Arguments({});
}

namespace
{
// The recorder is a plain function pointer and can capture nothing, so the lines go to a variable
// at file scope. It outlives a test and has to be cleared before each use.
std::vector<std::pair<Vector3f, Vector3f>> s_Lines;
void RecordLine(const Vector3f& start, const Vector3f& end, const ColorRGBAf&, float, bool)
{
    s_Lines.emplace_back(start, end);
}

// Compares each coordinate with an absolute tolerance, because points computed on a circle can
// miss an exact 0 or 2 by a rounding error.
bool Near(Vector3 a, Vector3 b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}
} // namespace

TEST_F(PeripheryTest, DebugLinesAndOutlinePoints)
{
    s_Lines.clear();
    // The recorder stays installed until it is replaced; it is taken out below once the last line
    // has been measured.
    SetDebugLineRecorder(&RecordLine);
    const QuarnEngine::Color white{1.0f, 1.0f, 1.0f, 1.0f};
    // A polyline of n points has n - 1 lines, so three points give two. With no points the count
    // must stay at 0 and not wrap below it. The points are all left at their default, as only the
    // number of lines matters.
    for (auto [count, lines] : {std::pair{0, 0u}, std::pair{1, 0u}, std::pair{3, 2u}})
    {
        s_Lines.clear();
        Ostrevan::DebugDraw::Polyline(System::Array<Vector3>::New(count), white, 0.0f);
        EXPECT_EQ(s_Lines.size(), lines) << count << " points";
    }
    s_Lines.clear();
    // With size 2 an arm measures 2 * sqrt(2), about 2.83: the diagonal of a square whose side is
    // 2, not an arm of length 2.
    Ostrevan::DebugDraw::Cross(Vector3{0, 0, 0}, Vector3{0, 0, 1}, 2.0f, white, 0.0f, true);
    ASSERT_EQ(s_Lines.size(), 2u);
    const Vector3f arm = s_Lines[0].second - s_Lines[0].first;
    EXPECT_NEAR(std::sqrt(arm.x * arm.x + arm.y * arm.y + arm.z * arm.z), 2.0f * std::sqrt(2.0f), 1e-5f);
    SetDebugLineRecorder(nullptr);
    EXPECT_THROW(Ostrevan::DebugDraw::Polyline({}, white, 0.0f), ScriptRuntime::ManagedException);

    // Four segments need five points, because the last repeats the first to close the outline. The
    // walk starts on the first axis and turns towards the second: (2,0,0), (0,2,0), (-2,0,0),
    // (0,-2,0), then (2,0,0) again.
    Ref<System::Array<Vector3>> circle =
        Ostrevan::DebugDraw::CirclePoints(4, Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, 2.0f);
    const Vector3 expected[] = {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}, {2, 0, 0}};
    ASSERT_EQ(circle->Length(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(Near((*circle)[i], expected[i])) << i;
    // This overload gets a normal in place of two axes and has to choose its own start. For the
    // normal (1,0,0), up x normal = (0,1,0) x (1,0,0) = (0,0,-1), so that is the first point at
    // radius 1.
    Ref<System::Array<Vector3>> aroundRight =
        Ostrevan::DebugDraw::CirclePoints(4, Vector3{0, 0, 0}, Vector3{1, 0, 0}, 1.0f);
    EXPECT_TRUE(Near((*aroundRight)[0], Vector3{0, 0, -1})) << "the up axis crossed with the normal";

    QuarnEngine::Bounds box{};
    box.SetMinMax(Vector3{0, 0, 0}, Vector3{1, 1, 1});
    // The points come in pairs, two for each of the box's 12 edges, which makes 24. They are
    // separate segments, not one continuous path.
    Ref<System::Array<Vector3>> edges = Ostrevan::DebugDraw::BoxEdgePoints(box);
    ASSERT_EQ(edges->Length(), 24);
    std::set<std::tuple<float, float, float, float, float, float>> seen;
    for (int32_t i = 0; i < 24; i += 2)
    {
        Vector3 a = (*edges)[i];
        Vector3 b = (*edges)[i + 1];
        const Vector3 d = b - a;
        // On a unit cube the absolute differences add up to 1 for an edge, 2 for a face diagonal,
        // 3 for a space diagonal and 0 for a point paired with itself.
        EXPECT_FLOAT_EQ(std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z), 1.0f) << "an edge along one axis";
        // Puts the smaller end first, so that an edge listed once in each direction gives the same
        // key and is caught as a duplicate.
        if (std::tie(b.x, b.y, b.z) < std::tie(a.x, a.y, a.z))
            std::swap(a, b);
        EXPECT_TRUE(seen.emplace(a.x, a.y, a.z, b.x, b.y, b.z).second) << "each edge once";
    }
    // Twelve distinct axis-aligned unit segments between corners are all the edges a cube has, so
    // none is missing.
    EXPECT_EQ(seen.size(), 12u);
}

TEST_F(PeripheryTest, ComponentsByTypeNamesAndLayerMasks)
{
    Ref<QuarnEngine::GameObject> root = Make("Plank (12)");
    // The active root carries the derived class and the inactive child the base class. The counts
    // below therefore tell apart whether derived types match and whether inactive objects are
    // searched.
    root->AddComponent<RegisteredProbeChild>();
    Ref<QuarnEngine::GameObject> hidden = Make("hidden", root, false);
    hidden->AddComponent<RegisteredProbe>();
    EXPECT_EQ(Ostrevan::ComponentExtensions::GetComponentsOfType<RegisteredProbe>(root)->Count(), 1)
        << "derived ones count";
    EXPECT_EQ(Ostrevan::ComponentExtensions::GetComponentsInChildrenOfType<RegisteredProbe>(root, true)->Count(), 2);
    // Without the flag the search leaves out inactive objects, so this overload finds one where
    // the call above, with true, finds two.
    EXPECT_EQ(Ostrevan::ComponentExtensions::GetComponentsInChildrenOfType(root->get_transform(),
                                                                           ScriptRuntime::TypeOf<RegisteredProbe>())
                  ->Count(),
              1)
        << "inactive children are not searched";
    EXPECT_EQ(Ostrevan::ComponentExtensions::GetComponentsOfType(root, ScriptRuntime::TypeOf<QuarnEngine::Transform>())
                  ->Count(),
              1);
    EXPECT_EQ(Ostrevan::ComponentExtensions::CollectComponentsInChildrenOfType<RegisteredProbe>(root, true)->Count(),
              2);
    EXPECT_THROW(Ostrevan::ComponentExtensions::GetComponentsOfType<RegisteredProbe>({}),
                 ScriptRuntime::ManagedException);
    // The predicate captures nothing; the object it compares with is handed through the search as
    // its first argument. Of the two probes that match by type, it accepts the one on this object.
    Ref<QuarnEngine::GameObject> keeper = hidden;
    auto found = Ostrevan::ComponentExtensions::FindComponentsInChildrenOfType<RegisteredProbe>(
        root, keeper, true,
        [](const Ref<QuarnEngine::GameObject>& wanted, const Ref<RegisteredProbe>& probe)
        { return probe->get_gameObject().Get() == wanted.Get(); });
    ASSERT_EQ(found->Count(), 1) << "the predicate asked with the captured value";
    EXPECT_EQ((*found)[0]->get_gameObject().Get(), hidden.Get());

    struct NameCase
    {
        const char* name;
        int32_t number;   // -1: none
        const char* part; // null: none
    };
    // The number is read from the end of the name, and the part is what stands before it without
    // the space, bracket or underscore: "Plank (12)" gives 12 and "Plank". "42" has a number but
    // no part, and "Plank" alone yields neither, not even itself as the part.
    const NameCase names[] = {{"Plank (12)", 12, "Plank"},
                              {"Plank 7", 7, "Plank"},
                              {"Plank_3", 3, "Plank"},
                              {"Plank", -1, nullptr},
                              {"42", 42, nullptr}};
    for (const NameCase& c : names)
    {
        root->set_name(Text(c.name));
        if (c.number < 0)
            EXPECT_THROW(Ostrevan::ComponentExtensions::GetNameNumber(root), ScriptRuntime::ManagedException) << c.name;
        else
            EXPECT_EQ(Ostrevan::ComponentExtensions::GetNameNumber(root), c.number) << c.name;
        if (c.part == nullptr)
            EXPECT_THROW(Ostrevan::ComponentExtensions::GetNamePart(root), ScriptRuntime::ManagedException) << c.name;
        else
            EXPECT_EQ(Ostrevan::ComponentExtensions::GetNamePart(root)->ToUtf8(), c.part) << c.name;
    }

    // The built-in layers ("Default" 0, "UI" 5) of a fresh tag manager, for this test only.
    TagManager* tags = ::Object::Produce<TagManager>();
    tags->Reset();
    SetManagerInContext(kTagManagerSlot, tags);
    m_Log.Clear();
    // A mask has one bit per layer, so layer 0 gives 1 << 0 = 1. That keeps it distinct from 0,
    // the result for an unknown name.
    EXPECT_EQ(Ostrevan::ComponentExtensions::ToLayerMask(Text("Default")), 1);
    EXPECT_EQ(Ostrevan::ComponentExtensions::ToLayerMask(Text("No Such Layer")), 0);
    EXPECT_EQ(CountLogged("No layer is named \"No Such Layer\""), 1);
    m_Log.Clear();
    // Layers 0 and 5 give 1 | 32 = 33. The unknown name in the middle adds no bit and does not
    // stop the names after it.
    EXPECT_EQ(Ostrevan::ComponentExtensions::ToLayerMask(Texts({"Default", "nope", "UI"})), 1 | (1 << 5));
    EXPECT_EQ(Logged(LogType::Error), 1) << "the unknown name's own error, the others ORed";
    EXPECT_EQ(Ostrevan::ComponentExtensions::ToLayerMask(Texts({})), 0);
    // The slot is emptied before the manager is destroyed, so the context does not point at a dead
    // object in between.
    SetManagerInContext(kTagManagerSlot, nullptr);
    DestroySingleObject(tags);
}

TEST_F(PeripheryTest, ExplicitRegistrationIsBalanced)
{
    // Adding the component to an active object already registers it, which makes the explicit
    // Register below a duplicate. It is listed under its own class and its parent class.
    Ref<RegisteredProbeChild> probe = Make("probe")->AddComponent<RegisteredProbeChild>();
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetCount<RegisteredProbeChild>(), 1);
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetCount<RegisteredProbe>(), 1) << "its parent class too";
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetCount<Ostrevan::RegisteredComponent>(), 0) << "not the root";
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetAll<RegisteredProbe>()->Length(), 1);
    m_Log.Clear();
    // The duplicate is refused with a warning and leaves the count alone, so a single Unregister
    // is enough to take the component out of both lists.
    probe->Register();
    EXPECT_EQ(Logged(LogType::Warning), 1);
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetCount<RegisteredProbe>(), 1) << "listed once";
    probe->Unregister();
    probe->Unregister();
    EXPECT_EQ(Logged(LogType::Warning), 1) << "a second Unregister is silent";
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetCount<RegisteredProbe>(), 0);
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetAll<RegisteredProbeChild>()->Length(), 0);

    // A component on an inactive object has not been registered at all. Unregistering it is
    // reported, unlike a repeated Unregister, which is silent because the component had been
    // registered once.
    Ref<QuarnEngine::GameObject> idle = Make("idle", {}, false);
    Ref<RegisteredProbe> never = idle->AddComponent<RegisteredProbe>();
    m_Log.Clear();
    never->Unregister();
    EXPECT_EQ(CountLogged("idle is not registered (registered false, unregistered false)"), 1);
    probe->Register(); // balanced again for its tear-down
}

TEST_F(PeripheryTest, TwoGuardedObjectsOfOneNameLeaveOne)
{
    Ref<QuarnEngine::GameObject> first = Make("Keeper");
    first->AddComponent<Ostrevan::UniqueNameGuard>();
    Ref<QuarnEngine::GameObject> other = Make("Other");
    other->AddComponent<Ostrevan::UniqueNameGuard>();
    Ref<QuarnEngine::GameObject> second = Make("Keeper");
    // The child goes in before the guard: the guard acts inside AddComponent, and afterwards there
    // is no object left to attach anything to.
    Make("child", second);
    second->AddComponent<Ostrevan::UniqueNameGuard>();
    // The cast asks whether the engine object is still alive. The variable second keeps its
    // reference after the removal, yet converts to false.
    EXPECT_TRUE(static_cast<bool>(first));
    EXPECT_TRUE(static_cast<bool>(other)) << "other names are left alone";
    EXPECT_FALSE(static_cast<bool>(second)) << "the newcomer removed itself at once";
}

namespace
{
std::vector<std::string> s_Opened;
// The string is built from pointer and length, so the recorder does not depend on a terminating
// zero. The context pointer is unused and registered as null.
void RecordUrl(const char* url, size_t length, void*)
{
    s_Opened.emplace_back(url, length);
}
} // namespace

TEST_F(PeripheryTest, StoreLinksOpenPrefixAndIdentifier)
{
    using Ostrevan::StoreKind;
    using Ostrevan::StoreLink;
    using Ostrevan::StorePage;
    s_Opened.clear();
    SetOpenURLListener(&RecordUrl, nullptr);
    // Prefixes are static and shared by all links. They are cleared here and at the end, so that
    // no other test sees them.
    StoreLink::ClearPrefixes();
    // One kind can have two prefixes on the same page, told apart by the flag. Below,
    // "com.example.game" goes out with "bundle:" and "12345" with "item:".
    StoreLink::SetPrefix(StorePage::Store, StoreKind::Store5, false, Text("bundle:"));
    StoreLink::SetPrefix(StorePage::Store, StoreKind::Store5, true, Text("item:"));
    StoreLink::SetPrefix(StorePage::Store, StoreKind::Store0, false, Text("app:"));
    Ref<StoreLink> link = Make("store")->AddComponent<StoreLink>();
    // Identifiers are trimmed before use. This one becomes empty and opens nothing although its
    // kind has a prefix, while the next loses its outer spaces.
    link->storeId0 = Text("   ");
    link->storeId5 = Text(" com.example.game ");

    m_Log.Clear();
    link->OpenStorePage(StoreKind::Store0);
    EXPECT_TRUE(s_Opened.empty()) << "an id of spaces opens nothing";
    link->OpenStorePage(StoreKind::Store5);
    StoreLink::OpenStoreUrl(StoreKind::Store5, Text("12345"));
    // The kinds run from 0 to 7, one for each identifier field, so 8 is the first value outside
    // the range. It is logged and opens nothing.
    StoreLink::OpenStoreUrl(static_cast<StoreKind>(8), Text("x"));
    // The alternate page has its own prefixes. None was set, and the store page's prefix for the
    // same kind is not used in its place.
    StoreLink::OpenAlternateUrl(StoreKind::Store5, Text("12345"));
    // Five calls, two URLs in call order: the blank identifier, the unknown kind and the missing
    // prefix each drop out without disturbing the others.
    EXPECT_EQ(s_Opened, (std::vector<std::string>{"bundle:com.example.game", "item:12345"}));
    EXPECT_EQ(CountLogged("unknown store kind"), 1) << "kind 8";
    EXPECT_EQ(CountLogged("no URL prefix is set for store kind 5"), 1) << "an unset prefix";
    // An unknown kind returns a null reference, but a known kind whose field is null throws.
    EXPECT_FALSE(link->GetStoreId(static_cast<StoreKind>(8)));
    link->storeId1 = Ref<System::String>();
    EXPECT_THROW(link->GetStoreId(StoreKind::Store1), ScriptRuntime::ManagedException);

    // The static call takes no kind, so it depends on the link present in the scene and on that
    // link's storeKind field.
    link->storeKind = StoreKind::Store5;
    s_Opened.clear();
    StoreLink::OpenStorePage();
    EXPECT_EQ(s_Opened, (std::vector<std::string>{"bundle:com.example.game"})) << "the scene's instance";
    SetOpenURLListener(nullptr, nullptr);
    StoreLink::ClearPrefixes();
}

TEST_F(PeripheryTest, ARegistryRootOfItsOwnListsTheLevelsBelowIt)
{
    // The grandchild is listed under its own class and the class above it. Counting stops at
    // RootedProbe, which acts as the root here just as RegisteredComponent does for other types.
    Ref<RootedProbeGrandchild> probe = Make("grandchild")->AddComponent<RootedProbeGrandchild>();
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetCount<RootedProbeGrandchild>(), 1);
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetCount<RootedProbeChild>(), 1);
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetCount<RootedProbe>(), 0) << "the root itself lists nothing";
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetCount<Ostrevan::RegisteredComponent>(), 0);
    // Destroying the object unregisters the component at once, without an explicit call, and the
    // empty log shows that neither step raised a warning.
    QuarnEngine::Object::DestroyImmediate(probe->get_gameObject());
    EXPECT_EQ(Ostrevan::RegisteredComponent::GetCount<RootedProbeChild>(), 0);
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(PeripheryTest, RemovalGoesInRequirementOrderAndStopsAtACycle)
{
    using ComponentList = Ostrevan::ComponentRemoval::ComponentList;
    // With nothing to remove the call succeeds; false is kept for components that remain.
    EXPECT_TRUE(Ostrevan::ComponentRemoval::DestroyInOrder(ScriptRuntime::New<ComponentList>()));

    Ref<QuarnEngine::GameObject> holder = Make("holder");
    Ref<RequiringPart> requiring = holder->AddComponent<RequiringPart>();
    Ref<RequiredPart> required = holder->GetComponent<RequiredPart>();
    ASSERT_TRUE(required) << "added with the one requiring it";
    auto list = ScriptRuntime::New<ComponentList>();
    // Listed in the wrong order on purpose. The required part can't go while the other still needs
    // it, so the routine has to work out the order itself and not follow the list.
    list->Add(required);
    list->Add(requiring);
    m_Log.Clear();
    EXPECT_TRUE(Ostrevan::ComponentRemoval::DestroyInOrder(list));
    // Destroyed components are taken out of the caller's list, which is why the same list can be
    // filled again for the second half.
    EXPECT_EQ(list->Count(), 0);
    EXPECT_FALSE(static_cast<bool>(holder->GetComponent<RequiringPart>()));
    EXPECT_FALSE(static_cast<bool>(holder->GetComponent<RequiredPart>()));
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "the engine refused nothing";

    Ref<QuarnEngine::GameObject> ring = Make("ring");
    // Adding the first part brings the second with it. Each requires the other, so neither can
    // ever be the one to go first.
    ring->AddComponent<CycleFirst>();
    Ref<RequiredPart> loose = ring->AddComponent<RequiredPart>();
    list->Add(ring->GetComponent<CycleFirst>());
    list->Add(ring->GetComponent<CycleSecond>());
    // The free component comes last, behind the two blocked ones, to show that the routine goes on
    // past entries it can't remove. The list then shrinks from three to two and the result is
    // false.
    list->Add(loose);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_FALSE(Ostrevan::ComponentRemoval::DestroyInOrder(list));
    EXPECT_EQ(list->Count(), 2) << "the cycle's two stay listed";
    EXPECT_FALSE(static_cast<bool>(loose)) << "what could go went";
    EXPECT_TRUE(static_cast<bool>(ring->GetComponent<CycleFirst>()));
}

TEST_F(PeripheryTest, SetMaterialReplacesOneSlotAndKeepsTheOthers)
{
    ::MeshRenderer* native = ::Object::Produce<::MeshRenderer>();
    native->Reset();
    Keep(native);
    Ref<QuarnEngine::MeshRenderer> renderer = WrapperOf<QuarnEngine::MeshRenderer>(native);
    Ref<System::Array<QuarnEngine::Material>> slots = System::Array<QuarnEngine::Material>::New(3);
    // The names are 'A' + i, so slots 0 to 2 hold "A", "B" and "C" and can be recognised by their
    // first letter later.
    for (int32_t i = 0; i < 3; ++i)
    {
        ::Material* made = ::Material::CreateMaterial(std::string(1, static_cast<char>('A' + i)).c_str());
        Keep(made);
        (*slots)[i] = WrapperOf<QuarnEngine::Material>(made);
    }
    renderer->set_sharedMaterials(slots);
    ::Material* replacement = ::Material::CreateMaterial("Z");
    Keep(replacement);
    Ostrevan::RendererUtility::SetMaterial(renderer, 1, WrapperOf<QuarnEngine::Material>(replacement));
    Ref<System::Array<QuarnEngine::Material>> now = renderer->get_sharedMaterials();
    ASSERT_EQ(now->Length(), 3);
    for (int32_t i = 0; i < 3; ++i)
        Keep(&GetNativeOfScriptObject<::Material>((*now)[i].Get()));
    // The new material is checked by address: the slot must hold that very object. Its neighbours
    // are checked by the first letter of their names, since the renderer may hand back copies.
    EXPECT_EQ(&GetNativeOfScriptObject<::Material>((*now)[1].Get()), replacement);
    EXPECT_EQ((*now)[0]->get_name()->ToUtf8().substr(0, 1), "A") << "the renderer's own copy of the first";
    EXPECT_EQ((*now)[2]->get_name()->ToUtf8().substr(0, 1), "C");
    // Three slots make 3 the first invalid index. It must raise the exception, not lengthen the
    // array, and the count read afterwards confirms that the renderer kept its slots.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { Ostrevan::RendererUtility::SetMaterial(renderer, 3, {}); }).className,
              "IndexOutOfRangeException");
    EXPECT_EQ(renderer->get_sharedMaterials()->Length(), 3);
}

TEST_F(PeripheryTest, CoroutinesGoByTheCallbacksMethodName)
{
    Ref<CallbackRoutineHost> host = Make("host")->AddComponent<CallbackRoutineHost>();
    // The callback is built from a reflected method, not from a lambda, because the coroutine is
    // started and stopped by the method's name.
    Ref<System::Reflection::MethodInfo> method =
        Ostrevan::ReflectionBridge::GetMethod(ScriptRuntime::TypeOf<CallbackRoutineHost>(), Text("Ticking"));
    ASSERT_TRUE(method);
    using Callback = System::Func<Ref<System::Collections::IEnumerator>(Ref<System::Object>)>;
    Ref<System::Delegate> callback =
        Ostrevan::ReflectionBridge::CreateDelegate(ScriptRuntime::TypeOf<Callback>(), host, method, true);
    ASSERT_TRUE(callback);
    Ostrevan::ComponentExtensions::StartCoroutine(host, callback, Text("on"));
    EXPECT_EQ(host->m_Ticks, 1) << "its first step runs at once, with the argument";
    RunFrame();
    EXPECT_EQ(host->m_Ticks, 2);
    // Stopping needs no handle from the start call; the same callback leads to the same name. The
    // frame run afterwards would raise the count to 3 if the routine were still alive.
    Ostrevan::ComponentExtensions::StopCoroutine(host, callback);
    RunFrame();
    EXPECT_EQ(host->m_Ticks, 2) << "stopped by the same name";

    // A delegate made from a lambda carries no method to take a name from, so starting it throws.
    // The null it would return plays no part in that.
    Ref<Callback> lambda =
        Callback::FromLambda([](Ref<System::Object>) { return Ref<System::Collections::IEnumerator>(); });
    EXPECT_THROW(Ostrevan::ComponentExtensions::StartCoroutine(host, lambda, {}), ScriptRuntime::ManagedException)
        << "no method record, no name";
    EXPECT_THROW(Ostrevan::ComponentExtensions::StopCoroutine({}, callback), ScriptRuntime::ManagedException);
}
} // namespace StandardScriptsTests
