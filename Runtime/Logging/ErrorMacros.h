#pragma once
// The engine's checks, each one line at the call site.
//
// QUARN_FAIL_RETURN_IF guards what can go wrong at run time (bad data, a caller outside the area, a
// missing resource): it logs an error naming this file and line, then returns a neutral value, in
// every build. Check before mutating, so a refused call changes nothing.
//
// QUARN_ASSERT states an invariant our own code guarantees. It reports an assertion entry (the
// expression, file and line) in debug builds and compiles out when NDEBUG is defined, so it is never
// the only guard on input, and its expression must have no side effect. QUARN_VALIDATE is the same
// check around an expression whose side effect is needed: the expression runs in every build, only
// the check is debug-only.
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogType.h"

// When `condition` holds: logs `message` as an error with this file and line and returns
// `returnValue` from the calling function. The message is evaluated only then, so it may be built
// with Format(...).c_str(). An optional last argument names the object the error is about (its
// instance ID), as ErrorStringObject does.
#define QUARN_FAIL_RETURN_IF(condition, returnValue, message, ...)                                                     \
    QUARN_LOG_RETURN_IF(condition, returnValue, kModeError, message, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)

// The same for functions that return nothing.
#define QUARN_FAIL_RETURN_VOID_IF(condition, message, ...)                                                             \
    QUARN_LOG_RETURN_VOID_IF(condition, kModeError, message, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)

// The general form, for a site that names the entry's mode or the place it reports (a fixed file name and
// line rather than this one): logs LogWithMode(mode, message, file, line, ...) and returns.
#define QUARN_LOG_RETURN_IF(condition, returnValue, mode, message, file, line, ...)                                    \
    do                                                                                                                 \
    {                                                                                                                  \
        if (condition) [[unlikely]]                                                                                    \
        {                                                                                                              \
            LogWithMode((mode), (message), (file), (line)__VA_OPT__(, ) __VA_ARGS__);                                  \
            return returnValue;                                                                                        \
        }                                                                                                              \
    } while (false)
#define QUARN_LOG_RETURN_VOID_IF(condition, mode, message, file, line, ...)                                            \
    do                                                                                                                 \
    {                                                                                                                  \
        if (condition) [[unlikely]]                                                                                    \
        {                                                                                                              \
            LogWithMode((mode), (message), (file), (line)__VA_OPT__(, ) __VA_ARGS__);                                  \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

// The same two logging a warning: a refused call that the caller may expect (an optional resource
// missing, a request made too early).
#define QUARN_WARN_RETURN_IF(condition, returnValue, message, ...)                                                     \
    QUARN_LOG_RETURN_IF(condition, returnValue, kModeWarning, message, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define QUARN_WARN_RETURN_VOID_IF(condition, message, ...)                                                             \
    QUARN_LOG_RETURN_VOID_IF(condition, kModeWarning, message, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)

// Both forms of the debug-only checks exist under their own names, so one test can exercise both;
// QUARN_ASSERT and QUARN_VALIDATE pick one by NDEBUG.
#define QUARN_ASSERT_CHECKED(expression)                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(expression)) [[unlikely]]                                                                                \
            LogWithMode(kLogAssert, "Assertion failed: " #expression, __FILE__, __LINE__, 0, #expression);             \
    } while (false)
// Not evaluated (sizeof), but still compiled, so a release build catches a check that went stale.
#define QUARN_ASSERT_UNCHECKED(expression)                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        (void)sizeof(!(expression));                                                                                   \
    } while (false)
#define QUARN_VALIDATE_UNCHECKED(expression)                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        (void)(expression);                                                                                            \
    } while (false)

#if defined(NDEBUG)
#define QUARN_ASSERT(expression) QUARN_ASSERT_UNCHECKED(expression)
#define QUARN_VALIDATE(expression) QUARN_VALIDATE_UNCHECKED(expression)
#else
#define QUARN_ASSERT(expression) QUARN_ASSERT_CHECKED(expression)
#define QUARN_VALIDATE(expression) QUARN_ASSERT_CHECKED(expression)
#endif
