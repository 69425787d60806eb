// A source the tools read (and write) that is a database rather than a
// file: a PostgreSQL connection as GDAL opens it, "PG:" then libpq's
// keyword/value pairs ("PG:host=db.example dbname=team user=crew
// password=...") or a URI ("PG:postgresql://crew:...@db.example/team").
// Such a text may hold a password: no message, report or file the tools
// write shows it; they name the connection with the password's value as
// "***".
#pragma once
#include <string>
#include <string_view>

namespace ostrel::desktop {

// Whether the source is a PostgreSQL connection ("PG:", any case).
bool IsDatabaseConnection(std::string_view source);

// The source as the tools name it: a connection with every password's
// value (a keyword's, a URI's user information's or query's) as "***"; a
// text that cannot be taken apart (a quote left open, a word without '=':
// a password's piece may stand past it) is shown up to there, then "...".
// Anything else as it is.
std::string MaskedSource(std::string_view source);

// `text` (a message of GDAL's or the server's) with every password the
// source holds replaced by "***".
std::string WithoutSecrets(std::string text, std::string_view source);

// The database a connection names (its dbname, or the URI's path), empty
// when it names none.
std::string DatabaseName(std::string_view source);

}  // namespace ostrel::desktop
