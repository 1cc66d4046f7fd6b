/*
 * Implements IStream over a byte vector and one position that reads, writes and copies move
 * forward. The position may lie past the end: reading there yields no bytes, and writing there
 * first grows the vector. Seek sets the position without touching the bytes, and SetSize changes
 * the bytes without touching the position.
 */
#include "platform/web/host/memory_stream.h"

#include <algorithm>
#include <cstring>

HRESULT MemoryStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
  // The test keeps the unsigned subtraction from wrapping when the position is past the end. With
  // 5 bytes, position 3 and cb 10, 2 bytes are read.
  uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  ULONG count = static_cast<ULONG>(std::min<uint64_t>(cb, available));
  if (count) std::memcpy(pv, bytes_.data() + position_, count);
  position_ += count;
  if (pcbRead) *pcbRead = count;
  return S_OK;
}

HRESULT MemoryStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
  if (pv == nullptr && cb != 0) return STG_E_INVALIDPOINTER;
  // resize fills a gap with zeros: 2 bytes and a one-byte write at position 4 give 5 bytes, with
  // zeros at 2 and 3.
  if (position_ + cb > bytes_.size()) bytes_.resize(position_ + cb);
  if (cb) std::memcpy(bytes_.data() + position_, pv, cb);
  position_ += cb;
  if (pcbWritten) *pcbWritten = cb;
  return S_OK;
}

HRESULT MemoryStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
  int64_t base = 0;
  switch (dwOrigin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<int64_t>(position_); break;
    case STREAM_SEEK_END: base = static_cast<int64_t>(bytes_.size()); break;
    default: return STG_E_INVALIDFUNCTION;
  }
  int64_t target = base + dlibMove.QuadPart;
  if (target < 0) return STG_E_INVALIDFUNCTION;
  position_ = static_cast<uint64_t>(target);
  if (plibNewPosition) plibNewPosition->QuadPart = position_;
  return S_OK;
}

HRESULT MemoryStream::SetSize(ULARGE_INTEGER libNewSize) {
  if (libNewSize.QuadPart > bytes_.max_size()) return STG_E_MEDIUMFULL;
  bytes_.resize(libNewSize.QuadPart);
  return S_OK;
}

HRESULT MemoryStream::CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                             ULARGE_INTEGER* pcbWritten) {
  if (pstm == nullptr) return STG_E_INVALIDPOINTER;
  uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  // Write takes a ULONG count, so one call copies at most 0xFFFFFFFF bytes even when more are
  // asked for and available.
  ULONG count = static_cast<ULONG>(std::min<uint64_t>({cb.QuadPart, available, 0xFFFFFFFFu}));
  ULONG written = 0;
  HRESULT hr = pstm->Write(bytes_.data() + position_, count, &written);
  position_ += count;
  if (pcbRead) pcbRead->QuadPart = count;
  if (pcbWritten) pcbWritten->QuadPart = written;
  return hr;
}

HRESULT MemoryStream::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
  if (pstatstg == nullptr) return STG_E_INVALIDPOINTER;
  *pstatstg = {};
  pstatstg->type = STGTY_STREAM;
  pstatstg->cbSize.QuadPart = bytes_.size();
  return S_OK;
}

HRESULT MemoryStream::Clone(IStream** ppstm) {
  if (ppstm == nullptr) return STG_E_INVALIDPOINTER;
  auto copy = MakeComObject<MemoryStream>(bytes_);
  copy->position_ = position_;
  *ppstm = copy.Detach();
  return S_OK;
}
