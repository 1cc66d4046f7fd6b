#include "dbserver/engine/db_connection.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbserver/engine/db_constants.h"
#include "dbserver/engine/db_errors.h"
#include "dbserver/engine/key_tree_copy.h"
#include "dbserver/engine/time_text.h"
#include "platform/base/clock.h"
#include "platform/base/file.h"
#include "platform/base/path.h"
#include "platform/base/text.h"
#include "platform/xml/xml_text.h"
#include "shared/cipher/value_cipher.h"

namespace {

std::string TimeText(int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, seconds);
  return text;
}

// Reads a signed decimal number at the start of `text` into `*seconds`; leaves it
// alone when the text does not begin with one.
void ParseTime(const std::string& text, int64_t* seconds) {
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() && errno == 0) *seconds = value;
}

std::string ValidationHex(std::u16string_view key) {
  return EncipherToHex(key, Utf8ToUtf16(kValidationText));
}

}  // namespace

CDBConnection::CDBConnection() : last_modified_(ClockNow()) {}

HRESULT CDBConnection::Test() { return S_OK; }

void CDBConnection::NotifyChanged() {
  if (change_notify_ && sink_) sink_->DatabaseChanged();
}

HRESULT CDBConnection::ValidateMasterKey(std::u16string_view master) {
  document_.Reset();
  document_.SetNameMode(false);
  std::string text;
  if (FAILED(document_.FindFromRoot("DBInfo", false)) ||
      FAILED(document_.FindChild("DatabaseVersion", false)) ||
      document_.GetAttributeText("value", &text) != S_OK || text != kDatabaseVersion) {
    return DBE_BAD_DBINFO;
  }
  document_.ToParent();
  if (FAILED(document_.FindChild("ValidationInfo", false)) ||
      document_.GetAttributeText("value", &text) != S_OK) {
    return DBE_BAD_DBINFO;
  }
  const ValueCipher& cipher = CachedCipher(master);
  if (text.empty() || text != proved_validation_ ||
      std::memcmp(proved_material_.data(), cipher.material(), proved_material_.size()) != 0) {
    std::optional<std::u16string> deciphered = cipher.DecipherFromHex(text);
    if (!deciphered || Utf16ToUtf8(*deciphered) != kValidationText) return DBE_BAD_PASSWORD;
    proved_validation_ = text;
    std::memcpy(proved_material_.data(), cipher.material(), proved_material_.size());
  }
  document_.ToParent();
  if (FAILED(document_.FindChild("LastModified", false)) ||
      document_.GetAttributeText("value", &text) != S_OK) {
    return DBE_BAD_DBINFO;
  }
  last_modified_ = ClockNow();
  ParseTime(text, &last_modified_);
  document_.ToParent();
  document_.Reset();
  document_.SetNameMode(true);
  return S_OK;
}

HRESULT CDBConnection::StampAccessTimes() {
  document_.Reset();
  document_.SetNameMode(false);
  if (FAILED(document_.FindFromRoot("DBInfo", true))) return DBE_BAD_DBINFO;
  HRESULT hr = S_OK;
  if (FAILED(document_.FindChild("LastModified", true)) ||
      FAILED(document_.SetAttributeText("value", TimeText(last_modified_)))) {
    hr = DBE_WRITE_DBINFO;
  }
  document_.ToParent();
  if (SUCCEEDED(hr) && (FAILED(document_.FindChild("LastAccess", true)) ||
                        FAILED(document_.SetAttributeText("value", TimeText(ClockNow()))))) {
    hr = DBE_WRITE_DBINFO;
  }
  document_.ToParent();
  document_.Reset();
  document_.SetNameMode(true);
  return hr;
}

HRESULT CDBConnection::InitDBInfo(std::u16string_view key, CDBDocument& document) {
  document.Reset();
  document.SetNameMode(false);
  if (FAILED(document.FindFromRoot("DBInfo", true))) return DBE_BAD_DBINFO;
  const std::string now = TimeText(ClockNow());
  // LastModified is written twice: the second write finds the element made by the first.
  const std::pair<std::string_view, std::string> entries[] = {
      {"LastModified", now},       {"DatabaseVersion", std::string(kDatabaseVersion)},
      {"ValidationInfo", ValidationHex(key)}, {"LastModified", now},
      {"LastAccess", now},         {"Name", "My Database"},
      {"Owner", "Unknown"},
  };
  for (const auto& [element, value] : entries) {
    if (FAILED(document.FindChild(element, true)) ||
        FAILED(document.SetAttributeText("value", value))) {
      return DBE_WRITE_DBINFO;
    }
    document.ToParent();
  }
  document.Reset();
  document.SetNameMode(true);
  return S_OK;
}

HRESULT CDBConnection::Create(BSTR location, BSTR master, DWORD* error_info) {
  location_ = Utf16ToUtf8(BstrView(location));
  if (!error_info) return DBE_BAD_KEY_PATH;
  *error_info = ERROR_SUCCESS;
  // The file system would end a path at a NUL and open another file than the one named.
  if (location_.empty() || location_.find('\0') != std::string::npos) return DBE_BAD_LOCATION;
  if (SysStringLen(master) == 0) return DBE_BAD_PASSWORD;
  DWORD error = CreateNewFile(location_, kDatabaseTemplate);
  if (error != ERROR_SUCCESS) {
    *error_info = error;
    return DBE_FILE_WRITE;
  }
  HRESULT hr = document_.Load(location_);
  if (SUCCEEDED(hr)) hr = InitDBInfo(BstrView(master), document_);
  if (SUCCEEDED(hr)) hr = document_.Save();
  document_.Reset();
  // A template without its DBInfo opens as no database and refuses the next Create.
  if (FAILED(hr)) DeleteFile(location_);
  return hr;
}

HRESULT CDBConnection::Connect(BSTR location, BSTR master) {
  if (SysStringLen(location) == 0 || BstrView(location).find(u'\0') != std::u16string_view::npos)
    return DBE_BAD_LOCATION;
  if (SysStringLen(master) == 0) return DBE_BAD_PASSWORD;
  location_ = Utf16ToUtf8(BstrView(location));
  HRESULT hr = document_.Load(location_);
  if (hr == DBE_PARSE_FAILED) return DBE_BAD_LOCATION;
  if (hr == DBE_PARSE_EXCEPTION) return DBE_LOAD_EXCEPTION;
  if (FAILED(hr)) return hr;
  hr = ValidateMasterKey(BstrView(master));
  if (FAILED(hr)) return hr;
  RemoveStaleTemporaryFiles(location_);
  return StampAccessTimes();
}

HRESULT CDBConnection::Authenticate(BSTR master) {
  if (SysStringLen(master) == 0) return DBE_BAD_PASSWORD;
  return ValidateMasterKey(BstrView(master));
}

HRESULT CDBConnection::Close() { return S_OK; }

HRESULT CDBConnection::Commit() {
  // First, so that their space is free for this save.
  RemoveStaleTemporaryFiles(location_);
  return document_.Save();
}

HRESULT CDBConnection::ReadInfo(std::string_view entry, BSTR* text) {
  if (!text) return E_POINTER;
  Lock lock(data_lock_);
  document_.Reset();
  document_.SetNameMode(false);
  std::string value;
  HRESULT hr = S_OK;
  if (FAILED(document_.FindFromRoot("DBInfo", false)) || FAILED(document_.FindChild(entry, false)) ||
      document_.GetAttributeText("value", &value) != S_OK) {
    hr = DBE_BAD_DBINFO;
  } else {
    *text = SysAllocStringUtf8(value);
  }
  document_.Reset();
  document_.SetNameMode(true);
  return hr;
}

bool CDBConnection::IsStorableText(BSTR text) { return IsXmlText(Utf16ToUtf8(BstrView(text))); }

HRESULT CDBConnection::WriteInfo(std::string_view entry, BSTR text) {
  if (!IsStorableText(text)) return DBE_BAD_CHARACTER;
  HRESULT hr = S_OK;
  {
    Lock lock(data_lock_);
    document_.Reset();
    document_.SetNameMode(false);
    if (FAILED(document_.FindFromRoot("DBInfo", false))) {
      hr = DBE_BAD_DBINFO;
    } else if (FAILED(document_.FindChild(entry, true)) ||
               FAILED(document_.SetAttributeString("value", BstrView(text)))) {
      hr = DBE_WRITE_DBINFO;
    }
    document_.Reset();
    document_.SetNameMode(true);
  }
  if (SUCCEEDED(hr)) NotifyChanged();
  return hr;
}

HRESULT CDBConnection::GetOwner(BSTR* name) { return ReadInfo("Owner", name); }
HRESULT CDBConnection::GetDBName(BSTR* name) { return ReadInfo("Name", name); }
HRESULT CDBConnection::SetOwner(BSTR name) { return WriteInfo("Owner", name); }
HRESULT CDBConnection::SetDBName(BSTR name) { return WriteInfo("Name", name); }

HRESULT CDBConnection::UpdateDBInfo(BSTR master, BSTR title, BSTR owner_name) {
  // Other failures are ignored, but text that cannot be stored is refused whole, so
  // that the caller learns that neither was kept.
  if (!IsStorableText(title) || !IsStorableText(owner_name)) return DBE_BAD_CHARACTER;
  SetDBName(title);
  SetOwner(owner_name);
  return S_OK;
}

HRESULT CDBConnection::GetLastModifiedStr(BSTR* date) {
  if (!date) return E_POINTER;
  *date = SysAllocStringUtf8(AsctimeText(last_modified_));
  return S_OK;
}

HRESULT CDBConnection::GetLastAccessedDateStr(BSTR* date) {
  if (!date) return E_POINTER;
  *date = SysAllocStringUtf8(AsctimeText(ClockNow()));
  return S_OK;
}

HRESULT CDBConnection::ChangePassword(BSTR old_key, BSTR new_key) {
  HRESULT hr;
  {
    // Set again after the lock is released, on every exit: an exception's too.
    struct NotifyAgain {
      bool& notify;
      ~NotifyAgain() { notify = true; }
    } notify_again{change_notify_};
    Lock lock(data_lock_);
    change_notify_ = false;
    hr = ChangePasswordLocked(BstrView(old_key), BstrView(new_key));
  }
  if (SUCCEEDED(hr) && sink_) sink_->DatabaseLogoutNow();
  return hr;
}

HRESULT CDBConnection::ChangePasswordLocked(std::u16string_view old_key, std::u16string_view new_key) {
  // 1. Pending changes reach the disk even if the change fails later.
  const bool saved = SUCCEEDED(document_.Save());
  if (FAILED(ValidateMasterKey(old_key))) return DBE_BAD_PASSWORD;
  // A database under an empty key could never be opened again.
  if (new_key.empty()) return DBE_BAD_PASSWORD;

  const std::string folder = SplitPath(location_).dir;
  if (folder.empty()) return DBE_NO_FOLDER;

  // 2. A fresh database under the new key in "temp.xml" beside the old one.
  const std::string temp_path = folder + "temp.xml";
  if (ReplaceFileAtomically(temp_path, kDatabaseTemplate) != ERROR_SUCCESS) return DBE_FILE_WRITE;
  CDBDocument new_document;
  HRESULT hr = new_document.Load(temp_path);
  if (SUCCEEDED(hr)) hr = InitDBInfo(new_key, new_document);
  if (SUCCEEDED(hr)) hr = new_document.Save();
  new_document.Reset();
  if (FAILED(hr)) return hr;

  // 3. Every key, re-enciphered, and the name and owner.
  if (!document_.xml() || !new_document.xml()) return DBE_NO_DOCUMENT;
  const ValueCipher old_cipher = ValueCipher::ForKey(old_key);
  const ValueCipher new_cipher = ValueCipher::ForKey(new_key);
  for (std::string_view tree : {kUserdata, kWebforms}) {
    hr = CopyKeyTree(*document_.xml(), *new_document.xml(), tree, old_cipher, new_cipher);
    if (FAILED(hr)) return hr;
  }
  for (std::string_view entry : {"Name", "Owner"}) {
    BStr text;
    if (FAILED(ReadInfo(entry, text.Receive()))) continue;
    new_document.Reset();
    new_document.SetNameMode(false);
    if (SUCCEEDED(new_document.FindFromRoot("DBInfo", false)) &&
        SUCCEEDED(new_document.FindChild(entry, false))) {
      new_document.SetAttributeString("value", text.View());
    }
  }
  new_document.Reset();

  // 4. The old file goes to the backup folder, the new one takes its place. The file
  // saved above is the old document byte for byte, so the backup is a second name of
  // it where the file system allows; otherwise the document is written again.
  const std::string backup_folder = JoinPath(folder, "Backups") + kPathSeparator;
  CreateFolder(backup_folder);
  const std::string backup = backup_folder + "backup-" + BackupStamp(ClockNow()) + ".xml";
  if (!saved || ReplaceWithLink(location_, backup) != ERROR_SUCCESS) {
    hr = document_.SaveAs(backup);
    if (FAILED(hr)) return hr;
  }
  // A failed save leaves the old file in place, and the current document was never
  // changed: both stay usable under the old key.
  hr = new_document.SaveAs(location_);
  if (FAILED(hr)) return hr;
  // The re-keyed document is what the location now holds.
  document_.TakeFrom(new_document);
  DeleteFile(temp_path);
  return S_OK;
}
