/*
 * Walks the user through modal pages as a small state machine: the current step selects a page,
 * and how that page ends selects the following step. The pages are built once and outlive the
 * loop, and several share `data`, whose first option shapes the route. The caller's texts are
 * written only after Finish.
 */
#include "extension/wizard/create_wizard.h"

#include "extension/dbclient/database_path.h"
#include "extension/wizard/chain_pages.h"

namespace {

enum class Step { kName, kPassword, kLocation, kOptions, kAddress, kCards, kFinish };

}  // namespace

bool RunCreateWizard(HINSTANCE module, std::string& directory, std::string& file_name, std::string& owner,
                     std::string& password, WizardData& data) {
  // Drops whatever an earlier run left, so even a cancelled run changes `data`.
  data = WizardData{};
  EntryPage name = EntryPage::Name();
  EntryPage secret = EntryPage::Password();
  LocationPage location(JoinDatabasePath(directory, file_name));
  WizardOptionsPage options(data);
  DetailsPage address(DetailsPage::Kind::kAddress, data);
  DetailsPage cards(DetailsPage::Kind::kCards, data);
  FinishPage finish;

  // Each step's page and where its Next and Back lead; after the Options page the
  // first box decides whether the details are asked.
  struct Route {
    WizardPage* page;
    Step next;
    Step back;
  };
  auto route = [&](Step step) -> Route {
    // With `add_common` set, Options leads to Address and then Cards; with it clear, straight to
    // Finish.
    const Step details = data.add_common ? Step::kAddress : Step::kFinish;
    switch (step) {
      case Step::kName:
        return {&name, Step::kPassword, Step::kName};
      case Step::kPassword:
        return {&secret, Step::kLocation, Step::kName};
      case Step::kLocation:
        return {&location, Step::kOptions, Step::kPassword};
      case Step::kOptions:
        return {&options, details, Step::kLocation};
      case Step::kAddress:
        return {&address, Step::kCards, Step::kOptions};
      case Step::kCards:
        return {&cards, Step::kFinish, Step::kAddress};
      case Step::kFinish:
        break;
    }
    // Back from Finish passes over Cards to Address. The next step given here is never followed,
    // because the loop ends first.
    return {&finish, Step::kFinish, data.add_common ? Step::kAddress : Step::kOptions};
  };

  for (Step step = Step::kName;;) {
    const PageEnd end = route(step).page->Show(module);
    if (end == PageEnd::kCancel) return false;
    if (end == PageEnd::kNext && step == Step::kFinish) break;
    // The route is taken after the page, which may have changed the choices.
    step = end == PageEnd::kBack ? route(step).back : route(step).next;
  }

  const DatabaseLocation chosen = SplitDatabasePath(location.path());
  directory = chosen.directory;
  file_name = chosen.file_name;
  owner = name.text();
  password = secret.text();
  // The Location page was not given `data`, so its answer is copied here.
  data.replace_existing = location.replace_existing();
  return true;
}
