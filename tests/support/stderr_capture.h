// Collects what the code under test writes to the standard error while the
// object lives: the DSP engine's log lines go there (it has no Qt logger),
// as does every line of a program that installs no message handler. One
// capture at a time.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

class StderrCapture {
public:
    StderrCapture() { ::testing::internal::CaptureStderr(); }
    ~StderrCapture()
    {
        if (!ended_)
            ::testing::internal::GetCapturedStderr();
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Ends the capture and counts the lines that contain `text`; later
    // calls count in what was captured until the end.
    int count(const std::string &text)
    {
        if (!ended_) {
            captured_ = ::testing::internal::GetCapturedStderr();
            ended_ = true;
        }
        std::istringstream lines(captured_);
        int n = 0;
        for (std::string line; std::getline(lines, line);)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    bool ended_ = false;
    std::string captured_;
};
