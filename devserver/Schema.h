#pragma once
#include "Db.h"

// Creates every table of the stand-in server (idempotent).
void createSchema(Db &db);
