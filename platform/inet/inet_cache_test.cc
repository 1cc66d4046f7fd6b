/*
 * Checks the cache through its public calls, with a new TestHome in each test so that no record
 * carries over. The tests cover what a record preserves, which addresses share one, and when
 * storing must fail.
 */
#include "platform/inet/inet_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "testing/test_home.h"

namespace {

TEST(InetCacheTest, StoresAndReplacesBinaryBodies) {
  TestHome home;
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end. The line break inside shows that the body is not read by lines.
  const std::string body("\x00\x01\xff\r\nbody", 9);
  ASSERT_TRUE(CacheStore("http://example.com/a.jpg", body, "image/jpeg"));
  std::optional<CachedResponse> found = CacheLookup("http://example.com/a.jpg");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->body, body);
  EXPECT_EQ(found->content_type, "image/jpeg");
  EXPECT_EQ(found->status, 200u);

  // The second body is shorter than the first, so leftover bytes of the old record would show up.
  ASSERT_TRUE(CacheStore("http://example.com/a.jpg", "new", "image/png", 203));
  found = CacheLookup("http://example.com/a.jpg");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->body, "new");
  EXPECT_EQ(found->content_type, "image/png");
  EXPECT_EQ(found->status, 203u);

  // One private file per address, in the per-user cache folder.
  const std::string folder = home.path() + "/cache";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    struct stat st;
    ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // Two stores leave one file: the second replaced the first, and no temporary file stayed behind.
  EXPECT_EQ(files, 1);
  EXPECT_FALSE(CacheLookup("http://example.com/b.jpg"));
}

TEST(InetCacheTest, AddressesCompareAfterNormalising) {
  TestHome home;
  ASSERT_TRUE(CacheStore("http://example.com/p?q=1", "x", "text/plain"));
  struct Case {
    const char* url;
    bool same;
  };
  // Case is ignored in scheme and host but counts in the path, so /P misses. Port 80 is the http
  // default and drops out, while 8080 stays in the key.
  const Case cases[] = {
      {"http://example.com/p?q=1", true},
      {"HTTP://Example.COM/p?q=1", true},
      {"http://example.com:80/p?q=1", true},
      {"http://example.com/p?q=1#section", true},
      {"http://example.com/p?q=2", false},
      {"http://example.com/P?q=1", false},
      {"https://example.com/p?q=1", false},
      {"http://example.com:8080/p?q=1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(CacheLookup(c.url).has_value(), c.same);
  }
}

TEST(InetCacheTest, RefusesLineBreaksInTheRecord) {
  TestHome home;
  // If this were stored, the lookup would take "X-Evil: 1" as the start of the body.
  EXPECT_FALSE(CacheStore("http://example.com/", "x", "text/plain\r\nX-Evil: 1"));
  EXPECT_FALSE(CacheLookup("http://example.com/"));
}

TEST(InetCacheTest, FailsWhenTheFolderCannotBeMade) {
  TestHome home;
  // A file where the cache folder should be.
  std::FILE* blocker = std::fopen((home.path() + "/cache").c_str(), "w");
  // With the folder's name taken by a plain file, the store has to report failure.
  ASSERT_NE(blocker, nullptr);
  std::fclose(blocker);
  EXPECT_FALSE(CacheStore("http://example.com/", "x", "text/plain"));
}

}  // namespace
