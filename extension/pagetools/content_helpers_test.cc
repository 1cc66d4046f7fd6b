// The content walker's helpers on their own: the URL helpers, the type lists, the
// names the downloader picks, its HEAD request against a real server on loopback, and
// the new-file writer that never writes through a link.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "extension/pagetools/content_downloader.h"
#include "extension/pagetools/content_names.h"
#include "extension/pagetools/content_types.h"
#include "extension/pagetools/content_url.h"
#include "platform/base/download_file.h"
#include "testing/test_home.h"
#include "testing/test_http_server.h"

namespace {

namespace fs = std::filesystem;

// Each case goes through the system's URL cracker and then the search for the file name. The name
// starts after the last delimiter of the path, so "/get=pic.png" gives "pic.png" and "/a+b.mp3"
// gives "b.mp3", while "/dir/" ends in its delimiter and leaves an empty name. The query never
// reaches that search: "/show.cgi?name=a.jpg" is named "show.cgi", not "a.jpg". The last two cases
// have no scheme and must give nothing at all.
TEST(ContentUrlTest, SplitsHostPathAndName) {
  struct Case {
    const char* address;
    std::optional<SplitAddress> split;
  } cases[] = {
      {"http://Example.test/a/b/photo.JPG?size=2#top", SplitAddress{"Example.test", "/a/b/photo.JPG", "photo.JPG"}},
      {"http://example.test/show.cgi?name=a.jpg", SplitAddress{"example.test", "/show.cgi", "show.cgi"}},
      {"http://example.test/get=pic.png", SplitAddress{"example.test", "/get=pic.png", "pic.png"}},
      {"http://example.test/~ann", SplitAddress{"example.test", "/~ann", "ann"}},
      {"http://example.test/a+b.mp3", SplitAddress{"example.test", "/a+b.mp3", "b.mp3"}},
      {"http://example.test/dir/", SplitAddress{"example.test", "/dir/", ""}},
      {"http://example.test", SplitAddress{"example.test", "/", ""}},
      {"https://127.0.0.2:8443/v/clip.mpg", SplitAddress{"127.0.0.2", "/v/clip.mpg", "clip.mpg"}},
      {"video/movie.avi", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    std::optional<SplitAddress> split = SplitUrl(c.address);
    // A mismatch ends the test here, so past the next line both sides hold a value and can be
    // dereferenced.
    ASSERT_EQ(split.has_value(), c.split.has_value());
    if (!split) continue;
    EXPECT_EQ(split->host, c.split->host);
    EXPECT_EQ(split->path, c.split->path);
    EXPECT_EQ(split->name, c.split->name);
    EXPECT_EQ(FileNameOfUrl(c.address), c.split->name);
  }
  EXPECT_EQ(HostOfUrl("http://Example.test/x"), "Example.test");
  // No host comes out of either address, whether the cracker refuses it or finds an empty host,
  // since HostOfUrl folds both into nothing.
  EXPECT_EQ(HostOfUrl("mailto:nobody@example.invalid"), std::nullopt);
  EXPECT_EQ(HostOfUrl("not an address"), std::nullopt);
}

TEST(ContentTypesTest, ListsAndExtensions) {
  // Separators in a row make empty pieces, which are dropped, and the second "jpg" is left out
  // because the list already holds it.
  EXPECT_EQ(ParseTypeList("JPG, jpeg,.png..jpg ,,gif "), (std::vector<std::string>{"jpg", "jpeg", "png", "gif"}));
  EXPECT_EQ(ParseTypeList(""), std::vector<std::string>{});

  // The limit of 5 counts the full stop: ".mpeg" just fits and ".jpeg2" with 6 does not. In "x.mp3
  // " the trailing space counts too, which makes exactly 5, and is trimmed only afterwards.
  struct Case {
    const char* text;
    std::optional<std::string> extension;
  } cases[] = {
      {"photo.JPG", "jpg"}, {"a.b.mpeg", "mpeg"}, {"odd.jpeg2", std::nullopt}, {"photo", std::nullopt},
      {"name.", std::nullopt}, {"x.mp3 ", "mp3"},  {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtensionOf(c.text), c.extension) << c.text;

  // "png" stands in two lists on purpose, to show which type wins, and audio is listed but off, to
  // tell IsWantedType from TypeOf.
  MediaTypes types;
  types.image = {true, ParseTypeList("jpg,png")};
  types.audio = {false, ParseTypeList("mp3")};
  types.video = {true, ParseTypeList("mpg,png")};
  EXPECT_TRUE(types.IsWantedType("http://h/a/Photo.JPG"));
  EXPECT_FALSE(types.IsWantedType("tone.mp3"));  // audio is off
  EXPECT_FALSE(types.IsWantedType("odd.jpeg2"));
  EXPECT_FALSE(types.IsWantedType(""));
  // The type ignores the enabled flags; image comes before video.
  EXPECT_EQ(types.TypeOf("mp3"), MediaType::kAudio);
  EXPECT_EQ(types.TypeOf("png"), MediaType::kImage);
  EXPECT_EQ(types.TypeOf("mpg"), MediaType::kVideo);
  EXPECT_EQ(types.TypeOf("gif"), MediaType::kNone);
}

TEST(ContentNamesTest, SafeComponentsAndNumberedNames) {
  // The bytes of a UTF-8 name lie above 0x7F and must not be taken for control characters.
  for (const char* name : {"a.jpg", "127.0.0.2", "photo JPG", "日本.png"}) EXPECT_TRUE(IsSafeNameComponent(name)) << name;
  for (const char* name : {"", ".", "..", ".hidden.jpg", "-rf.jpg", "a/b.jpg", "a\\b.jpg", "a\nb.jpg", "a\x7f.png"})
    EXPECT_FALSE(IsSafeNameComponent(name)) << name;
  // The number is padded to at least four digits and never cut, so 12345 appears whole. Only the
  // last full stop divides the name, and the case of the extension is kept.
  EXPECT_EQ(NumberedName("a.jpg", 2), "a-0002.jpg");
  EXPECT_EQ(NumberedName("a.b.JPG", 12345), "a.b-12345.JPG");
}

class HeadContentLengthTest : public ::testing::Test {
 protected:
  void SetUp() override { session_ = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0); }
  void TearDown() override { InternetCloseHandle(session_); }
  TestHttpServer server_;
  HINTERNET session_ = nullptr;
};

// Only an answer of 200 gives a size. The refused file has a body as well, yet its 405 must give
// -1, as must a path never served and a null session.
TEST_F(HeadContentLengthTest, KnowsTheSizeOnlyFromA200) {
  TestResponse file;
  file.body = std::string(5000, 'x');
  server_.Serve("/a.jpg?v=1", file);
  TestResponse gone;
  gone.status = 405;
  gone.reason = "Method Not Allowed";
  gone.body = "no HEAD here";
  server_.Serve("/refused.jpg", gone);

  EXPECT_EQ(HeadContentLength(session_, server_.Url("/a.jpg?v=1")), 5000);
  EXPECT_EQ(HeadContentLength(session_, server_.Url("/refused.jpg")), -1);
  EXPECT_EQ(HeadContentLength(session_, server_.Url("/missing.jpg")), -1);
  EXPECT_EQ(HeadContentLength(nullptr, server_.Url("/a.jpg?v=1")), -1);
  std::vector<SeenRequest> seen = server_.requests();
  // Stops the test before seen[0] would index an empty vector.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].method, "HEAD");
  EXPECT_EQ(seen[0].target, "/a.jpg?v=1");
  // Each HEAD reused the connection of the one before.
  EXPECT_EQ(server_.connections(), 1);

  // With the server gone the same address that gave 5000 gives -1, so a failed connection looks
  // like an unknown size.
  server_.Stop();
  EXPECT_EQ(HeadContentLength(session_, server_.Url("/a.jpg?v=1")), -1);
}

TEST(NewFileWriterTest, NeverWritesThroughALinkOrOverAFile) {
  // Both an existing file and a link that points nowhere must count as taken. The dangling link is
  // the telling case: an ordinary create would follow it and make the file "elsewhere".
  TestHome home;
  const std::string folder = home.path();
  const std::string target = folder + "/elsewhere";
  fs::create_symlink(target, folder + "/dangling.jpg");
  std::ofstream(folder + "/taken.jpg") << "old";
  for (const char* name : {"dangling.jpg", "taken.jpg"}) {
    NewFileWriter writer;
    EXPECT_EQ(writer.Open(folder + "/" + name), ERROR_FILE_EXISTS) << name;
  }
  // exists() follows links, so this looks at the link's target and shows that nothing was created
  // there.
  EXPECT_FALSE(fs::exists(target));
  // Three bytes are the "old" written above, so the refused Open did not truncate the file.
  EXPECT_EQ(FileSizeOf(folder + "/taken.jpg"), 3u);
  EXPECT_EQ(FileSizeOf(folder + "/none.jpg"), 0u);

  NewFileWriter writer;
  ASSERT_EQ(writer.Open(folder + "/new.jpg"), ERROR_SUCCESS);
  ASSERT_EQ(writer.Write("12345", 5), ERROR_SUCCESS);
  EXPECT_EQ(writer.written(), 5u);
  EXPECT_EQ(writer.Close(), ERROR_SUCCESS);
  EXPECT_EQ(FileSizeOf(folder + "/new.jpg"), 5u);

  // Remove on a writer that is still open must leave no part of the file behind.
  NewFileWriter partial;
  ASSERT_EQ(partial.Open(folder + "/partial.jpg"), ERROR_SUCCESS);
  partial.Write("1", 1);
  partial.Remove();
  EXPECT_FALSE(fs::exists(folder + "/partial.jpg"));
  EXPECT_EQ(NewFileWriter().Open(folder + "/no/such/folder.jpg"), ERROR_PATH_NOT_FOUND);

  // A host folder is made once and never taken through a link.
  EXPECT_EQ(CreateDownloadFolder(folder + "/host"), ERROR_SUCCESS);
  // A folder that is already there has its own code, so a caller can tell it from a real failure.
  EXPECT_EQ(CreateDownloadFolder(folder + "/host"), ERROR_ALREADY_EXISTS);
  // The link leads to a directory that exists, and must still be refused rather than reported as
  // already there.
  fs::create_directory_symlink("/tmp", folder + "/linked");
  EXPECT_EQ(CreateDownloadFolder(folder + "/linked"), ERROR_ACCESS_DENIED);
}

}  // namespace
