/*
 * Exercises the reflection layer from look-up to use: finding members by name, binding flags and
 * parameter types, reading type facts and attributes, then invoking methods, binding delegates and
 * moving field values. The tests lean on tables, where a row holds the inputs and the expected
 * answer and one loop runs the rows under a trace that names the failing one. Outcomes are reduced
 * to something comparable first, text through Describe or an exception class through RaisedClass.
 * Animal, with Dog derived from it, supplies the members for the look-ups. Its static s_Population
 * is shared state, so the test that writes it sets it back to zero.
 */
#include "StandIns/ScriptRuntime/MemberLookup.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace ScriptRuntime;
using ScriptRuntimeTests::Text;
using ScriptRuntimeTests::Animal;
using ScriptRuntimeTests::Dog;
using ScriptRuntimeTests::Paw;
using TypeObject = System::Type;
using System::Reflection::BindingFlags;
using System::Reflection::MethodInfo;

// Adds nothing to the base fixture; it gives these tests a suite name of their own while they keep
// the base's set-up.
class ReflectionTest : public ScriptRuntimeTests::RuntimeTest
{
};

namespace
{

// Builds the parameter type list GetMethod matches against. An empty list gives an array of length
// zero, which asks for a method without parameters; that differs from a null array, which
// GetMethod refuses. Null entries are stored as given, so a test can pass one on purpose.
Ref<System::Array<TypeObject>> Types(std::initializer_list<Ref<TypeObject>> types)
{
    Ref<System::Array<TypeObject>> array = System::Array<TypeObject>::New(static_cast<int32_t>(types.size()));
    int32_t index = 0;
    for (const Ref<TypeObject>& type : types)
        (*array)[index++] = type;
    return array;
}

// Builds an argument array in parameter order. Invoke writes by-reference results back into the
// slots of this array, so a caller that wants them must keep the array in a variable rather than
// pass a temporary.
Ref<System::Array<System::Object>> Objects(std::initializer_list<Ref<System::Object>> objects)
{
    Ref<System::Array<System::Object>> array = System::Array<System::Object>::New(static_cast<int32_t>(objects.size()));
    int32_t index = 0;
    for (const Ref<System::Object>& object : objects)
        (*array)[index++] = object;
    return array;
}

// The class of the managed exception the call raised; null when it raised none.
Class* RaisedClass(const std::function<void()>& call)
{
    // Only managed exceptions are turned into a result. Anything else thrown leaves this function
    // and fails the test, so it cannot pass for "raised none".
    try
    {
        call();
    }
    catch (const ManagedException& raised)
    {
        // This is the raised object's own class, so comparing with it is exact: an
        // ArgumentNullException does not satisfy a row that expects ArgumentException, although it
        // derives from it.
        return raised.Get()->GetClass();
    }
    return nullptr;
}

// Turns a look-up result into text that can be compared and printed. The null test comes first
// because the text is read through the reference. The text carries no parameter list, so two
// overloads read the same here; the test that must tell them apart compares result types instead.
std::string Describe(const Ref<MethodInfo>& method)
{
    return method.IsNull() ? "none" : method->ToString()->ToUtf8();
}

// A look-up needs a flag from each of two pairs, Public or NonPublic and Instance or Static. These
// constants carry both halves, since one half alone selects nothing, as the two Fetch rows with a
// single flag show.
constexpr BindingFlags kPublicInstance = BindingFlags::Public | BindingFlags::Instance;
constexpr BindingFlags kNonPublicInstance = BindingFlags::NonPublic | BindingFlags::Instance;
} // namespace

TEST_F(ReflectionTest, GetMethodFindsWhatTheBindingFlagsSelectWhenMembersAreInherited)
{
    struct Case
    {
        Ref<TypeObject> type;
        const char* name;
        BindingFlags flags;
        const char* expected; // "Class::Method" or "none"
    };
    // Neighbouring rows often differ in a single flag or in the type asked, so a failure points at
    // one rule. Breathe, for example, is found from Dog with NonPublic and Instance, is lost when
    // NonPublic becomes Public, and is lost again when DeclaredOnly is added, because Animal
    // declares it.
    const Case cases[] = {
        {TypeOf<Dog>(), "Speak", kPublicInstance, "ScriptRuntimeTests.Dog::Speak"}, // the override hides the base's
        {TypeOf<Dog>(), "Speak", kPublicInstance | BindingFlags::DeclaredOnly, "ScriptRuntimeTests.Dog::Speak"},
        {TypeOf<Dog>(), "Fetch", BindingFlags::Instance, "none"}, // neither Public nor NonPublic
        {TypeOf<Dog>(), "Fetch", BindingFlags::Public, "none"},   // neither Instance nor Static
        {TypeOf<Dog>(), "fetch", kPublicInstance, "none"},
        {TypeOf<Dog>(), "fetch", kPublicInstance | BindingFlags::IgnoreCase, "ScriptRuntimeTests.Dog::Fetch"},
        {TypeOf<Dog>(), "Breathe", kNonPublicInstance, "ScriptRuntimeTests.Animal::Breathe"}, // protected: inherited
        {TypeOf<Dog>(), "Breathe", kPublicInstance, "none"},
        {TypeOf<Dog>(), "Breathe", kNonPublicInstance | BindingFlags::DeclaredOnly, "none"},
        {TypeOf<Dog>(), "Sleep", kNonPublicInstance, "none"}, // a private base method is not the derived type's
        {TypeOf<Animal>(), "Sleep", kNonPublicInstance, "ScriptRuntimeTests.Animal::Sleep"},
        {TypeOf<Animal>(), "Sleep", kPublicInstance, "none"},
        {TypeOf<Animal>(), "Count", kPublicInstance, "none"}, // static
        {TypeOf<Animal>(), "Count", BindingFlags::Public | BindingFlags::Static, "ScriptRuntimeTests.Animal::Count"},
        {TypeOf<Dog>(), "Count", BindingFlags::Public | BindingFlags::Static, "none"}, // base statics need flattening
        {TypeOf<Dog>(), "Count", BindingFlags::Public | BindingFlags::Static | BindingFlags::FlattenHierarchy,
         "ScriptRuntimeTests.Animal::Count"},
        {TypeOf<Dog>(), "Census", BindingFlags::NonPublic | BindingFlags::Static | BindingFlags::FlattenHierarchy,
         "ScriptRuntimeTests.Animal::Census"},
        {TypeOf<Dog>(), ".ctor", kPublicInstance, "none"}, // constructors are not methods
        {TypeOf<Dog>(), "Missing", kPublicInstance | kNonPublicInstance, "none"},
    };
    for (const Case& test : cases)
    {
        // Names repeat between rows, so the label needs type, name and flags together to identify
        // one. The flags appear as their combined number.
        SCOPED_TRACE(test.type->ToString()->ToUtf8() + "." + test.name + " flags " +
                     std::to_string(static_cast<int32_t>(test.flags)));
        // A look-up that finds nothing returns null and does not raise, which Describe turns into
        // the "none" of the table.
        EXPECT_EQ(Describe(test.type->GetMethod(Text(test.name), test.flags)), test.expected);
    }
    // Without flags: public instance and static members.
    EXPECT_EQ(Describe(TypeOf<Animal>()->GetMethod(Text("Count"))), "ScriptRuntimeTests.Animal::Count");
    EXPECT_EQ(Describe(TypeOf<Dog>()->GetMethod(Text("Fetch"))), "ScriptRuntimeTests.Dog::Fetch");
    // A null name is a misuse and raises, unlike an unknown name, which merely gives null.
    EXPECT_EQ(RaisedClass([] { TypeOf<Dog>()->GetMethod(nullptr); }), ClassOf<System::ArgumentNullException>());
}

TEST_F(ReflectionTest, GetMethodMatchesExactParameterTypesWhenTypesAreGiven)
{
    struct Case
    {
        const char* name;
        Ref<System::Array<TypeObject>> types;
        const char* expectedResult; // full name of the found method's result type, or "none"
    };
    const BindingFlags flags = kPublicInstance;
    // Matching needs the same number of types and the same type at each position. An int32_t with
    // a float therefore fits neither Add(int, int) nor Add(float, float), and a single int32_t is
    // not completed by a default. No overload is chosen by conversion.
    const Case cases[] = {
        {"Add", Types({TypeOf<int32_t>(), TypeOf<int32_t>()}), "System.Int32"},
        {"Add", Types({TypeOf<float>(), TypeOf<float>()}), "System.Single"},
        {"Add", Types({TypeOf<int32_t>(), TypeOf<float>()}), "none"},
        {"Add", Types({TypeOf<int32_t>()}), "none"},
        {"Add", Types({}), "none"},
        {"Describe", Types({TypeOf<Animal>(), TypeOf<int32_t>()}), "System.String"},
        {"Describe", Types({TypeOf<Dog>(), TypeOf<int32_t>()}), "none"}, // exact, not assignable
        {"Speak", Types({}), "System.Int32"},
        {"Double", Types({TypeOf<int32_t>()}), "none"}, // its parameter is by reference
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name + std::string(" with ") + std::to_string(test.types->Length()) + " types");
        Ref<MethodInfo> found = TypeOf<Animal>()->GetMethod(Text(test.name), flags, test.types);
        // The result type shows which overload was picked: both are called Add, but one returns
        // System.Int32 and the other System.Single.
        EXPECT_EQ(found.IsNull() ? "none" : found->get_ReturnType()->get_FullName()->ToUtf8(), test.expectedResult);
    }
    // A missing array is an error, not a request for any overload or for a method without
    // parameters.
    EXPECT_EQ(RaisedClass([] { TypeOf<Animal>()->GetMethod(Text("Add"), kPublicInstance, nullptr); }),
              ClassOf<System::ArgumentNullException>());
    // The null sits behind a valid type, so the check has to look past the first entry. This also
    // covers the form of GetMethod that takes types without flags.
    EXPECT_EQ(RaisedClass([] { TypeOf<Animal>()->GetMethod(Text("Add"), Types({TypeOf<int32_t>(), nullptr})); }),
              ClassOf<System::ArgumentNullException>());
}

// Without parameter types a name shared by two methods cannot be resolved, and the look-up raises
// instead of picking one. Dog gives the same answer as Animal because it inherits both Add
// overloads.
TEST_F(ReflectionTest, GetMethodRaisesAmbiguousMatchWhenOverloadsShareTheName)
{
    Class* ambiguous = ClassOf<System::Reflection::AmbiguousMatchException>();
    EXPECT_EQ(RaisedClass([] { TypeOf<Animal>()->GetMethod(Text("Add")); }), ambiguous);
    EXPECT_EQ(RaisedClass([] { TypeOf<Dog>()->GetMethod(Text("Add"), kPublicInstance); }), ambiguous);
    // An override is not a second match: it hides the method it overrides.
    EXPECT_EQ(RaisedClass([] { TypeOf<Dog>()->GetMethod(Text("Speak")); }), nullptr);
    // Listing does not raise on a repeated name. Counting by name shows the same two rules in list
    // form: both inherited overloads appear, while the overridden base method does not.
    Ref<System::Array<MethodInfo>> methods = TypeOf<Dog>()->GetMethods(kPublicInstance);
    int32_t adds = 0;
    int32_t speaks = 0;
    for (const Ref<MethodInfo>& method : *methods)
    {
        const std::string name = method->get_Name()->ToUtf8();
        adds += name == "Add" ? 1 : 0;
        speaks += name == "Speak" ? 1 : 0;
    }
    EXPECT_EQ(adds, 2);
    EXPECT_EQ(speaks, 1);
}

TEST_F(ReflectionTest, DeclaredMembersListFieldsConstructorsAndMethodsOfTheTypeOnly)
{
    // Both halves of each flag pair are set, so DeclaredOnly is the one flag that narrows the
    // result. A member absent from the list is absent because Dog does not declare it.
    const BindingFlags declared = BindingFlags::DeclaredOnly | BindingFlags::Public | BindingFlags::NonPublic |
                                  BindingFlags::Instance | BindingFlags::Static;
    std::vector<std::string> names;
    for (const Ref<System::Reflection::MemberInfo>& member : *TypeOf<Dog>()->GetMembers(declared))
        names.push_back(member->get_Name()->ToUtf8() + "@" + member->get_DeclaringType()->get_Name()->ToUtf8());
    // The vectors are compared in sequence, so the order counts too: the constructor comes before
    // the methods. The part after "@" is the declaring type, which would expose an inherited
    // member. No field is listed, since m_Legs and the others used here belong to Animal.
    EXPECT_EQ(names, (std::vector<std::string>{".ctor@Dog", "Speak@Dog", "Fetch@Dog"}));

    // Fields: a private base field is not the derived type's; a protected one is.
    std::vector<std::string> fields;
    for (const Ref<System::Reflection::FieldInfo>& field : *TypeOf<Dog>()->GetFields(kNonPublicInstance))
        fields.push_back(field->get_Name()->ToUtf8());
    EXPECT_EQ(fields, std::vector<std::string>{"m_Lungs"});
    // The private field missing from Dog's list is found when its declaring type is asked. It is
    // recorded like the others and only withheld from derived types.
    Ref<System::Reflection::FieldInfo> secret = TypeOf<Animal>()->GetField(Text("m_Secret"), kNonPublicInstance);
    ASSERT_FALSE(secret.IsNull());
    EXPECT_TRUE(secret->get_IsPrivate());
    // Type objects are compared by address: a field's type and TypeOf must yield the same object
    // for the same type.
    EXPECT_EQ(secret->get_FieldType().Get(), TypeOf<int32_t>().Get());
    Ref<System::Reflection::FieldInfo> population =
        TypeOf<Animal>()->GetField(Text("s_Population"), BindingFlags::Public | BindingFlags::Static);
    ASSERT_FALSE(population.IsNull());
    EXPECT_TRUE(population->get_IsStatic());
}

TEST_F(ReflectionTest, TypeKindsAnswerFromTheClassRecord)
{
    struct Case
    {
        Ref<TypeObject> type;
        // Rows fill these by position, so their order here must match the columns below; a flag
        // inserted in the middle would shift the meaning of each row.
        bool isClass, isValueType, isPrimitive, isEnum, isInterface, isArray;
    };
    // Each row states the whole set of answers, so a wrong true is caught as well as a wrong
    // false. An enum is a value type but not primitive, an interface is neither class nor value
    // type, and an array counts as a class. The last row is the odd one: ValueType itself is a
    // class, although the types derived from it are value types.
    const Case cases[] = {
        {TypeOf<int32_t>(), false, true, true, false, false, false},
        {TypeOf<double>(), false, true, true, false, false, false},
        {TypeOf<Paw>(), false, true, false, false, false, false},
        {TypeOf<ScriptRuntimeTests::Outer::Kind>(), false, true, false, true, false, false},
        {TypeOf<ScriptRuntimeTests::IShape>(), false, false, false, false, true, false},
        {TypeOf<System::String>(), true, false, false, false, false, false},
        {TypeOf<Dog>(), true, false, false, false, false, false},
        {TypeOf<System::Array<int32_t>>(), true, false, false, false, false, true},
        {Ref<TypeObject>(GetCorlibClass(CorlibClass::ValueType)->GetSystemType()), true, false, false, false, false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.type->ToString()->ToUtf8());
        EXPECT_EQ(test.type->get_IsClass(), test.isClass);
        EXPECT_EQ(test.type->get_IsValueType(), test.isValueType);
        EXPECT_EQ(test.type->get_IsPrimitive(), test.isPrimitive);
        EXPECT_EQ(test.type->get_IsEnum(), test.isEnum);
        EXPECT_EQ(test.type->get_IsInterface(), test.isInterface);
        EXPECT_EQ(test.type->get_IsArray(), test.isArray);
    }
    EXPECT_EQ(TypeOf<Dog>()->get_BaseType().Get(), TypeOf<Animal>().Get());
    // Object ends the chain of bases with a null type, which is where a walk up the bases has to
    // stop.
    EXPECT_TRUE(TypeOf<System::Object>()->get_BaseType().IsNull());
    EXPECT_EQ(TypeOf<System::Array<Dog>>()->GetElementType().Get(), TypeOf<Dog>().Get());
    // For a nested type the declaring type is the one that encloses it, not a base.
    EXPECT_EQ(TypeOf<ScriptRuntimeTests::Outer::Inner>()->get_DeclaringType().Get(),
              TypeOf<ScriptRuntimeTests::Outer>().Get());
}

TEST_F(ReflectionTest, AssignabilityFollowsDerivationInterfacesAndArrayCovariance)
{
    struct Case
    {
        Ref<TypeObject> target;
        Ref<TypeObject> source;
        bool assignable;
    };
    // Assignable means a reference of the target type can hold the source without converting its
    // value. An int32_t fits Object because it can be boxed, yet an int32_t array does not fit an
    // Object array, since its elements are not references. An int16_t does not fit int32_t, as
    // widening is a conversion. A null source gives false and does not raise.
    const Case cases[] = {
        {TypeOf<Animal>(), TypeOf<Animal>(), true},
        {TypeOf<Animal>(), TypeOf<Dog>(), true},
        {TypeOf<Dog>(), TypeOf<Animal>(), false},
        {TypeOf<ScriptRuntimeTests::IShape>(), TypeOf<ScriptRuntimeTests::Square>(), true},
        {TypeOf<ScriptRuntimeTests::IShape>(), TypeOf<Dog>(), false},
        {TypeOf<System::Object>(), TypeOf<ScriptRuntimeTests::IShape>(), true},
        {TypeOf<System::Object>(), TypeOf<int32_t>(), true},
        {TypeOf<int32_t>(), TypeOf<int16_t>(), false},
        {TypeOf<System::Array<Animal>>(), TypeOf<System::Array<Dog>>(), true},
        {TypeOf<System::Array<Dog>>(), TypeOf<System::Array<Animal>>(), false},
        {TypeOf<System::Array<System::Object>>(), TypeOf<System::Array<int32_t>>(), false},
        {TypeOf<Animal>(), nullptr, false},
    };
    for (const Case& test : cases)
    {
        // The last row has no source type, so the label must test for null before asking for its
        // name.
        SCOPED_TRACE(test.target->ToString()->ToUtf8() + " from " +
                     (test.source.IsNull() ? std::string("null") : test.source->ToString()->ToUtf8()));
        EXPECT_EQ(test.target->IsAssignableFrom(test.source), test.assignable);
    }
    // IsSubclassOf is narrower than assignability: it excludes the type itself and implemented
    // interfaces, both of which the table above accepts.
    EXPECT_TRUE(TypeOf<Dog>()->IsSubclassOf(TypeOf<Animal>()));
    EXPECT_FALSE(TypeOf<Animal>()->IsSubclassOf(TypeOf<Animal>()));
    EXPECT_FALSE(TypeOf<ScriptRuntimeTests::Square>()->IsSubclassOf(TypeOf<ScriptRuntimeTests::IShape>()));
    EXPECT_TRUE(TypeOf<Animal>()->IsInstanceOfType(New<Dog>()));
}

TEST_F(ReflectionTest, InheritedAttributesComeAfterOwnUnlessOneOfTheirClassIsNearer)
{
    // Flattens attributes into strings so that mixed lists can be compared in order: a tag is
    // shown by its text, which tells one tag from another, and any other attribute by its class
    // name.
    auto texts = [](const Ref<System::Array<System::Object>>& attributes)
    {
        std::vector<std::string> out;
        for (const Ref<System::Object>& attribute : *attributes)
            if (auto* tag = As<ScriptRuntimeTests::TagAttribute>(attribute.GetObject()).Get())
                out.push_back(tag->m_Text->ToUtf8());
            else
                out.push_back(attribute.GetObject()->GetClass()->GetName());
        return out;
    };
    Ref<TypeObject> tag = TypeOf<ScriptRuntimeTests::TagAttribute>();
    Ref<TypeObject> required = TypeOf<ScriptRuntimeTests::RequiresAttribute>();
    // The boolean says whether attributes of bases are searched too. Dog carries its own tag but
    // gets RequiresAttribute only from Animal, so the two types react differently to it.
    EXPECT_EQ(texts(TypeOf<Dog>()->GetCustomAttributes(tag, false)), std::vector<std::string>{"dog"});
    // A tag allows one per element: the base's is not inherited over the nearer one.
    EXPECT_EQ(texts(TypeOf<Dog>()->GetCustomAttributes(tag, true)), std::vector<std::string>{"dog"});
    EXPECT_EQ(texts(TypeOf<Dog>()->GetCustomAttributes(required, false)), std::vector<std::string>{});
    EXPECT_EQ(texts(TypeOf<Dog>()->GetCustomAttributes(required, true)),
              std::vector<std::string>{"RequiresAttribute"});
    // With no attribute type given, both rules meet in one list: Dog's own tag comes first,
    // Animal's tag is dropped as already covered, and the inherited RequiresAttribute follows.
    EXPECT_EQ(texts(TypeOf<Dog>()->GetCustomAttributes(true)),
              (std::vector<std::string>{"dog", "RequiresAttribute"}));
    // IsDefined must agree with the lists above: true exactly when the matching
    // GetCustomAttributes call returns something.
    EXPECT_TRUE(TypeOf<Dog>()->IsDefined(required, true));
    EXPECT_FALSE(TypeOf<Dog>()->IsDefined(required, false));

    // A method inherits the attributes of the base method it overrides.
    Ref<MethodInfo> speak = TypeOf<Dog>()->GetMethod(Text("Speak"));
    EXPECT_EQ(texts(speak->GetCustomAttributes(tag, false)), std::vector<std::string>{});
    EXPECT_EQ(texts(speak->GetCustomAttributes(tag, true)), std::vector<std::string>{"speak"});

    // One attribute asked for where two match.
    Ref<System::Reflection::MemberInfo> animal = TypeOf<Animal>();
    // Asking for the common base class matches more than one attribute on Animal, and a call that
    // returns a single attribute cannot choose. Asking for RequiresAttribute on the same element
    // finds one and succeeds.
    EXPECT_EQ(RaisedClass([&] { System::Attribute::GetCustomAttribute(animal, TypeOf<System::Attribute>(), false); }),
              ClassOf<System::Reflection::AmbiguousMatchException>());
    EXPECT_FALSE(System::Attribute::GetCustomAttribute(animal, required, false).IsNull());
    // No match gives null here, not an exception, because inheritance is switched off and Dog has
    // no such attribute of its own.
    EXPECT_TRUE(System::Attribute::GetCustomAttribute(TypeOf<Dog>(), required, false).IsNull());
}

TEST_F(ReflectionTest, InvokeChecksArgumentsAndTargetBeforeCalling)
{
    Ref<Animal> animal = New<Animal>();
    // Add is overloaded, so it must be fetched by its types; by name alone the look-up would
    // raise. Describe has no such rival and is fetched by name.
    Ref<MethodInfo> add =
        TypeOf<Animal>()->GetMethod(Text("Add"), Types({TypeOf<int32_t>(), TypeOf<int32_t>()}));
    Ref<MethodInfo> describe = TypeOf<Animal>()->GetMethod(Text("Describe"));
    ASSERT_FALSE(add.IsNull());
    struct Case
    {
        const char* what;
        Ref<MethodInfo> method;
        Ref<System::Object> target;
        Ref<System::Array<System::Object>> arguments;
        Class* raised;
    };
    // Each row breaks one rule: the argument count, an argument's type, or the target. A missing
    // array counts as no arguments, so Add, which needs two, reports a count error. Boxed numbers
    // are not converted: a long is refused for an int even though 2 would fit. A missing target
    // and one of the wrong class raise the same exception.
    const Case cases[] = {
        {"one argument short", add, animal, Objects({Box(2)}), ClassOf<System::Reflection::TargetParameterCountException>()},
        {"one argument over", add, animal, Objects({Box(2), Box(3), Box(4)}),
         ClassOf<System::Reflection::TargetParameterCountException>()},
        {"no argument array", add, animal, nullptr, ClassOf<System::Reflection::TargetParameterCountException>()},
        {"a float for an int", add, animal, Objects({Box(2), Box(3.0f)}), ClassOf<System::ArgumentException>()},
        {"a long for an int", add, animal, Objects({Box(int64_t{2}), Box(3)}), ClassOf<System::ArgumentException>()},
        {"a string for an int", add, animal, Objects({Text("2"), Box(3)}), ClassOf<System::ArgumentException>()},
        {"a node for an animal", describe, animal, Objects({New<ScriptRuntimeTests::Node>(1), Box(2)}),
         ClassOf<System::ArgumentException>()},
        {"no target", add, nullptr, Objects({Box(2), Box(3)}), ClassOf<System::Reflection::TargetException>()},
        {"a target of another class", add, New<ScriptRuntimeTests::Node>(1), Objects({Box(2), Box(3)}),
         ClassOf<System::Reflection::TargetException>()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The exception must be the bare one from the checks. One raised inside the method would
        // arrive wrapped in TargetInvocationException and fail this exact comparison.
        EXPECT_EQ(RaisedClass([&] { test.method->Invoke(test.target, test.arguments); }), test.raised);
    }
}

TEST_F(ReflectionTest, InvokeCallsWithBoxedArgumentsAndWritesReferenceParametersBack)
{
    Ref<Dog> dog = New<Dog>();
    Ref<MethodInfo> add =
        TypeOf<Animal>()->GetMethod(Text("Add"), Types({TypeOf<int32_t>(), TypeOf<int32_t>()}));
    // The method was looked up on Animal but runs on a Dog, since a derived object is a valid
    // target.
    EXPECT_EQ(Unbox<int32_t>(add->Invoke(dog, Objects({Box(2), Box(3)})).GetObject()), 5);
    // A null for a value parameter is read as zero, so this is 0 + 3; it does not count as a
    // missing argument.
    EXPECT_EQ(Unbox<int32_t>(add->Invoke(dog, Objects({nullptr, Box(3)})).GetObject()), 3); // null: the default

    // Virtual: the base's method runs the target's override.
    Ref<MethodInfo> speak = TypeOf<Animal>()->GetMethod(Text("Speak"));
    EXPECT_EQ(Unbox<int32_t>(speak->Invoke(dog, Objects({})).GetObject()), 2);
    // Static: the target is ignored.
    Ref<MethodInfo> count = TypeOf<Animal>()->GetMethod(Text("Count"));
    // Count returns the length of its string, so "four" gives 4.
    EXPECT_EQ(Unbox<int32_t>(count->Invoke(nullptr, Objects({Text("four")})).GetObject()), 4);
    Ref<MethodInfo> describe = TypeOf<Animal>()->GetMethod(Text("Describe"));
    // The text is the animal's leg count times the number: a new Dog has 4 legs, so 4 times 3
    // gives "12".
    Ref<System::Object> described = describe->Invoke(dog, Objects({dog, Box(3)}));
    EXPECT_EQ(Cast<System::String>(described.GetObject())->ToUtf8(), "12");

    // The array is kept because the result comes back through it: slot 0 goes in as a boxed 21 and
    // holds a boxed 42 afterwards. The method itself returns nothing, which Invoke reports as
    // null.
    Ref<System::Array<System::Object>> doubled = Objects({Box(21)});
    EXPECT_TRUE(TypeOf<Animal>()->GetMethod(Text("Double"))->Invoke(dog, doubled).IsNull());
    EXPECT_EQ(Unbox<int32_t>((*doubled)[0].GetObject()), 42);
    // The same write-back for a reference type: the slot starts null, and the call leaves an
    // Animal in it.
    Ref<System::Array<System::Object>> adopted = Objects({nullptr});
    TypeOf<Animal>()->GetMethod(Text("Adopt"))->Invoke(dog, adopted);
    EXPECT_TRUE(Is<Animal>((*adopted)[0].GetObject()));

    // The method's own exception arrives inside TargetInvocationException.
    try
    {
        TypeOf<Animal>()->GetMethod(Text("Fail"))->Invoke(dog, Objects({}));
        // Without this line a call that raised nothing would run past the catch block and the
        // checks in it would be skipped unnoticed.
        ADD_FAILURE() << "nothing raised";
    }
    catch (const ManagedException& raised)
    {
        // This stops the test if the wrapper is missing, since the next check reads the inner
        // exception and means nothing without it.
        ASSERT_TRUE(raised.Is<System::Reflection::TargetInvocationException>());
        EXPECT_TRUE(IsInstanceOfClass(raised.Get()->GetInnerException().GetObject(),
                                      ClassOf<System::InvalidOperationException>()));
    }
}

TEST_F(ReflectionTest, CreateDelegateBindsMatchingMethodsAndRefusesOthers)
{
    using Counter = System::Func<int32_t(Ref<System::String>)>;
    using Speaker = System::Func<int32_t()>;
    Ref<Dog> dog = New<Dog>();
    Ref<MethodInfo> count = TypeOf<Animal>()->GetMethod(Text("Count"));
    Ref<MethodInfo> speak = TypeOf<Animal>()->GetMethod(Text("Speak"));
    Ref<MethodInfo> fetch = TypeOf<Dog>()->GetMethod(Text("Fetch"));

    // A static method is bound without a target, and the string it takes stays a parameter of the
    // delegate.
    Ref<System::Delegate> counter = System::Delegate::CreateDelegate(TypeOf<Counter>(), count);
    ASSERT_TRUE(Is<Counter>(counter.GetObject()));
    EXPECT_EQ(Cast<Counter>(counter.GetObject())->Invoke(Text("abc")), 3);
    // The final argument chooses how a mismatch is reported: true raises, false returns null, as
    // the last check of this test shows. The method comes from Animal, but the call is dispatched
    // on the Dog.
    Ref<System::Delegate> speaker = System::Delegate::CreateDelegate(TypeOf<Speaker>(), dog, speak, true);
    EXPECT_EQ(Cast<Speaker>(speaker.GetObject())->Invoke(), 2); // the override runs
    // Parameters may be more derived than the method's (the boxed road converts them).
    using DogDescriber = System::Func<Ref<System::String>(Ref<Dog>, int32_t)>;
    Ref<System::Delegate> describer =
        System::Delegate::CreateDelegate(TypeOf<DogDescriber>(), dog, TypeOf<Animal>()->GetMethod(Text("Describe")));
    // Four legs times 2 gives "8".
    EXPECT_EQ(Cast<DogDescriber>(describer.GetObject())->Invoke(dog, 2)->ToUtf8(), "8");

    struct Case
    {
        const char* what;
        Ref<TypeObject> type;
        Ref<System::Object> target;
        Ref<MethodInfo> method;
        Class* raised;
    };
    Class* argument = ClassOf<System::ArgumentException>();
    // Each row has one reason to fail. Only a null type or a null method gives
    // ArgumentNullException; the five mismatches give its base, ArgumentException. In the third
    // row Fetch belongs to Dog, so a plain Animal is not enough as target, although a Dog would do
    // for an Animal method.
    const Case cases[] = {
        {"another signature", TypeOf<Speaker>(), nullptr, count, argument},
        {"an instance method without a target", TypeOf<Speaker>(), nullptr, speak, argument},
        {"a target of another class", TypeOf<Speaker>(), New<Animal>(), fetch, argument},
        {"a static method with a target", TypeOf<Counter>(), dog, count, argument},
        {"no delegate type", TypeOf<Dog>(), dog, speak, argument},
        {"no type", nullptr, dog, speak, ClassOf<System::ArgumentNullException>()},
        {"no method", TypeOf<Speaker>(), dog, nullptr, ClassOf<System::ArgumentNullException>()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(RaisedClass([&] { System::Delegate::CreateDelegate(test.type, test.target, test.method, true); }),
                  test.raised);
    }
    // The same kind of mismatch as the first row, Count's string parameter against a delegate
    // without parameters, but with raising turned off.
    EXPECT_TRUE(System::Delegate::CreateDelegate(TypeOf<Speaker>(), nullptr, count, false).IsNull());
}

TEST_F(ReflectionTest, TypedMethodDelegatesCallWithoutAllocatingAndRaiseAsDirectCalls)
{
    using Adder = System::Func<int32_t(int32_t, int32_t)>;
    Ref<Dog> dog = New<Dog>();
    // FromMethod works on the runtime's own method record, which a MethodInfo hands out here.
    // FindMethod, used below, gets such a record straight from the class by name and parameter
    // count.
    const Method* add = TypeOf<Animal>()
                            ->GetMethod(Text("Add"), Types({TypeOf<int32_t>(), TypeOf<int32_t>()}))
                            ->GetRuntimeMethod();
    Ref<Adder> adder = Adder::FromMethod(dog.GetObject(), add);
    Ref<System::Func<int32_t()>> speaker =
        System::Func<int32_t()>::FromMethod(dog.GetObject(), ClassOf<Animal>()->FindMethod("Speak", 0));
    ASSERT_EQ(adder->Invoke(1, 2), 3); // first calls made whatever they make once
    // Objects already released still count as live until the safe point. Draining before the
    // baseline is read keeps leftovers of the set-up and of the first call out of the comparison.
    DrainDeferredReleases();
    const int64_t before = GetHeapStatistics().liveObjects;
    int32_t sum = 0;
    for (int32_t i = 0; i < 100; ++i)
        sum += adder->Invoke(i, 1) + speaker->Invoke();
    // The adder returns i + 1, so over i from 0 to 99 it adds up to 1 + 2 + ... + 100 = 5050. The
    // speaker runs Dog's override, which returns 2, and adds 2 times 100 = 200.
    EXPECT_EQ(sum, 5050 + 200);
    EXPECT_EQ(GetHeapStatistics().liveObjects, before); // nothing boxed, nothing left for the safe point

    // References pass and return counted; a value type's method runs on the boxed target's data.
    using Describer = System::Func<Ref<System::String>(Ref<Animal>, int32_t)>;
    Ref<Describer> describer = Describer::FromMethod(dog.GetObject(), ClassOf<Animal>()->FindMethod("Describe", 2));
    EXPECT_EQ(describer->Invoke(dog, 5)->ToUtf8(), "20");
    Ref<System::Object> paw = Box(Paw{5});
    Ref<System::Func<int32_t()>> toes =
        System::Func<int32_t()>::FromMethod(paw.GetObject(), ClassOf<Paw>()->FindMethod("Toes", 0));
    EXPECT_EQ(toes->Invoke(), 5);
    // By-reference parameters reach the method's own variable.
    using Doubler = System::Action<int32_t&>;
    // The delegate takes the int by reference, so the method doubles this variable itself, 4 to 8,
    // with no argument array to copy back from.
    int32_t value = 4;
    Doubler::FromMethod(dog.GetObject(), ClassOf<Animal>()->FindMethod("Double", 1))->Invoke(value);
    EXPECT_EQ(value, 8);
    // The method's own exception comes out unwrapped, as from a direct call. MethodInfo::Invoke on
    // the same method puts it inside TargetInvocationException.
    EXPECT_EQ(RaisedClass([&] { System::Action<>::FromMethod(dog.GetObject(), ClassOf<Animal>()->FindMethod("Fail", 0))->Invoke(); }),
              ClassOf<System::InvalidOperationException>());
}

TEST_F(ReflectionTest, BoundMemberFunctionReportsItsRecordAndEqualsTheRecordsDelegate)
{
    using Fetcher = System::Func<int32_t()>;
    Ref<Dog> dog = New<Dog>();
    const Method* fetch = ClassOf<Dog>()->FindMethod("Fetch", 0);
    // Bind gets the member function as a template argument, while FromMethod gets a record found
    // by name. The checks below require both roads to lead to delegates that are interchangeable.
    Ref<Fetcher> bound = Fetcher::Bind<&Dog::Fetch>(dog.Get());
    Ref<Fetcher> fromRecord = Fetcher::FromMethod(dog.GetObject(), fetch);
    ASSERT_FALSE(bound->GetMethodInfo().IsNull());
    EXPECT_EQ(bound->GetMethodInfo()->GetRuntimeMethod(), fetch);
    // Equality is tested from both sides because either form may be the one asked, and equal
    // delegates must also have equal hash codes to work as keys.
    EXPECT_TRUE(bound->Equals(fromRecord.GetObject()));
    EXPECT_TRUE(fromRecord->Equals(bound.GetObject()));
    EXPECT_EQ(bound->GetHashCode(), fromRecord->GetHashCode());
    EXPECT_FALSE(bound->Equals(Fetcher::Bind<&Dog::Fetch>(New<Dog>().Get()).GetObject())); // another target
    EXPECT_EQ(bound->Invoke(), 40);

    // Removing with one form takes off what the other added.
    Ref<Fetcher> event;
    event += bound;
    event -= fromRecord;
    // Taking off the last entry leaves a null reference, not a delegate with an empty list.
    EXPECT_TRUE(event.IsNull());

    // A base member function reports the base's record.
    EXPECT_EQ(Fetcher::Bind<&Animal::Speak>(dog.Get())->GetMethodInfo()->GetRuntimeMethod(),
              ClassOf<Animal>()->FindMethod("Speak", 0));
}

TEST_F(ReflectionTest, AnyMethodNamedAnswersFalseOnlyForNamesNoClassDeclares)
{
    struct Case
    {
        std::u16string name;
        bool expected;
    };
    // The answer is one-sided. False is firm and lets a caller skip the look-up; true only means
    // that a look-up is worth doing. That is why the accented name and the name of 200 characters
    // give true without any class having to declare them, while the empty name gives false.
    const Case cases[] = {
        {u"Speak", true},
        {u"fETCH", true}, // any letter case: a look-up ignoring case could find it
        {u"NoClassDeclaresThisMethod", false},
        {u"", false},
        {u"Sp\u00e9ak", true}, // beyond ASCII the answer errs on the side of looking
        {std::u16string(200, u'x'), true},
    };
    for (const Case& c : cases)
    {
        // Only a label: each char16_t is narrowed to a char and the long name is cut at 30
        // characters, so it may differ from the name tested.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.begin() + std::min<size_t>(c.name.size(), 30)));
        EXPECT_EQ(IsAnyMethodNamed(c.name), c.expected);
    }
}

TEST_F(ReflectionTest, FieldValuesReadAndWriteThroughTheirFieldInfo)
{
    using ScriptRuntimeTests::Node;
    using ScriptRuntimeTests::Outer;
    constexpr BindingFlags kAll = BindingFlags::Public | BindingFlags::NonPublic | BindingFlags::Instance | BindingFlags::Static;
    Ref<Dog> dog = New<Dog>();
    // Asked from Dog, although Animal declares the field; inherited instance fields are found
    // without an extra flag.
    Ref<System::Reflection::FieldInfo> legs = TypeOf<Dog>()->GetField(Text("m_Legs"), kAll);
    ASSERT_FALSE(legs.IsNull());
    EXPECT_EQ(Unbox<int32_t>(legs->GetValue(dog.GetObject()).Get()), 4);
    legs->SetValue(dog.GetObject(), Box(int32_t{3}));
    EXPECT_EQ(dog->m_Legs, 3) << "an inherited field of the target's base";
    // The address points into the object, so it shows the value just stored without a box. It is
    // meaningful only while that object lives.
    EXPECT_EQ(*static_cast<const int32_t*>(legs->ValueAddressOn(dog.GetObject())), 3) << "read in place, unboxed";

    Ref<System::Reflection::FieldInfo> population = TypeOf<Animal>()->GetField(Text("s_Population"), kAll);
    population->SetValue(nullptr, Box(int32_t{12}));
    EXPECT_EQ(Animal::s_Population, 12) << "a static field needs no target";
    // Put back because the static outlives this test. The check above is an EXPECT, which does not
    // leave the test on failure, so this line runs either way.
    Animal::s_Population = 0;

    // A reference field counts what it holds; null clears it.
    Ref<Node> node = New<Node>(1);
    Ref<Node> next = New<Node>(2);
    Ref<System::Reflection::FieldInfo> link = TypeOf<Node>()->GetField(Text("m_Next"), kAll);
    link->SetValue(node.GetObject(), next.GetObject());
    EXPECT_EQ(node->m_Next.Get(), next.Get());
    EXPECT_EQ(link->GetValue(node.GetObject()).Get(), next.GetObject());
    link->SetValue(node.GetObject(), nullptr);
    EXPECT_TRUE(node->m_Next.IsNull());

    // An enum field takes its own box or one of its underlying type; a null value stores zero.
    Ref<Outer::Inner> inner = New<Outer::Inner>();
    Ref<System::Reflection::FieldInfo> kind = TypeOf<Outer::Inner>()->GetField(Text("m_Kind"), kAll);
    // The box holds the enum's underlying type, uint8_t, and not the enum itself; 1 is the value
    // of Fancy.
    kind->SetValue(inner.GetObject(), Box(uint8_t{1}));
    EXPECT_EQ(inner->m_Kind, Outer::Kind::Fancy);
    EXPECT_EQ(Unbox<Outer::Kind>(kind->GetValue(inner.GetObject()).Get()), Outer::Kind::Fancy);
    // The field holds Fancy at this point, so reading Plain afterwards proves that null was stored
    // as zero and not ignored.
    kind->SetValue(inner.GetObject(), nullptr);
    EXPECT_EQ(inner->m_Kind, Outer::Kind::Plain);

    struct Refusal
    {
        const char* what;
        // The calls capture the test's locals by reference and run later in the loop, so the
        // objects they use must stay in scope until it ends.
        std::function<void()> call;
        Class* raised;
    };
    // A missing target raises TargetException, but a target of the wrong class raises
    // ArgumentException. Method calls differ: there both cases raise TargetException. Reading in
    // place follows the same two rules as GetValue.
    const Refusal refusals[] = {
        {"a value of another type", [&] { legs->SetValue(dog.GetObject(), Box(1.5f)); }, ClassOf<System::ArgumentException>()},
        {"an object of another class", [&] { link->SetValue(node.GetObject(), dog.GetObject()); },
         ClassOf<System::ArgumentException>()},
        {"no target for an instance field", [&] { legs->GetValue(nullptr); },
         ClassOf<System::Reflection::TargetException>()},
        {"a target of another class", [&] { legs->GetValue(node.GetObject()); }, ClassOf<System::ArgumentException>()},
        {"no target for an instance field read in place", [&] { legs->ValueAddressOn(nullptr); },
         ClassOf<System::Reflection::TargetException>()},
        {"a target of another class read in place", [&] { legs->ValueAddressOn(node.GetObject()); },
         ClassOf<System::ArgumentException>()},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.what);
        EXPECT_EQ(RaisedClass(refusal.call), refusal.raised);
    }
    // The 3 was stored near the start of the test, so it also shows that the refused float was
    // turned away before anything was written.
    EXPECT_EQ(dog->m_Legs, 3) << "a refused value changes nothing";
}

TEST_F(ReflectionTest, FieldValuesAreReadAndWrittenByTheirKind)
{
    const BindingFlags instance = BindingFlags::Public | BindingFlags::NonPublic | BindingFlags::Instance;
    Ref<Dog> source = New<Dog>();
    Ref<Dog> target = New<Dog>();
    // A new Dog starts with 4 legs; setting the source to 3 makes the copy into the target
    // visible.
    source->m_Legs = 3;
    Ref<System::Reflection::FieldInfo> legs = TypeOf<Animal>()->GetField(Text("m_Legs"), instance);
    Ref<System::Reflection::FieldInfo> secret = TypeOf<Animal>()->GetField(Text("m_Secret"), instance);
    ASSERT_FALSE(legs.IsNull());
    // Copies a field between two objects without naming its type: GetValue boxes the number and
    // SetValue unpacks it into the other object.
    legs->SetValue(target, legs->GetValue(source));
    EXPECT_EQ(target->m_Legs, 3) << "a value, boxed and stored";
    // The private field is reachable because the look-up was made on Animal; the object read may
    // still be a Dog.
    EXPECT_EQ(Unbox<int32_t>(secret->GetValue(source).GetObject()), 7) << "a private field of the base";
    legs->SetValue(target, nullptr);
    EXPECT_EQ(target->m_Legs, 0) << "null stores the default";

    Ref<ScriptRuntimeTests::Node> first = New<ScriptRuntimeTests::Node>(1);
    Ref<ScriptRuntimeTests::Node> second = New<ScriptRuntimeTests::Node>(2);
    first->m_Next = second;
    Ref<System::Reflection::FieldInfo> next = TypeOf<ScriptRuntimeTests::Node>()->GetField(Text("m_Next"), instance);
    Ref<ScriptRuntimeTests::Node> copy = New<ScriptRuntimeTests::Node>(3);
    // The same copy for a reference field passes the object along instead of a duplicate, so both
    // nodes end up pointing at the second one.
    next->SetValue(copy, next->GetValue(first));
    EXPECT_EQ(copy->m_Next.Get(), second.Get()) << "a reference stays the same object";

    // A float is not rounded into an int field, even when it holds a whole number such as 2.0.
    EXPECT_EQ(RaisedClass([&] { legs->SetValue(target, Box(2.0f)); }), ClassOf<System::ArgumentException>());
    EXPECT_EQ(RaisedClass([&] { next->SetValue(copy, target); }), ClassOf<System::ArgumentException>());
    EXPECT_EQ(RaisedClass([&] { legs->GetValue(first); }), ClassOf<System::ArgumentException>());
    EXPECT_EQ(RaisedClass([&] { legs->GetValue(nullptr); }), ClassOf<System::Reflection::TargetException>());
}
