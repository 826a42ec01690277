#include "cli/RunCli.h"

#include <clocale>
#include <iostream>

#include <unistd.h>

int main(int argc, char** argv)
{
    // Folders are listed in the collation order of the user's locale; nothing else depends on
    // the locale.
    std::setlocale(LC_COLLATE, "");
    return cli::RunCli(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
