// The web-form features of one browser window: the forms recorded on the page now
// shown, their storage below "Webforms" in the database, their fill from it, and the
// form state the toolbar shows (TOOLBAR_FORM_STATE). The browser helper object owns one
// and calls it on the window's thread: ForgetForms at every navigation, WalkForms in
// record mode then ReportFormState when the page has loaded, and WalkForms in fill mode,
// or in update mode followed by SaveForms, for the toolbar's Fill and Save.
//
// The manager follows the process's logins as a LoginObserver through its own database
// session, which it connects at every login and drops at every logout. Between those it
// may open the remembered database by itself (EnsureConnected), prompting for a login
// only while prompting is allowed and the user has not declined one.
//
// Everything here, OnLogin and OnLogout included, runs on the window's thread. No
// message is shown; the log-in callable shows what a login shows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extension/core/toolbar_messages.h"
#include "extension/dbclient/database_session.h"
#include "extension/dbclient/login_state.h"
#include "extension/forms/form_record.h"
#include "platform/base/text_map.h"
#include "platform/win/win_types.h"

class FormManager : public LoginObserver {
 public:
  // Registers with `login_state`, which must outlive the manager. `log_in` runs the
  // login dialog and returns whether the user logged in; it is called only through
  // EnsureConnected.
  FormManager(LoginState& login_state, std::function<bool()> log_in);
  // Unregisters, then drops the recorded forms (nothing is posted).
  ~FormManager();
  FormManager(const FormManager&) = delete;
  FormManager& operator=(const FormManager&) = delete;

  // Record mode: appends the pair to the record of the form's key, creating the record
  // at the end of the list when the key is new. Nothing for a form without a key.
  void RecordField(std::string_view url, std::string_view form_name, std::string_view field_name,
                   std::string_view value);
  // Update mode: replaces the pair in the record of the form's key (ReplacePair);
  // nothing when the form was not recorded.
  void UpdateField(std::string_view url, std::string_view form_name, std::string_view field_name,
                   std::string_view value);
  // Fill mode: the stored value of a field that was recorded, or nothing: no recorded
  // forms, no connection to be had, no form key, form or field not recorded, a name
  // that has no key of its own below the form (form_key.h), or no such key stored. An
  // absent stored value is empty text. One lookup per call.
  std::optional<std::string> LookupField(std::string_view url, std::string_view form_name,
                                         std::string_view field_name);

  // Stores every recorded form: its key (with no value), then each of its pairs whose
  // name and value are both non-empty; a form whose key cannot be created is skipped,
  // failed field writes are ignored. Then ReportFormState. False, with nothing done,
  // when no form is recorded or no connection is to be had (the remembered password
  // erased by another process included: EnsureConnected), and false when no form's key
  // could be stored.
  bool SaveForms();
  // Posts TOOLBAR_FORM_STATE kNothing; with recorded forms kCanSave; then, connected,
  // kCanFill when the database holds the key of at least one recorded form.
  void ReportFormState();
  // Posts TOOLBAR_FORM_STATE kNothing and drops every recorded form.
  void ForgetForms();

  // A login anywhere in the process: an unconnected session connects (with events),
  // the form state is reported and the declined flag clears. A connected session
  // changes nothing.
  void OnLogin() override;
  // A logout: the session disconnects, TOOLBAR_FORM_STATE kNothingToFill is posted and
  // the declined flag clears.
  void OnLogout() override;

  // The toolbar control that receives TOOLBAR_FORM_STATE; null (the start) for none, in
  // which case nothing is posted.
  void SetToolbarWindow(HWND toolbar) { toolbar_ = toolbar; }
  // Whether EnsureConnected may run the login dialog; true at the start.
  void SetPromptAllowed(bool allowed) { prompt_allowed_ = allowed; }

  HWND toolbar_window() const { return toolbar_; }
  bool prompt_allowed() const { return prompt_allowed_; }
  // True once the user cancelled or failed a login that the manager started, until the
  // next login that connects the manager's session or the next logout.
  bool declined() const { return declined_; }
  // The recorded forms, in the order first met; keys are unique.
  const std::vector<FormRecord>& forms() const { return forms_; }
  DatabaseSession& session() { return session_; }

 private:
  bool EnsureConnected();
  // MakeFormKey, made once for the fields of one form that come one after another.
  std::optional<std::string> FormKey(std::string_view url, std::string_view form_name);
  FormRecord* FindRecord(std::string_view key);
  void PostFormState(FormState state) const;

  LoginState& login_state_;
  std::function<bool()> log_in_;
  DatabaseSession session_;
  HWND toolbar_ = nullptr;
  bool prompt_allowed_ = true;
  bool declined_ = false;
  std::vector<FormRecord> forms_;
  // The position of each key's record in forms_, so that a field finds its form at once.
  TextMap<size_t> form_at_;
  // The form key made last and what it was made of.
  struct MadeKey {
    std::string url;
    std::string form_name;
    std::optional<std::string> key;
  };
  std::optional<MadeKey> last_key_;
};
