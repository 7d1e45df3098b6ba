// Whether the build runs under AddressSanitizer (GCC and clang say so in
// different ways), and the marks for memory the program hands out from
// mappings of its own, which the sanitizer does not watch by itself: a
// poisoned byte is reported when it is touched.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KELMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELMO_ASAN 1
#endif
#endif

#ifdef KELMO_ASAN
#include <sanitizer/asan_interface.h>
#define KELMO_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KELMO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KELMO_POISON(p, n) ((void)(p), (void)(n))
#define KELMO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif
