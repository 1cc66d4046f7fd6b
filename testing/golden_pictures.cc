/*
 * Judges a painted picture against a PNG stored on disk. The golden's path is worked out first;
 * then the picture either replaces that file or is compared with what is read from it, one pixel
 * at a time. The comparison knows nothing of files, so its message is wrapped with the paths
 * before it reaches the test. The environment is read at each call, so a change to it takes effect
 * at the next comparison.
 */
#include "testing/golden_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace golden_pictures {

namespace {

// The largest gap among the four bytes, not their sum: 0xFFD4D0C8 against 0xFFE0DCD4 gives 12. The
// casts to int come before the subtraction because an unsigned one would wrap when b's byte is
// larger.
int ChannelDifference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

std::filesystem::path GoldenPath(const std::string& name) {
  const char* testdata = std::getenv("TAVISKO_TESTDATA");
  return std::filesystem::path(testdata ? testdata : "testdata") / "goldens" / (name + ".png");
}

}  // namespace

::testing::AssertionResult SamePicture(const WindowPicture& actual, const WindowPicture& expected,
                                       Tolerance tolerance) {
  // Must come before the loop, which uses one index, built from actual's width, for both pixel
  // arrays.
  if (actual.width != expected.width || actual.height != expected.height) {
    return ::testing::AssertionFailure() << "the picture is " << actual.width << "x" << actual.height
                                         << ", the golden " << expected.width << "x" << expected.height;
  }
  size_t differing = 0;
  int first_x = -1, first_y = -1;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      const size_t at = static_cast<size_t>(y) * actual.width + x;
      if (ChannelDifference(actual.pixels[at], expected.pixels[at]) <= tolerance.channel) continue;
      // Only the first differing pixel in row order sets the position; the loop goes on because
      // the total is needed below.
      if (differing++ == 0) first_x = x, first_y = y;
    }
  }
  // With the default share a 100 by 100 picture may have 100 differing pixels: 81 pass, 144 fail,
  // and exactly 100 still passes.
  const double allowed = tolerance.share * static_cast<double>(actual.pixels.size());
  if (static_cast<double>(differing) <= allowed) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " of " << actual.pixels.size()
                                       << " pixels differ (at most " << static_cast<size_t>(allowed)
                                       << " may), the first at (" << first_x << ", " << first_y << ")";
}

::testing::AssertionResult MatchesGolden(const WindowPicture& actual, const std::string& name, Tolerance tolerance) {
  const std::filesystem::path golden = GoldenPath(name);
  const char* update = std::getenv("TAVISKO_UPDATE_GOLDENS");
  // Only the exact text "1" rewrites goldens; any other value, such as "0" or "true", compares as
  // usual.
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    if (!WritePicture(actual, golden.string()))
      return ::testing::AssertionFailure() << "cannot write the golden " << golden;
    return ::testing::AssertionSuccess() << "wrote the golden " << golden;
  }
  WindowPicture expected;
  if (!ReadPicture(golden.string(), &expected))
    return ::testing::AssertionFailure() << "no golden picture " << golden
                                         << " (TAVISKO_UPDATE_GOLDENS=1, or ./run goldens, makes it)";
  ::testing::AssertionResult same = SamePicture(actual, expected, tolerance);
  if (same) return same;
  const std::filesystem::path shown = std::filesystem::temp_directory_path() / ("golden-" + name + "-actual.png");
  WritePicture(actual, shown.string());
  return ::testing::AssertionFailure() << name << ": " << same.message() << "; the picture painted now is "
                                       << shown << ", the golden " << golden;
}

}  // namespace golden_pictures
