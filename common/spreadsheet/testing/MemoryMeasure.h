#pragma once
// Whether this build can measure what a load costs. AddressSanitizer keeps a
// heap of its own, which mallinfo2() does not see (it reports 0), and adds
// shadow memory and a quarantine of freed blocks to every peak, so neither an
// estimate nor a bound can be held against what it measures. A test that
// measures skips itself there with kMemoryNotMeasurableReason.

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
    "built with AddressSanitizer: its own heap, shadow memory and quarantine hide what a load costs";
