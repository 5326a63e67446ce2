// The option language of the FFmpeg program "avformat.dll", mapped onto today's ffmpeg.
//
// The converter speaks the option names of an older FFmpeg ("-deinterlace", "-sameq",
// "-vol", "-title", a bare "-b" for the video bit rate, ...). FFmpeg 5.1 dropped several
// of them and reads others differently, so the program rewrites the command line before
// it hands it to the installed ffmpeg. Everything it does not know passes through in
// order.
#pragma once

#include <string>
#include <vector>

namespace ffmpeg_program {

struct Translation {
  bool ok = false;
  std::vector<std::string> arguments;  // ffmpeg's arguments, without the program name
  std::string error;                   // when not ok: the message, in ffmpeg's own words
};

// Rewrites the program's arguments (without its own name) for ffmpeg. The result starts
// with "-nostdin". Fails only on an option that lacks its value or a volume that is not
// a whole number of at least 0, as the older FFmpeg refused them.
Translation translateArguments(const std::vector<std::string>& in);

// The volume filter's factor for the older "-vol" scale, on which 256 is unchanged:
// n / 256 written as an exact decimal ("0.390625" for 100, "2" for 512).
std::string volumeFactor(unsigned n);

}  // namespace ffmpeg_program
