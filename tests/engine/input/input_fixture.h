// Shared fixture of the input tests: a fresh engine context with the input
// layer on the hand-fired headless timer, and helpers that drain the queues the way the game does.
#pragma once

#include "engine/system/engine_context.h"
#include "engine/system/keyboard.h"
#include "engine/system/mouse.h"
#include "engine/system/system.h"
#include "engine/system/timers.h"
#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <vector>

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHeadless(true);
        InitTimers(9);
        ResetInputState();
        InitInput();
    }
    void TearDown() override
    {
        SetIdleHook(nullptr);
        ShutdownInput();
        ResetInputState();
        ShutdownTimers();
    }

    ScopedEngineContext context_;

    // Everything waiting, oldest first: the reading queue, then what was
    // still gathering.
    static std::vector<int32_t> Events(std::vector<MouseState>* mice = nullptr)
    {
        std::vector<int32_t> codes;
        for (int pass = 0; pass < 2; ++pass) {
            while (HasCommandEvent()) {
                MouseState m{};
                codes.push_back(WaitCommandEvent(&m));
                if (mice) mice->push_back(m);
            }
            FetchCommandEvents();
        }
        return codes;
    }
    static std::vector<int32_t> Strokes()
    {
        std::vector<int32_t> strokes;
        for (int pass = 0; pass < 2; ++pass) {
            while (HasKeyStroke()) strokes.push_back(WaitKeyStroke());
            FetchKeyStrokes();
        }
        return strokes;
    }
    static void Key(int scanCode, int pressed) { ASSERT_EQ(OnKeyEvent(pressed, scanCode), 1); }
};

using Codes = std::vector<int32_t>;
