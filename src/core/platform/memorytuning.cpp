#include "memorytuning.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void MemoryTuning::apply()
{
#if defined(__GLIBC__)
    // A fixed threshold also turns off glibc's raising of it after each big block is freed.
    mallopt(M_MMAP_THRESHOLD, DirectBlockBytes);
    mallopt(M_TRIM_THRESHOLD, KeptFreeBytes);
    mallopt(M_ARENA_MAX, Arenas);
#endif
}

void MemoryTuning::giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
