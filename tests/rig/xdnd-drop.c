/* A drag-and-drop source for the rig: drops a list of files on a window from another X client,
 * as a file manager does, through the XDND protocol (enter, position, drop; the file list is
 * handed over as text/uri-list through the XdndSelection selection).
 *
 *   xdnd-drop WINDOW X Y FILE...
 *
 * WINDOW is the target's top-level window (decimal or 0x hex), X and Y the drop point on the
 * screen. Exits 0 when the target accepted the drop and said it was finished, 1 when it refused
 * it, 2 on a usage or X error, 3 when the target did not answer within 20 seconds. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum
{
    kVersion = 5,
    kAnswerSeconds = 20
};

static Display* display;
static Window source;
static Window target;
static Atom aware, enter, position, status, drop, finished, selection, actionCopy, uriList;
static char* uris;

static void Send(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)source;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

/* Hands the file list to whoever asks for the drag's selection. */
static void AnswerSelectionRequest(const XSelectionRequestEvent* request)
{
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request->display;
    reply.xselection.requestor = request->requestor;
    reply.xselection.selection = request->selection;
    reply.xselection.target = request->target;
    reply.xselection.time = request->time;
    reply.xselection.property = None;
    Atom property = request->property != None ? request->property : request->target;
    if (request->target == uriList)
    {
        XChangeProperty(display, request->requestor, property, uriList, 8, PropModeReplace,
                        (const unsigned char*)uris, (int)strlen(uris));
        reply.xselection.property = property;
    }
    else if (request->target == XInternAtom(display, "TARGETS", False))
    {
        Atom targets[1] = {uriList};
        XChangeProperty(display, request->requestor, property, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char*)targets, 1);
        reply.xselection.property = property;
    }
    XSendEvent(display, request->requestor, False, NoEventMask, &reply);
    XFlush(display);
}

/* Waits for a client message of the given type from the target, answering selection requests
 * meanwhile. Returns 0 and fills *message, or 3 after the time allowed. */
static int AwaitMessage(Atom type, XClientMessageEvent* message)
{
    const time_t end = time(NULL) + kAnswerSeconds;
    while (time(NULL) < end)
    {
        while (XPending(display))
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest)
                AnswerSelectionRequest(&event.xselectionrequest);
            else if (event.type == ClientMessage && event.xclient.message_type == type)
            {
                *message = event.xclient;
                return 0;
            }
        }
        struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 100);
    }
    return 3;
}

static int IgnoreErrors(Display* d, XErrorEvent* e)
{
    (void)d;
    fprintf(stderr, "xdnd-drop: X error %d\n", e->error_code);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        fprintf(stderr, "usage: xdnd-drop WINDOW X Y FILE...\n");
        return 2;
    }
    display = XOpenDisplay(NULL);
    if (!display)
    {
        fprintf(stderr, "xdnd-drop: no X display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    target = (Window)strtoul(argv[1], NULL, 0);
    const long x = strtol(argv[2], NULL, 10);
    const long y = strtol(argv[3], NULL, 10);

    size_t size = 1;
    for (int i = 4; i < argc; ++i)
        size += strlen("file://") + strlen(argv[i]) + 2;
    uris = calloc(size, 1);
    if (!uris)
        return 2;
    for (int i = 4; i < argc; ++i)
    {
        strcat(uris, "file://");
        strcat(uris, argv[i]);
        strcat(uris, "\r\n");
    }

    aware = XInternAtom(display, "XdndAware", False);
    enter = XInternAtom(display, "XdndEnter", False);
    position = XInternAtom(display, "XdndPosition", False);
    status = XInternAtom(display, "XdndStatus", False);
    drop = XInternAtom(display, "XdndDrop", False);
    finished = XInternAtom(display, "XdndFinished", False);
    selection = XInternAtom(display, "XdndSelection", False);
    actionCopy = XInternAtom(display, "XdndActionCopy", False);
    uriList = XInternAtom(display, "text/uri-list", False);

    /* The target must say it takes drops, and in which protocol version. */
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(display, target, aware, 0, 1, False, XA_ATOM, &type, &format, &count,
                           &after, &data) != Success ||
        count != 1)
    {
        fprintf(stderr, "xdnd-drop: window %s takes no drops (no XdndAware)\n", argv[1]);
        return 2;
    }
    const long version = *(Atom*)data < kVersion ? (long)*(Atom*)data : kVersion;
    XFree(data);

    source = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, selection, source, CurrentTime);
    if (XGetSelectionOwner(display, selection) != source)
    {
        fprintf(stderr, "xdnd-drop: could not own the drag's selection\n");
        return 2;
    }

    XClientMessageEvent answer;
    Send(enter, version << 24, (long)uriList, None, None);
    Send(position, 0, (x << 16) | y, CurrentTime, (long)actionCopy);
    if (AwaitMessage(status, &answer))
    {
        fprintf(stderr, "xdnd-drop: no status from the target\n");
        return 3;
    }
    if (!(answer.data.l[1] & 1))
    {
        fprintf(stderr, "xdnd-drop: the target refuses the drop here\n");
        Send(XInternAtom(display, "XdndLeave", False), 0, 0, 0, 0);
        return 1;
    }
    Send(drop, 0, CurrentTime, 0, 0);
    if (AwaitMessage(finished, &answer))
    {
        fprintf(stderr, "xdnd-drop: the target did not finish the drop\n");
        return 3;
    }
    const int accepted = version < 5 || (answer.data.l[1] & 1);
    XCloseDisplay(display);
    free(uris);
    return accepted ? 0 : 1;
}
