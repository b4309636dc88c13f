#pragma once
#include "input/InputSystem.h"

#include "TestSupport.h"
#include "physics/EventLog.h"

#include <GLFW/glfw3.h>

#include <memory>

namespace Tovel::Testing {

// An initialised input system made after the director reset, driven through
// its real GLFW callbacks without a window.
class InputTest : public DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        input = std::make_unique<InputSystem>();
        Director::Get().Send(onEngineInitialize);
    }
    void TearDown() override
    {
        input.reset();
        DirectorTest::TearDown();
    }
    static void Press(int key) { InputSystem::KeyCallback(nullptr, key, 0, GLFW_PRESS, 0); }
    static void Repeat(int key) { InputSystem::KeyCallback(nullptr, key, 0, GLFW_REPEAT, 0); }
    static void Release(int key) { InputSystem::KeyCallback(nullptr, key, 0, GLFW_RELEASE, 0); }
    static void Deliver() { Director::Get().Dispatch(); }
    InputManager& Manager() { return input->Manager(); }

    std::unique_ptr<InputSystem> input;
};

} // namespace Tovel::Testing
