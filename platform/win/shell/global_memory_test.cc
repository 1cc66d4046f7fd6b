/*
 * Checks lock counts, stale handles and flag checks of global memory blocks. A movable block is
 * reached by locking its handle, while a fixed block's handle is already its address. GlobalFree
 * returns null on success, so the frees that end most tests are checks themselves.
 */
#include "platform/win/shell/global_memory.h"

#include <gtest/gtest.h>

#include "platform/win/window.h"

namespace {

TEST(GlobalMemoryTest, MovableBlockCountsLocks) {
  HGLOBAL mem = GlobalAlloc(GHND, 10);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GlobalSize(mem), 10u);
  EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 0u);

  char* first = static_cast<char*>(GlobalLock(mem));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(static_cast<void*>(first), mem);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(first[i], 0) << i;
  first[0] = 'x';
  char* second = static_cast<char*>(GlobalLock(mem));
  EXPECT_EQ(second, first);
  EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 2u);

  EXPECT_TRUE(GlobalUnlock(mem));
  // The marker shows that the last unlock itself resets the error. FALSE with ERROR_SUCCESS means
  // the count has just reached zero, FALSE with ERROR_NOT_LOCKED that it was zero before the call.
  SetLastError(12345);
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);

  // The data outlive the locks.
  EXPECT_EQ(static_cast<char*>(GlobalLock(mem))[0], 'x');
  // The lock taken on the line above is still held, and the free succeeds all the same.
  EXPECT_EQ(GlobalFree(mem), nullptr);
}

TEST(GlobalMemoryTest, FreedHandleIsDetectedEverywhere) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_EQ(GlobalFree(mem), nullptr);
  // A block allocated afterwards does not take the freed handle's value.
  HGLOBAL next = GlobalAlloc(GMEM_MOVEABLE, 4);
  EXPECT_NE(next, mem);

  SetLastError(0);
  EXPECT_EQ(GlobalLock(mem), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalSize(mem), 0u);
  EXPECT_EQ(GlobalFlags(mem), GMEM_INVALID_HANDLE);
  SetLastError(0);
  EXPECT_FALSE(GlobalUnlock(mem));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A failed free hands the handle back, so a result other than null means failure. Null itself is
  // accepted and gives null.
  EXPECT_EQ(GlobalFree(mem), mem);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  GlobalFree(next);
}

TEST(GlobalMemoryTest, FixedBlockIsItsOwnAddress) {
  HGLOBAL mem = GlobalAlloc(GPTR, 3);
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(GlobalLock(mem), mem);
  EXPECT_EQ(GlobalFlags(mem), 0u);  // fixed blocks keep no lock count
  EXPECT_EQ(GlobalSize(mem), 3u);
  EXPECT_EQ(GlobalFree(mem), nullptr);
}

TEST(GlobalMemoryTest, RefusesUnknownFlags) {
  SetLastError(0);
  EXPECT_EQ(GlobalAlloc(0x0100, 8), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
