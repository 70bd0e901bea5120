/*
 * Drives an X display over a single connection: it lists the top-level windows, reads pixels from
 * them, and sends pointer and key input through XTEST. open() must have succeeded before any other
 * method, since they use the connection unchecked. Input goes to the screen rather than to a given
 * window: clicks land where move_to() left the pointer, and keys go to the window with the focus,
 * so bring_up() comes first. The methods that send requests end in flush(), which waits for the
 * server.
 */
#include "tests/peers/random_operator/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cctype>

namespace {

Atom atom(Display *d, const char *name)
{
    return XInternAtom(d, name, False);
}

// The atoms of a window's property of type ATOM.
std::vector<Atom> atoms_of(Display *d, Window w, const char *property)
{
    std::vector<Atom> found;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, w, atom(d, property), 0, 64, False, XA_ATOM, &type, &format, &count, &left,
                           &data) == Success && data) {
        // Xlib hands back format 32 data as an array of C longs, 8 bytes each on 64-bit systems,
        // which is why it is read as Atom and not as 32-bit integers.
        if (format == 32)
            for (unsigned long i = 0; i < count; ++i)
                found.push_back(reinterpret_cast<Atom *>(data)[i]);
        XFree(data);
    }
    return found;
}

bool has(const std::vector<Atom> &atoms, Atom a)
{
    for (Atom x : atoms)
        if (x == a)
            return true;
    return false;
}

// Prefers the UTF-8 title and falls back to the older WM_NAME, read in the local encoding. The
// length of 1024 counts 4-byte units, so up to 4096 bytes are read.
QString title_of(Display *d, Window w)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    QString title;
    if (XGetWindowProperty(d, w, atom(d, "_NET_WM_NAME"), 0, 1024, False, atom(d, "UTF8_STRING"), &type, &format,
                           &count, &left, &data) == Success && data) {
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(count));
        XFree(data);
        return title;
    }
    char *name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        title = QString::fromLocal8Bit(name);
        XFree(name);
    }
    return title;
}

// The X server reports errors on windows that vanished between a listing
// and a request to them; such a window is simply gone.
int ignore_error(Display *, XErrorEvent *)
{
    return 0;
}

}  // namespace

XDesktop::~XDesktop()
{
    if (display_)
        XCloseDisplay(display_);
}

// If an extension is missing the connection stays open, and the destructor closes it.
bool XDesktop::open(std::string *why)
{
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        *why = "cannot open the X display (DISPLAY is \"" + std::string(getenv("DISPLAY") ? getenv("DISPLAY") : "") + "\")";
        return false;
    }
    // Xlib's default handler ends the process on an error. This one applies to the whole process,
    // and failed requests then show only in the calls' results.
    XSetErrorHandler(ignore_error);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        *why = "the X server has no XTEST extension";
        return false;
    }
    if (!XCompositeQueryExtension(display_, &event, &error)) {
        *why = "the X server has no Composite extension";
        return false;
    }
    return true;
}

int XDesktop::fd() const
{
    return ConnectionNumber(display_);
}

// Looks at the root's direct children only, which come in stacking order from the bottom up, so
// the topmost window is last. Hidden, input-only and tiny windows are left out.
std::vector<TopWindow> XDesktop::windows()
{
    std::vector<TopWindow> found;
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count))
        return found;
    const Atom modal = atom(display_, "_NET_WM_STATE_MODAL");
    const Atom tool_tip = atom(display_, "_NET_WM_WINDOW_TYPE_TOOLTIP");
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput
            || a.width < 8 || a.height < 8)
            continue;
        TopWindow w;
        w.id = children[i];
        w.title = title_of(display_, children[i]);
        // The parent is the root, so these are screen coordinates, as move_to() takes them.
        w.rect = QRect(a.x, a.y, a.width, a.height);
        w.modal = has(atoms_of(display_, children[i], "_NET_WM_STATE"), modal);
        w.tool_tip = has(atoms_of(display_, children[i], "_NET_WM_WINDOW_TYPE"), tool_tip);
        // Tool tips bypass the window manager too, so they are taken out to leave menus and the
        // like.
        w.pop_up = a.override_redirect && !w.tool_tip;
        found.push_back(w);
    }
    if (children)
        XFree(children);
    return found;
}

// Gives the window its own off-screen storage while the server still shows it as usual. Pixel
// reads then get the window's content even where another window covers it.
void XDesktop::keep_pixels(unsigned long window)
{
    XCompositeRedirectWindow(display_, window, CompositeRedirectAutomatic);
    flush();
}

// Equal hashes mean the corner looks unchanged. 0 means it could not be read. The area is cut to
// the window: with 20 rows asked of a window 600 high, reading starts at y = 580.
std::size_t XDesktop::bottom_left_hash(unsigned long window, int columns, int rows)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window, &a))
        return 0;
    const int width = std::min(columns, a.width), height = std::min(rows, a.height);
    XImage *image = XGetImage(display_, window, 0, a.height - height, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    // FNV-1a over the pixels.
    std::size_t hash = 1469598103934665603ull;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            hash = (hash ^ XGetPixel(image, x, y)) * 1099511628211ull;
    XDestroyImage(image);
    return hash;
}

void XDesktop::take_events()
{
    // XNextEvent blocks on an empty queue, so XPending is asked before each one.
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
    }
}

// Climbs the window's leftmost pixel column from the bottom for as long as the colour stays the
// same. In a window 600 high whose rows 560 to 599 match and whose row 559 differs, the answer is
// 560. It is -1 when the column cannot be read, and 0 when the whole column has one colour.
int XDesktop::status_bar_top(const TopWindow &window)
{
    const int height = window.rect.height();
    XImage *column = XGetImage(display_, window.id, 0, 0, 1, static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!column)
        return -1;
    const unsigned long bottom = XGetPixel(column, 0, height - 1);
    int row = height - 1;
    while (row > 0 && XGetPixel(column, 0, row - 1) == bottom)
        --row;
    XDestroyImage(column);
    return row;
}

void XDesktop::bring_up(const TopWindow &window)
{
    if (window.pop_up)
        return;
    XRaiseWindow(display_, window.id);
    XSetInputFocus(display_, window.id, RevertToParent, CurrentTime);
    flush();
}

// The coordinates are the screen's, so a control's position needs its window's corner added.
// Screen -1 means the one the pointer is on.
void XDesktop::move_to(int x, int y)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    flush();
}

// X reports the wheel as buttons, 4 for up and 5 for down, so a wheel step is a click too.
void XDesktop::click(int button)
{
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    flush();
}

// Presses the named keys together as a chord. Every name is resolved before the first press, so an
// unknown one returns false with nothing sent and no modifier left held down.
bool XDesktop::keys(const std::vector<std::string> &names)
{
    std::vector<KeyCode> codes;
    for (const std::string &name : names) {
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
        if (!code)
            return false;
        codes.push_back(code);
    }
    for (KeyCode code : codes)
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
    // Released in reverse, so Shift_L pressed before "a" is still down when "a" comes up.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(display_, *code, False, CurrentTime);
    flush();
    return true;
}

void XDesktop::type(const std::string &text)
{
    for (char c : text) {
        const std::string name = c == ' ' ? "space" : std::string(1, c);
        // "A" and "a" share a keycode, so the capital needs Shift held. Letters and digits are
        // their own keysym names; the space has to be spelled out.
        if (std::isupper(static_cast<unsigned char>(c)))
            keys({"Shift_L", name});
        else
            keys({name});
    }
}

// Sends the message a window manager sends for the close button, so the program can run its own
// closing steps, which destroying the window from here would skip.
void XDesktop::ask_to_close(const TopWindow &window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = atom(display_, "WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom(display_, "WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window.id, False, NoEventMask, &event);
    flush();
}

void XDesktop::flush()
{
    // XSync waits until the server has handled the requests, where XFlush would only send them.
    // False keeps queued events for take_events().
    XSync(display_, False);
}
