#pragma once
#include "core/Director.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace Tovel::Testing {

// Every case starts and ends with a director that has no listeners and no
// pending events, so the listeners of one case never reach the next.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { Director::Get().Reset(); }
    void TearDown() override { Director::Get().Reset(); }
};

// Records what reaches it, as "tag:data" entries.
struct Recorder {
    std::vector<std::string> calls;
    std::vector<EventData> data;

    void Note(const std::string& tag, EventData word)
    {
        calls.push_back(tag);
        data.push_back(word);
    }
    void OnA(EventData word) { Note("A", word); }
    void OnB(EventData word) { Note("B", word); }
};

} // namespace Tovel::Testing
