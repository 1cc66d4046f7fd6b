#include "extension/module/class_scripts.h"

#include "extension/core/module_ids.h"
#include "platform/web/host/extension_contracts.h"
#include "platform/web/host/extension_registry.h"

namespace {

struct ClassNames {
  CLSID clsid;
  std::string prog_id;                      // versioned
  std::string version_independent_prog_id;
  std::string name;                         // of the versioned ProgID and of the CLSID key
  std::string version_independent_name;
};

std::vector<ScriptValue> InprocServerValues(const std::string& module_path) {
  return {TextValue("", module_path), TextValue("ThreadingModel", "Apartment")};
}

// The ProgIDs and the CLSID key every class writes. The CLSID key is replaced as a
// whole, so a second registration leaves one set; the ProgIDs are removed at
// unregistration.
std::vector<ScriptKey> ClassKeys(const ClassNames& names, const std::string& module_path) {
  const std::string clsid = GuidToString(names.clsid);
  const std::string class_key = "CLSID\\" + clsid;
  const std::string& prog_id = names.prog_id;
  const std::string& independent = names.version_independent_prog_id;
  return {
      {HKEY_CLASSES_ROOT, prog_id, KeyRole::kWritten, {TextValue("", names.name)}},
      {HKEY_CLASSES_ROOT, prog_id + "\\CLSID", KeyRole::kWritten, {TextValue("", clsid)}},
      {HKEY_CLASSES_ROOT, independent, KeyRole::kWritten, {TextValue("", names.version_independent_name)}},
      {HKEY_CLASSES_ROOT, independent + "\\CLSID", KeyRole::kWritten, {TextValue("", clsid)}},
      {HKEY_CLASSES_ROOT, independent + "\\CurVer", KeyRole::kWritten, {TextValue("", prog_id)}},
      {HKEY_CLASSES_ROOT, class_key, KeyRole::kReplaced, {TextValue("", names.name)}},
      {HKEY_CLASSES_ROOT, class_key + "\\ProgID", KeyRole::kWritten, {TextValue("", prog_id)}},
      {HKEY_CLASSES_ROOT, class_key + "\\VersionIndependentProgID", KeyRole::kWritten, {TextValue("", independent)}},
      {HKEY_CLASSES_ROOT, class_key + "\\Programmable", KeyRole::kWritten, {}},
      {HKEY_CLASSES_ROOT, class_key + "\\InprocServer32", KeyRole::kWritten, InprocServerValues(module_path)},
      {HKEY_CLASSES_ROOT, class_key + "\\TypeLib", KeyRole::kWritten, {TextValue("", GuidToString(LIBID_TAVISKOLib))}},
  };
}

void Append(std::vector<ScriptKey>& script, std::vector<ScriptKey> more) {
  script.insert(script.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

std::vector<ScriptKey> HelperObjectScript(const std::string& module_path) {
  std::vector<ScriptKey> script = ClassKeys(
      {CLSID_BHOTavisko, "Tavisko.BHOTavisko.1", "Tavisko.BHOTavisko", "BHOTavisko Class", "BHOTavisko Class"},
      module_path);
  const std::string clsid = GuidToString(CLSID_BHOTavisko);
  const std::string machine_class_key = "SOFTWARE\\Microsoft\\Classes\\CLSID\\" + clsid;
  // Being listed under Browser Helper Objects makes the browser create the object for
  // every window it opens.
  Append(script, {
                     {HKEY_LOCAL_MACHINE, machine_class_key, KeyRole::kReplaced, {TextValue("", "Tavisko BHO")}},
                     {HKEY_LOCAL_MACHINE, machine_class_key + "\\InprocServer32", KeyRole::kWritten,
                      InprocServerValues(module_path)},
                     {HKEY_LOCAL_MACHINE, std::string(kHelperObjectsKey) + "\\" + clsid, KeyRole::kReplaced, {}},
                 });
  return script;
}

std::vector<ScriptKey> OptionsObjectScript(const std::string& module_path) {
  std::vector<ScriptKey> script =
      ClassKeys({CLSID_BHOTaviskoOptions, "Tavisko.BHOTaviskoOptions.1", "Tavisko.BHOTaviskoOptions",
                 "Tavisko! Options", "Tavisko! Options"},
                module_path);
  const std::string clsid = GuidToString(CLSID_BHOTaviskoOptions);
  // The Tools-menu item: the browser runs the object named by ClsidExtension through
  // its generic command handler (Clsid).
  Append(script, {{HKEY_LOCAL_MACHINE,
                   std::string(kExtensionsKey) + "\\" + clsid,
                   KeyRole::kReplaced,
                   {TextValue("MenuText", "Tavisko! Options..."),
                    TextValue("MenuStatusBar", "Allows you to configure Tavisko!"), TextValue("MenuCustomize", "tools"),
                    TextValue("ClsidExtension", clsid), TextValue("Clsid", GuidToString(CLSID_ToolbarExtExec)),
                    TextValue("Default Visible", "Yes")}}});
  return script;
}

std::vector<ScriptKey> ToolbarBandScript(const std::string& module_path) {
  // The CLSID key's name is the one the browser shows for the toolbar.
  return ClassKeys({CLSID_TBARTavisko, "Tavisko.TBARTavisko.1", "Tavisko.TBARTavisko", "Tavisko! Surf Companion",
                    "TBARTavisko Class"},
                   module_path);
}

std::vector<ScriptKey> SidePanelBandScript(const std::string& module_path) {
  // The CLSID key's name names the explorer bar.
  return ClassKeys(
      {CLSID_VBANDTavisko, "Tavisko.VBANDTavisko.1", "Tavisko.VBANDTavisko", "Tavisko!", "Tavisko!"}, module_path);
}
