#pragma once
// A mod loader's profile merged into the version record it was made for.

#include "versions/loader_profile.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

// Merges a mod loader's profile into the version record: its main class; its libraries, which
// replace the record's of the same group, artifact and classifier in another version (the loader
// is built against its own, and two versions of one library on the class path stop it), appended
// in order except those whose whole names the record already has, which keep the record's entry;
// its argument lists appended after the record's (or taken whole when the record has none); its
// old-style argument text only when the record has none.
void apply_loader_overlay(VersionDetails& details, const LoaderProfile& profile);

}  // namespace hadrel
