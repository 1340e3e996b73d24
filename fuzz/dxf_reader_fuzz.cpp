// A self-contained mutation fuzzer of the readers of outside input: DXF
// drawings, the headless runner's session files and coordinate lists.
//
//   dxf_reader_fuzz [--rounds N | --seconds N] [--seed S] [--out DIR] CORPUS_DIR
//   dxf_reader_fuzz --replay FILE...
//
// Each round takes a file of the corpus, mutates it (flipped bytes, lines
// dropped, doubled or swapped, values replaced by extreme ones, the text
// cut short) and hands it to the reader its name says (".session": the
// session parser; ".txt": the coordinate-list reader, which must give
// read a line at a time what it gives read whole; otherwise the DXF
// reader).  A drawing is read strictly and leniently; what loads is
// measured (extents), saved and read again.
// Refused files are fine when the reader refuses them with its own error;
// a crash, another exception, a round over 5 s (the alarm ends the
// process) or an allocation beyond 1 GB is not: the input that did it is
// written to DIR (default the working folder; made when missing) as a
// reproducer and the program fails.
// A run is N rounds (--rounds), the same inputs on every machine for a seed,
// or, by hand, as many as N seconds allow (--seconds, 60 without either).
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/scripted_session.h"
#include "parcel_data/coordinate_lists.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"

using namespace dravik::cad;

namespace {

constexpr unsigned kRoundSeconds = 5;
constexpr rlim_t kMemoryLimit = rlim_t(1) << 30;  // beyond what the program needs before the round

std::string g_reproStem;  // the reproducer's path without its ending
std::string g_reproPath;
std::string g_current;

void writeRepro() {
  if (g_reproPath.empty()) return;
  if (std::FILE* f = std::fopen(g_reproPath.c_str(), "wb")) {
    std::fwrite(g_current.data(), 1, g_current.size(), f);
    std::fclose(f);
  }
}

void onFatal(int sig) {
  writeRepro();
  const char* what = sig == SIGALRM ? "hang over 5 s" : "crash";
  (void)!::write(2, "fuzz: ", 6);
  (void)!::write(2, what, std::strlen(what));
  (void)!::write(2, ", input kept in ", 16);
  (void)!::write(2, g_reproPath.c_str(), g_reproPath.size());
  (void)!::write(2, "\n", 1);
  ::_exit(1);
}

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur)) out.push_back(cur);
  return out;
}

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += l + "\n";
  return s;
}

// Lines a mutation puts in place of one: the values and words each reader
// finds hardest.
const std::vector<std::string> kDxfValues = {"0",          "-1",     "1e308",      "-1e308",      "1e999",
                                             "nan",        "inf",    "2147483647", "-2147483648", "4294967306",
                                             "2147483648", "99999",  "",           "SECTION",     "ENDSEC",
                                             "EOF",        "BLOCK",  "ENDBLK",     "INSERT",      "POLYLINE",
                                             "VERTEX",     "SEQEND", "1e13",       "\\U+0000",    "FFFFFFFFFFFFFFFF"};
const std::vector<std::string> kSessionValues = {"command",
                                                 "command X 99999",
                                                 "command X -1",
                                                 "set HDcal.Option2(",
                                                 "set HDcal.Option2(99999999999) 1",
                                                 "show .",
                                                 "setting",
                                                 "setting k \"",
                                                 "point 1e999 nan",
                                                 "pick",
                                                 "window 1 2 3",
                                                 "text \"a\"\"",
                                                 "text \"",
                                                 "open \"a b\" \"",
                                                 "esc-at-poll 32768",
                                                 "box",
                                                 "spreadsheet",
                                                 "\r",
                                                 "\xEF\xBB\xBF",
                                                 "\xFF\xFE",
                                                 "",
                                                 std::string("command A\0B", 11)};

const std::vector<std::string> kListValues = {"1e999",
                                              "nan",
                                              "inf",
                                              "-1e308,1e308,1e308",
                                              ",,",
                                              "\t\t",
                                              "   ",
                                              "J1,1,2",
                                              "J1 1 2",
                                              "J1\t1\t2",
                                              "\xEF\xBB\xBF",
                                              "\xFF\xFE",
                                              "\r",
                                              "",
                                              "1,2,3,4,5",
                                              "\xE7\x82\xB9,1,2",
                                              "\xB5\xE3,1,2",
                                              "\xC2\xB7,1,2",
                                              std::string(300, ','),
                                              "0x10,1e-400,-0",
                                              std::string("J\0,1,2", 6)};

std::string mutate(const std::string& seed, const std::vector<std::string>& kValues, std::mt19937_64& rng) {
  std::string s = seed;
  const int steps = 1 + static_cast<int>(rng() % 6);
  for (int k = 0; k < steps; ++k) {
    std::vector<std::string> v = lines(s);
    if (v.empty()) v.push_back("0");
    const std::size_t i = rng() % v.size();
    switch (rng() % 8) {
      case 0:  // flip a byte
        if (!s.empty()) s[rng() % s.size()] = static_cast<char>(rng());
        continue;
      case 1:
        v.erase(v.begin() + static_cast<long>(i));
        break;
      case 2:
        v.insert(v.begin() + static_cast<long>(i), v[rng() % v.size()]);
        break;
      case 3:
        std::swap(v[i], v[rng() % v.size()]);
        break;
      case 4:
        v[i] = kValues[rng() % kValues.size()];
        break;
      case 5: {  // repeat a run of lines (nesting, long chains)
        const std::size_t n = std::min<std::size_t>(v.size() - i, 2 + rng() % 40);
        std::vector<std::string> run(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(i + n));
        for (int r = 0; r < 3; ++r) v.insert(v.begin() + static_cast<long>(i), run.begin(), run.end());
        break;
      }
      case 6:
        v.resize(i);
        break;  // cut short
      default:
        v[i] += std::to_string(rng() % 100000);
        break;
    }
    s = join(v);
  }
  return s;
}

// Runs one reading of the current input; a refusal with the reader's own
// error is what bad input should get, anything else ends the program.
template <typename Refusal, typename Read>
void guarded(Read read) {
  try {
    read();
  } catch (const Refusal&) {
  } catch (const std::bad_alloc&) {
    writeRepro();
    std::cerr << "fuzz: allocation beyond 1 GB, input kept in " << g_reproPath << "\n";
    std::exit(1);
  } catch (const std::exception& e) {
    writeRepro();
    std::cerr << "fuzz: unexpected exception \"" << e.what() << "\", input kept in " << g_reproPath << "\n";
    std::exit(1);
  }
}

// A drawing: read strictly and leniently; what loads is measured, saved and
// read again.
void exerciseDxf(const std::string& text) {
  for (bool lenient : {false, true}) {
    guarded<DxfError>([&] {
      LoadReport report;
      std::unique_ptr<Drawing> d = readDxfString(text, {lenient}, &report);
      (void)d->extents();
      const std::string saved = writeDxfString(*d);
      LoadReport again;
      (void)readDxfString(saved, {true}, &again);
    });
  }
}

// A session file: parsed whole, or refused naming a line of the file.
void exerciseSession(const std::string& text) {
  guarded<SessionError>([&] {
    try {
      (void)ParseSession(text);
    } catch (const SessionError& e) {
      if (e.line() < 1) throw std::logic_error("a refusal that names no line of the file");
      throw;
    }
  });
}

// A coordinate list: read from a file a line at a time, in pieces of a size
// the input picks, it must give what reading it whole gives.  The reader
// refuses nothing (a bad line is counted), so any exception is a fault.
struct NothingRefused {};

bool sameList(const dravik::parcel_data::ParsedList& a, const dravik::parcel_data::ParsedList& b) {
  if (a.badLines != b.badLines || a.badCount != b.badCount || a.points.size() != b.points.size()) return false;
  for (std::size_t i = 0; i < a.points.size(); ++i)
    if (a.points[i].name != b.points[i].name || a.points[i].north != b.points[i].north ||
        a.points[i].east != b.points[i].east)
      return false;
  return true;
}

void exerciseCoordinateList(const std::string& text) {
  namespace pd = dravik::parcel_data;
  namespace pf = dravik::platform;
  guarded<NothingRefused>([&] {
    const std::filesystem::path file = g_reproStem + "_list_scratch.txt";
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    const std::size_t chunk = text.size() % 2 ? 1 + text.size() % 13 : std::size_t{1} << 16;
    pd::CoordinateListParser streamed;
    std::string error;
    if (!pf::ForEachTextLine(
            file, [&](const std::string& line) { return streamed.Line(line), true; }, &error, chunk))
      throw std::logic_error("the list could not be read back: " + error);
    const std::vector<std::string> lines = pf::SplitLines(pf::DecodeTextBytes(text));
    const pd::ParsedList whole =
        pd::ParseCoordinateList(lines, lines.empty() ? pd::ListSeparator::None : pd::DetectSeparator(lines[0]));
    if (!sameList(streamed.list(), whole)) throw std::logic_error("the list read a line at a time differs");
    (void)pd::BadLinesMessage(whole);
  });
}

// The readers, by the ending of a corpus file's name.
struct InputKind {
  const char* extension;  // "" for every name no other kind takes
  const std::vector<std::string>* values;
  void (*exercise)(const std::string&);
};
const InputKind kKinds[] = {
    {".session", &kSessionValues, exerciseSession},
    {".txt", &kListValues, exerciseCoordinateList},
    {"", &kDxfValues, exerciseDxf},
};

const InputKind& kindOf(const std::filesystem::path& file) {
  for (const auto& k : kKinds)
    if (*k.extension == '\0' || file.extension() == k.extension) return k;
  return kKinds[std::size(kKinds) - 1];
}

void exercise(const InputKind& kind, const std::string& text) {
  g_current = text;
  g_reproPath = g_reproStem + (*kind.extension ? kind.extension : ".dxf");
  alarm(kRoundSeconds);
  kind.exercise(text);
  alarm(0);
}

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60;
  long rounds = -1;  // bounded by time
  std::uint64_t seed = 20261212;
  std::string outDir = ".";
  std::vector<std::string> replay;
  std::string corpusDir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc)
      seconds = std::atof(argv[++i]);
    else if (a == "--rounds" && i + 1 < argc)
      rounds = std::atol(argv[++i]);
    else if (a == "--seed" && i + 1 < argc)
      seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--out" && i + 1 < argc)
      outDir = argv[++i];
    else if (a == "--replay") {
      while (i + 1 < argc) replay.push_back(argv[++i]);
    } else
      corpusDir = a;
  }
  struct rlimit lim {};
  ::getrlimit(RLIMIT_AS, &lim);
  lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, kMemoryLimit + kMemoryLimit / 2);
  ::setrlimit(RLIMIT_AS, &lim);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM}) ::signal(sig, onFatal);
  std::error_code made;
  std::filesystem::create_directories(outDir, made);
  g_reproStem = (std::filesystem::path(outDir) / "dxf_reader_fuzz_repro").string();

  if (!replay.empty()) {
    for (const auto& f : replay) exercise(kindOf(f), readAll(f));
    std::cout << "fuzz: " << replay.size() << " file(s) replayed\n";
    return 0;
  }
  std::vector<std::pair<const InputKind*, std::string>> corpus;
  for (const auto& e : std::filesystem::directory_iterator(corpusDir))
    if (e.is_regular_file()) corpus.emplace_back(&kindOf(e.path()), readAll(e.path()));
  if (corpus.empty()) {
    std::cerr << "fuzz: no seed files in " << corpusDir << "\n";
    return 2;
  }
  for (const auto& [kind, text] : corpus) exercise(*kind, text);  // the seeds themselves first
  std::mt19937_64 rng(seed);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long done = 0;
  while (rounds >= 0 ? done < rounds : std::chrono::steady_clock::now() < until) {
    const auto& [kind, text] = corpus[rng() % corpus.size()];
    exercise(*kind, mutate(text, *kind->values, rng));
    ++done;
  }
  std::cout << "fuzz: " << done << " mutated inputs read, no fault\n";
  return 0;
}
