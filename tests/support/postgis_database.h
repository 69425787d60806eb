// PostgreSQL with PostGIS for the tests that read and write a team's store:
// one throwaway server a test program, started on the first database asked
// for (initdb and pg_ctl of the newest PostgreSQL installed, its data and
// its Unix socket in a temporary folder, no TCP port, no fsync), with
// PostGIS in a template every test's database is copied from. The server
// never runs as root: where the tests do, it runs as the system's
// `postgres` user (or `nobody`). A watcher process started with it stops
// it and removes its folder when the test program ends, however it ends
// (a failed assertion, a crash, a kill).
#pragma once
#include <optional>
#include <string>

namespace ostrel::testing {

// A fresh database of the program's server, dropped when the object goes.
class PostgisDatabase {
 public:
  PostgisDatabase();
  ~PostgisDatabase();
  PostgisDatabase(const PostgisDatabase&) = delete;
  PostgisDatabase& operator=(const PostgisDatabase&) = delete;

  // Empty when the database is there; else why not (PostgreSQL or PostGIS
  // not installed, the server's log when it would not start).
  const std::string& Unavailable() const { return unavailable_; }
  // Whether a test that finds it unavailable fails rather than skips: in
  // CI (CI set in the environment), where scripts/deps installs the server.
  static bool Required();

  // GDAL's connection to it: "PG:host=... port=... dbname=... user=...".
  std::string Connection() const;
  // The database's name.
  const std::string& Name() const { return name_; }
  // Runs SQL statements with psql (stopping at the first error); false
  // with psql's message in `error`.
  bool Run(const std::string& sql, std::string* error = nullptr) const;
  // The first column of the first row of a query, nothing when it fails.
  std::optional<std::string> Value(const std::string& sql) const;

 private:
  std::string name_;
  std::string unavailable_;
};

}  // namespace ostrel::testing

// In a test body: skips (fails in CI) when the database is not there.
#define OSTREL_NEED_POSTGIS(database)                                                       \
  do {                                                                                      \
    if (!(database).Unavailable().empty()) {                                                \
      if (::ostrel::testing::PostgisDatabase::Required()) FAIL() << (database).Unavailable(); \
      GTEST_SKIP() << (database).Unavailable();                                             \
    }                                                                                       \
  } while (false)
