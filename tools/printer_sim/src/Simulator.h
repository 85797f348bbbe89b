#pragma once
// The simulated printer: one event loop over a TCP listener and its
// connections and over pseudo-terminals standing in for a serial port and a
// USB printer node. Every request is answered from the script.
#include "Recorder.h"
#include "RequestSplitter.h"
#include "Script.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace printer_sim {

struct Options {
    std::optional<std::string> tcp; // ADDR:PORT
    std::optional<std::string> ptyLink;
    std::optional<std::string> usbPath;
    std::optional<std::string> scriptPath;
    std::optional<std::string> recordPath;
};

class Simulator {
public:
    Simulator(Options options, Script script);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens every channel; throws std::runtime_error with the reason.
    void open();
    // "READY tcp=... pty=... usb=..." for the channels that are open.
    std::string readyLine() const;
    // Serves until stop() is called from a signal handler (through its pipe).
    void run();
    // Safe in a signal handler.
    static void requestStop();

private:
    struct ScheduledSend {
        SteadyTime due;
        std::string bytes;
        bool close = false;
    };
    struct Peer;
    struct PtyDevice;

    void openTcp(const std::string& addressAndPort);
    std::unique_ptr<PtyDevice> openPty(Channel channel, const std::string& linkPath);

    void acceptTcp();
    void readPeer(Peer& peer);
    void onRequests(Peer& peer, std::vector<Request> requests);
    void onRequest(Peer& peer, const Request& request);
    void sendDue(Peer& peer, SteadyTime now);
    void hostLeft(Peer& peer);
    void checkAbsentHost(PtyDevice& device);
    void serveTimers(SteadyTime now);
    int pollTimeoutMs(SteadyTime now) const;
    std::vector<Peer*> peers();

    Options options_;
    Script script_;
    Recorder recorder_;
    int listenFd_ = -1;
    std::string tcpEndpoint_;
    int nextTcpSession_ = 1;
    std::vector<std::unique_ptr<Peer>> tcpPeers_;
    std::unique_ptr<PtyDevice> serial_;
    std::unique_ptr<PtyDevice> usb_;
};

} // namespace printer_sim
