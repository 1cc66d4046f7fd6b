// The extension's four classes, in registration order: what each is called, how it is
// created and what registering it writes.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "extension/module/registry_script.h"
#include "platform/com/unknown.h"

// Creates an object of the class, asked for riid. `outer` has been checked already:
// it is null, or non-null with riid IID_IUnknown for a class that can be aggregated.
using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

// The keys a class writes, with the extension's full path as its in-process server.
using ScriptFunction = std::vector<ScriptKey> (*)(const std::string& module_path);

struct ClassEntry {
  const char* name;
  CLSID clsid;
  bool aggregatable;
  CreateFunction create;
  ScriptFunction script;
  // The component categories the class implements.
  std::span<const GUID> categories;
};

std::span<const ClassEntry> ClassTable();
// The entry of `clsid`, or null for a class that is not the extension's.
const ClassEntry* FindClass(REFCLSID clsid);
