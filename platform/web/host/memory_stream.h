// A stream over bytes in memory, which the browser hands to a band's IPersistStream
// Load and Save. Writing past the end grows it; reading at the end reads nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/web/host/extension_contracts.h"

class MemoryStream final : public ComObject<IStream> {
 public:
  explicit MemoryStream(std::vector<uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}

  const std::vector<uint8_t>& bytes() const { return bytes_; }

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  // A position before the start is STG_E_INVALIDFUNCTION; past the end is allowed.
  HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
  HRESULT SetSize(ULARGE_INTEGER libNewSize) override;
  HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                 ULARGE_INTEGER* pcbWritten) override;
  // Not transacted: Commit and Revert have nothing to do.
  HRESULT Commit(DWORD grfCommitFlags) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  // The stream has no name: pwcsName is always null.
  HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
  // A copy of the bytes at the same position; later writes to either are not shared.
  HRESULT Clone(IStream** ppstm) override;

 private:
  std::vector<uint8_t> bytes_;
  uint64_t position_ = 0;
};
