/*
 * Hands argc and argv to tl::run, which never returns.
 */
#include "shell/run.h"

int main(int argc, char** argv)
{
    tl::run(argc, argv);
}
