// The component library's own sources; the component's entry points join
// this folder. Everything else comes from tamblin_core.

// Written in the library's creation log line.
extern "C" const char g_szTamblinVersion[] = "03.08.05.03";
