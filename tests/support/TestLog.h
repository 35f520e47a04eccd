#pragma once
// Reading the log a test captured (the capture starts empty with each test;
// see TestMain.h). "take" helpers empty the capture, the others leave it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ih::test {

/// The texts of every line captured so far; the capture stays.
std::vector<std::string> logTexts();
/// A captured line contains `part`.
bool logHas(std::string_view part);
/// A captured line is exactly `text`.
bool logged(std::string_view text);

/// The error lines captured since the last take; the capture is emptied.
std::vector<std::string> takeErrors();
/// The faults the engine caught at a call boundary since the last take, in its
/// one format "<Type>.<call> on <path> failed: <cause>"; the capture is emptied.
std::vector<std::string> takeFaults();

/// Passes when no error line was captured since the last take; fails listing
/// them otherwise. The capture stays: EXPECT_TRUE(noErrorLogged()).
::testing::AssertionResult noErrorLogged();

}  // namespace ih::test
