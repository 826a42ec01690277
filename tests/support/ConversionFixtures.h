#pragma once

// Fixtures of the conversion tests: a fixed SOURCE_DATE_EPOCH and a listener that only keeps
// what it is told.

#include "convert/TConversionJob.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport
{

// SOURCE_DATE_EPOCH set for the life of the object, so that whole documents compare byte for
// byte.
class TSourceDateEpoch
{
public:
    explicit TSourceDateEpoch(const char* value = "1700000000")
    {
        setenv("SOURCE_DATE_EPOCH", value, 1);
    }
    ~TSourceDateEpoch() { unsetenv("SOURCE_DATE_EPOCH"); }
    TSourceDateEpoch(const TSourceDateEpoch&) = delete;
    TSourceDateEpoch& operator=(const TSourceDateEpoch&) = delete;
};

// A listener that says nothing and keeps the pictures started and the pictures not read.
class TQuietListener : public convert::IConversionListener
{
public:
    void ConversionStarted(int, std::string_view) override {}
    void PictureStarted(int index, int) override { progress.push_back(index); }
    void PictureUnreadable(const convert::TPictureItem& item, const std::string&) override
    {
        unreadable.push_back(item.path);
    }
    void FileSaved(const std::filesystem::path&) override {}
    void ConversionFinished(const convert::TConversionOutcome&) override {}
    std::vector<int> progress;
    std::vector<std::filesystem::path> unreadable;
};

} // namespace testsupport
