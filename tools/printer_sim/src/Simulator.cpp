/*
 * Runs the simulated printer as one poll loop over a stop pipe, an optional TCP listener, the
 * accepted TCP connections and up to two pseudo-terminals that stand in for the serial and USB
 * ports. Bytes read from a peer go through its RequestSplitter. Each request takes a response from
 * the script, whose steps are queued with due times and written out by sendDue. serveTimers
 * releases quiet-gap requests, sends due steps and checks whether a host has reopened a
 * pseudo-terminal, and pollTimeoutMs sizes each poll wait to the nearest of these deadlines. Bytes
 * received, sent and dropped all go to the recorder.
 */
#include "Simulator.h"

#include "Clock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace printer_sim {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// While the host has a pseudo-terminal closed the master reports a hang-up on
// every poll, so it leaves the poll set and is looked at this often instead.
constexpr milliseconds kAbsentHostCheck{2};

// requestStop writes a byte to the write end, which makes run's poll return and run exit. open
// creates the pipe only once, and every simulator in the process shares it.
int stopPipe[2] = {-1, -1};

[[noreturn]] void failErrno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The existing flags are kept and O_NONBLOCK is added; a failure in either fcntl call throws.
void setNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        failErrno("fcntl");
}

// Only a symbolic link at linkPath is replaced, so a link left by an earlier run is reused, while
// a regular file or directory there stops the start with an error.
void replaceLink(const std::string& target, const std::string& linkPath) {
    struct stat info {};
    if (lstat(linkPath.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode))
            throw std::runtime_error(linkPath + " exists and is not a symbolic link");
        if (unlink(linkPath.c_str()) != 0)
            failErrno("cannot remove the old link " + linkPath);
    }
    if (symlink(target.c_str(), linkPath.c_str()) != 0)
        failErrno("cannot make the link " + linkPath);
}

// Sends as much as the descriptor takes now; the printer does not wait for a
// host that does not read.
size_t writeSome(int fd, bool socket, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL keeps a closed TCP peer from raising SIGPIPE, and MSG_DONTWAIT stops at a
        // full buffer. The pseudo-terminal master was opened non-blocking.
        const ssize_t n =
            socket ? ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                   : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero result or any error other than EINTR, EAGAIN included, ends the loop. The caller
        // records the unsent tail as lost.
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

} // namespace

// Holds the state of one host link: the descriptor, the session number written to the record, the
// splitter for incoming bytes and the queue of timed sends. Each accepted TCP connection gets its
// own Peer, while each pseudo-terminal keeps one Peer across host sessions.
struct Simulator::Peer {
    Peer(Channel c, int f, QuietGaps gaps) : channel(c), fd(f), splitter(gaps) {}
    virtual ~Peer() {
        if (fd >= 0)
            ::close(fd);
    }
    Channel channel;
    int fd;
    int session = 0;
    bool present = false; // the host is connected / has the device open
    bool closing = false; // the script closed the connection
    RequestSplitter splitter;
    std::deque<ScheduledSend> queue;
};

// Keeps the slave path, reopened by hostLeft for flushing, and the link that the destructor
// removes.
struct Simulator::PtyDevice : Simulator::Peer {
    using Peer::Peer;
    ~PtyDevice() override {
        if (!linkPath.empty())
            ::unlink(linkPath.c_str());
    }
    std::string slavePath;
    std::string linkPath;
    SteadyTime nextAbsentCheck{};
};

Simulator::Simulator(Options options, Script script)
    : options_(std::move(options)), script_(std::move(script)) {}

Simulator::~Simulator() {
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

void Simulator::requestStop() {
    // This does nothing until open has made the pipe. The write end is non-blocking, so a full
    // pipe never blocks the caller.
    if (stopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopPipe[1], &byte, 1);
    }
}

void Simulator::open() {
    if (stopPipe[0] < 0) {
        if (pipe(stopPipe) != 0)
            failErrno("pipe");
        setNonBlocking(stopPipe[1]);
    }
    if (options_.recordPath)
        recorder_.open(*options_.recordPath);
    if (options_.tcp)
        openTcp(*options_.tcp);
    if (options_.ptyLink)
        serial_ = openPty(Channel::Serial, *options_.ptyLink);
    if (options_.usbPath)
        usb_ = openPty(Channel::Usb, *options_.usbPath);
}

void Simulator::openTcp(const std::string& addressAndPort) {
    const size_t colon = addressAndPort.rfind(':');
    if (colon == std::string::npos)
        throw std::runtime_error("--tcp wants ADDR:PORT, got \"" + addressAndPort + "\"");
    const std::string address = addressAndPort.substr(0, colon);
    const std::string portText = addressAndPort.substr(colon + 1);
    char* end = nullptr;
    // The end check rejects "80x" and an empty port. Port 0 is allowed: the kernel then picks one,
    // and getsockname reads it back below.
    const long port = std::strtol(portText.c_str(), &end, 10);
    if (portText.empty() || *end != '\0' || port < 0 || port > 65535)
        throw std::runtime_error("bad TCP port \"" + portText + "\"");
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1)
        throw std::runtime_error("bad IPv4 address \"" + address + "\"");

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        failErrno("socket");
    const int yes = 1;
    // SO_REUSEADDR lets a restart bind a port whose old connections still linger; its result is
    // not checked.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&socketAddress), sizeof socketAddress) != 0)
        failErrno("cannot listen on " + addressAndPort);
    if (::listen(listenFd_, 16) != 0)
        failErrno("listen");
    socklen_t length = sizeof socketAddress;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&socketAddress), &length);
    // The endpoint carries the real port, so an address given with port 0 is reported with the
    // port the kernel chose.
    tcpEndpoint_ = address + ":" + std::to_string(ntohs(socketAddress.sin_port));
}

std::unique_ptr<Simulator::PtyDevice> Simulator::openPty(Channel channel, const std::string& linkPath) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0)
        failErrno("posix_openpt");
    // The device is made before the checks below, so a throw closes the master through the Peer
    // destructor. linkPath is still empty then, so nothing is unlinked.
    auto device = std::make_unique<PtyDevice>(channel, master, script_.gaps());
    if (grantpt(master) != 0 || unlockpt(master) != 0)
        failErrno("grantpt/unlockpt");
    const char* slave = ptsname(master);
    if (!slave)
        failErrno("ptsname");
    device->slavePath = slave;
    // Settings made on the master apply to the slave: raw, so that nothing is
    // echoed back and every byte passes unchanged.
    termios settings{};
    if (tcgetattr(master, &settings) != 0)
        failErrno("tcgetattr");
    cfmakeraw(&settings);
    if (tcsetattr(master, TCSANOW, &settings) != 0)
        failErrno("tcsetattr");
    replaceLink(device->slavePath, linkPath);
    // linkPath is set only after the link exists, so the destructor unlinks only a link this call
    // made.
    device->linkPath = linkPath;
    return device;
}

// Lists each opened channel, such as "READY tcp=ADDR:PORT pty=LINK".
std::string Simulator::readyLine() const {
    std::string line = "READY";
    if (listenFd_ >= 0)
        line += " tcp=" + tcpEndpoint_;
    if (serial_)
        line += " pty=" + serial_->linkPath;
    if (usb_)
        line += " usb=" + usb_->linkPath;
    return line;
}

// TCP peers come first, then serial, then USB. The pointers stay valid only until tcpPeers_
// changes.
std::vector<Simulator::Peer*> Simulator::peers() {
    std::vector<Peer*> all;
    for (auto& peer : tcpPeers_)
        all.push_back(peer.get());
    if (serial_)
        all.push_back(serial_.get());
    if (usb_)
        all.push_back(usb_.get());
    return all;
}

void Simulator::acceptTcp() {
    // A failed accept is ignored; the next poll tries again.
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    auto peer = std::make_unique<Peer>(Channel::Tcp, fd, script_.gaps());
    // Sessions count up across all TCP connections, so each connection has its own number.
    peer->session = nextTcpSession_++;
    peer->present = true;
    recorder_.event(Channel::Tcp, peer->session, "open");
    tcpPeers_.push_back(std::move(peer));
}

void Simulator::readPeer(Peer& peer) {
    char buffer[4096];
    // Reads until EAGAIN, so one wakeup drains all waiting bytes. Each chunk is recorded as rx
    // before it is split, and the requests it completes are answered at once.
    while (true) {
        const ssize_t n = ::read(peer.fd, buffer, sizeof buffer);
        if (n > 0) {
            const std::string bytes(buffer, static_cast<size_t>(n));
            recorder_.bytes(peer.channel, peer.session, "rx", bytes);
            onRequests(peer, peer.splitter.feed(bytes, Clock::now()));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        // End of stream (TCP) or EIO (the host closed the pseudo-terminal).
        hostLeft(peer);
        return;
    }
}

void Simulator::onRequests(Peer& peer, std::vector<Request> requests) {
    for (const auto& request : requests)
        onRequest(peer, request);
}

void Simulator::onRequest(Peer& peer, const Request& request) {
    recorder_.bytes(peer.channel, peer.session, "request " + std::string(kindName(request.kind)),
                    request.bytes);
    const Response response = script_.take(peer.channel, request.kind);
    // Steps chain after what is already queued, so a reply never overtakes an earlier one. With a
    // step due at T+50 and new delays of 10 and 0, the new steps fall due at T+60 and T+60, each
    // delay first passing through rfid::clock::scaledMs.
    SteadyTime at = peer.queue.empty() ? Clock::now() : peer.queue.back().due;
    for (const auto& step : response.steps) {
        at += milliseconds(rfid::clock::scaledMs(step.delayMs));
        std::string bytes = step.bytes;
        // On TCP a non-empty step gets CR LF unless noeol was given. An empty step, such as a bare
        // delay or close, gets none.
        if (peer.channel == Channel::Tcp && step.lineEnd && !bytes.empty())
            bytes += "\r\n";
        peer.queue.push_back({at, std::move(bytes), step.close});
    }
    sendDue(peer, Clock::now());
}

void Simulator::sendDue(Peer& peer, SteadyTime now) {
    // Sending stops at the first step not yet due, which keeps the order, and stops entirely once
    // the script has closed the connection.
    while (!peer.queue.empty() && peer.queue.front().due <= now && !peer.closing) {
        const ScheduledSend send = std::move(peer.queue.front());
        peer.queue.pop_front();
        if (!send.bytes.empty()) {
            // While the host is away, the bytes are recorded as lost and dropped.
            if (!peer.present) {
                recorder_.bytes(peer.channel, peer.session, "lost", send.bytes);
            } else {
                // Recorded first, so that a test that has read the reply finds it in the record.
                recorder_.bytes(peer.channel, peer.session, "tx", send.bytes);
                const size_t sent = writeSome(peer.fd, peer.channel == Channel::Tcp, send.bytes);
                if (sent < send.bytes.size())
                    recorder_.bytes(peer.channel, peer.session, "lost", send.bytes.substr(sent));
            }
        }
        // A pseudo-terminal cannot be hung up by the printer; "close" ends TCP only.
        if (send.close && peer.channel == Channel::Tcp) {
            // Setting closing stops polling and sending and makes run free the peer; its
            // destructor then closes the descriptor.
            peer.closing = true;
            ::shutdown(peer.fd, SHUT_RDWR);
            recorder_.event(peer.channel, peer.session, "close");
            peer.present = false;
        }
    }
}

// Runs when read reports end of stream or an error other than EINTR or EAGAIN. present is cleared
// first, so the reply to the request taken below ends up recorded as lost.
void Simulator::hostLeft(Peer& peer) {
    if (peer.present)
        recorder_.event(peer.channel, peer.session, "close");
    peer.present = false;
    // A job that was complete when the host went still reached the printer;
    // its replies are lost.
    if (auto request = peer.splitter.takeIfQuiet(SteadyTime::max()))
        onRequest(peer, *request);
    // Drops any incomplete command, so the next session starts with an empty buffer.
    peer.splitter.reset();
    for (const auto& send : peer.queue)
        recorder_.bytes(peer.channel, peer.session, "lost", send.bytes);
    peer.queue.clear();
    // run discards closing TCP peers, while a pseudo-terminal stays and waits for the next host.
    if (peer.channel == Channel::Tcp) {
        peer.closing = true;
        return;
    }
    // Whatever the host did not read before it closed is gone, as it would be
    // on a real port: the next session must not read an old reply.
    auto& device = static_cast<PtyDevice&>(peer);
    // The slave is opened briefly only to discard its unread input, which is what the printer
    // wrote towards the host.
    const int slave = ::open(device.slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave >= 0) {
        tcflush(slave, TCIFLUSH);
        ::close(slave);
    }
    // Schedules the first presence check; until it succeeds, run leaves the device out of poll.
    device.nextAbsentCheck = Clock::now() + kAbsentHostCheck;
}

// Polls the master without waiting. A hang-up without data means the slave is still closed, so the
// check is pushed back; any other result starts a new session.
void Simulator::checkAbsentHost(PtyDevice& device) {
    pollfd probe{device.fd, POLLIN, 0};
    if (::poll(&probe, 1, 0) < 0)
        return;
    const bool hungUp = probe.revents & (POLLHUP | POLLERR);
    const bool hasData = probe.revents & POLLIN;
    if (hungUp && !hasData) {
        device.nextAbsentCheck = Clock::now() + kAbsentHostCheck;
        return;
    }
    // The host opened the device (and may have closed it again after writing).
    device.present = true;
    // Sessions count per device, so the first time a host opens it is session 1.
    ++device.session;
    recorder_.event(device.channel, device.session, "open");
    if (hasData)
        readPeer(device);
}

void Simulator::serveTimers(SteadyTime now) {
    // A quiet-gap request is answered before sendDue, which then sends any older steps that have
    // fallen due on their own.
    for (Peer* peer : peers()) {
        if (auto request = peer->splitter.takeIfQuiet(now))
            onRequest(*peer, *request);
        sendDue(*peer, now);
    }
    for (PtyDevice* device : {serial_.get(), usb_.get()}) {
        if (device && !device->present && device->nextAbsentCheck <= now)
            checkAbsentHost(*device);
    }
}

// Returns the poll timeout in milliseconds: -1 waits only for descriptors, and 0 returns at once.
// One is added because the cast truncates, so a deadline 2.4 ms away gives 3 and poll does not
// wake just before it.
int Simulator::pollTimeoutMs(SteadyTime now) const {
    SteadyTime next = SteadyTime::max();
    auto consider = [&](const Peer& peer) {
        if (auto deadline = peer.splitter.quietDeadline())
            next = std::min(next, *deadline);
        // A closing peer's queue is ignored, matching sendDue, which sends nothing once closing is
        // set.
        if (!peer.queue.empty() && !peer.closing)
            next = std::min(next, peer.queue.front().due);
    };
    for (const auto& peer : tcpPeers_)
        consider(*peer);
    for (const PtyDevice* device : {serial_.get(), usb_.get()}) {
        if (!device)
            continue;
        consider(*device);
        if (!device->present)
            next = std::min(next, device->nextAbsentCheck);
    }
    if (next == SteadyTime::max())
        return -1;
    if (next <= now)
        return 0;
    const auto wait = std::chrono::duration_cast<milliseconds>(next - now).count() + 1;
    return static_cast<int>(std::min<long long>(wait, INT_MAX));
}

void Simulator::run() {
    while (true) {
        std::vector<pollfd> fds;
        std::vector<Peer*> owners;
        // The stop pipe is always index 0, and the listener is index 1 when present. owners runs
        // parallel to fds and holds nullptr for these two.
        fds.push_back({stopPipe[0], POLLIN, 0});
        owners.push_back(nullptr);
        if (listenFd_ >= 0) {
            fds.push_back({listenFd_, POLLIN, 0});
            owners.push_back(nullptr);
        }
        for (Peer* peer : peers()) {
            // Absent pseudo-terminals stay out of the set because the master reports a hang-up on
            // every poll; serveTimers checks them instead.
            if (peer->present && !peer->closing) {
                fds.push_back({peer->fd, POLLIN, 0});
                owners.push_back(peer);
            }
        }
        const int ready = ::poll(fds.data(), fds.size(), pollTimeoutMs(Clock::now()));
        // EINTR falls through to the timers.
        if (ready < 0 && errno != EINTR)
            failErrno("poll");
        if (ready > 0) {
            // Any event on the stop pipe ends run at once, before other events are handled.
            if (fds[0].revents)
                return;
            if (listenFd_ >= 0 && fds[1].revents & POLLIN)
                acceptTcp();
            for (size_t i = 0; i < fds.size(); ++i) {
                // Any event, a hang-up or error included, leads to a read, and readPeer turns end
                // of stream or an error into hostLeft.
                if (owners[i] && fds[i].revents)
                    readPeer(*owners[i]);
            }
        }
        // Timers run on every wakeup, whether poll returned for an event or timed out.
        serveTimers(Clock::now());
        // Closed TCP peers are freed only here, once no pointer taken from peers() in this pass is
        // still in use.
        std::erase_if(tcpPeers_, [](const auto& peer) { return peer->closing; });
    }
}

} // namespace printer_sim
