/*
 * Checks the registry that turns class registrations into numbered type records, where a class and
 * its descendants fill one unbroken range of indices. The fixture tests build a private
 * TypeManager over their own records: they register, call InitializeTypes and then query, since
 * indices and spans do not exist before that call. The plain tests read the process's registry and
 * depend on the test environment having registered and numbered the classes beforehand. Attribute
 * kinds and the callback log are shared beyond a single fixture, so tests using them have to mind
 * what was asked for or logged earlier.
 */
#include "Runtime/BaseClasses/TypeManager.h"

#include "Runtime/BaseClasses/MessageParameterTypes.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeAttributeKind.h"
#include "Runtime/BaseClasses/Tests/TestObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TypeManagerTests
{
// Attribute kinds of the private registries below; the process's classes never name them.
struct LocalLinkedAttribute
{
    static constexpr const char* kAttributeKindName = "LocalLinked";
    int32_t value;
};
struct LocalUnlinkedAttribute  // never asked for: stays out of the list of kinds
{
    static constexpr const char* kAttributeKindName = "LocalUnlinked";
    int32_t value;
};
constexpr LocalLinkedAttribute kDogMarker{7};
constexpr LocalUnlinkedAttribute kCatMarker{8};
// Type records refer to these tables and the markers inside them by address, so both have static
// storage.
constexpr TypeAttributeEntry kDogAttributes[] = {MakeTypeAttribute(kDogMarker)};
constexpr TypeAttributeEntry kCatAttributes[] = {MakeTypeAttribute(kCatMarker)};

// The callbacks are plain functions without a context argument, so they report to a log at
// namespace scope. A test clears it before use.
std::vector<std::string> s_CallbackLog;
void InitRoot() { s_CallbackLog.push_back("init 0"); }
void InitDog() { s_CallbackLog.push_back("init 11"); }
void PostInitDog() { s_CallbackLog.push_back("post 11"); }
void CleanupRoot() { s_CallbackLog.push_back("cleanup 0"); }
void CleanupRock() { s_CallbackLog.push_back("cleanup 20"); }

// A private registry over its own static records (the process's registry stays untouched):
//   Root(0, abstract) -> Animal(10, abstract) -> Dog(11) -> Puppy(13)
//                                             -> Cat(12)
//                     -> Rock(20)
//   pseudo-type 100000 "int"; Ghost(30) stripped.
class TypeManagerFixture : public testing::Test
{
protected:
    // Registers a class without callbacks or attributes; tests that need those fill in a
    // TypeRegistration themselves. The record is the target that the manager writes to, and base
    // is taken by address.
    void Register(TypeRecord& record, const char* name, int32_t classID, const TypeRecord* base, bool isAbstract = false)
    {
        TypeRegistration registration;
        registration.baseType = base;
        registration.name = name;
        registration.moduleName = "Test";
        registration.classID = classID;
        registration.instanceSize = 16;
        registration.isAbstract = isAbstract;
        registration.target = &record;
        m_Manager.RegisterNativeType(registration);
    }

    void BuildTree()
    {
        Register(m_Root, "Root", 0, nullptr, true);
        // Registered out of tree order on purpose: numbering depends on the tree only.
        Register(m_Puppy, "Puppy", 13, &m_Dog);
        Register(m_Rock, "Rock", 20, &m_Root);
        // Puppy has already named m_Dog as its base, and Animal follows after both of its
        // children. Registration therefore has to accept a base whose record is not filled in yet;
        // the tree is worked out in InitializeTypes.
        Register(m_Dog, "Dog", 11, &m_Animal);
        Register(m_Cat, "Cat", 12, &m_Animal);
        Register(m_Animal, "Animal", 10, &m_Root, true);
        // A pseudo-type has no base, so it forms a tree of its own, numbered after the classes
        // under Root.
        m_Manager.RegisterMessageParameterType(100000, &m_Int, "int", "");
        TypeRegistration stripped;
        stripped.baseType = &m_Root;
        stripped.name = "Ghost";
        stripped.classID = 30;
        stripped.instanceSize = 16;
        // A stripped class can still be found by its ID, but it gets no index, is not found by
        // name and derives from nothing.
        stripped.isStripped = true;
        stripped.target = &m_Ghost;
        m_Manager.RegisterNativeType(stripped);
    }

    TypeManager m_Manager{kMemTest};
    // The manager hands out the addresses of these records, so the tests can compare pointers.
    // Each test gets a new fixture and with it unnumbered records.
    TypeRecord m_Root, m_Animal, m_Dog, m_Cat, m_Puppy, m_Rock, m_Int, m_Ghost;
};

TEST_F(TypeManagerFixture, DerivationIsOneRangeTestWhenTypesAreInitialized)
{
    BuildTree();
    m_Manager.InitializeTypes();

    struct Case
    {
        const TypeRecord* type;
        const TypeRecord* base;
        bool derived;
    };
    // After numbering, Animal covers indices 1 to 4, Dog 3 to 4, Puppy is 4 and Rock is 5. Puppy
    // derives from Dog because 4 lies within 3 to 4; Rock does not derive from Animal because 5
    // lies past 4. The int type at 6 is outside Root's range of 0 to 5.
    const Case cases[] = {
        {&m_Root, &m_Root, true},    {&m_Animal, &m_Root, true},  {&m_Puppy, &m_Root, true},
        {&m_Puppy, &m_Animal, true}, {&m_Puppy, &m_Dog, true},    {&m_Puppy, &m_Puppy, true},
        {&m_Dog, &m_Puppy, false},   {&m_Cat, &m_Dog, false},     {&m_Dog, &m_Cat, false},
        {&m_Root, &m_Animal, false}, {&m_Rock, &m_Animal, false}, {&m_Animal, &m_Rock, false},
        {&m_Int, &m_Int, true},      {&m_Int, &m_Root, false},    {&m_Root, &m_Int, false},
        {&m_Ghost, &m_Root, false},  // stripped: no index, derives from nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type->name << " from " << c.base->name);
        EXPECT_EQ(IsDerivedFrom(c.type, c.base), c.derived);
    }
}

TEST_F(TypeManagerFixture, SubtreesOccupyContiguousIndicesWhenTypesAreInitialized)
{
    BuildTree();
    m_Manager.InitializeTypes();

    // Root's tree first, children by name: Root, Animal, Cat, Dog, Puppy, Rock; then the pseudo-type.
    const TypeRecord* expectedOrder[] = {&m_Root, &m_Animal, &m_Cat, &m_Dog, &m_Puppy, &m_Rock, &m_Int};
    // A span counts the type itself and all its descendants: Dog has 2 with Puppy, Animal 4 with
    // Cat, Dog and Puppy, and Root 6.
    const uint32_t expectedSpans[] = {6, 4, 1, 2, 1, 1, 1};
    // Eight records were registered, but the stripped Ghost is not counted.
    ASSERT_EQ(m_Manager.GetRuntimeTypes().count, 7u);
    for (uint32_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(testing::Message() << "index " << i);
        EXPECT_EQ(m_Manager.GetTypeByIndex(i), expectedOrder[i]);
        EXPECT_EQ(expectedOrder[i]->typeIndex, i);
        EXPECT_EQ(expectedOrder[i]->typeSpan, expectedSpans[i]);
    }
    EXPECT_EQ(m_Ghost.typeIndex, kUndefinedTypeIndex);
    // One past the last index gives null.
    EXPECT_EQ(m_Manager.GetTypeByIndex(7), nullptr);
}

TEST_F(TypeManagerFixture, SiblingsAreNumberedByNameWhenRegisteredInReverseOrder)
{
    // Uses its own records in place of the fixture's tree. Ab has the lower class ID and is
    // registered first, yet Aa gets index 1 because siblings are ordered by name. AbChild takes 3,
    // directly after its parent at 2, before any later sibling could follow.
    TypeRecord root, ab, aa, abChild;
    Register(root, "Root", 0, nullptr, true);
    Register(ab, "Ab", 1, &root);
    Register(aa, "Aa", 2, &root);
    Register(abChild, "AbChild", 3, &ab);
    m_Manager.InitializeTypes();

    EXPECT_EQ(aa.typeIndex, 1u);
    EXPECT_EQ(ab.typeIndex, 2u);
    EXPECT_EQ(abChild.typeIndex, 3u);
    EXPECT_TRUE(IsDerivedFrom(&abChild, &ab));
    EXPECT_FALSE(IsDerivedFrom(&abChild, &aa));
}

TEST_F(TypeManagerFixture, LookupsFindRegisteredTypesWhenGivenIDOrName)
{
    BuildTree();
    m_Manager.InitializeTypes();

    EXPECT_EQ(m_Manager.FindTypeByClassID(11), &m_Dog);
    EXPECT_EQ(m_Manager.FindTypeByClassID(100000), &m_Int);
    EXPECT_EQ(m_Manager.FindTypeByClassID(30), &m_Ghost);  // stripped classes keep their ID entry
    EXPECT_EQ(m_Manager.FindTypeByClassID(99), nullptr);

    struct Case
    {
        const char* name;
        bool caseInsensitive;
        const TypeRecord* expected;
    };
    // "Do" and "Dogs" make sure that the whole name is compared and not just a common beginning.
    // Ghost is missed in both modes although its ID is still known.
    const Case cases[] = {
        {"Dog", false, &m_Dog},  {"dog", false, nullptr}, {"dOG", true, &m_Dog},   {"int", false, &m_Int},
        {"Ghost", false, nullptr}, {"Ghost", true, nullptr}, {"Do", true, nullptr}, {"Dogs", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "'" << c.name << "' caseInsensitive=" << c.caseInsensitive);
        EXPECT_EQ(m_Manager.FindTypeByName(c.name, c.caseInsensitive), c.expected);
    }
}

TEST_F(TypeManagerFixture, RegistrationCopiesTheDescriptionWhenRegistered)
{
    BuildTree();
    EXPECT_STREQ(m_Dog.name, "Dog");
    EXPECT_STREQ(m_Dog.moduleName, "Test");
    EXPECT_EQ(m_Dog.baseType, &m_Animal);
    EXPECT_EQ(m_Dog.classID, 11);
    EXPECT_EQ(m_Dog.typeIndex, kUndefinedTypeIndex);  // numbered only by InitializeTypes
    EXPECT_STREQ(m_Int.moduleName, "undefined");
    // Size 0 marks a registered type without instances, as opposed to the -1 of a record that was
    // never registered.
    EXPECT_EQ(m_Int.instanceSize, 0);
    EXPECT_EQ(m_Int.baseType, nullptr);
    EXPECT_EQ(m_Int.createFunction, nullptr);

    TypeRecord never;  // a record no class registers keeps the unregistered values
    EXPECT_STREQ(never.name, "[UNREGISTERED]");
    EXPECT_EQ(never.classID, -1);
    EXPECT_EQ(never.instanceSize, -1);
    // The literal pins the value of the undefined index. It is far above the indices handed out
    // here, so an unnumbered type falls outside ranges such as Root's 0 to 5.
    EXPECT_EQ(never.typeIndex, 0x80000000u);
}

// Placeholders are kept per class ID, so callers may hold on to the pointer and compare it. They
// can be asked for without any registration or numbering, as here.
TEST_F(TypeManagerFixture, PlaceholderIsCreatedOnceWhenClassIDIsUnknown)
{
    const TypeRecord* first = m_Manager.GetOrCreatePlaceholderType(12345);
    const TypeRecord* second = m_Manager.GetOrCreatePlaceholderType(12345);
    const TypeRecord* other = m_Manager.GetOrCreatePlaceholderType(12346);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    EXPECT_STREQ(first->name, "[UNREGISTERED]");
    EXPECT_STREQ(first->moduleName, "undefined");
    // The requested ID is the one field that differs from a never registered record; name, size
    // and index keep their unregistered values.
    EXPECT_EQ(first->classID, 12345);
    EXPECT_EQ(first->instanceSize, -1);
    EXPECT_EQ(first->typeIndex, kUndefinedTypeIndex);
    EXPECT_EQ(first->createFunction, nullptr);
    EXPECT_EQ(m_Manager.FindTypeByClassID(12345), nullptr);  // placeholders are not registrations
}

TEST_F(TypeManagerFixture, PlaceholderIsSharedWhenThreadsRaceForIt)
{
    constexpr int kThreads = 4;
    // Each thread writes just its own element, so the array needs no lock. It is read after the
    // joins, which make those writes visible here.
    const TypeRecord* results[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, &results, t] { results[t] = m_Manager.GetOrCreatePlaceholderType(777); });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(results[t], results[0]);
    // A request after the race has to find the record the threads agreed on, not make another.
    EXPECT_EQ(m_Manager.GetOrCreatePlaceholderType(777), results[0]);
}

TEST_F(TypeManagerFixture, FindAllDerivedTypesListsTheRangeWhenAskedForConcreteOrAll)
{
    BuildTree();
    m_Manager.InitializeTypes();

    dynamic_array<const TypeRecord*> all(kMemTest);
    // The last argument selects concrete classes only. With false the abstract Animal itself heads
    // the list, and the rest follows in index order.
    m_Manager.FindAllDerivedTypes(&m_Animal, all, false);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], &m_Animal);
    EXPECT_EQ(all[1], &m_Cat);
    EXPECT_EQ(all[2], &m_Dog);
    EXPECT_EQ(all[3], &m_Puppy);

    dynamic_array<const TypeRecord*> concrete(kMemTest);
    m_Manager.FindAllDerivedTypes(&m_Animal, concrete, true);
    // Animal drops out as abstract, which leaves three of the four; the order stays the same.
    ASSERT_EQ(concrete.size(), 3u);
    EXPECT_EQ(concrete[0], &m_Cat);
    EXPECT_EQ(concrete[1], &m_Dog);
    EXPECT_EQ(concrete[2], &m_Puppy);

    dynamic_array<const TypeRecord*> leaf(kMemTest);
    m_Manager.FindAllDerivedTypes(&m_Rock, leaf, true);
    // The range includes the type asked about, so a leaf lists itself.
    ASSERT_EQ(leaf.size(), 1u);
    EXPECT_EQ(leaf[0], &m_Rock);
}

TEST_F(TypeManagerFixture, CallbacksRunInClassIDOrderWhenCalled)
{
    // The fixture's Register leaves the callbacks unset, so this test brings its own version. Null
    // stands for a phase the class takes no part in.
    auto registerWithCallbacks = [this](TypeRecord& record, const char* name, int32_t classID, const TypeRecord* base,
                                        TypeCallback init, TypeCallback post, TypeCallback cleanup) {
        TypeRegistration registration;
        registration.baseType = base;
        registration.name = name;
        registration.classID = classID;
        registration.instanceSize = 16;
        registration.target = &record;
        registration.initializeCallback = init;
        registration.postInitializeCallback = post;
        registration.cleanupCallback = cleanup;
        m_Manager.RegisterNativeType(registration);
    };
    // Registered in descending ID order: the callback table orders them.
    registerWithCallbacks(m_Rock, "Rock", 20, &m_Root, nullptr, nullptr, &CleanupRock);
    registerWithCallbacks(m_Dog, "Dog", 11, &m_Root, &InitDog, &PostInitDog, nullptr);
    registerWithCallbacks(m_Root, "Root", 0, nullptr, &InitRoot, nullptr, &CleanupRoot);
    // A class without callbacks has to pass through all three phases without leaving a trace in
    // the log.
    registerWithCallbacks(m_Cat, "Cat", 12, &m_Root, nullptr, nullptr, nullptr);

    // The log outlives the test, so entries from an earlier run in the same process would break
    // the comparison.
    s_CallbackLog.clear();
    m_Manager.CallInitializeCallbacks();
    m_Manager.CallPostInitializeCallbacks();
    m_Manager.CallCleanupCallbacks();
    // Both initialize phases go up by class ID and cleanup goes down, so Rock at 20 is cleaned up
    // before its base Root at 0.
    const std::vector<std::string> expected = {"init 0", "init 11", "post 11", "cleanup 20", "cleanup 0"};
    EXPECT_EQ(s_CallbackLog, expected);
}

TEST_F(TypeManagerFixture, AttributeSetsMarkCarriersWhenTheKindIsLinked)
{
    // Asking for the kind links it. This happens before InitializeTypes, so the numbering pass has
    // to mark the carriers; a later test covers the opposite order.
    TypeAttributeKind& linked = TypeAttributeKind::Get<LocalLinkedAttribute>();
    Register(m_Root, "Root", 0, nullptr, true);
    Register(m_Animal, "Animal", 10, &m_Root, true);
    TypeRegistration dog;
    dog.baseType = &m_Animal;
    dog.name = "Dog";
    dog.classID = 11;
    dog.instanceSize = 16;
    dog.attributeList = kDogAttributes;
    dog.attributeCount = 1;
    dog.target = &m_Dog;
    m_Manager.RegisterNativeType(dog);
    // Starts from Dog's registration and keeps its base, size and attribute count. Name, ID,
    // attribute list and target have to be replaced, or Cat would clash with Dog or overwrite its
    // record.
    TypeRegistration cat = dog;
    cat.name = "Cat";
    cat.classID = 12;
    cat.attributeList = kCatAttributes;
    cat.target = &m_Cat;
    m_Manager.RegisterNativeType(cat);
    m_Manager.InitializeTypes();

    EXPECT_EQ(m_Dog.attributeList[0].kind, linked.GetKindRecord());
    // The entry points at the marker itself and holds no copy.
    EXPECT_EQ(m_Dog.attributeList[0].value, &kDogMarker);
    EXPECT_TRUE(linked.HasTypeIndex(m_Dog.typeIndex));
    // Cat carries an attribute too, but of the kind nobody asked for, so it must not show up in
    // this set.
    EXPECT_FALSE(linked.HasTypeIndex(m_Cat.typeIndex));
    // Marking does not travel up the tree: Dog's attribute leaves its base Animal unmarked.
    EXPECT_FALSE(linked.HasTypeIndex(m_Animal.typeIndex));
    // The undefined index is a valid question and answers false, so callers need not test for
    // unnumbered types first.
    EXPECT_FALSE(linked.HasTypeIndex(kUndefinedTypeIndex));
}

TEST(TypeManager, AttributeKindFirstUsedAfterNumberingStillMarksItsCarriers)
{
    // TestObjectB names this kind; nothing asked for the kind before the environment numbered
    // the classes, so its set is filled when it links.
    const TypeAttributeKind& kind = TypeAttributeKind::Get<TestMarkerAttribute>();
    EXPECT_TRUE(kind.IsLinked());
    EXPECT_STREQ(kind.GetName(), "TestMarker");
    EXPECT_TRUE(kind.HasTypeIndex(TestObjectB::GetTypeStatic()->typeIndex));
    EXPECT_FALSE(kind.HasTypeIndex(TestObjectA::GetTypeStatic()->typeIndex));

    const TypeRecord* b = TestObjectB::GetTypeStatic();
    // Ends the test unless there is exactly one attribute, since element 0 is read next.
    ASSERT_EQ(b->attributeCount, 1u);
    EXPECT_EQ(b->attributeList[0].kind, kind.GetKindRecord());
    // The stored value is untyped; the kind compared on the line above is what justifies this
    // cast. The 42 comes from kMarker in TestObjects.cpp.
    EXPECT_EQ(static_cast<const TestMarkerAttribute*>(b->attributeList[0].value)->value, 42);
}

// Body of the death test, run in the child process. It uses its own manager, so the clash does not
// involve the classes of the process's registry.
void RegisterTwoClassesUnderOneID()
{
    // The console prints to stdout; the death assertion reads the child's stderr.
    std::fflush(stdout);
    // Buffered text was flushed first, so output from before this point still goes to the real
    // stdout and cannot mix with the text being matched.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    TypeManager manager(kMemTest);
    static TypeRecord first, second;
    TypeRegistration registration;
    registration.name = "FirstClass";
    registration.classID = 50;
    registration.target = &first;
    manager.RegisterNativeType(registration);
    // The registration is reused, so class ID 50 carries over. Just the name and the target
    // change, which makes this a second class under the same ID.
    registration.name = "SecondClass";
    registration.target = &second;
    manager.RegisterNativeType(registration);
}

TEST(TypeManagerDeathTest, ConflictingClassIDStopsTheProcessWhenRegistered)
{
    // The pattern is a regular expression, so the literal parentheses and full stops are escaped.
    // The message names the class being registered first and the one that already holds the ID
    // second.
    EXPECT_DEATH(RegisterTwoClassesUnderOneID(),
                 "ClassID 50 \\(SecondClass\\) conflicts with that of another class \\(FirstClass\\)\\. Please "
                 "resolve the conflict\\.");
}

// --- the process's registry, as the test environment set it up ---

TEST(TypeManager, EngineClassesAreNumberedUnderObjectWhenTheRegistryStarts)
{
    TypeManager& manager = GetTypeManager();
    const TypeRecord* object = Object::GetTypeStatic();
    EXPECT_EQ(manager.FindTypeByClassID(0), object);
    EXPECT_STREQ(object->name, "Object");
    EXPECT_STREQ(object->moduleName, "Core");
    EXPECT_TRUE(object->isAbstract);
    // Object is the root of the first tree, so it takes index 0.
    EXPECT_EQ(object->typeIndex, 0u);
    EXPECT_EQ(object->instanceSize, static_cast<int32_t>(sizeof(Object)));

    const TypeRecord* extension = manager.FindTypeByName("EditorExtension");
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->classID, 18);
    EXPECT_TRUE(extension->isAbstract);
    // Abstract classes have no create function; the concrete TestObjectA below does have one.
    EXPECT_EQ(extension->createFunction, nullptr);

    const TypeRecord* child = TestObjectAChild::GetTypeStatic();
    EXPECT_TRUE(child->isSealed);  // declared final
    EXPECT_TRUE(IsDerivedFrom(child, TestObjectA::GetTypeStatic()));
    // Derivation holds across several levels: EditorExtension is three steps above
    // TestObjectAChild.
    EXPECT_TRUE(IsDerivedFrom(child, extension));
    EXPECT_TRUE(IsDerivedFrom(child, object));
    EXPECT_FALSE(IsDerivedFrom(child, TestObjectB::GetTypeStatic()));
    EXPECT_TRUE(TestObjectBase::GetTypeStatic()->isAbstract);
    EXPECT_EQ(TestObjectBase::GetTypeStatic()->createFunction, nullptr);
    EXPECT_NE(TestObjectA::GetTypeStatic()->createFunction, nullptr);
    // Index and record have to lead to each other in both directions.
    EXPECT_EQ(manager.GetTypeByIndex(child->typeIndex), child);
}

TEST(TypeManager, MessageParameterTypesDeriveOnlyFromThemselvesWhenRegistered)
{
    TypeManager& manager = GetTypeManager();
    struct Case
    {
        MessageParameterTypeID id;
        const char* name;
    };
    const Case cases[] = {{MessageParameterTypeID::Int, "int"},
                          {MessageParameterTypeID::Bool, "bool"},
                          {MessageParameterTypeID::Vector3f, "Vector3f"},
                          {MessageParameterTypeID::Void, "void"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TypeRecord* record = GetMessageParameterType(c.id);
        ASSERT_NE(record, nullptr);
        // The enum values double as class IDs, so the same record is reachable through the general
        // lookup.
        EXPECT_EQ(manager.FindTypeByClassID(static_cast<int32_t>(c.id)), record);
        EXPECT_STREQ(record->name, c.name);
        EXPECT_STREQ(record->moduleName, "undefined");
        EXPECT_EQ(record->instanceSize, 0);
        // A span of 1 means the range holds just the type itself, which is why neither direction
        // of the Object checks below can succeed.
        EXPECT_EQ(record->typeSpan, 1u);
        EXPECT_TRUE(IsDerivedFrom(record, record));
        EXPECT_FALSE(IsDerivedFrom(record, Object::GetTypeStatic()));
        EXPECT_FALSE(IsDerivedFrom(Object::GetTypeStatic(), record));
    }
    // An ID outside the known parameter types gives null, not a placeholder.
    EXPECT_EQ(GetMessageParameterType(static_cast<MessageParameterTypeID>(100012)), nullptr);
}

// A count of 2 would mean that the child had registered the inherited callback as well, and 0 that
// the environment never ran the initialize phase.
TEST(TypeManager, ClassInitializeCallbackRanOnceWhenTheEnvironmentStarted)
{
    // TestObjectAChild inherits TestObjectA::InitializeClass; only A's own registration carries it.
    EXPECT_EQ(TestObjectA::s_InitializeCount, 1);
}
} // namespace TypeManagerTests
