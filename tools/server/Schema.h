#pragma once

#include <string>

#include "tools/server/Database.h"

namespace qmserver {

// Brings the database up to the newest schema, one numbered step at a time;
// each step runs once per database, in its own transaction. Later features
// add their tables as new steps at the end of the list in Schema.cpp.
void MigrateSchema(Database& db);

// The newest step's number.
int SchemaVersion();

}  // namespace qmserver
