#include "cad/window/fingerprint_job.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace dravik::cad {

namespace {
constexpr std::uint64_t kMul1 = 0x87C37B91114253D5ull;
constexpr std::uint64_t kMul2 = 0x4CF5AD432745937Full;
std::atomic<bool> heldForTests{false};

std::uint64_t Load64(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
}  // namespace

// --- HashSink ----------------------------------------------------------------------

void HashSink::Mix(std::uint64_t word) {
  hash_ ^= std::rotl(word * kMul1, 31) * kMul2;
  hash_ = std::rotl(hash_, 27) * 5 + 0x52DCE729;
}

void HashSink::put(std::string_view bytes) {
  // Asked once a piece (about a megabyte of text, a few milliseconds of
  // writing): an abort is that quick.
  if (stop_ && stop_->load(std::memory_order_relaxed)) throw Stopped{};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  length_ += n;
  if (tailSize_ > 0) {
    const std::size_t take = std::min(n, sizeof tail_ - tailSize_);
    std::memcpy(tail_ + tailSize_, p, take);
    tailSize_ += take;
    p += take;
    n -= take;
    if (tailSize_ < sizeof tail_) return;
    Mix(Load64(tail_));
    tailSize_ = 0;
  }
  for (; n >= 8; p += 8, n -= 8) Mix(Load64(p));
  std::memcpy(tail_, p, n);
  tailSize_ = n;
}

std::uint64_t HashSink::Value() const {
  std::uint64_t h = hash_;
  unsigned char last[8] = {};
  std::memcpy(last, tail_, tailSize_);
  h ^= std::rotl(Load64(last) * kMul1, 31) * kMul2;
  h ^= length_;
  // the final mixing of MurmurHash3
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

namespace {

// The drawing's text hashed in parts at once (model space's entities in
// runs, the rest apart), the parts' hashes hashed in order: a fingerprint
// of a large sheet in a fraction of the time one thread takes.
std::uint64_t HashInParts(const Drawing& d, const std::atomic<bool>* stop) {
  const std::size_t parts = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  std::vector<std::unique_ptr<HashSink>> sinks;
  std::vector<DxfSink*> to;
  for (std::size_t k = 0; k < parts; ++k) {
    sinks.push_back(std::make_unique<HashSink>(stop));
    to.push_back(sinks.back().get());
  }
  writeDxfInParts(d, to);
  HashSink all;
  for (const auto& sink : sinks) {
    const std::uint64_t v = sink->Value();
    all.put(std::string_view(reinterpret_cast<const char*>(&v), sizeof v));
  }
  return all.Value();
}

}  // namespace

std::uint64_t Fingerprint(Drawing& d) {
  // A drawing the writer cannot write has the fingerprint 0, as a job's
  // does: the question on closing is asked, never an error thrown at it.
  try {
    prepareDxfWrite(d);
    return HashInParts(d, nullptr);
  } catch (const std::exception&) {
    return 0;
  }
}

// --- FingerprintJob ----------------------------------------------------------------

FingerprintJob::FingerprintJob(DocStatePtr doc, Kind kind, std::function<void()> ended, bool prepared, bool held)
    : doc_(std::move(doc)), kind_(kind), ended_callback_(std::move(ended)), go_(!held) {
  // Everything a writing would change or make on first use, made here,
  // where nothing else reads the drawing: what the thread reads stays put.
  // The program's thread may still read the drawing between events while
  // the job runs (the view's pans, zooms and snaps); what those make on
  // first use (the spatial cache, the tables' memory of names) the writer
  // does not read, and none of them drops erased entities from the lists
  // (EntityList's operator[]) the writer walks.
  PauseDrawingReaders();
  try {
    if (!prepared) prepareDxfWrite(doc_->db());
  } catch (const std::exception&) {
    // A drawing the writer cannot make ready (no handle left to give, no
    // memory) fingerprints as 0, as it does on the program's thread.
    result_ = 0;
    ended_.store(true, std::memory_order_release);
    if (ended_callback_) ended_callback_();
    return;
  }
  AddDrawingReader(this, doc_->db());
  registered_ = true;
  thread_ = std::thread([this] {
    go_.wait(false);
    while (heldForTests.load() && !stop_.load() && !waited_.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    try {
      result_ = HashInParts(doc_->db(), &stop_);
    } catch (const HashSink::Stopped&) {
    } catch (const std::exception&) {
      result_ = 0;  // as a fingerprint taken on the program's thread gives
    }
    ended_.store(true, std::memory_order_release);
    if (ended_callback_) ended_callback_();
  });
}

FingerprintJob::~FingerprintJob() {
  stop_.store(true, std::memory_order_relaxed);
  Go();
  Join();
}

void FingerprintJob::Go() {
  go_.store(true);
  go_.notify_all();
}

void FingerprintJob::Release() { Go(); }

void FingerprintJob::Join() {
  if (thread_.joinable()) thread_.join();
  if (registered_) {
    registered_ = false;
    RemoveDrawingReader(this);
  }
}

std::optional<std::uint64_t> FingerprintJob::Wait() {
  waited_.store(true);
  Go();
  Join();
  return result_;
}

void FingerprintJob::Pause() {
  if (kind_ == Kind::kCheck) stop_.store(true, std::memory_order_relaxed);
  waited_.store(true);
  Go();
  Join();
}

void FingerprintJob::HoldForTests(bool hold) { heldForTests.store(hold); }

}  // namespace dravik::cad
