// A database connection named by the tools: every password's value masked,
// in libpq's keyword form (quoted, escaped, any case, spaces around '=')
// and in a URI (user information and query), a text that cannot be taken
// apart cut where it could not be read; a message of GDAL's or the server's
// cleared of the passwords; the database's name.
#include "desktop/common/database_source.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::desktop {
namespace database_source_test {

TEST(DatabaseSourceTest, EveryPasswordIsMaskedAndTheRestShownAsGiven) {
  struct Case {
    const char* source;
    const char* masked;
  };
  const Case cases[] = {
      {"PG:dbname=team host=/tmp/s user=crew password=s3cret", "PG:dbname=team host=/tmp/s user=crew password=***"},
      {"pg:password=s3cret dbname=team", "pg:password=*** dbname=team"},
      {"PG:dbname=team PASSWORD = 's3 cr\\'et' user=crew", "PG:dbname=team PASSWORD = *** user=crew"},
      {"PG:password=a\\ b dbname=team password=two", "PG:password=*** dbname=team password=***"},
      {"PG:password='' dbname=team", "PG:password=*** dbname=team"},
      {"PG:dbname=team", "PG:dbname=team"},
      {"PG:postgresql://crew:s3cret@db.example:5433/team", "PG:postgresql://crew:***@db.example:5433/team"},
      {"PG:postgres://crew:p%40ss@db/team?sslmode=require&password=two",
       "PG:postgres://crew:***@db/team?sslmode=require&password=***"},
      {"PG:postgresql://crew@db/team", "PG:postgresql://crew@db/team"},
      // Not taken apart (a quote left open, a word without '='): shown up
      // to where it could not be read (a password's piece may follow).
      {"PG:dbname=team password='s3cret", "PG:dbname=team ..."},
      {"PG:dbname=team s3cret password=x", "PG:dbname=team ..."},
      {"PG:password=s3 cret dbname=team", "PG:password=*** ..."},
      {"PG:dbname=team oops", "PG:dbname=team ..."},
      // A file is no connection.
      {"/office/password=x.gpkg", "/office/password=x.gpkg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(MaskedSource(c.source), c.masked);
    EXPECT_EQ(MaskedSource(c.source).find("s3"), std::string::npos);
  }
  EXPECT_TRUE(IsDatabaseConnection("pg:dbname=x"));
  EXPECT_FALSE(IsDatabaseConnection("/office/PG:x"));
}

TEST(DatabaseSourceTest, AMessageIsClearedOfTheConnectionsPasswords) {
  const std::string source = "PG:dbname=team user=crew password='s3 cret'";
  EXPECT_EQ(WithoutSecrets("cannot open " + source + ": FATAL: password s3 cret (s3 cret) refused", source),
            "cannot open PG:dbname=team user=crew password=***: FATAL: password *** (***) refused");
  const std::string uri = "PG:postgresql://crew:p%40ss@db/team";
  EXPECT_EQ(WithoutSecrets("no p@ss, no p%40ss", uri), "no ***, no ***");
  EXPECT_EQ(WithoutSecrets("password: s3cret", "/office/a.gpkg"), "password: s3cret");
}

TEST(DatabaseSourceTest, TheDatabasesNameIsItsDbnameOrTheUrisPath) {
  EXPECT_EQ(DatabaseName("PG:host=/tmp/s dbname='team one' user=crew"), "team one");
  EXPECT_EQ(DatabaseName("PG:postgresql://crew:x@db/team%20a?sslmode=disable"), "team a");
  EXPECT_EQ(DatabaseName("PG:host=db user=crew"), "");
  EXPECT_EQ(DatabaseName("PG:postgresql://db"), "");
  EXPECT_EQ(DatabaseName("/office/team.gpkg"), "");
}

}  // namespace database_source_test
}  // namespace ostrel::desktop
