#include "platform/ffmpeg_program/arguments.h"

#include <charconv>
#include <string_view>

namespace ffmpeg_program {
namespace {

enum class Action {
  Keep,         // the option and its value go on unchanged
  Rename,       // the option goes on under the target name
  Drop,         // the option has no equivalent and no effect any more
  VideoFilter,  // joins the video filter chain: the target, or the value when no target
  AudioFilter,  // joins the audio filter chain: the value
  Volume,       // joins the audio filter chain as a volume filter
  Metadata,     // becomes "-metadata target=value"
};

struct Rule {
  std::string_view option;
  bool takesValue;
  Action action;
  std::string_view target;
};

constexpr Rule kRules[] = {
    // A bare "-b" now sets the bit rate of every stream, audio included.
    {"-b", true, Action::Rename, "-b:v"},
    {"-ab", true, Action::Rename, "-b:a"},
    // "-qscale" without a stream is ambiguous now; it always meant the video.
    {"-qscale", true, Action::Rename, "-q:v"},
    {"-deinterlace", false, Action::VideoFilter, "yadif"},
    // Same quality was withdrawn: it never meant the same quality across codecs.
    {"-sameq", false, Action::Drop, ""},
    {"-vol", true, Action::Volume, ""},
    {"-title", true, Action::Metadata, "title"},
    {"-author", true, Action::Metadata, "artist"},
    {"-copyright", true, Action::Metadata, "copyright"},
    {"-comment", true, Action::Metadata, "comment"},
    {"-album", true, Action::Metadata, "album"},
    {"-year", true, Action::Metadata, "date"},
    {"-track", true, Action::Metadata, "track"},
    // ffmpeg keeps only the last chain of a kind, so chains given directly join ours.
    {"-vf", true, Action::VideoFilter, ""},
    {"-af", true, Action::AudioFilter, ""},
    // Unchanged. Listed so that their values (a file named "-sameq", say) stay values.
    {"-i", true, Action::Keep, ""},
    {"-r", true, Action::Keep, ""},
    {"-s", true, Action::Keep, ""},
    {"-vcodec", true, Action::Keep, ""},
    {"-vtag", true, Action::Keep, ""},
    {"-aspect", true, Action::Keep, ""},
    {"-bt", true, Action::Keep, ""},
    {"-f", true, Action::Keep, ""},
    {"-target", true, Action::Keep, ""},
    {"-bufsize", true, Action::Keep, ""},
    {"-g", true, Action::Keep, ""},
    {"-maxrate", true, Action::Keep, ""},
    {"-acodec", true, Action::Keep, ""},
    {"-atag", true, Action::Keep, ""},
    {"-ar", true, Action::Keep, ""},
    {"-ac", true, Action::Keep, ""},
    {"-ss", true, Action::Keep, ""},
    {"-t", true, Action::Keep, ""},
    {"-metadata", true, Action::Keep, ""},
};

const Rule* findRule(std::string_view option) {
  for (const Rule& r : kRules)
    if (r.option == option) return &r;
  return nullptr;
}

bool parseVolume(std::string_view text, unsigned& n) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, n);
  return ec == std::errc() && p == end;
}

// One filter chain of the output: placed where its first filter was named.
class Chain {
 public:
  explicit Chain(std::string_view option) : option_(option) {}
  void add(std::vector<std::string>& out, std::string_view filter) {
    if (slot_ == kNone) {
      out.emplace_back(option_);
      slot_ = out.size();
      out.emplace_back();
    }
    std::string& text = out[slot_];
    if (!text.empty()) text += ',';
    text += filter;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::string_view option_;
  std::size_t slot_ = kNone;
};

}  // namespace

std::string volumeFactor(unsigned n) {
  // 1/256 = 0.00390625, so n/256 has at most eight decimals.
  std::string text = std::to_string(n / 256);
  unsigned long long fraction = (n % 256) * 390625ull;
  if (fraction == 0) return text;
  std::string digits = std::to_string(fraction);
  digits.insert(0, 8 - digits.size(), '0');
  digits.erase(digits.find_last_not_of('0') + 1);
  return text + "." + digits;
}

Translation translateArguments(const std::vector<std::string>& in) {
  Translation t;
  t.arguments.emplace_back("-nostdin");
  Chain video("-vf"), audio("-af");
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::string& option = in[i];
    const Rule* rule = findRule(option);
    if (!rule) {
      t.arguments.push_back(option);
      continue;
    }
    std::string_view value;
    if (rule->takesValue) {
      if (i + 1 >= in.size()) {
        t.error = "Missing argument for option '" + option.substr(1) + "'.";
        return t;
      }
      value = in[++i];
    }
    switch (rule->action) {
      case Action::Keep:
        t.arguments.push_back(option);
        if (rule->takesValue) t.arguments.emplace_back(value);
        break;
      case Action::Rename:
        t.arguments.emplace_back(rule->target);
        t.arguments.emplace_back(value);
        break;
      case Action::Drop:
        break;
      case Action::VideoFilter:
        video.add(t.arguments, rule->target.empty() ? value : rule->target);
        break;
      case Action::AudioFilter:
        audio.add(t.arguments, value);
        break;
      case Action::Volume: {
        unsigned n = 0;
        if (!parseVolume(value, n)) {
          t.error = "Expected number for vol but found: " + std::string(value);
          return t;
        }
        if (n != 256) audio.add(t.arguments, "volume=" + volumeFactor(n));
        break;
      }
      case Action::Metadata:
        t.arguments.emplace_back("-metadata");
        t.arguments.push_back(std::string(rule->target) + "=" + std::string(value));
        break;
    }
  }
  t.ok = true;
  return t;
}

}  // namespace ffmpeg_program
