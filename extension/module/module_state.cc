#include "extension/module/module_state.h"

LoginState& ModuleLoginState() {
  static LoginState state;
  return state;
}

HINSTANCE ModuleInstance() {
  // Resources are looked up by this handle; any address unique to the module will do.
  static char anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}
