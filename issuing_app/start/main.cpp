/*
 * Hands the whole program run and its exit code to Run.
 */
#include "ProgramStart.h"

int main(int argc, char** argv) {
    return rfid::pelkora::Run(argc, argv);
}
