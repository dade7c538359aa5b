#pragma once
// The defaults the application's settings bundle ("Settings.bundle" in the application bundle,
// its "Root.plist" and the child panes it names) declares for its preferences: each specifier's
// "Key" and "DefaultValue", registered as the user defaults' registration domain at process start,
// so reads and HasKey see them for keys the application never wrote. They are never saved.
//
// A missing bundle, root or child pane registers fewer or no defaults without a message; a pane that exists but does
// not parse is reported (with its file and line) and skipped. Threads: main thread, at process start.
#include "StandIns/Foundation/UserDefaultsValue.h"

#include "Runtime/Utilities/dynamic_array.h"

class PropertyList;
struct PropertyListNode;

// Registers the settings bundle's defaults with the standard user defaults; nothing when there are
// none. Called once by InitPlayerRuntime.
void RegisterSettingsBundleDefaults();

// The defaults of the main bundle's settings bundle; false when it declares none.
bool LoadSettingsBundleDefaults(dynamic_array<DefaultsEntry>& defaults);

// Adds the defaults of the property list at plistPath to the list (a later entry with the same key
// replaces an earlier one), recursing depth-first into child panes found in settingsBundle at the
// entry's position. Panes nest at most kSettingsPaneMaxDepth deep, so a pane that names itself
// ends instead of looping.
void CollectPreferenceSpecifiers(const char* plistPath, dynamic_array<DefaultsEntry>& defaults,
                                 const char* settingsBundle);

constexpr int kSettingsPaneMaxDepth = 16;

// The user defaults value of a property-list node: integers 'q', reals 'd', booleans 'c',
// strings; any other kind is kept as an object readers do not take as a number or string.
DefaultsValue DefaultsValueFromPropertyList(const PropertyListNode& node);
