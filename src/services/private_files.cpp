#include "services/private_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/data_file.h"

namespace solvane::services {
namespace {

constexpr mode_t privateFolder = 0700, privateFile = 0600;

[[noreturn]] void failOn(const std::filesystem::path& path, std::string_view what) {
  throw std::runtime_error("cannot " + std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

// A file descriptor that closes itself.
class Opened {
public:
  explicit Opened(int fd) : fd_(fd) {}
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  ~Opened() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

private:
  int fd_;
};

// Opens the file for writing only if this call made it, with the umask's bits given back.
int createNew(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, privateFile);
  if (fd < 0) return fd;
  if (fchmod(fd, privateFile) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    failOn(file, "keep private");
  }
  return fd;
}

// Writes the secret, in hex, into the file that `made` has just made; a file that cannot be written whole goes.
void writeSecret(const Opened& made, const std::filesystem::path& file, std::string_view secret) {
  std::string text(2 * secret.size() + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  text.back() = '\n';
  if (write(made.fd(), text.data(), text.size()) != static_cast<ssize_t>(text.size()) || fsync(made.fd()) != 0) {
    const int error = errno;
    unlink(file.c_str());
    errno = error;
    failOn(file, "write");
  }
}

}  // namespace

// Folders that are missing are made 0700, the ones above too, so that none of them is ever open to others while it
// waits for its mode; a folder that is already there is left as it is, but for the last.
void makePrivateFolder(const std::filesystem::path& folder) {
  std::filesystem::path made;
  for (const auto& part : folder) {
    made /= part;
    if (mkdir(made.c_str(), privateFolder) != 0 && errno != EEXIST) failOn(made, "make");
  }
  if (!std::filesystem::is_directory(folder)) {
    errno = ENOTDIR;
    failOn(folder, "use");
  }
  if (chmod(folder.c_str(), privateFolder) != 0) failOn(folder, "keep private");
}

void makePrivateFile(const std::filesystem::path& file) {
  const Opened made(createNew(file));
  if (made.fd() < 0 && errno != EEXIST) failOn(file, "make");
  keepPrivateIfThere(file);
}

// A link where one of these files should be is refused, not followed, so that no file elsewhere has its mode changed
// or is opened as one of them.
void keepPrivateIfThere(const std::filesystem::path& file) {
  const Opened opened(open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (opened.fd() < 0) {
    if (errno == ENOENT) return;
    if (errno == ELOOP) throw std::runtime_error(file.string() + " is a link, and is not followed");
    failOn(file, "open");
  }
  struct stat found {};
  if (fstat(opened.fd(), &found) != 0) failOn(file, "look at");
  if (!S_ISREG(found.st_mode)) throw std::runtime_error(file.string() + " is not a plain file");
  if ((found.st_mode & 07777) != privateFile && fchmod(opened.fd(), privateFile) != 0) failOn(file, "keep private");
}

std::string secretIn(const std::filesystem::path& file, std::size_t bytes) {
  std::string secret(bytes, '\0');
  const Opened made(createNew(file));
  if (made.fd() >= 0) {
    randombytes_buf(secret.data(), secret.size());
    writeSecret(made, file, secret);
    return secret;
  }
  if (errno != EEXIST) failOn(file, "make");
  if (standsInTheWay(file)) throw KeyUnreadable(file.string() + " is not a plain file, so holds no key");
  keepPrivateIfThere(file);
  // Empty, it was made by a start that stopped before it could write it, and so has made nothing with it.
  if (std::filesystem::file_size(file) == 0 && std::filesystem::remove(file)) return secretIn(file, bytes);
  std::ifstream kept(file);
  std::string text;
  std::size_t length = 0;
  if (!(kept >> text) ||
      sodium_hex2bin(reinterpret_cast<unsigned char*>(secret.data()), secret.size(), text.data(), text.size(), nullptr,
                     &length, nullptr) != 0 ||
      length != bytes || text.size() != 2 * bytes) {
    throw KeyUnreadable(file.string() + " does not hold a key of " + std::to_string(bytes) + " bytes");
  }
  return secret;
}

void keepSecretIn(const std::filesystem::path& file, std::string_view secret) {
  const Opened made(createNew(file));
  if (made.fd() >= 0) return writeSecret(made, file, secret);
  if (errno != EEXIST) failOn(file, "make");
}

}  // namespace solvane::services
