/*
 * Checks MemoryStream through its IStream methods: moving the position, growing on write, copying
 * to another stream and cutting the size. The position carries over from one call to the next, so
 * the steps within a test depend on their order. Each test makes its own streams.
 */
#include "platform/web/host/memory_stream.h"

#include <string>

#include <gtest/gtest.h>

namespace {

LARGE_INTEGER Offset(int64_t value) {
  LARGE_INTEGER offset{};
  offset.QuadPart = value;
  return offset;
}

// Reads from the current position, not from the start, and moves it on. The text is cut to the
// count reported, so a short read shows as a shorter string.
std::string ReadAll(IStream* stream, ULONG size = 64) {
  std::string text(size, '\0');
  ULONG read = 0;
  EXPECT_EQ(stream->Read(text.data(), size, &read), S_OK);
  text.resize(read);
  return text;
}

TEST(MemoryStreamTest, WritesSeeksAndReadsBack) {
  auto stream = MakeComObject<MemoryStream>();
  ULONG written = 0;
  ASSERT_EQ(stream->Write("hello world", 11, &written), S_OK);
  EXPECT_EQ(written, 11u);
  EXPECT_EQ(ReadAll(stream.Get()), "") << "the position is at the end";

  ULARGE_INTEGER position{};
  // Five before the end of 11 bytes is 6, the "w" of "world".
  ASSERT_EQ(stream->Seek(Offset(-5), STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 6u);
  EXPECT_EQ(ReadAll(stream.Get(), 3), "wor");
  // The read of 3 left the position at 9, so this goes back to 6 and the write replaces "wo" in
  // place.
  ASSERT_EQ(stream->Seek(Offset(-3), STREAM_SEEK_CUR, nullptr), S_OK);
  ASSERT_EQ(stream->Write("WO", 2, nullptr), S_OK);
  ASSERT_EQ(stream->Seek(Offset(0), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(ReadAll(stream.Get()), "hello WOrld");
}

TEST(MemoryStreamTest, SeekingRefusesPositionsBeforeTheStartAndGrowsOnWritePastTheEnd) {
  auto stream = MakeComObject<MemoryStream>(std::vector<uint8_t>{'a', 'b'});
  EXPECT_EQ(stream->Seek(Offset(-1), STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->Seek(Offset(0), 7, nullptr), STG_E_INVALIDFUNCTION);
  ASSERT_EQ(stream->Seek(Offset(4), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(ReadAll(stream.Get()), "");
  ASSERT_EQ(stream->Write("z", 1, nullptr), S_OK);
  EXPECT_EQ(stream->bytes(), (std::vector<uint8_t>{'a', 'b', 0, 0, 'z'}));

  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.cbSize.QuadPart, 5u);
}

TEST(MemoryStreamTest, CopyToAndSetSize) {
  auto source = MakeComObject<MemoryStream>(std::vector<uint8_t>{'1', '2', '3', '4'});
  auto target = MakeComObject<MemoryStream>();
  // Starting at 1 leaves 3 of the 4 bytes, so the limit of 100 is cut to 3.
  ASSERT_EQ(source->Seek(Offset(1), STREAM_SEEK_SET, nullptr), S_OK);
  ULARGE_INTEGER limit{};
  limit.QuadPart = 100;
  ULARGE_INTEGER read{}, written{};
  ASSERT_EQ(source->CopyTo(target.Get(), limit, &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 3u);
  EXPECT_EQ(written.QuadPart, 3u);
  EXPECT_EQ(target->bytes(), (std::vector<uint8_t>{'2', '3', '4'}));

  ULARGE_INTEGER size{};
  size.QuadPart = 1;
  ASSERT_EQ(target->SetSize(size), S_OK);
  EXPECT_EQ(target->bytes(), std::vector<uint8_t>{'2'});
}

}  // namespace
