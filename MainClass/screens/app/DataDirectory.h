#pragma once
// The data directory's wiring: Documents/, Library/Caches/ and Library/Preferences/ made below
// it, and the app's stores pointed there (the file helpers' home, the picture cache, the
// preferences file). The entry point calls it with the configured directory; tests call it with
// a temporary one.
#include <QString>

namespace DataDirectory {

void use(const QString &dir);

} // namespace DataDirectory
