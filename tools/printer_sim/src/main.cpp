// printer_sim: a simulated label printer for tests and the demo.
#include "Simulator.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// The text goes to stdout for --help and to stderr after each command-line error below, where it
// follows the reason.
constexpr const char* kUsage =
    "usage: printer_sim [--tcp ADDR:PORT] [--pty LINK] [--usb PATH] [--script FILE] [--record FILE]\n"
    "\n"
    "  --tcp ADDR:PORT  listen on this IPv4 address and port (port 0: any free port);\n"
    "                   default when no channel is named: 127.0.0.100:9100\n"
    "  --pty LINK       make a pseudo-terminal (the serial printer) and a symbolic link LINK to it\n"
    "  --usb PATH       make a pseudo-terminal standing in for a usblp node, linked at PATH\n"
    "                   (e.g. DIR/lp0)\n"
    "  --script FILE    replies to give (see README.md); without it every request is answered\n"
    "                   ready: status 00, count 0000\n"
    "  --record FILE    write every byte received and sent, with times, to FILE\n"
    "\n"
    "Prints one line \"READY tcp=ADDR:PORT pty=LINK usb=PATH\" when it serves, and ends on\n"
    "SIGTERM or SIGINT, removing its links. Delays in the script are scaled by RFID_CLOCK_SCALE.\n";

constexpr const char* kDefaultTcp = "127.0.0.100:9100";

// Forwards SIGTERM and SIGINT to the simulator and does nothing more, since Simulator declares
// requestStop as the call fit for a handler.
void onStopSignal(int) {
    printer_sim::Simulator::requestStop();
}

// Reads options as name and value pairs. --help prints the usage and exits with 0 at once,
// whatever else is given. A name without a value or an unknown name returns false, which main
// turns into exit code 2; for example, "--tcp" alone fails on the i + 1 >= argc check.
bool parseArguments(int argc, char** argv, printer_sim::Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::cout << kUsage;
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::cerr << "printer_sim: " << name << " needs a value\n" << kUsage;
            return false;
        }
        // The pre-increment consumes the value, so the loop resumes at the next name; a repeated
        // option keeps its last value.
        const std::string value = argv[++i];
        if (name == "--tcp")
            options.tcp = value;
        else if (name == "--pty")
            options.ptyLink = value;
        else if (name == "--usb")
            options.usbPath = value;
        else if (name == "--script")
            options.scriptPath = value;
        else if (name == "--record")
            options.recordPath = value;
        else {
            std::cerr << "printer_sim: unknown option " << name << "\n" << kUsage;
            return false;
        }
    }
    // TCP is the default only when no channel is named: "--record FILE" alone still listens on the
    // default address, while "--pty LINK" alone gives no TCP listener.
    if (!options.tcp && !options.ptyLink && !options.usbPath)
        options.tcp = kDefaultTcp;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    printer_sim::Options options;
    if (!parseArguments(argc, argv, options))
        return 2;
    try {
        printer_sim::Script script;
        if (options.scriptPath)
            script = printer_sim::Script::load(*options.scriptPath);
        printer_sim::Simulator simulator(options, std::move(script));
        // The handlers are installed before open() makes any link, so a SIGTERM reaches
        // requestStop rather than the default action, which ends the process at once.
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        // With SIGPIPE ignored, a write to a host that has closed fails with an error instead of
        // ending the program.
        std::signal(SIGPIPE, SIG_IGN);
        simulator.open();
        // std::endl flushes, so a parent reading stdout through a pipe sees the ready line as soon
        // as serving begins.
        std::cout << simulator.readyLine() << std::endl;
        simulator.run();
    } catch (const std::exception& error) {
        std::cerr << "printer_sim: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
