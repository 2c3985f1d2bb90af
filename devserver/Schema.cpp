/*
 * Brings a database file to the current schema, or refuses it. createSchema checks whether the
 * meta table exists and reads the file's user_version. It rejects a made file of another version,
 * then runs one batch of CREATE ... IF NOT EXISTS statements and writes the version last. On a new
 * file every table is made; on a current one the batch changes nothing, so repeated calls are
 * harmless. Money columns hold whole cents, and the payment services' tables alipay_trades and
 * unionpay_numbers sit beside the merchant's orders and unionpay_tn.
 */
#include "Schema.h"

#include <stdexcept>
#include <string>

namespace {

// 2: money in whole cents (before: yuan as floating point).
// 3: SMS codes carry their purpose and wrong tries; unknown coupon numbers tried are kept.
constexpr long long kSchemaVersion = 3;

} // namespace

void createSchema(Db &db)
{
    // The meta table marks a file this server made; a file without it is treated as new, whatever
    // its user_version.
    const bool made = db.scalarInt("SELECT COUNT(*) FROM sqlite_master WHERE name = 'meta'").value_or(0) > 0;
    // user_version is SQLite's header integer, 0 on a fresh file; value_or covers a query that
    // returns no row.
    const long long version = db.scalarInt("PRAGMA user_version").value_or(0);
    // Nothing migrates: a file made at any other version, such as 2, stops startup with this
    // exception.
    if (made && version != kSchemaVersion)
        throw std::runtime_error("the database was made by another version of corvina-devserver; start with a new --db file");
    // The batch also sets these constraints. alipay_trades has a partial unique index on
    // out_trade_no over charged rows only, so any number of uncharged trades may share an order
    // number but at most one may carry a trade_no. Cards are unique per user and number, and
    // showings per movie, city, date and cast number.
    db.exec(R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS provinces(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, sign INTEGER NOT NULL DEFAULT 0, sort INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS cities(
  id INTEGER PRIMARY KEY, province_id INTEGER NOT NULL REFERENCES provinces(id), name TEXT NOT NULL,
  lat REAL, lon REAL, sort INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT NOT NULL UNIQUE, user_name TEXT,
  pwd_salt TEXT NOT NULL, pwd_hash TEXT NOT NULL, login_key TEXT NOT NULL,
  city_id TEXT NOT NULL DEFAULT '', qq_id TEXT UNIQUE, sina_id TEXT UNIQUE,
  avatar BLOB, avatar_type TEXT, avatar_rev INTEGER NOT NULL DEFAULT 0,
  created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sms_codes(
  id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT NOT NULL, purpose TEXT NOT NULL, code TEXT NOT NULL,
  issued INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0, wrong_tries INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS sms_codes_phone ON sms_codes(phone, purpose);
CREATE TABLE IF NOT EXISTS cards(
  id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),
  number TEXT NOT NULL, city_id INTEGER NOT NULL, describe TEXT NOT NULL, UNIQUE(user_id, number));
CREATE TABLE IF NOT EXISTS movies(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, summary_short TEXT NOT NULL, summary_medium TEXT NOT NULL,
  director TEXT NOT NULL, actor TEXT NOT NULL, actress TEXT NOT NULL, duration INTEGER NOT NULL,
  type TEXT NOT NULL, star_level TEXT NOT NULL, hot_tag INTEGER NOT NULL DEFAULT 0,
  is_hot INTEGER NOT NULL DEFAULT 0, is_prom INTEGER NOT NULL DEFAULT 0, base_price INTEGER NOT NULL,
  trailers TEXT NOT NULL, stills INTEGER NOT NULL, update_time TEXT NOT NULL, sort INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS channels(id INTEGER PRIMARY KEY, name TEXT NOT NULL, number TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS showings(
  id INTEGER PRIMARY KEY AUTOINCREMENT, movie_id INTEGER NOT NULL REFERENCES movies(id),
  city_id INTEGER NOT NULL REFERENCES cities(id), cast_date TEXT NOT NULL, cast_num TEXT NOT NULL,
  channel_id INTEGER NOT NULL REFERENCES channels(id), price INTEGER NOT NULL,
  UNIQUE(movie_id, city_id, cast_date, cast_num));
CREATE TABLE IF NOT EXISTS orders(
  id INTEGER PRIMARY KEY AUTOINCREMENT, order_num TEXT NOT NULL UNIQUE, user_id INTEGER NOT NULL REFERENCES users(id),
  price INTEGER NOT NULL, evcn_price INTEGER NOT NULL DEFAULT 0, pay_price INTEGER,
  status INTEGER NOT NULL DEFAULT 0, pay_way TEXT, evcn_id TEXT, trade_no TEXT,
  created INTEGER NOT NULL, paid_time TEXT);
CREATE TABLE IF NOT EXISTS order_details(
  id INTEGER PRIMARY KEY AUTOINCREMENT, order_id INTEGER NOT NULL REFERENCES orders(id),
  showing_id INTEGER NOT NULL REFERENCES showings(id), card_id INTEGER NOT NULL, card_describe TEXT NOT NULL,
  price INTEGER NOT NULL, position INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS evcns(
  id TEXT PRIMARY KEY, name TEXT NOT NULL, perval INTEGER NOT NULL, date_start TEXT NOT NULL, date_end TEXT NOT NULL,
  city_ids TEXT NOT NULL, programe_list TEXT NOT NULL, remark TEXT NOT NULL DEFAULT '',
  void INTEGER NOT NULL DEFAULT 0, user_id INTEGER REFERENCES users(id), use_status INTEGER NOT NULL DEFAULT 0,
  used_order_id INTEGER, used_time TEXT, used_city TEXT, used_programe TEXT);
CREATE TABLE IF NOT EXISTS coupon_misses(
  id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS coupon_misses_at ON coupon_misses(at);
CREATE TABLE IF NOT EXISTS activities(
  id INTEGER PRIMARY KEY AUTOINCREMENT, city_id INTEGER NOT NULL, name TEXT NOT NULL,
  status INTEGER NOT NULL, sort NOT NULL); -- a sort key kept as it was given, number or text
CREATE TABLE IF NOT EXISTS splash(id INTEGER PRIMARY KEY, display_time INTEGER NOT NULL, sort INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS comments(
  id INTEGER PRIMARY KEY AUTOINCREMENT, movie_id INTEGER NOT NULL, user_id INTEGER, fake_name TEXT NOT NULL,
  comment TEXT NOT NULL, score TEXT NOT NULL, postdate TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS unionpay_tn(
  tn TEXT PRIMARY KEY, order_id INTEGER NOT NULL REFERENCES orders(id), amount INTEGER NOT NULL,
  created INTEGER NOT NULL, state INTEGER NOT NULL DEFAULT 0, answer TEXT);
-- The payment services' own records, apart from the merchant's: an order is charged by one trade.
CREATE TABLE IF NOT EXISTS alipay_trades(
  id TEXT PRIMARY KEY, order_string TEXT NOT NULL, out_trade_no TEXT NOT NULL, fee INTEGER NOT NULL,
  done INTEGER NOT NULL DEFAULT 0, answer TEXT, trade_no TEXT UNIQUE, notification TEXT,
  notified INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS alipay_trades_charged ON alipay_trades(out_trade_no) WHERE trade_no IS NOT NULL;
CREATE TABLE IF NOT EXISTS unionpay_numbers(
  tn TEXT PRIMARY KEY, amount INTEGER NOT NULL, settle_url TEXT NOT NULL, state INTEGER NOT NULL DEFAULT 0,
  answer TEXT);
)sql");
    db.exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
}
