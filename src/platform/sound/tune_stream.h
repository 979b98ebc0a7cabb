// A tune read from its Ogg file while it plays, over and over with no gap at the seam. It fades in when it starts and
// out when it is stopped, so that the sound never jumps: a jump of the waveform is heard as a click.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <vorbis/vorbisfile.h>

namespace solvane {

class TuneStream {
public:
  // How long a tune takes to fade in or out: short enough to seem instant, long enough to make no click.
  static constexpr double fadeSeconds = 0.005;

  // Null, with a complaint, unless the file is an Ogg Vorbis stream of interleaved stereo at this rate, with some sound
  // in it.
  static std::unique_ptr<TuneStream> open(const std::filesystem::path& file, int sampleRate, float volume);

  TuneStream(const TuneStream&) = delete;
  TuneStream& operator=(const TuneStream&) = delete;
  ~TuneStream();

  // From now on it fades out.
  void stop() { target_ = 0; }

  // Adds the next sample frames of the tune to `samples`, whose channels are interleaved. False once it is silent for
  // good: faded out, or ended with a complaint, by a file that can no longer be read, gives nothing, or is too short to
  // loop. So it returns soon, whatever the file has become.
  bool addTo(std::span<float> samples);

private:
  TuneStream(std::string name, int sampleRate, float volume);

  // Adds these frames, read from the file a channel at a time, to the first of `samples`, faded as the tune is.
  void mix(float* const* planes, long frames, std::span<float> samples);

  // False, with a complaint.
  bool endFor(std::string_view reason) const;

  std::string name_;
  OggVorbis_File file_{};
  bool open_ = false;
  float volume_;
  float fadeStep_;
  float gain_ = 0;
  float target_ = 1;
};

}  // namespace solvane
