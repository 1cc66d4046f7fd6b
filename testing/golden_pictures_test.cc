/*
 * Tests the tolerance rule on pictures built in memory, then the writing and reading of PNG files
 * in a test folder. The second test judges its result with the comparison that the first one
 * checks.
 */
#include "testing/golden_pictures.h"

#include <filesystem>
#include <fstream>

#include "testing/test_home.h"  // TestFolder

namespace {

using golden_pictures::SamePicture;

// A w by h picture of one opaque colour (0xRRGGBB).
WindowPicture Plain(int w, int h, uint32_t rgb) {
  WindowPicture picture;
  picture.width = w;
  picture.height = h;
  picture.pixels.assign(static_cast<size_t>(w) * h, 0xFF000000u | rgb);
  return picture;
}

// `picture` with the square of `side` pixels at (x, y) in colour `rgb`.
WindowPicture WithSquare(WindowPicture picture, int x, int y, int side, uint32_t rgb) {
  // The square is not cut to the picture, so the caller must keep it inside. The picture is taken
  // by value, so the caller's own stays unchanged.
  for (int row = y; row < y + side; ++row) {
    for (int column = x; column < x + side; ++column) picture.pixels[row * picture.width + column] = 0xFF000000u | rgb;
  }
  return picture;
}

TEST(GoldenPicturesTest, PicturesMatchWithinTheTolerance) {
  const WindowPicture golden = Plain(100, 100, 0xD4D0C8);
  struct Case {
    const char* what;
    WindowPicture actual;
    bool matches;
  };
  // These rest on the default tolerance, channel 40 and share 0.01. The lighter grey is 12 away in
  // each colour channel, so no pixel counts as differing, while the navy one is over 40 away in
  // all of them. The spots lie on either side of the 100 pixels allowed: 81 and 144.
  const Case cases[] = {
      {"the same pixels", golden, true},
      {"every pixel a little lighter", Plain(100, 100, 0xE0DCD4), true},
      {"a different picture of the same size", Plain(100, 100, 0x000080), false},
      {"a 9 by 9 spot (0.81%) of another colour", WithSquare(golden, 10, 10, 9, 0xFF0000), true},
      {"a 12 by 12 spot (1.44%) of another colour", WithSquare(golden, 10, 10, 12, 0xFF0000), false},
      {"one row more", Plain(100, 101, 0xD4D0C8), false},
      {"one column fewer", Plain(99, 100, 0xD4D0C8), false},
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<bool>(SamePicture(c.actual, golden)), c.matches) << c.what;
}

TEST(GoldenPicturesTest, APictureWrittenReadsBackWithItsAlpha) {
  TestFolder home;
  const std::string path = home.path() + "/picture.png";
  // The square covers columns and rows 1 to 3, so the two pixels changed next, both in row 0, lie
  // outside it.
  WindowPicture written = WithSquare(Plain(7, 5, 0x336699), 1, 1, 3, 0xFFFFFF);
  written.pixels[0] = 0;            // transparent
  written.pixels[1] = 0x80400000u;  // half-transparent red, premultiplied
  ASSERT_TRUE(WritePicture(written, path));
  WindowPicture read;
  ASSERT_TRUE(ReadPicture(path, &read));
  // One step per channel is allowed because PNG stores colour not multiplied by alpha, and
  // converting there and back can round. The share of 0 lets no pixel go beyond that.
  EXPECT_TRUE(SamePicture(read, written, {1, 0}));
  EXPECT_EQ(read.AlphaAt(0, 0), 0);
  EXPECT_EQ(read.AlphaAt(1, 0), 0x80);

  // The temporary stream closes at the end of this statement, so the text is in the file before it
  // is read.
  std::ofstream(home.path() + "/not.png") << "not a picture";
  EXPECT_FALSE(ReadPicture(home.path() + "/not.png", &read));
  EXPECT_FALSE(ReadPicture(home.path() + "/missing.png", &read));
  EXPECT_FALSE(WritePicture(WindowPicture{}, home.path() + "/empty.png"));
  EXPECT_FALSE(WritePicture(written, home.path() + "/no/such/folder.png"));
}

}  // namespace
