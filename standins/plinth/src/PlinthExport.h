#pragma once
// Symbols the stand-in core exports; everything else stays hidden.
#define PLINTH_EXPORT __attribute__((visibility("default")))
