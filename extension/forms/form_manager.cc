/*
 * Collects the fields of web forms in memory and moves them to and from the database, telling the
 * toolbar what can be done. Records live in forms_, and form_at_ maps a form key to its index
 * there, so the two must change together. Lookups, saves and reports first go through
 * EnsureConnected, while login and logout notices connect and disconnect the same session.
 */
#include "extension/forms/form_manager.h"

#include "extension/forms/form_key.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/win/window.h"

namespace {

// The session's connection, held for the length of one call: a logout that reaches
// the window's thread while it waits for the server drops the session's own reference.
ComPtr<IDBConnection> Connection(DatabaseSession& session) { return ComPtr<IDBConnection>(session.connection()); }

}  // namespace

FormManager::FormManager(LoginState& login_state, std::function<bool()> log_in)
    : login_state_(login_state), log_in_(std::move(log_in)), session_(login_state) {
  login_state_.Register(this);
}

FormManager::~FormManager() {
  // Comes first, so that no login or logout notice arrives while the object is being taken apart.
  login_state_.Unregister(this);
  forms_.clear();
}

void FormManager::RecordField(std::string_view url, std::string_view form_name, std::string_view field_name,
                              std::string_view value) {
  std::optional<std::string> key = FormKey(url, form_name);
  if (!key) return;
  FormRecord* record = FindRecord(*key);
  if (record == nullptr) {
    // The size before the insertion is the new record's index. The key is copied into the map
    // first because the next line moves it away.
    form_at_.emplace(*key, forms_.size());
    record = &forms_.emplace_back(std::move(*key));
  }
  record->AddPair(field_name, value);
}

void FormManager::UpdateField(std::string_view url, std::string_view form_name, std::string_view field_name,
                              std::string_view value) {
  std::optional<std::string> key = FormKey(url, form_name);
  if (!key) return;
  // Changes known forms only; unlike RecordField, it never adds a record.
  if (FormRecord* record = FindRecord(*key)) record->ReplacePair(field_name, value);
}

std::optional<std::string> FormManager::LookupField(std::string_view url, std::string_view form_name,
                                                    std::string_view field_name) {
  // Tested before EnsureConnected, so that no login is attempted when there is nothing to look up.
  if (forms_.empty()) return std::nullopt;
  if (!EnsureConnected()) return std::nullopt;
  std::optional<std::string> key = FormKey(url, form_name);
  if (!key) return std::nullopt;
  const FormRecord* record = FindRecord(*key);
  // Only a field already recorded is looked up, but the value returned is the database's, not the
  // recorded one.
  if (record == nullptr || !record->FindPair(field_name)) return std::nullopt;
  std::optional<std::string> path = FieldKeyPath(*key, field_name);
  ComPtr<IDBConnection> db = Connection(session_);
  if (!path || !db) return std::nullopt;
  BStr value;
  if (FAILED(db->LookupKey(session_.GetMasterKey().Get(), BStr::FromUtf8(*path).Get(), value.Receive())))
    return std::nullopt;
  return Utf16ToUtf8(value.View());
}

// The result is true once the key of at least one form was created, even if none of its field
// values were written.
bool FormManager::SaveForms() {
  if (forms_.empty()) return false;
  if (!EnsureConnected()) return false;
  const BStr master_key = session_.GetMasterKey();
  const BStr no_value(u"");
  bool stored = false;
  for (const FormRecord& record : forms_) {
    // Fetched anew for each form: after a logout during an earlier write it is null, and the save
    // ends.
    ComPtr<IDBConnection> db = Connection(session_);
    if (!db) break;
    // The form's own key is what ReportFormState later looks for. If it cannot be created, the
    // form's fields are skipped.
    if (FAILED(db->CreateKey(master_key.Get(), BStr::FromUtf8(FormKeyPath(record.key())).Get(), no_value.Get())))
      continue;
    stored = true;
    for (size_t i = 0; i < record.size() && db; ++i) {
      const FormPair& pair = record.pair(i);
      std::optional<std::string> path = FieldKeyPath(record.key(), pair.name);
      if (!path || pair.value.empty()) continue;
      db->CreateKey(master_key.Get(), BStr::FromUtf8(*path).Get(), BStr::FromUtf8(pair.value).Get());
      // A logout while the write was under way ends the save.
      if (session_.connection() != db.Get()) db.Reset();
    }
  }
  ReportFormState();
  return stored;
}

void FormManager::ReportFormState() {
  // The state is posted in steps, from nothing through can-save to can-fill, so a return on the
  // way leaves the toolbar at the last state reached. One stored form is enough for can-fill.
  PostFormState(FormState::kNothing);
  if (forms_.empty()) return;
  PostFormState(FormState::kCanSave);
  if (!EnsureConnected()) return;
  const BStr master_key = session_.GetMasterKey();
  for (const FormRecord& record : forms_) {
    ComPtr<IDBConnection> db = Connection(session_);
    if (!db) return;
    BStr value;
    if (SUCCEEDED(db->LookupKey(master_key.Get(), BStr::FromUtf8(FormKeyPath(record.key())).Get(), value.Receive()))) {
      PostFormState(FormState::kCanFill);
      return;
    }
  }
}

void FormManager::ForgetForms() {
  PostFormState(FormState::kNothing);
  forms_.clear();
  // Indexes left here would point at records that no longer exist.
  form_at_.clear();
}

void FormManager::OnLogin() {
  // A session that is already connected is left alone, and nothing is reported.
  if (session_.connection() != nullptr) return;
  session_.Connect(true);
  ReportFormState();
  // Cleared only after the report, whose EnsureConnected call still sees the old value.
  declined_ = false;
}

void FormManager::OnLogout() {
  session_.Disconnect();
  // The recorded forms outlive a logout, so only filling is withdrawn here, not saving.
  PostFormState(FormState::kNothingToFill);
  declined_ = false;
}

bool FormManager::EnsureConnected() {
  // The leading "::" is needed: the member's name hides the free function, and its arguments would
  // not match.
  return ::EnsureConnected(session_, prompt_allowed_, declined_, log_in_);
}

std::optional<std::string> FormManager::FormKey(std::string_view url, std::string_view form_name) {
  // Remembers the last key made, so successive calls for one form split the address once. An
  // address that gives no key is remembered too.
  if (!last_key_ || last_key_->url != url || last_key_->form_name != form_name)
    last_key_ = MadeKey{std::string(url), std::string(form_name), MakeFormKey(url, form_name)};
  return last_key_->key;
}

FormRecord* FormManager::FindRecord(std::string_view key) {
  auto found = form_at_.find(key);
  // The pointer leads into forms_, so use it before records are added or cleared.
  return found == form_at_.end() ? nullptr : &forms_[found->second];
}

void FormManager::PostFormState(FormState state) const {
  // Without a toolbar there is no one to tell; a null window would post to this thread.
  if (toolbar_ != nullptr) PostMessageA(toolbar_, TOOLBAR_FORM_STATE, static_cast<WPARAM>(state), 0);
}
