// A library that someone planted where the loader must not look. Its entry leaves a mark.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int PlatformLibraryEntry(int reason, char *, int)
{
    if (reason == 1)
        ::setenv("VPLATFORM_PLANTED_RAN", "1", 1);
    return 1;
}
