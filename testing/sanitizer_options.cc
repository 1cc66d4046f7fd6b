// Linked into every program and library of the AddressSanitizer build: the leak checker
// leaves alone what the font libraries keep for the whole process (fontconfig's caches
// and the patterns pango's per-thread font maps hold), which is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libharfbuzz.so\n";
}

// Quiet about it: programs under test keep their standard error to themselves.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
