// The test site of testdata/site as the server gives it out: every file with its content
// type and its exact bytes, and every link and source in its pages leading to a file
// that is there, so that tests loading the site never meet a broken page.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "testing/http_test_client.h"
#include "tools/tksite/site_server.h"

namespace {

namespace fs = std::filesystem;

constexpr char kHtml[] = "text/html; charset=utf-8";

struct SiteFile {
  const char* path;
  const char* content_type;
};

// Must list exactly the files in the site folder, which a test below checks in both directions.
// photo.JPG covers an upper-case extension, odd.jpeg2 one that only begins like a known one, and
// photo a name without any.
constexpr SiteFile kSiteFiles[] = {
    {"/README.txt", "text/plain; charset=utf-8"},
    {"/index.html", kHtml},
    {"/forms.html", kHtml},
    {"/same-names.html", kHtml},
    {"/login.html", kHtml},
    {"/signup.html", kHtml},
    {"/frames.html", kHtml},
    {"/frame-nav.html", kHtml},
    {"/frame-main.html", kHtml},
    {"/iframe.html", kHtml},
    {"/iframe-inner.html", kHtml},
    {"/nested.html", kHtml},
    {"/nested-outer.html", kHtml},
    {"/nested-middle.html", kHtml},
    {"/nested-inner.html", kHtml},
    {"/selection.html", kHtml},
    {"/tricky.html", kHtml},
    {"/empty.html", kHtml},
    {"/untitled.html", kHtml},
    {"/dropped-title.html", kHtml},
    {"/media/level1.html", kHtml},
    {"/media/level2.html", kHtml},
    {"/media/level3.html", kHtml},
    {"/media/gallery.html", kHtml},
    {"/media/images/red.png", "image/png"},
    {"/media/images/large.png", "image/png"},
    {"/media/images/dot.gif", "image/gif"},
    {"/media/images/photo.JPG", "image/jpeg"},
    {"/media/images/pixel.jpg", "image/jpeg"},
    {"/media/images/odd.jpeg2", "application/octet-stream"},
    {"/media/images/photo", "application/octet-stream"},
    {"/media/audio/tone.mp3", "audio/mpeg"},
    {"/media/audio/chime.wav", "audio/wav"},
    {"/media/video/clip.mpg", "video/mpeg"},
    {"/media/video/movie.avi", "video/x-msvideo"},
};

// A file that can't be opened gives an empty string rather than an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class SitePagesTest : public ::testing::Test {
 protected:
  static fs::path SiteFolder() {
    // TAVISKO_TESTDATA names the folder that holds site; without it the path is relative to the
    // working directory.
    const char* testdata = std::getenv("TAVISKO_TESTDATA");
    return fs::path(testdata ? testdata : "testdata") / "site";
  }

  SitePagesTest() : site_(SiteFolder()), server_(site_.string()), client_(server_.port()) {}

  // The order matters: members are initialised as declared, server_ from site_ and client_ from
  // the server's port, and destroyed in reverse, so the client goes before its server.
  fs::path site_;
  SiteServer server_;
  HttpTestClient client_;
};

TEST_F(SitePagesTest, ServesEveryFileWithItsTypeAndItsBytes) {
  for (const SiteFile& file : kSiteFiles) {
    SCOPED_TRACE(file.path);
    std::optional<HttpAnswer> answer = client_.Request("GET", file.path);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->Header("content-type"), file.content_type);
    // relative_path drops the leading slash; given an absolute right side, operator/ would discard
    // site_ and look from the file system's root.
    EXPECT_EQ(answer->body, ReadFile(site_ / fs::path(file.path).relative_path()));
  }
  // One client made all the requests, so a count of 1 shows that the connection stayed open
  // between answers.
  EXPECT_EQ(server_.connections(), 1);
}

TEST_F(SitePagesTest, TheTableNamesEveryFileOfTheSite) {
  std::set<std::string> listed, present;
  for (const SiteFile& file : kSiteFiles) listed.insert(file.path);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(site_)) {
    if (entry.is_regular_file()) present.insert("/" + fs::relative(entry.path(), site_).string());
  }
  // Comparing whole sets catches a file missing from the table as well as an entry without a file.
  EXPECT_EQ(listed, present);
}

// Addresses with a scheme (another host, mail) lead out of the site and are left alone.
TEST_F(SitePagesTest, EveryAddressInThePagesLeadsToAFileOfTheSite) {
  const std::regex address(R"re(\b(?:href|src|data)="([^"]*)")re");
  const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
  int followed = 0;
  for (const SiteFile& file : kSiteFiles) {
    // The view makes this compare characters; two plain char pointers would be compared as
    // addresses.
    if (std::string_view(file.content_type) != kHtml) continue;
    std::string page = ReadFile(site_ / fs::path(file.path).relative_path());
    for (std::sregex_iterator it(page.begin(), page.end(), address), end; it != end; ++it) {
      std::string link = (*it)[1];
      if (std::regex_search(link, scheme)) continue;
      // Resolves the link against the page's folder: "../index.html" in /media/level1.html gives
      // /media/../index.html, which normalises to /index.html.
      std::string target = (fs::path(file.path).parent_path() / link).lexically_normal().string();
      SCOPED_TRACE(std::string(file.path) + " -> " + link);
      std::optional<HttpAnswer> answer = client_.Request("GET", target);
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, 200);
      ++followed;
    }
  }
  // Without this, a pattern that matched no links would let the test pass with nothing checked.
  EXPECT_GT(followed, 0);
}

}  // namespace
