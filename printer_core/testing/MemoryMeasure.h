#pragma once
// What the heap has handed out, and whether this build can measure memory at
// all. AddressSanitizer keeps a heap of its own, which mallinfo2() does not
// see (it reports 0), and adds shadow memory and a quarantine of freed blocks
// to every peak, so neither an estimate nor a bound can be held against what
// it measures. A test that measures skips itself there with
// kMemoryNotMeasurableReason.
#include <malloc.h>

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define RFID_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RFID_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef RFID_ADDRESS_SANITIZER
inline constexpr bool kMemoryMeasurable = false;
#else
inline constexpr bool kMemoryMeasurable = true;
#endif

inline constexpr const char* kMemoryNotMeasurableReason =
    "built with AddressSanitizer: its own heap, shadow memory and quarantine hide what the code under test costs";

// The bytes the heap has handed out and not taken back, its own headers
// included.
inline std::int64_t heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return std::int64_t(info.uordblks + info.hblkhd);
}
