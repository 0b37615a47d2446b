/* Preloaded into a program by server_costs.sh: counts its window-surface presentations and the
 * rectangles they hand the display server (SDL puts one image per rectangle) and their pixels, and
 * keeps the totals, "PRESENTATIONS RECTANGLES PIXELS", in the file named by
 * PRESENT_COUNT_PROBE_OUT. The program is not changed for it. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static long presentations, rectangles, pixels;

static void count(int rects, long area) {
    static int fd = -2;
    if (fd == -2) {
        const char* path = getenv("PRESENT_COUNT_PROBE_OUT");
        fd = path != NULL ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    }
    presentations++;
    rectangles += rects;
    pixels += area;
    if (fd >= 0) {
        char line[96];
        const int n =
            snprintf(line, sizeof line, "%ld %ld %ld\n", presentations, rectangles, pixels);
        if (n > 0 && pwrite(fd, line, (size_t)n, 0) < 0) {
            fd = -1;
        }
    }
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static int (*real)(SDL_Window*);
    if (real == NULL) {
        real = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    count(1, (long)w * h);
    return real(window);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int n) {
    static int (*real)(SDL_Window*, const SDL_Rect*, int);
    if (real == NULL) {
        real = (int (*)(SDL_Window*, const SDL_Rect*, int))dlsym(RTLD_NEXT,
                                                                  "SDL_UpdateWindowSurfaceRects");
    }
    long area = 0;
    for (int i = 0; i < n; i++) {
        area += (long)rects[i].w * rects[i].h;
    }
    count(n, area);
    return real(window, rects, n);
}
