// The chain of the create-database wizard's pages: Name, Password, Location, Options,
// then Address and Cards when the user adds details, and Finish. Each page is a modal
// dialog owned by the active window; "< Back" goes to the page before, Cancel on any
// page ends the wizard.
#pragma once

#include <string>

#include "extension/wizard/wizard_data.h"
#include "platform/win/win_types.h"

// Runs the chain on the calling thread, proposing `directory` + `file_name` on the
// Location page. True after Finish, with the chosen location split into `directory`
// (ending with the separator) and `file_name`, the owner's name in `owner`, the
// password in `password` and the rest in `data`. False when the user cancelled; the
// arguments are then unchanged but for `data`. The wizard writes no file (the Location
// page may make the chosen folder).
bool RunCreateWizard(HINSTANCE module, std::string& directory, std::string& file_name, std::string& owner,
                     std::string& password, WizardData& data);
