/*
 * Entry point that hands its arguments to dranvel::Run and returns its exit code.
 */
#include "ProgramStart.h"

int main(int argc, char** argv) {
    return dranvel::Run(argc, argv);
}
