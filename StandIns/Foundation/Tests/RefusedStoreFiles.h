#pragma once
// The files every fake plug-in store of outside JSON refuses (the deep texts, one level too many, a
// zero byte), and the check of a refusal: one error naming the file and the reason, the file untouched.
#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"
#include "Tests/DeepJsonTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct RefusedStoreFile
{
    std::string name;
    std::string text;
    const char* reason; // words of the error
};

// The files, with the store's own valid text followed by a zero byte.
inline std::vector<RefusedStoreFile> RefusedStoreFiles(const std::string& validText)
{
    std::vector<RefusedStoreFile> files;
    for (DeepJsonTexts::DeepText& deep : DeepJsonTexts::Make())
        files.push_back({deep.name, std::move(deep.text), "nests deeper than 256 levels"});
    files.push_back({"257 levels", std::string(257, '[') + std::string(257, ']'), "nests deeper than 256 levels"});
    files.push_back({"a zero byte after the text", validText + '\0', "holds a zero byte"});
    return files;
}

// The store's refusal of file, read from path while log captured.
inline void ExpectRefused(const LogCapture& log, const std::string& path, const RefusedStoreFile& file)
{
    std::vector<std::string> errors;
    for (const CapturedLogEntry& entry : log.GetEntries())
        if (entry.type == LogType::Error)
            errors.emplace_back(entry.message.c_str());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(file.reason), std::string::npos) << errors[0];
    EXPECT_EQ(FoundationTestFolder::Read(path), file.text);
}
