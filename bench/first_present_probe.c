/* Preloaded into the game by measure_costs.sh: writes the wall-clock time (ns) of the first
 * presentation that shows something other than black to the file named by
 * FIRST_PRESENT_PROBE_OUT. The game is not changed for it. With SDL's renderer the pixels cannot
 * be read back here, so there the first presentation counts. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int done;

static void record(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = getenv("FIRST_PRESENT_PROBE_OUT");
    FILE* out = path != NULL ? fopen(path, "w") : NULL;
    if (out != NULL) {
        fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        fclose(out);
    }
    done = 1;
}

static int lit(SDL_Surface* surface) {
    if (surface == NULL || surface->format->BytesPerPixel != 4) {
        return 1;
    }
    for (int y = 0; y < surface->h; y++) {
        const Uint32* row = (const Uint32*)((const Uint8*)surface->pixels + y * surface->pitch);
        for (int x = 0; x < surface->w; x++) {
            if ((row[x] & ~surface->format->Amask) != 0) {
                return 1;
            }
        }
    }
    return 0;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static int (*real)(SDL_Window*);
    if (real == NULL) {
        real = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    }
    const int status = real(window);
    if (!done && status == 0 && lit(SDL_GetWindowSurface(window))) {
        record();
    }
    return status;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*);
    if (real == NULL) {
        real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    }
    real(renderer);
    if (!done) {
        record();
    }
}
