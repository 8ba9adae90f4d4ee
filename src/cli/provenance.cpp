#include "cli/provenance.h"

#ifndef QUORVALE_VERSION
#error "the build gives QUORVALE_VERSION"
#endif

namespace quorvale {

std::string_view fullVersion() { return QUORVALE_VERSION; }

std::string provenanceLine() { return "# quorvale " + std::string(fullVersion()); }

}  // namespace quorvale
