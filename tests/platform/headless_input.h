// Shared set-up of the tests that drive the headless backend in-process: a
// frame of 800 x 600, the mouse as the mouse set-up leaves it, and the
// reader's own polls.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "ui/event.h"

namespace headlesstest {

class tHeadless : public testing::Test {
protected:
    void SetUp() override {
        platform::headless::start();
        openFrame();
    }
    void TearDown() override {
        mousePresent = false;
        lastButtons = 0;
        platform::videoClose();
    }
    // A fresh start that takes its input from the script text.
    void script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(platform::headless::startScript("t.txt", text, error)) << error;
        openFrame();
    }
    // One pass of the reader's loop: the keyboard first, else the mouse.
    static cEvent nextEvent() {
        cEvent e;
        pollKeyboard(e);
        if (e.what == evNothing) pollMouse(e);
        return e;
    }
    // The next event that is not evNothing, within a bounded number of passes.
    static cEvent nextRealEvent(int passes = 10000) {
        for (int i = 0; i < passes; ++i) {
            cEvent e = nextEvent();
            if (e.what != evNothing) return e;
        }
        return cEvent();
    }

private:
    static void openFrame() {
        ASSERT_TRUE(platform::videoOpen(800, 600));
        ASSERT_TRUE(platform::mouseReset());
        mousePresent = true;  // as the mouse set-up leaves it
        lastButtons = 0;
        mouseX = 400;
        mouseY = 300;
    }
};

}  // namespace headlesstest
