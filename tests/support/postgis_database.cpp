/*
 * Starts PostgreSQL's own programs as child processes and talks to the server through psql, so no
 * database library is linked in here. The first PostgisDatabase builds the shared Server, which
 * finds the programs, picks an account, makes a folder, starts the watcher, and only then runs
 * initdb and pg_ctl and fills the template. A reason recorded on the way is copied by each later
 * PostgisDatabase, which then creates nothing. Otherwise an object owns one numbered copy of the
 * template, runs its statements there and drops it in its destructor.
 */
#include "tests/support/postgis_database.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace ostrel::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The socket's "port": a number in the socket file's name only.
constexpr const char* kPort = "5432";
// A role inside the database that initdb creates, not the system user the server runs under; with
// trust authentication any local user can connect as it.
constexpr const char* kSuperuser = "postgres";
constexpr const char* kTemplate = "ostrel_template";
// The longest a server's start, a statement or the stop may take.
constexpr int kLimitMs = 120000;

// Whom the server's programs run as: the test's own user, or where that is
// root (which PostgreSQL refuses), a system user without rights.
struct Account {
  // When false, the child keeps the test's own identity and uid and gid mean nothing.
  bool change = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Only a root caller needs a change of user. Sets reason only when it returns nothing.
std::optional<Account> ServerAccount(std::string& reason) {
  Account account;
  if (geteuid() != 0) return account;
  for (const char* name : {"postgres", "nobody"}) {
    if (const passwd* user = getpwnam(name)) {
      account.change = true;
      account.uid = user->pw_uid;
      account.gid = user->pw_gid;
      return account;
    }
  }
  reason = "the tests run as root and the system has no postgres or nobody user to run the server as";
  return std::nullopt;
}

// Runs a program (as `account`), its standard output and error in
// `output`; its exit code, or -1 when it could not start, died of a signal
// or passed the limit (then killed).
int RunProgram(const std::vector<std::string>& args, const Account& account, std::string& output) {
  // The child writes into a pipe that the parent drains until it closes, so a talkative program
  // cannot block on a full pipe. The limit covers the whole run, since the time left is worked out
  // again before each poll.
  output.clear();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The copies made by dup2 lose the close-on-exec flag, so the program keeps these while the
    // original pipe ends close at execv.
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    // The groups must go first: after setuid the process has no right to change them. Any failure
    // ends the child, so the program never starts with root's rights by mistake.
    if (account.change && (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0)) {
      _exit(126);
    }
    execv(argv[0], argv.data());
    // Uses _exit so that the child doesn't run the test program's exit handlers and static
    // destructors. Callers see 126 or 127 as an ordinary nonzero exit code.
    _exit(127);
  }
  // While the parent held its own write end, the read below would never report the end of the
  // output.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(kLimitMs);
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fds[0], POLLIN, 0};
    if (left <= 0 || poll(&p, 1, int(left)) <= 0) {
      timedOut = true;
      break;
    }
    char chunk[4096];
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n <= 0) break;
    output.append(chunk, size_t(n));
  }
  close(fds[0]);
  // The kill must come before waitpid, which would otherwise wait for a program that may never
  // end; the wait is still needed to reap it.
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || timedOut) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The newest PostgreSQL installed with PostGIS for it: its programs' folder.
std::optional<fs::path> ServerPrograms() {
  std::error_code ec;
  std::optional<fs::path> best;
  int bestVersion = -1;
  // With ec, a missing folder gives an empty loop instead of an exception, and the result is
  // nothing.
  for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string name = entry.path().filename().string();
    // Versions are compared as numbers, so 16 beats 9, which a comparison of text would get wrong.
    // Folders with anything but digits in their names are passed over.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const int version = std::atoi(name.c_str());
    if (version > bestVersion && fs::exists(entry.path() / "bin/initdb", ec) &&
        fs::exists(entry.path() / "bin/psql", ec) &&
        fs::exists("/usr/share/postgresql/" + name + "/extension/postgis.control", ec)) {
      best = entry.path() / "bin";
      bestVersion = version;
    }
  }
  return best;
}

// The program's server: started at the first use, gone when the program
// ends (the watcher sees its pipe close).
class Server {
 public:
  // A function's static is built once, so a failed start is remembered too and not tried again for
  // the next database.
  static Server& Shared() {
    static Server server;
    return server;
  }
  // Closing the pipe is what lets the watcher proceed, so it must come before the wait; the other
  // way round both would wait for ever. The wait keeps the program alive until the watcher has
  // finished its cleanup.
  ~Server() {
    if (watcherInput_ >= 0) close(watcherInput_);
    int status = 0;
    if (watcher_ > 0) waitpid(watcher_, &status, 0);
  }

  const std::string& Unavailable() const { return unavailable_; }
  const fs::path& Folder() const { return folder_; }

  // psql on a database: statements, or (`value`) a query's first value.
  int Psql(const std::string& database, const std::string& sql, bool value, std::string& output) const {
    // -X keeps a user's psqlrc from changing the output, and a host that is an absolute path makes
    // psql use the Unix socket in that folder.
    std::vector<std::string> args = {(programs_ / "psql").string(), "-X", "-q", "-v", "ON_ERROR_STOP=1",
                                     "-h", folder_.string(), "-p", kPort, "-U", kSuperuser, "-d", database};
    // Unaligned output without headers or row count, so that only the values are printed.
    if (value) args.insert(args.end(), {"-A", "-t"});
    args.insert(args.end(), {"-c", sql});
    // psql runs as the test's own user, whatever account the server has.
    return RunProgram(args, Account{}, output);
  }

  // Numbers start at test_1 and are not reused. They need to be unique only within this program's
  // server.
  std::string NewDatabaseName() { return "test_" + std::to_string(++databases_); }

 private:
  Server() {
    const std::optional<fs::path> programs = ServerPrograms();
    if (!programs) {
      unavailable_ = "PostgreSQL with PostGIS is not installed (scripts/deps)";
      return;
    }
    programs_ = *programs;
    const std::optional<Account> account = ServerAccount(unavailable_);
    if (!account) return;
    // The watcher starts before initdb, so the folder is removed even if a later step fails or the
    // program dies during it.
    if (!MakeFolder(*account) || !StartWatcher()) return;
    std::string output;
    const fs::path data = folder_ / "data";
    if (RunProgram({(programs_ / "initdb").string(), "-D", data.string(), "-U", kSuperuser, "--auth=trust", "-E",
                    "UTF8", "--no-locale", "-N"},
                   *account, output) != 0) {
      unavailable_ = "initdb failed: " + output;
      return;
    }
    const std::string settings = std::string("-c listen_addresses= -c unix_socket_directories=") + folder_.string() +
                                 " -c port=" + kPort +
                                 " -c fsync=off -c full_page_writes=off -c synchronous_commit=off"
                                 " -c max_connections=40 -c shared_buffers=16MB";
    // -w returns only once the server accepts connections, and its 60 seconds run out before
    // RunProgram's 120, so pg_ctl can report the failure itself. -l sends the server's output to a
    // file; a server holding RunProgram's pipe would keep it open after pg_ctl ended.
    if (RunProgram({(programs_ / "pg_ctl").string(), "-D", data.string(), "-w", "-t", "60", "-s", "-l",
                    (folder_ / "server.log").string(), "-o", settings, "start"},
                   *account, output) != 0) {
      std::ifstream log(folder_ / "server.log");
      std::stringstream text;
      text << log.rdbuf();
      unavailable_ = "the PostgreSQL server would not start: " + output + text.str();
      return;
    }
    // The costly extension is created once here; the tests' databases get it by copying. Each psql
    // has ended before the next starts, which matters because PostgreSQL refuses to copy a
    // template that has other sessions connected.
    if (Psql("postgres", std::string("CREATE DATABASE ") + kTemplate, false, output) != 0 ||
        Psql(kTemplate, "CREATE EXTENSION postgis", false, output) != 0) {
      unavailable_ = "PostGIS cannot be made ready: " + output;
    }
  }

  // The server's folder, its account's alone; the socket's path must stay
  // short (a Unix socket's path holds 107 bytes).
  bool MakeFolder(const Account& account) {
    fs::path base = fs::temp_directory_path();
    // At 60 bytes the base gives 60 + 17 for "/ostrel-pg.XXXXXX" + 14 for "/.s.PGSQL.5432" = 91,
    // within the socket's limit.
    if (base.string().size() > 60) base = "/tmp";
    std::string pattern = (base / "ostrel-pg.XXXXXX").string();
    // mkdtemp replaces the X's in pattern itself and creates the folder with access for its owner
    // only, which is why a changed account needs the chown below.
    if (mkdtemp(pattern.data()) == nullptr) {
      unavailable_ = "cannot make a folder in " + base.string() + " for the PostgreSQL server";
      return false;
    }
    folder_ = pattern;
    if (account.change && chown(folder_.c_str(), account.uid, account.gid) != 0) {
      unavailable_ = "cannot give " + folder_.string() + " to the server's user";
      return false;
    }
    return true;
  }

  // The watcher: a shell that waits for the end of its input (the test
  // program's end, however it comes: the pipe's other end is this
  // program's alone), then stops the server at once and removes its folder.
  bool StartWatcher() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // The first line of postmaster.pid is the server's process id. SIGQUIT asks for an immediate
    // shutdown, and the loop allows 600 waits of 0.05 s, about 30 s, before the folder goes.
    // Without a pid file only the removal is done. $1 is the folder.
    static const char kScript[] =
        "cat >/dev/null\n"
        "pid=$(sed -n 1p \"$1/data/postmaster.pid\" 2>/dev/null)\n"
        "if [ -n \"$pid\" ] && kill -QUIT \"$pid\" 2>/dev/null; then\n"
        "  i=0; while kill -0 \"$pid\" 2>/dev/null && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
        "fi\n"
        "rm -rf \"$1\"\n";
    const std::string folder = folder_.string();
    const pid_t pid = fork();
    if (pid == 0) {
      // A session of its own keeps a Ctrl-C at the terminal from killing the watcher along with
      // the tests.
      setsid();
      // Only the read end survives the exec, as standard input. If the shell also kept the write
      // end, cat would never see the end.
      dup2(fds[0], STDIN_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDOUT_FILENO);
      execl("/bin/sh", "sh", "-c", kScript, "ostrel-pg-watcher", folder.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[0]);
    if (pid < 0) {
      close(fds[1]);
      unavailable_ = "cannot start the server's watcher";
      // With no watcher to do it, the folder has to be removed here.
      std::error_code ec;
      fs::remove_all(folder_, ec);
      return false;
    }
    watcher_ = pid;
    // Held open for the program's whole life; closing it tells the watcher to stop the server.
    watcherInput_ = fds[1];
    return true;
  }

  fs::path programs_;
  fs::path folder_;
  std::string unavailable_;
  pid_t watcher_ = -1;
  int watcherInput_ = -1;
  int databases_ = 0;
};

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

PostgisDatabase::PostgisDatabase() {
  Server& server = Server::Shared();
  unavailable_ = server.Unavailable();
  if (!unavailable_.empty()) return;
  name_ = server.NewDatabaseName();
  std::string output;
  if (server.Psql("postgres", "CREATE DATABASE " + name_ + " TEMPLATE " + kTemplate, false, output) != 0) {
    unavailable_ = "cannot make a database: " + output;
    // An empty name marks that there is no database: the destructor drops nothing, and Run and
    // Value fail without calling psql.
    name_.clear();
  }
}

PostgisDatabase::~PostgisDatabase() {
  if (name_.empty()) return;
  std::string output;
  // FORCE ends connections still open to the database, which would otherwise make the drop fail.
  Server::Shared().Psql("postgres", "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", false, output);
}

bool PostgisDatabase::Required() {
  const char* ci = std::getenv("CI");
  // Any text that isn't empty counts, "false" and "0" included.
  return ci != nullptr && *ci != '\0';
}

std::string PostgisDatabase::Connection() const {
  return "PG:host=" + Server::Shared().Folder().string() + " port=" + kPort + " dbname=" + name_ + " user=" +
         kSuperuser;
}

bool PostgisDatabase::Run(const std::string& sql, std::string* error) const {
  std::string output;
  const bool ok = !name_.empty() && Server::Shared().Psql(name_, sql, false, output) == 0;
  if (!ok && error != nullptr) *error = output;
  return ok;
}

// Takes the first line of the output, so "3\n4\n" gives "3". A query without rows and a NULL both
// give an empty string, not nothing.
std::optional<std::string> PostgisDatabase::Value(const std::string& sql) const {
  std::string output;
  if (name_.empty() || Server::Shared().Psql(name_, sql, true, output) != 0) return std::nullopt;
  const size_t end = output.find('\n');
  return Trimmed(end == std::string::npos ? output : output.substr(0, end));
}

}  // namespace ostrel::testing
