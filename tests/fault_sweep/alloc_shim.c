/*
 * Allocation failure shim for the fault sweep, loaded with LD_PRELOAD.
 *
 * FAULT_SWEEP_FAIL_ALLOC=N makes the Nth allocation of the run return NULL
 * (ENOMEM), once; 0 or unset fails none. FAULT_SWEEP_ALLOC_COUNT=FILE writes
 * the number of allocations the run made to FILE when it exits, so the sweep
 * knows how many there are to fail.
 *
 * Only allocations after this library's constructor count: those of the
 * dynamic loader and the C library's start-up come before the program runs
 * and are none of its business. The constructor also makes one marker
 * system call, faccessat on a name that can not exist, which tells the sweep
 * where the loader's system calls end and the program's begin.
 *
 * The real allocator is glibc's, through its __libc_* entry points (no dlsym,
 * which allocates itself). Freeing needs no wrapper: every block comes from
 * the same heap.
 */
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

#define MARKER_PATH "/fault-sweep: the program starts here"

static unsigned long failAt;   /* which allocation fails; 0: none */
static unsigned long counted;  /* allocations so far */
static int armed;              /* counting has started */

/* True when this allocation is the one to fail. */
static int failsNow(void) {
    if (!armed) return 0;
    unsigned long n = __atomic_add_fetch(&counted, 1, __ATOMIC_RELAXED);
    return failAt != 0 && n == failAt;
}

__attribute__((constructor)) static void start(void) {
    const char* fail = getenv("FAULT_SWEEP_FAIL_ALLOC");
    failAt = fail ? strtoul(fail, NULL, 10) : 0;
    (void)faccessat(AT_FDCWD, MARKER_PATH, F_OK, 0);
    armed = 1;
}

__attribute__((destructor)) static void finish(void) {
    const char* countFile = getenv("FAULT_SWEEP_ALLOC_COUNT");
    if (!countFile || !*countFile) return;
    armed = 0;
    char text[32];
    int length = snprintf(text, sizeof text, "%lu\n", counted);
    int fd = open(countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (write(fd, text, (size_t)length) != length) {
        /* The sweep finds the count missing or short and says so. */
    }
    close(fd);
}

void* malloc(size_t size) {
    if (failsNow()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    if (failsNow()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    if (failsNow()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_realloc(block, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    if (failsNow()) return ENOMEM;
    void* block = __libc_memalign(alignment, size);
    if (!block) return ENOMEM;
    *result = block;
    return 0;
}

void* aligned_alloc(size_t alignment, size_t size) {
    if (failsNow()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
    if (failsNow()) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}
