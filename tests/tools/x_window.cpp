// Looks at a program's window on an X display, as a person in front of it would.
//   x_window shot TITLE OUTPUT.png [SECONDS]   writes what the window shows (PNG)
//   x_window key TITLE KEYSYM [SECONDS]        focuses the window, presses and releases the key
//   x_window wait TITLE [SECONDS]              waits until the window is shown
//   x_window wheel TITLE STEPS [SECONDS]       turns the wheel over the window's centre, STEPS
//                                              notches up (nearer in a 3D view), below 0 down
//   x_window drag TITLE BUTTON DX DY [SECONDS] presses the button (1 left, 2 middle, 3 right)
//                                              at the window's centre, moves DX, DY pixels, lets go
// Each waits up to SECONDS (default 20) for a shown window of that title. Exit status 0 when
// done, 1 on an error, 2 when no such window came.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// OpenCV first: Xlib's macros (Complex, None, Status) would rename parts of its headers.
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

std::string titleOf(Display* display, Window window)
{
    std::string title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
        return title;
    }
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

bool shown(Display* display, Window window, XWindowAttributes& attributes)
{
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The largest shown window with that title anywhere in the tree.
Window findWindow(Display* display, Window under, const std::string& title, long& bestArea)
{
    Window found = 0;
    XWindowAttributes attributes;
    if (titleOf(display, under) == title && shown(display, under, attributes) &&
        static_cast<long>(attributes.width) * attributes.height > bestArea) {
        bestArea = static_cast<long>(attributes.width) * attributes.height;
        found = under;
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            const Window child = findWindow(display, children[i], title, bestArea);
            if (child) found = child;
        }
        if (children) XFree(children);
    }
    return found;
}

Window waitForWindow(Display* display, const std::string& title, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        long area = 0;
        // Under a grab: the program could otherwise destroy a window between the tree query and
        // the look at its name, and Xlib ends this tool on the error.
        XGrabServer(display);
        const Window window = findWindow(display, DefaultRootWindow(display), title, area);
        XUngrabServer(display);
        XSync(display, False);
        if (window) return window;
        if (std::chrono::steady_clock::now() > deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int shot(Display* display, Window window, const char* output)
{
    XWindowAttributes attributes;
    if (!shown(display, window, attributes)) return 1;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return 1;
    if (image->bits_per_pixel != 32) {
        XDestroyImage(image);
        return 1;
    }
    const cv::Mat pixels(image->height, image->width, CV_8UC4, image->data, image->bytes_per_line);
    cv::Mat colour;
    cv::cvtColor(pixels, colour, cv::COLOR_BGRA2BGR);
    XDestroyImage(image);
    return cv::imwrite(output, colour) ? 0 : 1;
}

int pressKey(Display* display, Window window, const char* keyName)
{
    const KeySym symbol = XStringToKeysym(keyName);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    int event, error, major, minor;
    if (!code || !XTestQueryExtension(display, &event, &error, &major, &minor)) return 1;
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    return 0;
}

// The pointer goes where the window's centre is on the screen; false when the window is gone.
bool pointAtCentre(Display* display, Window window, int& x, int& y)
{
    XWindowAttributes attributes;
    Window child;
    if (!shown(display, window, attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2,
                               attributes.height / 2, &x, &y, &child))
        return false;
    XRaiseWindow(display, window);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    return true;
}

// A pause between events, as a hand makes: the program reads its events once per frame it draws.
void handPause() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

int turnWheel(Display* display, Window window, int steps)
{
    int x, y, event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor) || !pointAtCentre(display, window, x, y))
        return 1;
    const unsigned int button = steps > 0 ? 4 : 5;
    for (int k = 0; k < std::abs(steps); ++k) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
        handPause();
    }
    return 0;
}

int drag(Display* display, Window window, unsigned int button, int dx, int dy)
{
    int x, y, event, error, major, minor;
    if (button < 1 || button > 3 || !XTestQueryExtension(display, &event, &error, &major, &minor) ||
        !pointAtCentre(display, window, x, y))
        return 1;
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XSync(display, False);
    handPause();
    // In small moves, as a hand drags; the view follows the offset from the press.
    const int moves = 10;
    for (int k = 1; k <= moves; ++k) {
        XTestFakeMotionEvent(display, -1, x + dx * k / moves, y + dy * k / moves, CurrentTime);
        XSync(display, False);
        handPause();
    }
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: x_window shot TITLE OUTPUT.png [SECONDS] | key TITLE KEYSYM [SECONDS] | "
                         "wait TITLE [SECONDS] | wheel TITLE STEPS [SECONDS] | drag TITLE BUTTON DX DY [SECONDS]\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return usage();
    const std::string command = argv[1];
    const int needed = command == "wait" ? 3 : command == "drag" ? 6 : 4;
    if ((command != "shot" && command != "key" && command != "wait" && command != "wheel" && command != "drag") ||
        argc < needed)
        return usage();
    const int seconds = argc > needed ? std::atoi(argv[needed]) : 20;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_window: cannot open the display\n");
        return 1;
    }
    const Window window = waitForWindow(display, argv[2], seconds);
    int status = 2;
    if (window) {
        if (command == "shot") status = shot(display, window, argv[3]);
        else if (command == "key") status = pressKey(display, window, argv[3]);
        else if (command == "wheel") status = turnWheel(display, window, std::atoi(argv[3]));
        else if (command == "drag")
            status = drag(display, window, static_cast<unsigned int>(std::atoi(argv[3])), std::atoi(argv[4]),
                          std::atoi(argv[5]));
        else status = 0;
    }
    XCloseDisplay(display);
    return status;
}
