#pragma once

// Replaces the C heap functions of the program whose one source file includes this
// (glibc only): each call goes on to glibc's own, and is first shown to the program's
// onHeapAllocation (every call that hands out a block, with that block) and
// onHeapFree, which that file defines.
#include <cstddef>
#include <malloc.h>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

void* onHeapAllocation (void* block) noexcept;
void onHeapFree (void* block) noexcept;

extern "C"
{
    void* malloc (size_t size)                          { return onHeapAllocation (__libc_malloc (size)); }
    void* calloc (size_t count, size_t size)            { return onHeapAllocation (__libc_calloc (count, size)); }
    void* realloc (void* block, size_t size)            { return onHeapAllocation (__libc_realloc (block, size)); }
    void* memalign (size_t alignment, size_t size)      { return onHeapAllocation (__libc_memalign (alignment, size)); }
    void* aligned_alloc (size_t alignment, size_t size) { return onHeapAllocation (__libc_memalign (alignment, size)); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        *result = onHeapAllocation (__libc_memalign (alignment, size));
        return *result != nullptr ? 0 : 12;
    }

    void free (void* block)
    {
        onHeapFree (block);
        __libc_free (block);
    }
}
