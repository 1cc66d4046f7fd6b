// The download thread against a real server on loopback, with the window's thread
// waiting for its HUB_CONTENT_NEXT as the hub does: files land in their type folders,
// and closing the sessions in the middle of a slow transfer (a detach, or a cancel)
// stops the thread without leaving part of the file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "extension/core/hub_messages.h"
#include "extension/pagetools/content_downloader.h"
#include "testing/test_home.h"
#include "testing/test_http_server.h"
#include "testing/test_window.h"

namespace {

namespace fs = std::filesystem;

class ContentDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* type : {"images", "video"}) fs::create_directories(fs::path(home_.path()) / type);
    walk_->settings.types.image = {true, ParseTypeList("jpg")};
    walk_->settings.types.video = {true, ParseTypeList("avi")};
    walk_->settings.image_folder = home_.path() + "/images";
    walk_->settings.video_folder = home_.path() + "/video";
    walk_->ResetFolders();
    walk_->cache_session.store(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                                             INTERNET_FLAG_FROM_CACHE));
    walk_->network_session.store(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    hub_ = CreateTestWindow();
    walk_->hub.store(hub_);
    walk_->running.store(true);
  }
  void TearDown() override {
    CloseSessions();
    DestroyWindow(hub_);
  }
  // As the hub does at a detach: the sessions' absence stops the thread.
  void CloseSessions() {
    for (std::atomic<HINTERNET>* session : {&walk_->cache_session, &walk_->network_session}) {
      if (HINTERNET open = session->exchange(nullptr)) InternetCloseHandle(open);
    }
  }
  // True once the thread's HUB_CONTENT_NEXT has reached the hub's queue.
  static bool NextArrives() {
    for (int i = 0; i < 1000; ++i) {
      MSG msg;
      if (PeekMessageA(&msg, nullptr, HUB_CONTENT_NEXT, HUB_CONTENT_NEXT, PM_REMOVE)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string Saved(const std::string& name) const { return home_.path() + "/" + name; }

  TestHome home_;
  TestHttpServer server_;
  std::shared_ptr<ContentWalk> walk_ = std::make_shared<ContentWalk>();
  HWND hub_ = nullptr;
};

TEST_F(ContentDownloadTest, SavesEachFileInItsTypeFolderAndPostsNext) {
  TestResponse picture;
  picture.body = std::string(5000, 'p');
  server_.Serve("/a/pic.jpg", picture);
  TestResponse film;
  film.body = std::string(9000, 'f');
  server_.Serve("/film.avi", film);
  walk_->media = {server_.Url("/a/pic.jpg"), server_.Url("/film.avi"), server_.Url("/notes.txt"),
                  server_.Url("/missing.jpg")};
  ContentDownloader downloader(walk_);
  ASSERT_TRUE(downloader.StartDownloads());
  EXPECT_FALSE(downloader.StartDownloads());  // one thread at a time
  ASSERT_TRUE(NextArrives());
  downloader.CloseFinishedThread();
  EXPECT_FALSE(downloader.busy());
  EXPECT_FALSE(walk_->download_running.load());
  EXPECT_TRUE(walk_->running.load());
  EXPECT_EQ(fs::file_size(Saved("images/pic.jpg")), 5000u);
  EXPECT_EQ(fs::file_size(Saved("video/film.avi")), 9000u);
  // Neither the error page nor the file of no known type was saved.
  EXPECT_FALSE(fs::exists(Saved("images/missing.jpg")));
  EXPECT_EQ(walk_->TakeStatusText(), "Downloading... (film.avi)");
}

TEST_F(ContentDownloadTest, ClosedSessionsStopASlowTransferAndLeaveNothing) {
  TestResponse big;
  big.body = std::string(400 * 1024, 'b');
  big.pace = TestResponse::Pace::kDrip;
  server_.Serve("/big.avi", big);
  TestResponse after;
  after.body = "after";
  server_.Serve("/after.avi", after);
  walk_->media = {server_.Url("/big.avi"), server_.Url("/after.avi")};
  ContentDownloader downloader(walk_);
  ASSERT_TRUE(downloader.StartDownloads());
  for (int i = 0; i < 500 && !fs::exists(Saved("video/big.avi")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(Saved("video/big.avi")));
  CloseSessions();
  ASSERT_TRUE(NextArrives());
  downloader.CloseFinishedThread();
  EXPECT_FALSE(fs::exists(Saved("video/big.avi")));
  EXPECT_FALSE(fs::exists(Saved("video/after.avi")));
  EXPECT_FALSE(walk_->download_running.load());
}

}  // namespace
