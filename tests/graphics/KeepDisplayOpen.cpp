#include <gtest/gtest.h>

#include <cstdlib>

// Last: Xlib defines macros (None, Bool) that gtest's own names would hit.
#include <X11/Xlib.h>

namespace Tovel::Testing {
namespace {

// Xvfb resets whenever its last client leaves and refuses connections while
// it does; the window tests open and close GLFW's connection many times in
// one process, so the suite holds a connection of its own throughout.
class KeepDisplayOpen : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (std::getenv("DISPLAY"))
            display_ = XOpenDisplay(nullptr);
    }
    void TearDown() override
    {
        if (display_)
            XCloseDisplay(display_);
        display_ = nullptr;
    }

private:
    Display* display_ = nullptr;
};

::testing::Environment* const keepDisplayOpen = ::testing::AddGlobalTestEnvironment(new KeepDisplayOpen);

} // namespace
} // namespace Tovel::Testing
