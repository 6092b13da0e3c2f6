// Whether this code is built with AddressSanitizer, which reserves terabytes of shadow
// memory up front, so that no address-space limit can apply to it. GCC says the
// sanitizer is on with a macro, Clang through __has_feature, whichever way the flag came.
#pragma once

namespace mesh {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool built_with_address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool built_with_address_sanitizer = true;
#else
constexpr bool built_with_address_sanitizer = false;
#endif
#else
constexpr bool built_with_address_sanitizer = false;
#endif

}  // namespace mesh
