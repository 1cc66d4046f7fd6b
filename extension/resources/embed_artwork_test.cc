// The artwork's embedding (cmake/embed_svg.cmake) run as the build runs it, over a folder
// holding one SVG file written for each case.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "testing/test_home.h"
#include "testing/test_program.h"

namespace {

struct EmbedCase {
  const char* name;
  std::string svg;     // the text of art/a_b.svg
  std::string result;  // accepted: the constant's size, ", W, H};"; refused: what the error says
  bool accepted;
};

void PrintTo(const EmbedCase& c, std::ostream* out) { *out << c.name; }

// `text` with each run of white space made one space: CMake wraps and indents the
// lines of its messages.
std::string Squeezed(const std::string& text) {
  std::string squeezed;
  for (char ch : text) {
    const bool space = ch == ' ' || ch == '\n' || ch == '\t';
    if (!space) {
      squeezed += ch;
    } else if (!squeezed.empty() && squeezed.back() != ' ') {
      squeezed += ' ';
    }
  }
  return squeezed;
}

class EmbedArtworkTest : public ::testing::TestWithParam<EmbedCase> {};

TEST_P(EmbedArtworkTest, EmbedsDrawingsOfWholePixelsAndRefusesOthers) {
  const EmbedCase& c = GetParam();
  TestFolder folder;
  const std::filesystem::path art = std::filesystem::path(folder.path()) / "art";
  std::filesystem::create_directories(art);
  std::ofstream(art / "a_b.svg") << c.svg;
  const std::string header = folder.path() + "/artwork_sources.h";

  const ProgramOutcome run =
      RunProgram(CMAKE_PROGRAM, {"-DART=" + art.string(), "-DOUTPUT=" + header, "-DINCLUDE=extension/resources/artwork.h",
                                 "-DTYPE=ArtworkSource", "-P", EMBED_ARTWORK});
  if (!c.accepted) {
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("a_b.svg"), std::string::npos) << run.err;
    EXPECT_NE(Squeezed(run.err).find(c.result), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(header));
    return;
  }
  ASSERT_EQ(run.status, 0) << run.err;
  std::stringstream text;
  text << std::ifstream(header).rdbuf();
  const std::string constant = "inline constexpr ArtworkSource kABSvg{\"a_b.svg\", R\"svg(" + c.svg + ")svg\"" + c.result;
  EXPECT_NE(text.str().find(constant), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("#include \"extension/resources/artwork.h\"\n"), std::string::npos) << text.str();
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, EmbedArtworkTest,
    ::testing::Values(
        EmbedCase{"Plain",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"8\" viewBox=\"0 0 16 8\">"
                  "<rect width=\"99\" height=\"99\"/></svg>\n",
                  ", 16, 8};", true},
        // What stands before the root element is no part of it, a comment that looks like
        // one included; attributes may stand on lines of their own.
        EmbedCase{"DeclarationAndCommentFirst",
                  "<?xml version=\"1.0\"?>\n<!-- not <svg width=\"1\" height=\"1\"> -->\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\"\n  width=\"256\"\n  height=\"16\"\n"
                  "  viewBox=\"0 0 256 16\"/>\n",
                  ", 256, 16};", true},
        EmbedCase{"WidthWithAUnit",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16px\" height=\"16\" viewBox=\"0 0 16 16\"/>",
                  "width and height must be whole pixels", false},
        EmbedCase{"ViewBoxOfAnotherScale",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 32 32\"/>",
                  "the viewBox must be \"0 0 16 16\", not \"0 0 32 32\"", false},
        EmbedCase{"NoViewBox", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>",
                  "the viewBox must be \"0 0 16 16\", not \"\"", false},
        EmbedCase{"NotAnSvg", "<html width=\"16\" height=\"16\" viewBox=\"0 0 16 16\"/>",
                  "the root element is not <svg>", false},
        EmbedCase{"TextThatEndsTheLiteral",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">"
                  "<text>)svg\"</text></svg>",
                  "which would end its string literal", false}));

}  // namespace
