// A tune read from its Ogg file while it plays, over and over with no gap at the seam. It fades in when it starts and
// out when it is stopped, so that the sound never jumps: a jump of the waveform is heard as a click.
#pragma once

#include <filesystem>
#include <memory>
#include <span>

#include <vorbis/vorbisfile.h>

namespace solvane {

class TuneStream {
public:
  // How long a tune takes to fade in or out: short enough to seem instant, long enough to make no click.
  static constexpr double fadeSeconds = 0.005;

  // Null, with a complaint, unless the file is an Ogg Vorbis stream of interleaved stereo at this rate.
  static std::unique_ptr<TuneStream> open(const std::filesystem::path& file, int sampleRate, float volume);

  TuneStream(const TuneStream&) = delete;
  TuneStream& operator=(const TuneStream&) = delete;
  ~TuneStream();

  // From now on it fades out.
  void stop() { target_ = 0; }

  // Adds the next sample frames of the tune to `samples`, whose channels are interleaved. False once it is silent for
  // good: faded out, or unreadable.
  bool addTo(std::span<float> samples);

private:
  TuneStream(int sampleRate, float volume);

  OggVorbis_File file_{};
  bool open_ = false;
  float volume_;
  float fadeStep_;
  float gain_ = 0;
  float target_ = 1;
};

}  // namespace solvane
