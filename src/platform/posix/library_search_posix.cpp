/*
 * Gives POSIX builds a restrict_library_search that does nothing when called.
 */
#include "platform/library_search.hpp"

namespace zelto::platform {

void restrict_library_search() {}

}  // namespace zelto::platform
