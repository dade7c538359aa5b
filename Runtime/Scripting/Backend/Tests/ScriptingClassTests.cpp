/*
 * Checks class lookup and reflection queries against a small set of registered script types:
 * names, parents, interfaces, fields, methods, sizes, attributes and per-class user data. The
 * fixture opens the test assembly and resolves Animal and Dog before each test, and the tests
 * share those pointers. Method searches are judged by invoking whatever was found, because
 * overloads share a name and differ in the number they return. Tests that attach user data to a
 * class set it back to null before they end.
 */
#include "Runtime/Scripting/Backend/ScriptingClass.h"

#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"
#include "Runtime/Scripting/Backend/Tests/BackendTestScripts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ScriptingClassTests
{
using namespace BackendTestScripts;

class ScriptingClassFixture : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        m_Image = ScriptingDomainOpenAssembly(ScriptingGetRootDomain(), "BackendTests.dll");
        // A fatal failure during set-up makes gtest skip the test body, so the tests can use these
        // three pointers without checking them again.
        ASSERT_NE(m_Image, nullptr);
        m_Animal = ScriptingClassFromName(m_Image, "BackendTestScripts", "Animal");
        m_Dog = ScriptingClassFromName(m_Image, "BackendTestScripts", "Dog");
        ASSERT_NE(m_Animal, nullptr);
        ASSERT_NE(m_Dog, nullptr);
    }

    // Which registered overload a found method is, told by calling it on a fresh Dog.
    static int32_t CallWith(ScriptingMethodPtr method, float floatArgument = 5.0f, int32_t intArgument = 5)
    {
        // The same kind of target serves all callers: Dog's own methods, those inherited from
        // Animal, and the static Mixed overload.
        Ref<Dog> dog = ScriptRuntime::New<Dog>();
        // Value arguments are passed by address, so the slot points at the local float or int. For
        // a method without parameters it stays null and the count handed to the invoke is 0.
        void* arguments[1] = {};
        if (ScriptingMethodGetParamCount(method) == 1)
        {
            const char* parameter =
                ScriptingClassGetName(ScriptingTypeGetClass(ScriptingMethodGetParamType(method, 0)));
            if (std::strcmp(parameter, "Single") == 0)
                arguments[0] = &floatArgument;
            else if (std::strcmp(parameter, "Int32") == 0)
                arguments[0] = &intArgument;
        }
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = ScriptingMethodInvoke(method, dog.GetObject(), nullptr, arguments,
                                                          ScriptingMethodGetParamCount(method), &exception, false);
        EXPECT_EQ(exception, nullptr);
        // A null result is turned into -999, which no test expects, so it shows up as a failed
        // comparison instead of an attempt to unbox null.
        return result != nullptr ? ScriptRuntime::Unbox<int32_t>(result) : -999;
    }

    ScriptingImagePtr m_Image = nullptr;
    ScriptingClassPtr m_Animal = nullptr;
    ScriptingClassPtr m_Dog = nullptr;
};

TEST_F(ScriptingClassFixture, ClassIsFoundByNamespaceAndNameWhenRegistered)
{
    EXPECT_STREQ(ScriptingClassGetName(m_Dog), "Dog");
    EXPECT_STREQ(ScriptingClassGetNamespace(m_Dog), "BackendTestScripts");
    EXPECT_STREQ(ScriptingClassGetAssemblyName(m_Dog), "BackendTests");
    EXPECT_EQ(ScriptingClassGetImage(m_Dog), m_Image);
    EXPECT_EQ(ScriptingClassGetParent(m_Dog), m_Animal);

    EXPECT_EQ(ScriptingClassFromName(m_Image, "BackendTestScripts", "Cat"), nullptr);
    // Namespace and name must both match, so the right name in the wrong namespace finds nothing.
    EXPECT_EQ(ScriptingClassFromName(m_Image, "Other", "Dog"), nullptr);
    EXPECT_EQ(ScriptingClassFromName(m_Image, "BackendTestScripts", "dog"), nullptr); // names are case-sensitive
    // A null image finds nothing, even for a class that is registered.
    EXPECT_EQ(ScriptingClassFromName(nullptr, "BackendTestScripts", "Dog"), nullptr);
    EXPECT_NE(ScriptingClassFromName(ScriptingGetCorlib(), "System", "String"), nullptr);
}

TEST_F(ScriptingClassFixture, FieldIsFoundWhenAskedOnItsDeclaringClass)
{
    ScriptingFieldPtr legs = ScriptingClassGetFieldByName(m_Animal, "m_Legs");
    ASSERT_NE(legs, nullptr);
    EXPECT_STREQ(ScriptingFieldGetName(legs), "m_Legs");
    EXPECT_EQ(ScriptingFieldGetParent(legs), m_Animal);
    // The reported offset must equal the native member's own offset, otherwise code that reads a
    // field through the offset would land on the wrong bytes.
    EXPECT_EQ(ScriptingFieldGetOffset(legs),
              static_cast<int32_t>(ScriptRuntime::Detail::MemberOffset(&Animal::m_Legs)));
    // Dog derives from Animal, yet the lookup does not walk up to the parent: an inherited field
    // has to be asked for on the class that declares it.
    EXPECT_EQ(ScriptingClassGetFieldByName(m_Dog, "m_Legs"), nullptr);
    EXPECT_EQ(ScriptingClassGetFieldByName(m_Dog, "missing"), nullptr);

    dynamic_array<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(m_Dog, fields);
    // The list holds just Dog's own fields in a fixed order, so the inherited m_Legs is not
    // counted.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_STREQ(ScriptingFieldGetName(fields[0]), "m_Name");
    EXPECT_STREQ(ScriptingFieldGetName(fields[1]), "m_Home");
}

TEST_F(ScriptingClassFixture, InterfacesCountWhenTestingSubclassesButNotParents)
{
    ScriptingClassPtr greeter = ScriptingClassFromName(m_Image, "BackendTestScripts", "IGreeter");
    ASSERT_NE(greeter, nullptr);
    EXPECT_TRUE(ScriptingClassIsInterface(greeter));
    // The subclass test takes interfaces into account, while the parent test follows the base
    // class chain alone. The same pair of classes therefore gives true here and false on the next
    // line.
    EXPECT_TRUE(ScriptingClassIsSubclassOf(m_Dog, greeter));
    EXPECT_FALSE(ScriptingClassHasParent(m_Dog, greeter));
    EXPECT_TRUE(ScriptingClassHasParent(m_Dog, m_Animal));
    // A class counts as its own parent, so a caller that wants a strict ancestor must also compare
    // the two pointers.
    EXPECT_TRUE(ScriptingClassHasParent(m_Dog, m_Dog));
    EXPECT_FALSE(ScriptingClassHasParent(m_Animal, m_Dog));
    EXPECT_FALSE(ScriptingClassIsSubclassOf(m_Animal, greeter));
}

TEST_F(ScriptingClassFixture, KindIsToldWhenQueryingValueTypesEnumsAndClasses)
{
    ScriptingClassPtr point = ScriptingClassFromName(m_Image, "BackendTestScripts", "Point");
    ScriptingClassPtr colour = ScriptingClassFromName(m_Image, "BackendTestScripts", "Colour");
    ASSERT_NE(point, nullptr);
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(ScriptingClassIsValueType(point));
    EXPECT_TRUE(ScriptingClassIsBlittable(point));
    EXPECT_FALSE(ScriptingClassIsEnum(point));
    EXPECT_TRUE(ScriptingClassIsEnum(colour));
    // An enum reports the type that stores its values, and that type leads back to the very class
    // pointer the core library lookup gives for Int32.
    EXPECT_EQ(ScriptingTypeGetClass(ScriptingClassGetEnumBaseType(colour)),
              ScriptingClassFromName(ScriptingGetCorlib(), "System", "Int32"));
    EXPECT_FALSE(ScriptingClassIsValueType(m_Dog));
    EXPECT_FALSE(ScriptingClassIsGeneric(m_Dog));
    EXPECT_FALSE(ScriptingClassIsInflated(m_Dog));
    // The instance size is 16 bytes more than the bare value, while the array element size is the
    // value alone. A struct of 12 bytes, for example, would give 28 here and 12 as an element.
    // Mixing the two up would break any address computed into an array.
    EXPECT_EQ(ScriptingClassGetInstanceSize(point), static_cast<int32_t>(sizeof(Point)) + 16);
    EXPECT_EQ(ScriptingClassGetArrayElementSize(point), static_cast<int32_t>(sizeof(Point)));
    // Elements of a class type are references, so a slot takes 8 bytes however large a Dog is.
    EXPECT_EQ(ScriptingClassGetArrayElementSize(m_Dog), 8);
    EXPECT_EQ(ScriptingSystemTypeGetInstanceDataSize(ScriptingClassGetSystemType(point)),
              static_cast<int32_t>(sizeof(Point)));
}

TEST_F(ScriptingClassFixture, SystemTypeGivesItsClassWhenConvertedBack)
{
    ScriptingSystemTypePtr type = ScriptingClassGetSystemType(m_Dog);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(ScriptingClassFromSystemType(type), m_Dog);
    // Null passes through both conversions as null, so a failed lookup can be handed on and
    // checked once at the end.
    EXPECT_EQ(ScriptingClassGetSystemType(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassFromSystemType(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassFromType(ScriptingClassGetType(m_Dog)), m_Dog);

    ScriptingClassPtr array = ScriptingClassGetArrayClass(m_Dog, 1);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ScriptingClassGetElementSize(array), 8);
    EXPECT_EQ(ScriptingTypeGetClass(ScriptingClassGetType(array)), m_Dog); // the element class
    char* name = ScriptingTypeGetName(ScriptingClassGetType(array));
    EXPECT_STREQ(name, "BackendTestScripts.Dog[]");
    // The name arrives in a buffer the caller has to give back, and it may be freed only after the
    // comparison has read it.
    ScriptingFree(name);
    EXPECT_EQ(ScriptingTypeGetAssemblyQualifiedName(ScriptingClassGetType(m_Dog)), "BackendTestScripts.Dog, BackendTests");
}

TEST_F(ScriptingClassFixture, UserDataIsReadBackWhenReadThroughTheReportedOffset)
{
    int marker = 0;
    ScriptingInitializeClassUserDataOffset();
    ScriptingClassSetUserData(m_Animal, &marker);
    EXPECT_EQ(ScriptingClassGetUserData(m_Animal), &marker);
    // User data is not inherited: what is set on Animal must not show up on Dog, which derives
    // from it.
    EXPECT_EQ(ScriptingClassGetUserData(m_Dog), nullptr);
    // The marker is a local variable, so the class must not keep its address once the test
    // returns.
    ScriptingClassSetUserData(m_Animal, nullptr);
}

// The per-call reads go through the type object's class pointer at its own reported offset, or answer
// the thread's last type: each must see the class's current user data (set, replaced, cleared), never
// another class's.
TEST_F(ScriptingClassFixture, UserDataIsReadThroughATypeObjectWhenItChanges)
{
    // Pairs a label for failure messages with a read function, so both ways of reading go through
    // exactly the same steps.
    struct Reader
    {
        const char* name;
        void* (*read)(ScriptingSystemTypePtr);
    };
    const Reader readers[] = {
        {"read through the type", &ScriptingSystemTypeGetClassUserData},
        {"the thread's last answer", &ScriptingSystemTypeGetClassUserDataRemembered},
    };
    for (const Reader& reader : readers)
    {
        SCOPED_TRACE(reader.name);
        int first = 0;
        int second = 0;
        ScriptingSystemTypePtr animalType = ScriptingClassGetSystemType(m_Animal);
        ScriptingSystemTypePtr dogType = ScriptingClassGetSystemType(m_Dog);
        ASSERT_NE(animalType, nullptr);
        ASSERT_NE(dogType, nullptr);
        ScriptingClassSetUserData(m_Animal, &first);
        EXPECT_EQ(reader.read(animalType), &first);
        // The second read repeats the type just asked for, which is the case where a remembered
        // answer can be used. It must agree with the first.
        EXPECT_EQ(reader.read(animalType), &first);
        // A change of type must not reuse the last answer. Dog has no data yet, so getting &first
        // here would mean that Animal's pointer leaked through.
        EXPECT_EQ(reader.read(dogType), nullptr);
        ScriptingClassSetUserData(m_Animal, &second);
        EXPECT_EQ(reader.read(animalType), &second);
        ScriptingClassSetUserData(m_Dog, &first);
        EXPECT_EQ(reader.read(dogType), &first);
        // Both classes now hold data, so going from Dog back to Animal must give &second and not
        // the &first that was just read for Dog.
        EXPECT_EQ(reader.read(animalType), &second);
        ScriptingClassSetUserData(m_Dog, nullptr);
        // The two locals end with this pass of the loop, so both classes are cleared before their
        // addresses become invalid.
        ScriptingClassSetUserData(m_Animal, nullptr);
        // Animal was also the last type read before the clearing. A reader that had kept the value
        // itself would still answer &second, so this shows that the current value is fetched.
        EXPECT_EQ(reader.read(animalType), nullptr);
        EXPECT_EQ(reader.read(nullptr), nullptr);
    }
}

TEST_F(ScriptingClassFixture, NestedClassIsListedWhenAskingItsEnclosingClass)
{
    ScriptingClassPtr outer = ScriptingClassFromName(m_Image, "BackendTestScripts", "Outer");
    ASSERT_NE(outer, nullptr);
    dynamic_array<ScriptingClassPtr> nested;
    ScriptingClassGetNestedTypes(outer, nested);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_STREQ(ScriptingClassGetName(nested[0]), "Middle");
    // The link must hold in both directions: Outer lists Middle, and Middle names Outer as its
    // declaring type.
    EXPECT_EQ(ScriptingClassGetDeclaringType(nested[0]), outer);
}

TEST_F(ScriptingClassFixture, OwnMethodsAreVisitedInOrderWhenIterating)
{
    dynamic_array<ScriptingMethodPtr> listed;
    ScriptingClassGetMethods(m_Dog, listed);
    // A null cursor starts the walk and each call moves it on, so the same variable has to be
    // passed from the first call to the last.
    void* iterator = nullptr;
    size_t visited = 0;
    while (ScriptingMethodPtr method = ScriptingClassIterateMethods(m_Dog, &iterator))
    {
        // Checked before the list is indexed, so an iterator that runs too long ends the test
        // instead of reading past the end or looping forever.
        ASSERT_LT(visited, listed.size());
        EXPECT_EQ(method, listed[visited]);
        ++visited;
    }
    // Catches an iterator that stops early, which the comparisons inside the loop cannot notice.
    EXPECT_EQ(visited, listed.size());
    EXPECT_EQ(visited, 4u); // the implicit script constructor, Speak, Greet, Overloaded
    EXPECT_EQ(ScriptingClassIterateMethods(m_Dog, &iterator), nullptr); // stays at the end
}

TEST_F(ScriptingClassFixture, MethodIsFoundWhenNameCountAndFlagsMatch)
{
    // One search and its outcome. A count of -1 accepts any number of parameters, and flags of 0
    // apply no filter and let the search go on to the base class.
    struct Case
    {
        const char* name;
        int32_t count;
        int32_t flags;
        int32_t expectedResult; // what the found overload returns with argument 5 / 5.0f; 0 = not found
    };
    // Related rows change one input at a time to isolate a rule. Mixed with one parameter is
    // called with 5: instance-only gives 6, while static-only gives 5, and so does the search
    // without a filter, which shows that it took the static overload.
    const Case cases[] = {
        {"Speak", -1, 0, 2},                            // Dog's own Speak() comes first
        {"Speak", 1, 0, 5},                             // only the base class has Speak(int)
        {"Speak", 1, kScriptingMethodThisClassOnly, 0}, // ... and flag 8 keeps the search on Dog
        {"OnlyInAnimal", -1, 0, 10},                    // a base class method when the class has none
        {"OnlyInAnimal", -1, kScriptingMethodThisClassOnly, 0},
        {"Overloaded", -1, 0, -1},                          // Dog's overload shadows the base's
        {"Overloaded", 1, kScriptingMethodNoParameters, 0}, // flag 4 never returns a method with parameters
        {"Speak", -1, kScriptingMethodNoParameters, 2},
        {"Mixed", 1, kScriptingMethodInstanceOnly, 6}, // skips the static one declared first
        {"Mixed", 1, kScriptingMethodStaticOnly, 5},
        {"Mixed", 1, 0, 5}, // first match wins
        {"Create", 0, kScriptingMethodInstanceOnly, 0},
        {"Missing", -1, 0, 0},
        {"speak", -1, 0, 0}, // exact, case-sensitive names
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " count=" << c.count << " flags=" << c.flags);
        ScriptingMethodPtr method = ScriptingClassGetMethodWithFlags(m_Dog, c.name, c.count, c.flags);
        // Since 0 means that nothing is found, a method added to this table must not itself return
        // 0 for the argument 5.
        if (c.expectedResult == 0)
        {
            EXPECT_EQ(method, nullptr);
            continue;
        }
        // A missing method ends the whole test, because CallWith needs a valid one. A wrong result
        // merely marks its row, and the remaining rows still run.
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(CallWith(method), c.expectedResult);
    }
}

TEST_F(ScriptingClassFixture, ParameterTypesAreComparedWhenSearchingTheClassItself)
{
    ScriptingTypePtr floatType =
        ScriptingClassGetType(ScriptingClassFromName(ScriptingGetCorlib(), "System", "Single"));
    ScriptingTypePtr intType = ScriptingClassGetType(ScriptingClassFromName(ScriptingGetCorlib(), "System", "Int32"));

    ScriptingMethodPtr byFloat = ScriptingClassGetMethodWithFlags(m_Animal, "Overloaded", 1, 0, &floatType);
    ASSERT_NE(byFloat, nullptr);
    // Called with 5, the float overload answers 1005 and the int overload answers 5, so the number
    // proves which of the two the parameter type selected.
    EXPECT_EQ(CallWith(byFloat), 1005);
    ScriptingMethodPtr byInt = ScriptingClassGetMethodWithFlags(m_Animal, "Overloaded", 1, 0, &intType);
    ASSERT_NE(byInt, nullptr);
    EXPECT_EQ(CallWith(byInt), 5);

    // On Dog the types match nothing; the walk to Animal drops them, so Animal's first overload wins.
    ScriptingMethodPtr inherited = ScriptingClassGetMethodWithFlags(m_Dog, "Overloaded", 1, 0, &floatType);
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(ScriptingMethodGetClass(inherited), m_Animal);
    EXPECT_EQ(CallWith(inherited), 5);

    // The shorter call must give the same method pointer as the search with flags of 0, including
    // the step up to the base class.
    EXPECT_EQ(ScriptingClassGetMethodByName(m_Dog, "Overloaded", 1),
              ScriptingClassGetMethodWithFlags(m_Dog, "Overloaded", 1, 0));
}

TEST_F(ScriptingClassFixture, ClassIsAGenericListWhenItIsTheCoreLibraryList)
{
    using IntList = System::Collections::Generic::List<int32_t>;
    ScriptingClassPtr list = IntList::StaticClass();
    EXPECT_TRUE(ScriptingClassIsGenericList(list));
    EXPECT_TRUE(ScriptingClassIsInflated(list));
    EXPECT_FALSE(ScriptingClassIsGenericList(m_Dog));
    // Asking a class that is not a list for its items field gives null, so the result has to be
    // checked before it is used.
    EXPECT_EQ(ScriptingListGetItemsField(m_Dog), nullptr);
}

TEST_F(ScriptingClassFixture, AttributeIsFoundWhenTheElementCarriesIt)
{
    ScriptingClassPtr marker = ScriptingClassFromName(m_Image, "BackendTestScripts", "MarkerAttribute");
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(ScriptingClassHasAttribute(m_Animal, marker));
    // Dog derives from the marked Animal but is not marked itself: the query does not take the
    // base class's attributes into account.
    EXPECT_FALSE(ScriptingClassHasAttribute(m_Dog, marker));
    // Attributes belong to a single overload and not to the name. The parameter count selects
    // which Speak is asked: the one without parameters is marked, the one with one parameter is
    // not.
    EXPECT_TRUE(ScriptingMethodHasAttribute(ScriptingClassGetMethodWithFlags(m_Animal, "Speak", 0, 0), marker));
    EXPECT_FALSE(ScriptingMethodHasAttribute(ScriptingClassGetMethodWithFlags(m_Animal, "Speak", 1, 0), marker));
    EXPECT_TRUE(ScriptingFieldHasAttribute(ScriptingClassGetFieldByName(m_Dog, "m_Name"), marker));
    EXPECT_FALSE(ScriptingFieldHasAttribute(ScriptingClassGetFieldByName(m_Dog, "m_Home"), marker));
}
} // namespace ScriptingClassTests
