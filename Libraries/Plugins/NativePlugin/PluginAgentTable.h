/*
 * Holds one row per operation and no code of its own. An including file defines a five-parameter
 * macro X and passes it to the table, which expands it once per row, so declarations and bodies
 * built this way follow one list. The parentheses let a parameter list with commas travel as one
 * macro argument. Rows have no separator between them, so X must supply any it needs. The
 * two-digit numbers suit pasting into names; as integer literals 08 and 09 would not compile,
 * since a leading zero means octal. Row 02 is the only Filtered one.
 */
#pragma once
// The native plug-in's 44 operations in slot order: number, what the logging agent answers (Nothing,
// False, True, EmptyText, Null: the result type follows), how the facade hands it on (Forward, or
// Filtered: the facade's own body), the parameters and the arguments that pass them on.
#define QUARN_PLUGIN_AGENT_OPERATIONS(X)                                                                               \
    X(00, Nothing, Forward, (bool a), (a))                                                                             \
    X(01, Nothing, Forward, (int32_t a), (a))                                                                          \
    X(02, Nothing, Filtered, (Ref<System::String> a), (a))                                                             \
    X(03, Nothing, Forward, (Ref<System::Object> a), (a))                                                              \
    X(04, EmptyText, Forward, (), ())                                                                                  \
    X(05, Nothing, Forward, (), ())                                                                                    \
    X(06, Nothing, Forward, (bool a), (a))                                                                             \
    X(07, False, Forward, (Ref<System::Object> a), (a))                                                                \
    X(08, Nothing, Forward, (bool a), (a))                                                                             \
    X(09, Nothing, Forward, (Ref<System::Object> a), (a))                                                              \
    X(10, Nothing, Forward, (Ref<System::Object> a), (a))                                                              \
    X(11, Nothing, Forward, (Ref<System::Object> a, Ref<System::Object> b), (a, b))                                    \
    X(12, Nothing, Forward, (Ref<System::Object> a, Ref<System::Object> b), (a, b))                                    \
    X(13, Nothing, Forward, (), ())                                                                                    \
    X(14, Nothing, Forward, (Ref<System::Object> a), (a))                                                              \
    X(15, False, Forward, (), ())                                                                                      \
    X(16, True, Forward, (Ref<System::Object> a), (a))                                                                 \
    X(17, Null, Forward, (Ref<System::Object> a), (a))                                                                 \
    X(18, Nothing, Forward, (Ref<System::Object> a), (a))                                                              \
    X(19, Nothing, Forward, (), ())                                                                                    \
    X(20, Nothing, Forward, (Ref<System::Object> a), (a))                                                              \
    X(21, Nothing, Forward, (Ref<System::Object> a, Ref<System::Object> b), (a, b))                                    \
    X(22, False, Forward, (Ref<System::Object> a), (a))                                                                \
    X(23, Nothing, Forward, (), ())                                                                                    \
    X(24, Nothing, Forward, (), ())                                                                                    \
    X(25, Nothing, Forward, (Ref<System::Object> a), (a))                                                              \
    X(26, False, Forward, (), ())                                                                                      \
    X(27, True, Forward, (Ref<System::Object> a), (a))                                                                 \
    X(28, Nothing, Forward, (Ref<System::Object> a), (a))                                                              \
    X(29, Nothing, Forward, (Ref<System::Object> a), (a))                                                              \
    X(30, Nothing, Forward, (Ref<System::Object> a, Ref<System::Object> b), (a, b))                                    \
    X(31, False, Forward, (Ref<System::Object> a), (a))                                                                \
    X(32, Nothing, Forward, (), ())                                                                                    \
    X(33, Nothing, Forward, (Ref<System::Object> a), (a))                                                              \
    X(34, False, Forward, (), ())                                                                                      \
    X(35, Nothing, Forward, (), ())                                                                                    \
    X(36, Nothing, Forward, (Ref<System::Object> a, int32_t b), (a, b))                                                \
    X(37, Nothing, Forward, (Ref<System::Object> a, int32_t b, Ref<System::Object> c), (a, b, c))                      \
    X(38, Nothing, Forward, (), ())                                                                                    \
    X(39, Nothing, Forward, (), ())                                                                                    \
    X(40, Nothing, Forward, (), ())                                                                                    \
    X(41, False, Forward, (Ref<System::Object> a), (a))                                                                \
    X(42, Nothing, Forward, (Ref<System::Object> a), (a))                                                              \
    X(43, Nothing, Forward, (bool a), (a))

// The result type of each answer.
#define QUARN_PLUGIN_AGENT_RESULT_Nothing void
// X gets the type by pasting the answer name onto the common prefix: row 07 has False, which gives
// this macro and so bool. The paste has to act on the bare name. If the name first passes through
// another macro layer, it is expanded there, and a platform header that defines False or True as a
// macro would change it before the paste.
#define QUARN_PLUGIN_AGENT_RESULT_False bool
// The same type as for False, so the type alone does not tell the two answers apart; code that
// needs the value must go by the answer name. Rows 16 and 27 are the ones that answer True.
#define QUARN_PLUGIN_AGENT_RESULT_True bool
// Used by row 04 alone. Ref and System are looked up where the macro is expanded, not here, and
// this header includes nothing, so the including file must already have both names in scope, just
// as it must for the parameter lists in the table.
#define QUARN_PLUGIN_AGENT_RESULT_EmptyText Ref<System::String>
// Used by row 17 alone, the one row whose result is a plain object reference. A new kind of answer
// needs a define of this form as well as its row; without it the pasted name stays an unknown
// identifier and the build stops where the table is expanded.
#define QUARN_PLUGIN_AGENT_RESULT_Null Ref<System::Object>
