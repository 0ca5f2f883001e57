#include "shell/run.h"

int main(int argc, char** argv)
{
    return tl::run(argc, argv);
}
