#include "platform/sdl/x11_display.h"

#include <SDL_syswm.h>

#include "platform/sdl/termination.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZIRKOVAD_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define ZIRKOVAD_WATCH_X11 1
#else
#define ZIRKOVAD_WATCH_X11 0
#endif

namespace platform::sdl {

#if ZIRKOVAD_WATCH_X11

namespace {

Display* displayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

int connectionLost(Display*) {
    endFatally("the display was lost: the connection to the X server closed");
}

// The window gone under the program (another client destroyed it, or killed our connection).
int protocolError(Display*, XErrorEvent*) {
    endFatally("the display was lost: the X server refused a request for the window");
}

// The window a property of `window` names, or None.
Window windowProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        named = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return named;
}

bool supportsFullScreen(Display* display, Window root) {
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; i++) {
            found = atoms[i] == fullScreen;
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

}  // namespace

void watchX11Connection(SDL_Window* window) {
    if (displayOf(window) != nullptr) {
        XSetIOErrorHandler(connectionLost);
        XSetErrorHandler(protocolError);
    }
}

bool x11FullScreenUnavailable(SDL_Window* window) {
    Display* display = displayOf(window);
    if (display == nullptr) {
        return false;
    }
    // A window manager names its check window on the root and on that window itself; a name
    // left behind by one that has gone fails the second test.
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window manager = windowProperty(display, root, check);
    if (manager == None) {
        return true;
    }
    // The check window may be gone: its error must not end the program.
    XSync(display, False);
    XErrorHandler ours = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window self = windowProperty(display, manager, check);
    XSync(display, False);
    XSetErrorHandler(ours);
    return self != manager || !supportsFullScreen(display, root);
}

#else

void watchX11Connection(SDL_Window*) {}

bool x11FullScreenUnavailable(SDL_Window*) {
    return false;
}

#endif

}  // namespace platform::sdl
