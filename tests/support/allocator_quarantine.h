// AddressSanitizer keeps freed blocks resident in its quarantine (256 MB by
// default) on top of what a program holds: a test that bounds resident
// memory allows for it, so its own bound is the plain build's.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
constexpr double kAllocatorQuarantineMb = 256.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kAllocatorQuarantineMb = 256.0;
#else
constexpr double kAllocatorQuarantineMb = 0.0;
#endif
#else
constexpr double kAllocatorQuarantineMb = 0.0;
#endif
