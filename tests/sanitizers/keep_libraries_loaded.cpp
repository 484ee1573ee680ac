// Linked into the window programs of the sanitizer build only.
//
// SDL opens the display's libraries (libX11 and its extensions, Mesa's drivers) with dlopen and
// closes them again as it shuts down. What those libraries still hold at exit then lies in memory
// that no loaded module owns, and LeakSanitizer reports it as leaks of "<unknown module>", which no
// suppression can name. Keeping every library loaded to the end lets the report name the library,
// so the suppressions file can pass over the system's own leaks and nothing else.
extern "C" int dlclose(void* handle) {
  static_cast<void>(handle);
  return 0;
}
