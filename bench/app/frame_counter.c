/* Counts the frames a GL program shows, whether by swapping or by copying a
 * region to the window, into the first eight bytes of the file named by
 * TERRABO_FRAME_COUNTER, so that another process can read the rate while the
 * program runs. Loaded with LD_PRELOAD by compare.py. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static volatile uint64_t* counter;

static void count(void) {
    if (!counter) {
        const char* path = getenv("TERRABO_FRAME_COUNTER");
        int fd = path ? open(path, O_RDWR | O_CREAT, 0644) : -1;
        if (fd < 0 || ftruncate(fd, 8) != 0)
            return;
        void* at = mmap(NULL, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (at == MAP_FAILED)
            return;
        counter = at;
    }
    __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
}

typedef void (*Swap)(void*, unsigned long);
typedef void (*CopySub)(void*, unsigned long, int, int, int, int);
typedef void* (*GetProc)(const unsigned char*);
static CopySub realCopySub;

void glXSwapBuffers(void* display, unsigned long drawable) {
    static Swap real;
    if (!real)
        real = (Swap)dlsym(RTLD_NEXT, "glXSwapBuffers");
    count();
    real(display, drawable);
}

static void copySub(void* display, unsigned long drawable, int x, int y, int w, int h) {
    count();
    realCopySub(display, drawable, x, y, w, h);
}

static void* resolve(const char* which, const unsigned char* name) {
    GetProc real = (GetProc)dlsym(RTLD_NEXT, which);
    void* found = real ? real(name) : NULL;
    if (found && strcmp((const char*)name, "glXCopySubBufferMESA") == 0) {
        realCopySub = (CopySub)found;
        return (void*)copySub;
    }
    return found;
}

void* glXGetProcAddressARB(const unsigned char* name) {
    return resolve("glXGetProcAddressARB", name);
}
void* glXGetProcAddress(const unsigned char* name) {
    return resolve("glXGetProcAddress", name);
}
