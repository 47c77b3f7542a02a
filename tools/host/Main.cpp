#include "HostCommands.h"

#include <iostream>

int main (int argc, char* argv[])
{
    return runHostCommand ({ argv + 1, argv + argc }, std::cout, std::cerr);
}
