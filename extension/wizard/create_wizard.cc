#include "extension/wizard/create_wizard.h"

#include "extension/dbclient/database_path.h"
#include "extension/wizard/chain_pages.h"

namespace {

enum class Step { kName, kPassword, kLocation, kOptions, kAddress, kCards, kFinish };

}  // namespace

bool RunCreateWizard(HINSTANCE module, std::string& directory, std::string& file_name, std::string& owner,
                     std::string& password, WizardData& data) {
  data = WizardData{};
  NamePage name;
  PasswordPage secret;
  LocationPage location(JoinDatabasePath(directory, file_name));
  OptionsPage options(data);
  DetailsPage address(DetailsPage::Kind::kAddress, data);
  DetailsPage cards(DetailsPage::Kind::kCards, data);
  FinishPage finish;

  Step step = Step::kName;
  for (;;) {
    // Where the page's Next and Back lead.
    WizardPage* page = nullptr;
    Step next = step, back = step;
    switch (step) {
      case Step::kName:
        page = &name, next = Step::kPassword;
        break;
      case Step::kPassword:
        page = &secret, next = Step::kLocation, back = Step::kName;
        break;
      case Step::kLocation:
        page = &location, next = Step::kOptions, back = Step::kPassword;
        break;
      case Step::kOptions:
        page = &options, back = Step::kLocation;
        break;
      case Step::kAddress:
        page = &address, next = Step::kCards, back = Step::kOptions;
        break;
      case Step::kCards:
        page = &cards, next = Step::kFinish, back = Step::kAddress;
        break;
      case Step::kFinish:
        page = &finish, back = data.add_common ? Step::kAddress : Step::kOptions;
        break;
    }
    const PageEnd end = page->Show(module);
    if (end == PageEnd::kCancel) return false;
    if (end == PageEnd::kBack) {
      step = back;
      continue;
    }
    if (step == Step::kOptions) next = data.add_common ? Step::kAddress : Step::kFinish;
    if (step == Step::kFinish) break;
    step = next;
  }

  const DatabaseLocation chosen = SplitDatabasePath(location.path());
  directory = chosen.directory;
  file_name = chosen.file_name;
  owner = name.name();
  password = secret.password();
  data.replace_existing = location.replace_existing();
  return true;
}
