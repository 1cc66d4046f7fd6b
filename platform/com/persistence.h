// Streams, persistence and binding: IStream (its offsets and times are basic_types.h's
// LARGE_INTEGER and FILETIME), the IPersist family (streams, files, monikers), monikers
// and bind contexts, and the property notifications an object that loads itself reports
// its progress through. Names, IIDs,
// layouts and method order are the customary ones. Declarations only: the objects that
// serve them (the extension host's memory stream, the page's document object and its URL
// moniker) live with their layers.
//
// Members an implementation does not serve keep their vtable slot and answer E_NOTIMPL.
#pragma once

#include <cstdint>

#include "platform/base/basic_types.h"
#include "platform/base/hresult.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

struct IEnumMoniker;
struct IEnumString;
struct IRunningObjectTable;

#define COM_NOT_IMPLEMENTED \
  { return E_NOTIMPL; }

// ---- Streams and persistence ----
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;
constexpr DWORD STGTY_STREAM = 2;
constexpr DWORD STGC_DEFAULT = 0;

constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070);

struct STATSTG {
  OLECHAR* pwcsName;  // null unless asked for (STATFLAG_DEFAULT); the caller frees it
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

struct ISequentialStream : IUnknown {
  static constexpr IID kIid = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
  using Base = IUnknown;

  // *pcbRead (optional) receives the count read, fewer than cb at the end.
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};
inline constexpr const IID& IID_ISequentialStream = ISequentialStream::kIid;

struct IStream : ISequentialStream {
  static constexpr IID kIid = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
  using Base = ISequentialStream;

  virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
  virtual HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                         ULARGE_INTEGER* pcbWritten) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
  virtual HRESULT Clone(IStream** ppstm) = 0;
};
inline constexpr const IID& IID_IStream = IStream::kIid;

struct IPersist : IUnknown {
  static constexpr IID kIid = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
  using Base = IUnknown;

  virtual HRESULT GetClassID(CLSID* pClassID) = 0;
};
inline constexpr const IID& IID_IPersist = IPersist::kIid;

struct IPersistStream : IPersist {
  static constexpr IID kIid = {0x00000109, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
  using Base = IPersist;

  // S_OK when there are changes not yet saved, else S_FALSE.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* pStm) = 0;
  virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) = 0;
};
inline constexpr const IID& IID_IPersistStream = IPersistStream::kIid;

struct IPersistFile : IPersist {
  static constexpr IID kIid = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
  using Base = IPersist;
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;
  // Writes the object to the file. The page's document writes its markup with the fields'
  // current values, replacing the file atomically; it ignores fRemember, never taking a
  // file as its own.
  virtual HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) = 0;
  virtual HRESULT SaveCompleted(LPCOLESTR pszFileName) = 0;
  virtual HRESULT GetCurFile(LPOLESTR* ppszFileName) = 0;
};

struct BIND_OPTS {
  DWORD cbStruct;
  DWORD grfFlags;
  DWORD grfMode;
  DWORD dwTickCountDeadline;
};

struct IBindCtx : IUnknown {
  static constexpr IID kIid = {0x0000000E, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
  using Base = IUnknown;
  virtual HRESULT RegisterObjectBound(IUnknown* punk) COM_NOT_IMPLEMENTED
  virtual HRESULT RevokeObjectBound(IUnknown* punk) COM_NOT_IMPLEMENTED
  virtual HRESULT ReleaseBoundObjects() COM_NOT_IMPLEMENTED
  virtual HRESULT SetBindOptions(BIND_OPTS* pbindopts) COM_NOT_IMPLEMENTED
  virtual HRESULT GetBindOptions(BIND_OPTS* pbindopts) COM_NOT_IMPLEMENTED
  virtual HRESULT GetRunningObjectTable(IRunningObjectTable** pprot) COM_NOT_IMPLEMENTED
  virtual HRESULT RegisterObjectParam(LPOLESTR pszKey, IUnknown* punk) COM_NOT_IMPLEMENTED
  virtual HRESULT GetObjectParam(LPOLESTR pszKey, IUnknown** ppunk) COM_NOT_IMPLEMENTED
  virtual HRESULT EnumObjectParam(IEnumString** ppenum) COM_NOT_IMPLEMENTED
  virtual HRESULT RevokeObjectParam(LPOLESTR pszKey) COM_NOT_IMPLEMENTED
};
using LPBC = IBindCtx*;

struct IMoniker : IPersistStream {
  static constexpr IID kIid = {0x0000000F, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
  using Base = IPersistStream;
  virtual HRESULT BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult, void** ppvResult) COM_NOT_IMPLEMENTED
  virtual HRESULT BindToStorage(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvObj) COM_NOT_IMPLEMENTED
  virtual HRESULT Reduce(IBindCtx* pbc, DWORD dwReduceHowFar, IMoniker** ppmkToLeft,
                         IMoniker** ppmkReduced) COM_NOT_IMPLEMENTED
  virtual HRESULT ComposeWith(IMoniker* pmkRight, BOOL fOnlyIfNotGeneric, IMoniker** ppmkComposite) COM_NOT_IMPLEMENTED
  virtual HRESULT Enum(BOOL fForward, IEnumMoniker** ppenumMoniker) COM_NOT_IMPLEMENTED
  virtual HRESULT IsEqual(IMoniker* pmkOtherMoniker) COM_NOT_IMPLEMENTED
  virtual HRESULT Hash(DWORD* pdwHash) COM_NOT_IMPLEMENTED
  virtual HRESULT IsRunning(IBindCtx* pbc, IMoniker* pmkToLeft, IMoniker* pmkNewlyRunning) COM_NOT_IMPLEMENTED
  virtual HRESULT GetTimeOfLastChange(IBindCtx* pbc, IMoniker* pmkToLeft, FILETIME* pFileTime) COM_NOT_IMPLEMENTED
  virtual HRESULT Inverse(IMoniker** ppmk) COM_NOT_IMPLEMENTED
  virtual HRESULT CommonPrefixWith(IMoniker* pmkOther, IMoniker** ppmkPrefix) COM_NOT_IMPLEMENTED
  virtual HRESULT RelativePathTo(IMoniker* pmkOther, IMoniker** ppmkRelPath) COM_NOT_IMPLEMENTED
  // The address; *ppszDisplayName is a BSTR, which the caller frees with SysFreeString.
  virtual HRESULT GetDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR* ppszDisplayName) = 0;
  virtual HRESULT ParseDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR pszDisplayName, ULONG* pchEaten,
                                   IMoniker** ppmkOut) COM_NOT_IMPLEMENTED
  virtual HRESULT IsSystemMoniker(DWORD* pdwMksys) COM_NOT_IMPLEMENTED
};

struct IPersistMoniker : IUnknown {
  static constexpr IID kIid = {0x79EAC9C9, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};
  using Base = IUnknown;
  virtual HRESULT GetClassID(CLSID* pClassID) = 0;
  virtual HRESULT IsDirty() COM_NOT_IMPLEMENTED
  // Loads what the moniker names. The page's document takes the moniker's display name as
  // the address, parses the page without running script, and reports each ready state
  // change to its IPropertyNotifySink sinks (OnChanged(DISPID_READYSTATE)), ending with
  // "complete" (4) on success or failure. The download happens before Load returns, so the
  // changes arrive on the caller's thread.
  virtual HRESULT Load(BOOL fFullyAvailable, IMoniker* pimkName, LPBC pibc, DWORD grfMode) = 0;
  virtual HRESULT Save(IMoniker* pimkName, LPBC pbc, BOOL fRemember) COM_NOT_IMPLEMENTED
  virtual HRESULT SaveCompleted(IMoniker* pimkName, LPBC pibc) COM_NOT_IMPLEMENTED
  virtual HRESULT GetCurMoniker(IMoniker** ppimkName) COM_NOT_IMPLEMENTED
};

// Implemented by those who want to hear of an object's property changes (a document's
// ready state); advised through the object's IConnectionPointContainer.
struct IPropertyNotifySink : IUnknown {
  static constexpr IID kIid = {0x9BFBBC02, 0xEFF1, 0x101A, {0x84, 0xED, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
  using Base = IUnknown;
  virtual HRESULT OnChanged(DISPID dispID) = 0;
  virtual HRESULT OnRequestEdit(DISPID dispID) = 0;
};

inline constexpr const IID& IID_IPersistFile = IPersistFile::kIid;
inline constexpr const IID& IID_IPersistMoniker = IPersistMoniker::kIid;
inline constexpr const IID& IID_IPropertyNotifySink = IPropertyNotifySink::kIid;

#undef COM_NOT_IMPLEMENTED
