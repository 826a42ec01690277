#include "cli/RunCli.h"
#include "cli/TCliSignals.h"

#include <clocale>
#include <iostream>
#include <malloc.h>

#include <unistd.h>

int main(int argc, char** argv)
{
    // Folders are listed in the collation order of the user's locale; nothing else depends on
    // the locale.
    std::setlocale(LC_COLLATE, "");
    // Every picture needs bitmaps of about the same size: keeping freed blocks for the next
    // picture spares the system from handing out (and zeroing) fresh pages each time.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    // SIGINT, SIGTERM and SIGHUP stop the conversion after the picture in hand.
    cli::TCliStop stop;
    const cli::TCliSignals signals(stop);
    return cli::RunCli(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1, &stop);
}
