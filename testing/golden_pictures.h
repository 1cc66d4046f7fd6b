// For painting tests: a window's picture compared with a golden picture kept in
// testdata/goldens/NAME.png, with a tolerance for the small differences that font
// rendering and anti-aliasing make between machines.
//
// The goldens are made again, when the look changes on purpose (new artwork, a new
// layout), by running the golden tests with TAVISKO_UPDATE_GOLDENS=1 set, which
// `./run goldens` does: each then writes its picture as the new golden and passes.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/win/shell/window_picture.h"

namespace golden_pictures {

// How far two pictures may differ and still match: a pixel differs when a channel of
// its colour or its alpha differs by more than `channel`; the pictures match when they
// have the same size and at most `share` of their pixels differ.
struct Tolerance {
  int channel = 40;
  double share = 0.01;
};

// Success when `actual` matches `expected`; else a failure that says how they differ
// (the sizes, or how many pixels differ and where the first one is).
::testing::AssertionResult SamePicture(const WindowPicture& actual, const WindowPicture& expected,
                                       Tolerance tolerance = {});

// Success when `actual` matches the golden NAME (SamePicture); a missing golden is a
// failure. On a failure the actual picture is written beside the temporary folder's
// other files, and the failure names it. With TAVISKO_UPDATE_GOLDENS=1, writes `actual`
// as the golden instead and succeeds.
::testing::AssertionResult MatchesGolden(const WindowPicture& actual, const std::string& name,
                                         Tolerance tolerance = {});

}  // namespace golden_pictures
