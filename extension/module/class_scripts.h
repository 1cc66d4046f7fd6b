// The registration script of each class: its keys below HKEY_CLASSES_ROOT and what it
// tells the browser about itself.
#pragma once

#include <string>
#include <vector>

#include "extension/module/registry_script.h"

std::vector<ScriptKey> HelperObjectScript(const std::string& module_path);
std::vector<ScriptKey> OptionsObjectScript(const std::string& module_path);
std::vector<ScriptKey> ToolbarBandScript(const std::string& module_path);
std::vector<ScriptKey> SidePanelBandScript(const std::string& module_path);
