/* Waits until one pixel of the X screen is close to a colour and prints how many milliseconds
 * passed since a given moment (a CLOCK_REALTIME time in nanoseconds, as `date +%s%N` gives).
 *   pixel-wait X Y RRGGBB SINCE_NS TIMEOUT_MS     (exit 0 when seen, 1 on timeout)
 * Reads the pixel with XGetImage every millisecond: a screenshot tool takes far longer. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long NowNs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int Near(int a, int b)
{
    return a - b < 40 && b - a < 40;
}

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        fprintf(stderr, "usage: pixel-wait X Y RRGGBB SINCE_NS TIMEOUT_MS\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const unsigned long want = strtoul(argv[3], NULL, 16);
    const long long since = atoll(argv[4]);
    const long long deadline = NowNs() + atoll(argv[5]) * 1000000LL;
    Display* display = XOpenDisplay(NULL);
    if (!display)
        return 2;
    const Window root = DefaultRootWindow(display);
    while (NowNs() < deadline)
    {
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image)
        {
            const unsigned long pixel = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            if (Near((int)((pixel >> 16) & 255), (int)((want >> 16) & 255)) &&
                Near((int)((pixel >> 8) & 255), (int)((want >> 8) & 255)) &&
                Near((int)(pixel & 255), (int)(want & 255)))
            {
                printf("%lld\n", (NowNs() - since) / 1000000LL);
                return 0;
            }
        }
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
    return 1;
}
