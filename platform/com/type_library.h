// Registration of type libraries and classes in the registry, below
// HKEY_CLASSES_ROOT, and its exact undoing. Interfaces come from their descriptions.
//
// Text values are REG_SZ with their terminating zero. Results are S_OK or the failing
// registry call's status as an HRESULT (HRESULT_FROM_WIN32); registration stops at the
// first failure and leaves what it wrote so far.
//
// Unregistering deletes exactly the keys that registering writes, leaves before
// branches. A key that is missing is not an error; a key that still has sub-keys
// written by someone else (another version of a library, say) stays, with them. The
// parents "TypeLib", "Interface" and "CLSID" are never removed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/com/guid.h"
#include "platform/com/interface_description.h"

struct TypeLibraryDescription {
  std::string_view name;
  GUID libid;
  uint16_t major_version = 1;
  uint16_t minor_version = 0;
  std::span<const InterfaceDescription* const> interfaces;
};

// Writes
//   TypeLib\{LIBID}\<major>.<minor>   default: the library's name
//   Interface\{IID}                   default: the interface's name (for each interface)
//   Interface\{IID}\TypeLib           default: "{LIBID}", value Version = "<major>.<minor>"
HRESULT RegisterTypeLibrary(const TypeLibraryDescription& library);
HRESULT UnregisterTypeLibrary(const TypeLibraryDescription& library);

// One class's entries. Empty texts and null identifiers are left out.
struct ClassRegistration {
  CLSID clsid = GUID_NULL;
  std::string_view name = {};
  std::string_view prog_id = {};                      // versioned, "Lib.Class.1"
  std::string_view version_independent_prog_id = {};  // "Lib.Class"
  std::string_view version_independent_name = {};     // its default value; empty: `name`
  std::string_view inproc_server = {};                // path of the shared library
  std::string_view threading_model = {};              // of the in-process server
  std::string_view local_server = {};                 // path of the executable
  const GUID* libid = nullptr;
  const GUID* appid = nullptr;
  bool programmable = false;
};

// Writes
//   CLSID\{CLSID}                         default: name; value AppID = "{APPID}"
//   CLSID\{CLSID}\ProgID                  default: prog_id
//   CLSID\{CLSID}\VersionIndependentProgID default: version_independent_prog_id
//   CLSID\{CLSID}\Programmable            (empty)
//   CLSID\{CLSID}\InprocServer32          default: inproc_server; value ThreadingModel
//   CLSID\{CLSID}\LocalServer32           default: local_server
//   CLSID\{CLSID}\TypeLib                 default: "{LIBID}"
//   <prog_id>                             default: name; sub-key CLSID = "{CLSID}"
//   <version_independent_prog_id>         default: version_independent_name; sub-keys
//                                         CLSID = "{CLSID}", CurVer = prog_id
HRESULT RegisterClassEntries(const ClassRegistration& entry);
HRESULT UnregisterClassEntries(const ClassRegistration& entry);
