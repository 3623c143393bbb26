// A report library of an older make: it loads, but has no CommPrn.

extern "C" __attribute__((visibility("default"))) int CommPrint(int kind)
{
    return kind;
}
