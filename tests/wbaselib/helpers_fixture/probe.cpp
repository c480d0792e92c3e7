// Symbols looked up by the dynamic-library tests.
extern "C" __attribute__((visibility("default"))) int HelpersProbeAnswer() { return 42; }
