// Whether the build runs under AddressSanitizer (GCC and clang say so in
// different ways): KELMO_ASAN is defined then.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KELMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELMO_ASAN 1
#endif
#endif
