#pragma once
// Heap bytes in use (glibc), small blocks and mapped ones: what a structure keeps is the
// difference before and after it is built.
#ifdef __GLIBC__
#include <malloc.h>
#endif

inline double HeapInUse()
{
#ifdef __GLIBC__
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
#else
    return 0;
#endif
}
