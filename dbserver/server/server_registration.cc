/*
 * Writes and removes the server's entries below HKEY_CLASSES_ROOT. Registering and unregistering
 * use the same two class descriptions, so both work on the same entries. Each step runs only if
 * those before it succeeded; the first failure is returned, and what earlier steps did stays done.
 */
#include "dbserver/server/server_registration.h"

#include <string>
#include <vector>

#include "dbserver/server/db_interfaces.h"
#include "platform/com/type_library.h"
#include "platform/registry/registry.h"

namespace {

// This key, named by GUID, holds the server's name; the one named by the executable points back to
// it through its "AppID" value.
const std::string kAppIdKey = "AppID\\" + GuidToString(APPID_TKDBSvr);
const std::string kExecutableAppIdKey = "AppID\\TKDBSvr.EXE";

// Also read when unregistering: after a change of ProgID here, entries written under the old one
// are no longer looked for.
ClassRegistration ManagerClass(std::string_view executable) {
  return {.clsid = CLSID_DBObjMgr,
          .name = "DBObjMgr Class",
          .prog_id = "TKDBSvr.DBObjMgr.1",
          .version_independent_prog_id = "TKDBSvr.DBObjMgr",
          .local_server = executable,
          .libid = &LIBID_TKDBSVRLib,
          .appid = &APPID_TKDBSvr,
          .programmable = true};
}

ClassRegistration ConnectionClass(std::string_view executable) {
  return {.clsid = CLSID_DBConnection,
          .name = "DBConnection Class",
          .prog_id = "TKDBSvr.DBConnection.1",
          .version_independent_prog_id = "TKDBSvr.DBConnection",
          .local_server = executable,
          .libid = &LIBID_TKDBSVRLib,
          .appid = &APPID_TKDBSvr,
          .programmable = true};
}

// Creates the key or opens an existing one, then writes one string value; a null `name` sets the
// default value.
HRESULT SetText(const std::string& path, const char* name, const std::string& text) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_WRITE, nullptr, &key, nullptr);
  if (status == ERROR_SUCCESS) {
    // The size of a REG_SZ value includes its terminating zero: "TKDBSvr" has 7 characters and is
    // stored as 8 bytes.
    status = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
  }
  return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

// Deletes a key with everything below it; a missing key is no error.
LSTATUS DeleteTree(const std::string& path) {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  // Names are collected first and deleted later. Deleting child 0 during the enumeration would
  // move child 1 to index 0, and the next round, at index 1, would skip it.
  std::vector<std::string> children;
  char name[256];
  for (DWORD index = 0;; ++index) {
    // Set anew each round, because the call replaces it with the length of the name found.
    DWORD length = sizeof name;
    status = RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) break;
    children.emplace_back(name, length);
  }
  RegCloseKey(key);
  // The loop ends on any status but success; only this one means that the list is complete.
  if (status != ERROR_NO_MORE_ITEMS) return status;
  for (const std::string& child : children) {
    status = DeleteTree(path + "\\" + child);
    if (status != ERROR_SUCCESS) return status;
  }
  // RegDeleteKeyA refuses a key that still has subkeys, so the children had to go first.
  status = RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
  return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

HRESULT DeleteKey(const std::string& path) {
  LSTATUS status = RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
  return status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

// Clears the key below "CLSID" only; the ProgID keys lie outside it and are not deleted first.
HRESULT ReplaceClass(const ClassRegistration& entry) {
  LSTATUS status = DeleteTree("CLSID\\" + GuidToString(entry.clsid));
  if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
  return RegisterClassEntries(entry);
}

}  // namespace

HRESULT RegisterServer(std::string_view executable) {
  HRESULT hr = SetText(kAppIdKey, nullptr, "TKDBSvr");
  if (SUCCEEDED(hr)) hr = SetText(kExecutableAppIdKey, "AppID", GuidToString(APPID_TKDBSvr));
  if (SUCCEEDED(hr)) hr = RegisterTypeLibrary(kTKDBSvrLibrary);
  if (SUCCEEDED(hr)) hr = ReplaceClass(ManagerClass(executable));
  if (SUCCEEDED(hr)) hr = ReplaceClass(ConnectionClass(executable));
  return hr;
}

// A missing AppID key counts as deleted, so a repeated or partly done removal gets past the first
// two steps.
HRESULT UnregisterServer(std::string_view executable) {
  HRESULT hr = DeleteKey(kAppIdKey);
  if (SUCCEEDED(hr)) hr = DeleteKey(kExecutableAppIdKey);
  if (SUCCEEDED(hr)) hr = UnregisterClassEntries(ManagerClass(executable));
  if (SUCCEEDED(hr)) hr = UnregisterClassEntries(ConnectionClass(executable));
  if (SUCCEEDED(hr)) hr = UnregisterTypeLibrary(kTKDBSvrLibrary);
  return hr;
}
