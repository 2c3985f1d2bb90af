#pragma once
#include "Db.h"

#include <string>

inline constexpr const char *kDemoPhone = "13800138000";
inline constexpr const char *kDemoPassword = "demo1234abc";

// Fills an empty database with the demo catalogue and account (once per database).
void seedDemo(Db &db);
// Showings for today and the coming days, for every movie and city there is.
void ensureShowings(Db &db);
std::string movieName(int id);
