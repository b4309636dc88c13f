#include "core/Trace.h"

#include <gtest/gtest.h>

namespace Tovel::Testing {
namespace {

// The trace log folds repeated lines into counts for the whole process; each
// case starts with none seen, so a line one case expects is not swallowed as
// the repeat of another case's.
class FreshTracePerCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Trace::FlushRepeats(); }
};

[[maybe_unused]] const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshTracePerCase);
    return true;
}();

} // namespace
} // namespace Tovel::Testing
