/* Prints every X startup-notification message broadcast on the root window, one a line, as a
 * launcher's busy-pointer feedback receives them (_NET_STARTUP_INFO_BEGIN, then
 * _NET_STARTUP_INFO pieces of 20 bytes until a NUL). Runs until killed.
 *   startup-watch */
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

int main(void)
{
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return 2;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, PropertyChangeMask);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    XSync(display, False);
    printf("watching\n");
    fflush(stdout);
    char text[4096] = "";
    for (;;)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != ClientMessage || event.xclient.format != 8 ||
            (event.xclient.message_type != begin && event.xclient.message_type != more))
            continue;
        if (event.xclient.message_type == begin)
            text[0] = '\0';
        const size_t used = strlen(text);
        if (used + 21 < sizeof(text))
            strncat(text, event.xclient.data.b, 20);
        if (memchr(event.xclient.data.b, 0, 20))
        {
            printf("%s\n", text);
            fflush(stdout);
            text[0] = '\0';
        }
    }
}
