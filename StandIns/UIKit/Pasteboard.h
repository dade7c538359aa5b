#pragma once
// Stands in for UIKit's general pasteboard on this headless host: one text, local to the process
// (nothing reaches another application). Left out: images, URLs, several items, change notifications.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"

// The pasteboard's text; empty until something is copied.
const core::string& GetPasteboardText();
void SetPasteboardText(const core::string& text);
