// tkreg: looks at and changes the registry store from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "extension/settings/registry_key.h"
#include "tools/tkreg/key_access.h"
#include "tools/tkreg/value_text.h"

namespace {

// Handlers return these codes and main passes them on as the exit status, so scripts can tell a
// refusal by the registry from a mistyped command.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

constexpr char kUsage[] = R"usage(usage: tkreg COMMAND ARGUMENTS

  query KEY [NAME]         without NAME: the key's values, one line each as
                           NAME<tab>TYPE<tab>DATA, then its sub-keys, one line each
                           ending in a backslash; with NAME: that value's line,
                           with the name as given
  set KEY NAME TYPE DATA   stores the value, creating the key when missing
  delete KEY [NAME]        deletes the value; without NAME, the key with all its
                           sub-keys
  export KEY               the key and its sub-keys with their values as text:
                           a [KEY] line, then "Name"="text", "Name"=dword:0000000a,
                           "Name"=hex:00,ff or "Name"=hex(TYPE):.. lines, a blank
                           line between keys
  --help                   this text

KEY is a full path beginning with a root name in any case, for example
"HKEY_CURRENT_USER\Software\Orvane\Tavisko"; the roots are HKEY_CURRENT_USER,
HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS and HKEY_CURRENT_CONFIG (short forms
such as HKCU are refused). NAME "(default)" is the key's unnamed value.

TYPE and DATA:
  REG_SZ, REG_EXPAND_SZ   text; its bytes are stored without a terminating zero, as
                          the extension's settings store text, so that the extension
                          reads back exactly what was given
  REG_MULTI_SZ            text in which \0 stands for a zero byte (the separator) and
                          \\ for a backslash; no terminator is added
  REG_DWORD               a decimal or 0x hex number below 2^32
  REG_BINARY              pairs of hex digits, e.g. 00ff10

Per-user registry files are below $TAVISKO_HOME/registry when TAVISKO_HOME is set.
Exit status: 0 on success, 1 when the registry refused, 2 for a bad command line
(no arguments included).
)usage";

// Hands back the status it was given, so that a handler can report and leave in one return
// statement.
int Failure(int status, const std::string& message) {
  std::fprintf(stderr, "tkreg: %s\n", message.c_str());
  return status;
}

int UsageError(const std::string& message) {
  return Failure(kUsageError, message + " (see tkreg --help)");
}

// "(default)" and "" name the unnamed value.
std::string ValueName(const std::string& argument) {
  return argument == "(default)" ? "" : argument;
}

// The reverse of ValueName, so that what a listing shows can be typed back as NAME.
std::string ShownName(const std::string& name) { return name.empty() ? "(default)" : name; }

// Builds the subject of an error message in the form Explain expects. The path comes from the
// opened key, not from the argument, so it appears as KeyPath writes it.
std::string ValueWhat(const std::string& name, const RegistryKey& key) {
  return "value '" + ShownName(name) + "' of key '" + KeyPath(key) + "'";
}

// Tabs separate the three columns, which lets a script split the line even when a name contains
// spaces.
void PrintValue(const Value& value) {
  std::printf("%s\t%s\t%s\n", ShownName(value.name).c_str(), TypeName(value.type).c_str(),
              ShowData(value.type, value.data).c_str());
}

// Lines are printed as they are read, so a failure part way through a listing leaves the earlier
// ones on stdout; Export behaves differently and collects its text first.
int Query(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return UsageError("query needs KEY [NAME]");
  RegistryKey key;
  std::string error;
  if (!OpenKey(args[0], RegistryKey::Mode::ReadOnly, false, &key, &error)) return Failure(kFailed, error);
  if (args.size() == 2) {
    Value value;
    // QueryValue copies this name into the result, so the line shows the spelling the user typed
    // and not the stored one.
    std::string name = ValueName(args[1]);
    LSTATUS status = QueryValue(key.handle(), name, &value);
    if (status != ERROR_SUCCESS) return Failure(kFailed, Explain(status, ValueWhat(name, key)));
    PrintValue(value);
    return 0;
  }
  LSTATUS status = ERROR_SUCCESS;
  Value value;
  // The index runs up until the registry reports ERROR_NO_MORE_ITEMS. That status is the normal
  // end of the list; the check after the loop treats others as failures.
  for (DWORD i = 0; (status = EnumValue(key.handle(), i, &value)) == ERROR_SUCCESS; ++i) PrintValue(value);
  if (status != ERROR_NO_MORE_ITEMS) return Failure(kFailed, Explain(status, "key '" + KeyPath(key) + "'"));
  std::string sub_key;
  for (DWORD i = 0; (status = EnumKey(key.handle(), i, &sub_key)) == ERROR_SUCCESS; ++i) {
    std::printf("%s\\\n", sub_key.c_str());
  }
  if (status != ERROR_NO_MORE_ITEMS) return Failure(kFailed, Explain(status, "key '" + KeyPath(key) + "'"));
  return 0;
}

int Set(const std::vector<std::string>& args) {
  if (args.size() != 4) return UsageError("set needs KEY NAME TYPE DATA");
  // Type and data are parsed before the key is opened. OpenKey creates a missing key here, so in
  // the other order a bad argument would leave an empty key behind.
  std::optional<DWORD> type = ParseTypeName(args[2]);
  if (!type) {
    return UsageError("unknown type '" + args[2] +
                      "': use REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD or REG_BINARY");
  }
  std::optional<std::string> data = ParseData(*type, args[3]);
  if (!data) return UsageError("bad " + args[2] + " data '" + args[3] + "'");
  RegistryKey key;
  std::string error;
  if (!OpenKey(args[0], RegistryKey::Mode::ReadWrite, true, &key, &error)) return Failure(kFailed, error);
  std::string name = ValueName(args[1]);
  // The size is exactly that of the parsed data, with no byte added for a terminator: the text
  // "abc" is stored as three bytes.
  LSTATUS status = RegSetValueExA(key.handle(), name.c_str(), 0, *type,
                                  reinterpret_cast<const BYTE*>(data->data()),
                                  static_cast<DWORD>(data->size()));
  if (status != ERROR_SUCCESS) return Failure(kFailed, Explain(status, ValueWhat(name, key)));
  return 0;
}

// Deletes everything below `key`, deepest first, then the key itself.
LSTATUS DeleteTree(HKEY key) {
  std::string child_name;
  LSTATUS status;
  // The index stays 0 because each round removes the first sub-key and the next one moves up. With
  // sub-keys A and B, deleting A puts B at 0; a rising index would step past it.
  while ((status = EnumKey(key, 0, &child_name)) == ERROR_SUCCESS) {
    HKEY child = nullptr;
    status = RegOpenKeyExA(key, child_name.c_str(), 0, KEY_ALL_ACCESS, &child);
    // Deletion stops at the first failure. Sub-keys already removed by then stay removed, as
    // nothing here restores them.
    if (status != ERROR_SUCCESS) return status;
    status = DeleteTree(child);
    // Closed before the status is looked at, so that the handle is released on the error path as
    // well.
    RegCloseKey(child);
    if (status != ERROR_SUCCESS) return status;
  }
  // Only a clean end of the enumeration shows that no sub-keys are left. After another status the
  // key must stay, since it may still have children.
  if (status != ERROR_NO_MORE_ITEMS) return status;
  return RegDeleteKeyA(key, "");
}

int Delete(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return UsageError("delete needs KEY [NAME]");
  RegistryKey key;
  std::string error;
  // Opened without creating: a missing key is then reported as not found and is not made just to
  // be deleted.
  if (!OpenKey(args[0], RegistryKey::Mode::ReadWrite, false, &key, &error)) return Failure(kFailed, error);
  if (args.size() == 2) {
    std::string name = ValueName(args[1]);
    // Removes the one value; the key, its other values and its sub-keys stay.
    LSTATUS status = RegDeleteValueA(key.handle(), name.c_str());
    if (status != ERROR_SUCCESS) return Failure(kFailed, Explain(status, ValueWhat(name, key)));
    return 0;
  }
  std::string what = "key '" + KeyPath(key) + "'";
  // Checked first: the registry would refuse only after the sub-keys were gone.
  if (key.components().size() == 1) return Failure(kFailed, what + ": access denied (a root key cannot be deleted)");
  // DeleteTree borrows the handle; `key` still owns it afterwards, and its components still supply
  // the path for the message.
  LSTATUS status = DeleteTree(key.handle());
  if (status != ERROR_SUCCESS) return Failure(kFailed, Explain(status, what));
  return 0;
}

// Writes the key's own header and values first, then calls itself for each sub-key, so a parent
// comes before its children. All levels append to the same `text`. After an error it holds a
// partial export, which the caller must discard.
LSTATUS ExportKey(HKEY key, const std::string& path, std::string* text) {
  // The separator goes in front of each key but the first, so the output neither begins nor ends
  // with a blank line.
  if (!text->empty()) *text += '\n';
  *text += "[" + path + "]\n";
  LSTATUS status;
  Value value;
  for (DWORD i = 0; (status = EnumValue(key, i, &value)) == ERROR_SUCCESS; ++i) {
    *text += ExportLine(value.name, value.type, value.data) + "\n";
  }
  if (status != ERROR_NO_MORE_ITEMS) return status;
  std::string child_name;
  // Here the index does rise, unlike in DeleteTree, because reading removes nothing and each
  // sub-key keeps its place.
  for (DWORD i = 0; (status = EnumKey(key, i, &child_name)) == ERROR_SUCCESS; ++i) {
    HKEY child = nullptr;
    status = RegOpenKeyExA(key, child_name.c_str(), 0, KEY_READ, &child);
    if (status != ERROR_SUCCESS) return status;
    // The child's path is built from the name just enumerated, so headers below the starting key
    // show the names as the registry returns them.
    status = ExportKey(child, path + "\\" + child_name, text);
    RegCloseKey(child);
    if (status != ERROR_SUCCESS) return status;
  }
  // The loop ends only on a status other than success, and running out of sub-keys is the good
  // case. It is turned into ERROR_SUCCESS so that callers, this function included, need a single
  // test.
  return status == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : status;
}

int Export(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("export needs KEY");
  RegistryKey key;
  std::string error;
  if (!OpenKey(args[0], RegistryKey::Mode::ReadOnly, false, &key, &error)) return Failure(kFailed, error);
  // Collected first, so that a failure part way prints nothing.
  std::string text;
  LSTATUS status = ExportKey(key.handle(), KeyPath(key), &text);
  if (status != ERROR_SUCCESS) return Failure(kFailed, Explain(status, "key '" + KeyPath(key) + "'"));
  // Written by length, not as a C string, so the output is not cut at a zero byte.
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The same help text counts as an error here, on stderr with status 2; when asked for with
  // --help it is normal output on stdout with status 0.
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return kUsageError;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::string command = args[0];
  // With the command word gone, args[0] is KEY in each handler, and the handlers' argument counts
  // leave the command out.
  args.erase(args.begin());
  int status;
  if (command == "query") {
    status = Query(args);
  } else if (command == "set") {
    status = Set(args);
  } else if (command == "delete") {
    status = Delete(args);
  } else if (command == "export") {
    status = Export(args);
  } else {
    status = UsageError("unknown command '" + command + "'");
  }
  // Output may sit in the buffer until this point, so a full disk may show up only now. The
  // failure replaces the status only when the command itself succeeded; an earlier error keeps its
  // own code and its single message.
  if (std::fflush(stdout) != 0 && status == 0) status = Failure(kFailed, "cannot write the output");
  return status;
}
