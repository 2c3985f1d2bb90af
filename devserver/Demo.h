#pragma once
#include "Db.h"

#include <string>

inline constexpr const char *kDemoPhone = "13800138000";
inline constexpr const char *kDemoPassword = "demo1234abc";
// Every SMS code in demo mode.
inline constexpr const char *kDemoSmsCode = "1234";
// Social ids bound to the demo account; any other id is not bound yet.
inline constexpr const char *kDemoQQToken = "DEMOQQTOKEN0001";
inline constexpr const char *kDemoSinaUid = "5000000001";
inline constexpr int kDemoMovies = 64;

// Fills an empty database with the demo catalogue of `movies` movies and the demo account (once per
// database; later starts only top up the showings).
void seedDemo(Db &db, int movies = kDemoMovies);
// Showings for today and the coming days, for every movie and city there is.
void ensureShowings(Db &db);
std::string movieName(int id);
