/*
 * Allocation failure shim for the fault sweep, loaded with LD_PRELOAD.
 *
 * Which allocations of the run return NULL (ENOMEM), counted from 1:
 *   FAULT_SWEEP_FAIL_ALLOC=N       the Nth, once;
 *   FAULT_SWEEP_FAIL_ALLOC_FROM=N  the Nth and every one after it (memory
 *                                  that stays exhausted);
 *   FAULT_SWEEP_FAIL_ALLOC_SIZE=K  every one of K bytes or more, while
 *                                  smaller ones succeed (a memory limit).
 * 0 or unset fails none. FAULT_SWEEP_ALLOC_COUNT=FILE writes, when the run
 * exits, the number of allocations it made and the size of its largest
 * to FILE, so the sweep knows how many there are to fail and how far to
 * raise the limit.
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
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

#define MARKER_PATH "/fault-sweep: the program starts here"

static unsigned long failAt;    /* the one allocation that fails; 0: none */
static unsigned long failFrom;  /* the first of those that all fail; 0: none */
static size_t failSize;         /* allocations of this size or more fail; 0: none */
static unsigned long counted;   /* allocations so far */
static size_t largest;          /* the largest size asked for so far */
static int armed;               /* counting has started */

static unsigned long numberFrom(const char* name) {
    const char* text = getenv(name);
    return text ? strtoul(text, NULL, 10) : 0;
}

/* True when this allocation, of `size` bytes, is one to fail. */
static int failsNow(size_t size) {
    if (!armed) return 0;
    unsigned long n = __atomic_add_fetch(&counted, 1, __ATOMIC_RELAXED);
    size_t seen = __atomic_load_n(&largest, __ATOMIC_RELAXED);
    while (size > seen &&
           !__atomic_compare_exchange_n(&largest, &seen, size, 0, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
    }
    return (failAt != 0 && n == failAt) || (failFrom != 0 && n >= failFrom) ||
           (failSize != 0 && size >= failSize);
}

__attribute__((constructor)) static void start(void) {
    failAt = numberFrom("FAULT_SWEEP_FAIL_ALLOC");
    failFrom = numberFrom("FAULT_SWEEP_FAIL_ALLOC_FROM");
    failSize = numberFrom("FAULT_SWEEP_FAIL_ALLOC_SIZE");
    (void)faccessat(AT_FDCWD, MARKER_PATH, F_OK, 0);
    armed = 1;
}

__attribute__((destructor)) static void finish(void) {
    const char* countFile = getenv("FAULT_SWEEP_ALLOC_COUNT");
    if (!countFile || !*countFile) return;
    armed = 0;
    char text[64];
    int length = snprintf(text, sizeof text, "%lu %zu\n", counted, largest);
    int fd = open(countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (write(fd, text, (size_t)length) != length) {
        /* The sweep finds the count missing or short and says so. */
    }
    close(fd);
}

void* malloc(size_t size) {
    if (failsNow(size)) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    /* An overflowing product asks for more than any limit. */
    size_t total = size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size;
    if (failsNow(total)) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    if (failsNow(size)) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_realloc(block, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    if (failsNow(size)) return ENOMEM;
    void* block = __libc_memalign(alignment, size);
    if (!block) return ENOMEM;
    *result = block;
    return 0;
}

void* aligned_alloc(size_t alignment, size_t size) {
    if (failsNow(size)) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
    if (failsNow(size)) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_memalign(alignment, size);
}
