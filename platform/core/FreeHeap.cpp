/*
 * Passes both requests to glibc's malloc and does nothing with another C library.
 */
#include "platform/core/FreeHeap.h"

#include <cstdlib> // tells which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    // Zero keeps no spare bytes at the heap's top.
    malloc_trim(0);
#endif
}

void boundFreeHeapTop(unsigned long bytes)
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes));
#else
    (void)bytes;
#endif
}
