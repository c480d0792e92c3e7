// Prints the directory and file name the helpers find for this program.
#include <cstdio>

#include "wbaselib/WFileUtil.h"

int main() {
    char name[256];
    if (!WBASELIB::GetModuleName(nullptr, name, sizeof(name), nullptr)) return 1;
    std::printf("%s\n%s\n", WBASELIB::GetModulePath(nullptr), name);
    return 0;
}
