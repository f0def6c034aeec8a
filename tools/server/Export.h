#pragma once

#include <ostream>
#include <string>

#include "tools/server/Database.h"

namespace qmserver {

// `what` is "feedback" or "analytics"; false for anything else.
bool ExportCsv(Database& db, const std::string& what, std::ostream& out);

}  // namespace qmserver
