// A file named like the grid-tools library that has none of its entries: what a user has when
// an old or foreign file stands under the library's name.

extern "C" __attribute__((visibility("default"))) int BrenloFileVersion(void)
{
    return 0;
}
