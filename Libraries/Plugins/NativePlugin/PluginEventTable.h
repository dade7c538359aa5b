#pragma once
// The native plug-in's 42 events, one row each in declaration order: number, argument kind (what the
// message text becomes, PluginEventHub.h) and whether its message handler takes the text. The hub's
// fields, subscribe and unsubscribe operations and message handlers are all expanded from this table.
#define QUARN_PLUGIN_HUB_EVENTS(X)                                                                                     \
    X(01, Error, WithText)                                                                                             \
    X(02, None, WithText)                                                                                              \
    X(03, None, WithText)                                                                                              \
    X(04, None, WithText)                                                                                              \
    X(05, None, WithText)                                                                                              \
    X(06, Grant, WithText)                                                                                             \
    X(07, Grant, WithText)                                                                                             \
    X(08, Flag, WithText)                                                                                              \
    X(09, TextFlag, WithText)                                                                                          \
    X(10, Text, WithText)                                                                                              \
    X(11, Text, WithText)                                                                                              \
    X(12, TextGrant, WithText)                                                                                         \
    X(13, TextError, WithText)                                                                                         \
    X(14, TextGrant, WithText)                                                                                         \
    X(15, None, NoText)                                                                                                \
    X(16, Error, WithText)                                                                                             \
    X(17, None, WithText)                                                                                              \
    X(18, None, WithText)                                                                                              \
    X(19, None, WithText)                                                                                              \
    X(20, Error, WithText)                                                                                             \
    X(21, None, WithText)                                                                                              \
    X(22, Text, WithText)                                                                                              \
    X(23, TextError, WithText)                                                                                         \
    X(24, Text, WithText)                                                                                              \
    X(25, Text, WithText)                                                                                              \
    X(26, Text, WithText)                                                                                              \
    X(27, TextError, WithText)                                                                                         \
    X(28, Text, WithText)                                                                                              \
    X(29, None, WithText)                                                                                              \
    X(30, None, WithText)                                                                                              \
    X(31, Error, WithText)                                                                                             \
    X(32, None, WithText)                                                                                              \
    X(33, Error, WithText)                                                                                             \
    X(34, Dictionary, WithText)                                                                                        \
    X(35, Flag, WithText)                                                                                              \
    X(36, None, NoText)                                                                                                \
    X(37, Error, WithText)                                                                                             \
    X(38, None, NoText)                                                                                                \
    X(39, None, NoText)                                                                                                \
    X(40, None, NoText)                                                                                                \
    X(41, None, NoText)                                                                                                \
    X(42, Text, WithText)
