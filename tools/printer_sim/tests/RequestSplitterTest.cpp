/*
 * Tests RequestSplitter, which turns received bytes and their arrival times into whole requests of
 * kind status, print or command. feed() returns the requests its bytes complete. Bytes that end
 * only once input goes quiet are held: quietDeadline() tells when, and takeIfQuiet() hands them
 * out once that time is reached. All times are offsets from a fixed t0, so nothing sleeps.
 */
#include "RequestSplitter.h"

#include <gtest/gtest.h>

using namespace printer_sim;
using namespace std::chrono_literals;

namespace {

const SteadyTime t0 = std::chrono::steady_clock::now();
// As the tests show, the first value is the quiet gap after commands (5 ms + 20 = 25 ms) and the
// second the gap for an unfinished label job (200 ms).
const QuietGaps kGaps{20, 200};

std::vector<std::string> bytesOf(const std::vector<Request>& requests) {
    std::vector<std::string> bytes;
    for (const auto& request : requests)
        bytes.push_back(request.bytes);
    return bytes;
}

} // namespace

TEST(RequestSplitter, StatusRequestEndsAtOnce) {
    RequestSplitter splitter(kGaps);
    const auto requests = splitter.feed("{WS|}", t0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].bytes, "{WS|}");
    EXPECT_EQ(requests[0].kind, RequestKind::Status);
    // With nothing held there is no deadline.
    EXPECT_FALSE(splitter.quietDeadline());
}

TEST(RequestSplitter, JobEndsWithItsIssueCommandEvenByteByByte) {
    RequestSplitter splitter(kGaps);
    const std::string job = "{C|}{LC;0160,0140,0980,0300,1,2,010|}{RC003;|}{XS;I,0001,0002C5101|}{WS|}";
    std::vector<Request> requests;
    for (char c : job) {
        // Fed one byte at a time, collecting each request as it completes.
        auto done = splitter.feed(std::string(1, c), t0);
        requests.insert(requests.end(), done.begin(), done.end());
    }
    EXPECT_EQ(bytesOf(requests),
              (std::vector<std::string>{
                  "{C|}{LC;0160,0140,0980,0300,1,2,010|}{RC003;|}{XS;I,0001,0002C5101|}", "{WS|}"}));
    EXPECT_EQ(requests[0].kind, RequestKind::Print);
    EXPECT_EQ(requests[1].kind, RequestKind::Status);
}

TEST(RequestSplitter, CommandWithStatusRequestIsOneCommandRequest) {
    RequestSplitter splitter(kGaps);
    // A status request that follows a command joins it as one command request.
    const auto requests = splitter.feed("{Z2;3,42400200054000520+000101100211110|}{WS|}", t0);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, RequestKind::Command);
}

TEST(RequestSplitter, OtherCommandsEndAfterTheQuietGap) {
    RequestSplitter splitter(kGaps);
    EXPECT_TRUE(splitter.feed("{Z2;3,4240|}", t0).empty());
    EXPECT_TRUE(splitter.feed("{Z0|}", t0 + 5ms).empty());
    // The deadline counts from the last bytes: 5 ms + 20 = 25 ms; 24 ms is too early, and exactly
    // 25 ms hands the request out.
    EXPECT_EQ(splitter.quietDeadline(), t0 + 25ms);
    EXPECT_FALSE(splitter.takeIfQuiet(t0 + 24ms));
    const auto request = splitter.takeIfQuiet(t0 + 25ms);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->bytes, "{Z2;3,4240|}{Z0|}");
    EXPECT_EQ(request->kind, RequestKind::Command);
    EXPECT_FALSE(splitter.quietDeadline());
}

TEST(RequestSplitter, IncompleteCommandWaitsForMore) {
    RequestSplitter splitter(kGaps);
    EXPECT_TRUE(splitter.feed("{Z0|", t0).empty());
    // An unclosed brace sets no deadline, so even after 1 s nothing is handed out.
    EXPECT_FALSE(splitter.quietDeadline());
    EXPECT_FALSE(splitter.takeIfQuiet(t0 + 1s));
    EXPECT_TRUE(splitter.feed("}", t0 + 1s).empty());
    // Once the closing brace arrives at 1 s, the quiet gap has passed by 2 s.
    EXPECT_TRUE(splitter.takeIfQuiet(t0 + 2s));
}

TEST(RequestSplitter, UnfinishedLabelJobWaitsTheLongGap) {
    RequestSplitter splitter(kGaps);
    EXPECT_TRUE(splitter.feed("{C|}{LC;0160,0140,0980,0300,1,2,010|}", t0).empty());
    // A label job without its issue command waits the long gap, counted from t0.
    EXPECT_EQ(splitter.quietDeadline(), t0 + 200ms);
    EXPECT_FALSE(splitter.takeIfQuiet(t0 + 100ms));
    // More bytes at 150 ms, before the deadline, complete the job as one print request.
    const auto done = splitter.feed("{XS;I,0001,0002C5101|}", t0 + 150ms);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].bytes, "{C|}{LC;0160,0140,0980,0300,1,2,010|}{XS;I,0001,0002C5101|}");
    EXPECT_EQ(done[0].kind, RequestKind::Print);
}
