/*
 * Keeps, for each file with unforced changes, a copy of its contents from before them and a list
 * of those changes in order, then rewrites the files from both when the cut comes. BeforeChange
 * has to run ahead of a file's first change, since it reads that copy from the file itself;
 * Written and Truncated ignore a path without one. Flushed drops the entry, so the next
 * BeforeChange takes a new copy. Everything lives in one process-wide state, which Begin and Stop
 * reset.
 */
#include "host/power_cut.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <random>
#include <vector>

namespace host::power_cut {
namespace {

struct Change {
  bool truncation = false;
  std::uint64_t position = 0;  // of a write; the new size of a truncation
  std::uint64_t length = 0;
  std::string bytes;  // empty with a length: zeros
};

// A file changed since its last forced write: what the disk holds of it, and the changes since.
struct TrackedFile {
  std::string durable;
  std::vector<Change> changes;
};

struct State {
  bool tracking = false;
  Loss loss = Loss::kAll;
  std::uint32_t seed = 0;
  // The transparent comparison lets a string_view be looked up without building a string.
  std::map<std::string, TrackedFile, std::less<>> files;
};

State& Current() {
  static State state;
  return state;
}

// A file that can't be opened reads as empty, which is how one that does not exist yet gets its
// starting contents.
std::string ReadWhole(const std::string& path) {
  std::string content;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return content;
}

void WriteWhole(const std::string& path, const std::string& content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t put = ::write(fd, content.data() + done, content.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

void Apply(const Change& change, std::string* content) {
  if (change.truncation) {
    content->resize(static_cast<std::size_t>(change.position), '\0');
    return;
  }
  // A write past the end fills the gap with zeros: with 10 bytes held, 5 bytes at position 15 grow
  // the content to 20, and bytes 10 to 14 become zero.
  const auto end = static_cast<std::size_t>(change.position + change.length);
  if (content->size() < end) content->resize(end, '\0');
  const auto at = static_cast<std::size_t>(change.position);
  if (change.bytes.empty()) {
    std::fill(content->begin() + static_cast<std::ptrdiff_t>(at),
              content->begin() + static_cast<std::ptrdiff_t>(end), '\0');
  } else {
    content->replace(at, change.bytes.size(), change.bytes);
  }
}

TrackedFile* Find(std::string_view path) {
  State& state = Current();
  const auto found = state.files.find(path);
  return found == state.files.end() ? nullptr : &found->second;
}

}  // namespace

void Begin(Loss loss, std::uint32_t seed) {
  State& state = Current();
  state = State{};
  state.tracking = true;
  state.loss = loss;
  state.seed = seed;
}

bool Tracking() { return Current().tracking; }

void Stop() { Current() = State{}; }

void BeforeChange(std::string_view path) {
  State& state = Current();
  if (!state.tracking || Find(path) != nullptr) return;
  const std::string name(path);
  state.files.emplace(name, TrackedFile{ReadWhole(name), {}});
}

void Written(std::string_view path, std::uint64_t position, const void* bytes,
             std::uint64_t length) {
  TrackedFile* file = Current().tracking ? Find(path) : nullptr;
  // An empty write is dropped here because Apply would otherwise grow the file up to its position.
  if (file == nullptr || length == 0) return;
  Change change;
  change.position = position;
  change.length = length;
  if (bytes != nullptr) {
    change.bytes.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
  }
  file->changes.push_back(std::move(change));
}

void Truncated(std::string_view path, std::uint64_t size) {
  TrackedFile* file = Current().tracking ? Find(path) : nullptr;
  if (file == nullptr) return;
  Change change;
  change.truncation = true;
  change.position = size;
  file->changes.push_back(std::move(change));
}

void Flushed(std::string_view path) {
  State& state = Current();
  if (!state.tracking) return;
  if (const auto found = state.files.find(path); found != state.files.end()) {
    // Without an entry Cut leaves the file alone, so what it holds now stays.
    state.files.erase(found);
  }
}

void Renamed(std::string_view from, std::string_view to) {
  State& state = Current();
  if (!state.tracking) return;
  // The target's entry goes first, even when the source has none: it describes contents that the
  // rename replaced, and emplace would not overwrite it.
  if (const auto target = state.files.find(to); target != state.files.end()) {
    state.files.erase(target);
  }
  if (const auto source = state.files.find(from); source != state.files.end()) {
    TrackedFile moved = std::move(source->second);
    state.files.erase(source);
    state.files.emplace(std::string(to), std::move(moved));
  }
}

// Dropping the entry keeps Cut from creating the deleted file again.
void Deleted(std::string_view path) { Flushed(path); }

void Cut() {
  State& state = Current();
  if (!state.tracking) return;
  std::mt19937 random(state.seed);
  for (const auto& [path, file] : state.files) {
    std::string content = file.durable;
    for (const Change& change : file.changes) {
      // A number is drawn for each change in the random mode only. Files come in path order and
      // changes in the order made, so the same seed and the same changes lose the same ones.
      if (state.loss == Loss::kRandomSubset && (random() & 1) != 0) Apply(change, &content);
    }
    WriteWhole(path, content);
  }
  // Tracking stays on, with nothing pending.
  state.files.clear();
}

std::int64_t PendingChanges() {
  std::int64_t count = 0;
  for (const auto& [path, file] : Current().files) {
    count += static_cast<std::int64_t>(file.changes.size());
  }
  return count;
}

}  // namespace host::power_cut
