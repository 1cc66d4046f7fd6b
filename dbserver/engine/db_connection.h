// CDBConnection: one open database. It owns the parsed document, checks master keys
// against ValidationInfo, saves, re-keys the whole file on a password change, and
// reads and changes the two key trees. Strings are BSTR as the automation surface
// passes them; a null BSTR counts as empty.
//
// Thread safety: the "locked" operations and every key operation run under the data
// lock, which the owning thread may take again. Events go to the sink after the lock
// is released, and only while change notification is on.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbserver/engine/db_document.h"
#include "dbserver/engine/db_events.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"

class CDBConnection {
 public:
  CDBConnection();
  virtual ~CDBConnection() = default;
  CDBConnection(const CDBConnection&) = delete;
  CDBConnection& operator=(const CDBConnection&) = delete;

  // The sink for DatabaseChanged and DatabaseLogoutNow; not owned, may be null.
  void SetEventSink(DBConnectionEvents* sink) { sink_ = sink; }

  // Lifecycle.
  HRESULT Test();
  // Writes a new file (failing when anything exists at the location) and opens it.
  // `error_info` receives the system's error code of a failed file creation. A failure
  // after the file was made removes it again.
  HRESULT Create(BSTR location, BSTR master, DWORD* error_info);
  // Both refuse a location that is empty or holds a NUL with DBE_BAD_LOCATION.
  // Connect, once the key is proved, and Commit, before it saves, remove the
  // temporary files that saves of the location left when their process died.
  HRESULT Connect(BSTR location, BSTR master);
  HRESULT Authenticate(BSTR master);
  HRESULT Close();
  HRESULT Commit();
  // Locked. Re-keys every key under `new_key`, keeping the old file in "Backups".
  HRESULT ChangePassword(BSTR old_key, BSTR new_key);
  HRESULT GetOwner(BSTR* name);
  HRESULT GetDBName(BSTR* name);
  // The owner and the display name are stored in clear: text that the file cannot
  // hold (see IsXmlText) is refused with DBE_BAD_CHARACTER and nothing is stored.
  HRESULT SetOwner(BSTR name);
  HRESULT SetDBName(BSTR name);
  // Both, ignoring their failures, except that text which cannot be stored refuses
  // the call whole with DBE_BAD_CHARACTER.
  HRESULT UpdateDBInfo(BSTR master, BSTR title, BSTR owner_name);
  HRESULT GetLastModifiedStr(BSTR* date);
  HRESULT GetLastAccessedDateStr(BSTR* date);

  // Key operations; all but CloseKey check the master key first. Only the first
  // component of a key path may name a tree ("Userdata", "Webforms") and address its
  // plain element; deeper components are enciphered whatever they say, and where a
  // file of an older version holds such a name plain below the root, that element is
  // found, listed, written into and deleted as it stands.
  HRESULT LookupKey(BSTR master, BSTR key, BSTR* value);
  // CreateKey and CreateLink refuse a key name holding a NUL with DBE_BAD_CHARACTER,
  // CreateLink also a link target that the file cannot hold; nothing is created.
  HRESULT CreateKey(BSTR master, BSTR key, BSTR value);
  HRESULT DeleteKey(BSTR master, BSTR key);
  // A two-dimensional BSTR array: per child its name and its flags as "%X".
  HRESULT ListKeyValues(BSTR master, BSTR key, VARIANT* result);
  HRESULT CreateLink(BSTR master, BSTR key, BSTR path);
  // The "link" attribute of the key as CreateLink stored it; an absent string when it
  // has none. Like a listing it stamps nothing and fires nothing.
  HRESULT LookupLink(BSTR master, BSTR key, BSTR* path);
  HRESULT CloseKey();

  int64_t last_modified() const { return last_modified_; }

  // Listing flags.
  static constexpr uint32_t kHasChildren = 0x1;
  static constexpr uint32_t kHasValue = 0x2;
  static constexpr uint32_t kHasLink = 0x10;

 private:
  using Lock = std::unique_lock<std::recursive_mutex>;
  struct WalkResult {
    size_t components = 0;
    std::string last_name;  // element name of the last component, without the "T"
  };

  // Internal steps, run without locking.
  HRESULT ValidateMasterKey(std::u16string_view master);
  HRESULT StampAccessTimes();
  static HRESULT InitDBInfo(std::u16string_view key, CDBDocument& document);
  HRESULT WalkKeyPath(std::u16string_view master, std::string_view path, bool create,
                      WalkResult* result);
  // The walk of a changing operation, its attribute write, and the stamps.
  HRESULT WriteKey(BSTR master, BSTR key, std::string_view attribute, BSTR text);

  // The start of every key operation: takes the lock, resets the cursor, checks the
  // master key (DBE_BAD_PASSWORD, with the lock released, on any failure) and walks
  // the key path.
  HRESULT BeginKeyOperation(BSTR master, BSTR key, bool create, Lock* lock, WalkResult* walk);
  // Its first steps: the lock, the cursor and the master key.
  HRESULT LockAndValidate(BSTR master, Lock* lock);
  // True when `text` can be stored in clear (as an attribute of the file).
  static bool IsStorableText(BSTR text);
  HRESULT ReadInfo(std::string_view entry, BSTR* text);
  HRESULT WriteInfo(std::string_view entry, BSTR text);
  HRESULT ChangePasswordLocked(std::u16string_view old_key, std::u16string_view new_key);
  void NotifyChanged();

  std::recursive_mutex data_lock_;
  CDBDocument document_;
  std::string location_;
  int64_t last_modified_;
  // The check value last proved and the material of the key that proved it: the same key
  // proves the same check value again without deciphering it (the cipher is
  // deterministic). Only the material is kept, as the cipher cache keeps it.
  std::string proved_validation_;
  std::array<uint8_t, 72> proved_material_{};
  bool change_notify_ = true;
  DBConnectionEvents* sink_ = nullptr;
};
